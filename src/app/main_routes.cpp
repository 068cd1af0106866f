// The rows of the routing table that the main window handles itself: its start and size,
// the title buttons, the device selector and the light-control switch.

#include <QCursor>
#include <QFileDialog>
#include <QWidget>

#include "app/routing/device_actions.h"
#include "panels/device_profile/device_profile.h"
#include "platform/os/launcher.h"
#include "ui/resource_manager.h"
#include "windows/msg_wnd.h"

#include "app/device_access_fix.h"
#include "app/main_window.h"
#include "app/main_window_defs.h"
#include "platform/hook/device_hook.h"
#include "panels/device_option/device_option.h"

namespace whz {
namespace {

// What the device pages' operations need of the window.
class MainRouteHost : public IRouteHost {
 public:
  // Holds a reference to the window, so the host must not outlive it; CMainWnd owns it through
  // routeHost_.
  explicit MainRouteHost(CMainWnd& window) : window_(window) {}
  COrvaneUSBDevice* SelectedDevice() override { return window_.GetSelectedDevice(); }
  int ScreenWidth() const override { return window_.ScreenWidth(); }
  int ScreenHeight() const override { return window_.ScreenHeight(); }
  // Uses an empty title and the window's current DPI. With question the box has OK and Cancel, and
  // the caller compares the returned value; MakeAccessFix treats 1 as OK.
  int ShowMessage(const std::string& text, bool textIsKey, bool question) override {
    return ShowMessageBox(&window_, "", text, window_.GetPaintManager().GetDPI(), textIsKey,
                          question ? kMsgOkCancel : kMsgOk);
  }
  std::string Translate(const std::string& key) const override {
    return CResourceManager::GetInstance().Translate(key);
  }
  std::string AskProfileOpenPath() override { return CDeviceProfileUI::AskImportPath(window_.GetHWND()); }
  std::string AskProfileSavePath() override { return CDeviceProfileUI::AskExportPath(window_.GetHWND()); }
  // HandleCustomMessage kills this timer before running the profile switch, so each start gives at
  // most one switch.
  void StartProfileSwitchTimer() override { window_.SetTimer(kTimerProfileSwitch, kProfileSwitchDelayMs); }
  // Passes withSelector as false, so only the stored state changes and the listener runs. The
  // selector and the profile panels keep their enabled state.
  void SetEditingState(int state) override { window_.SetEditingState(state, false); }
  LaunchResult OpenSettingsPage(SettingsPage page) override { return Launcher().OpenSettingsPage(page); }
  void ShowNotice(const std::string& key) override { window_.ShowDeviceNotice(key); }
  void ClearNotice(const std::string& key) override { window_.ClearDeviceNotice(key); }
  // Copies the device pointers in the window's order. The window keeps ownership, and the pointers
  // are only valid while the window holds its devices.
  std::vector<COrvaneUSBDevice*> AllDevices() override {
    std::vector<COrvaneUSBDevice*> devices;
    for (const DeviceEntry& e : window_.Devices()) devices.push_back(e.device);
    return devices;
  }
  void StartLightSync(const SyncState& state) override { window_.LightSync().SetState(state); }
  void ShowSyncedDevices() override { window_.ShowSyncedDevices(); }
  // Sent as the window's hook message with 1 or 0 in wParam, so the request goes through the same
  // message path as the other hook messages.
  void SetKeyCapture(bool on) override { window_.SendMessage(mainwnd::kMsgHook, on ? 1 : 0, 0); }
  std::string AskOpenPath(const std::string& filter) override {
    // No caption or start folder. QFileDialog returns an empty string when the user cancels, and
    // that comes back unchanged.
    return QFileDialog::getOpenFileName(window_.GetHWND(), {}, {}, QString::fromStdString(filter)).toStdString();
  }
  std::string AskSavePath(const std::string& filter) override {
    return QFileDialog::getSaveFileName(window_.GetHWND(), {}, {}, QString::fromStdString(filter)).toStdString();
  }
  // QCursor::pos() is in global screen coordinates, so the menu opens at the pointer whichever
  // window has focus.
  void ShowMenuAtCursor(const std::string& skin) override { window_.ShowMenu(skin, QCursor::pos()); }
  bool InstallRecordingHook(HookMode mode) override { return window_.InstallRecordingHook(mode); }
  void RemoveRecordingHook() override { window_.RemoveRecordingHook(); }
  // Reports whether the recording hook captures input from the whole session.
  bool HookCapturesWholeSession() const override { return window_.Hook().CaptureIsSessionWide(); }

 private:
  CMainWnd& window_;
};

}  // namespace

// The window passes the result to DeviceRouteActions, which holds the host.
std::unique_ptr<IRouteHost> MakeRouteHost(CMainWnd& window) { return std::make_unique<MainRouteHost>(window); }

// Each row pairs a notification type with a control name. Notify tries these rows before the
// device pages' table.
void CMainWnd::AddWindowRoutes() {
  using namespace notify;
  // StartThreads returns at once when discovery already exists, so a repeated init starts nothing
  // twice. The fit is delayed through a timer rather than done here.
  router_.OnName(kWindowInit, mainwnd::kRoot, [this](TNotifyUI&, int) {
    StartThreads();
    SetTimer(mainwnd::kTimerFitWindow, mainwnd::kFitWindowDelayMs);
  });
  router_.OnName(kWindowSize, mainwnd::kRoot, [this](TNotifyUI&, int) {
    // Plain resizes are ignored. Only a size notification after OnScreenChanged refits, and the
    // flag is cleared before fitting, so a size notification raised while fitting returns at once.
    if (!displayChanged_) return;
    displayChanged_ = false;
    FitToScreen();
  });
  router_.OnName(kClick, "closebtn", [this](TNotifyUI&, int) { CloseToTray(); });
  router_.OnName(kClick, "nodevice_ok_btn", [this](TNotifyUI&, int) { CloseToTray(); });
  router_.OnName(kClick, "minbtn", [this](TNotifyUI&, int) {
    GetHWND()->showMinimized();
    // Minimising alone does not stop the previews. UpdatePreviews sees the minimised window and
    // turns them off.
    UpdatePreviews();
  });
  router_.OnName(kClick, "maxbtn", [this](TNotifyUI&, int) { GetHWND()->showMaximized(); });
  router_.OnName(kClick, "restorebtn", [this](TNotifyUI&, int) { GetHWND()->showNormal(); });
  router_.OnName(kClick, mainwnd::kLightStatus,
                 [this](TNotifyUI&, int) { SetLightControlEnabled(!lightControlEnabled_, true); });
  router_.OnName(kClick, "device_select_prev", [this](TNotifyUI&, int) { SelectPreviousDevice(); });
  router_.OnName(kClick, "device_select_next", [this](TNotifyUI&, int) { SelectNextDevice(); });
  // An empty key makes ShowNoticeText produce an empty text, which hides the notice bar.
  router_.OnName(kClick, "device_notice_close_btn", [this](TNotifyUI&, int) { ShowDeviceNotice(""); });
  router_.OnName(kClick, mainwnd::kNoticeFixButton, [this](TNotifyUI&, int) { accessFix_->Run(); });
  router_.OnName(kSelectChanged, "device_select", [this](TNotifyUI&, int) { OnSelectorChanged(); });
  // A row that does nothing. This selection change matches here instead of going on to the device
  // pages' table.
  router_.OnName(kSelectChanged, "synchro_device_select", [](TNotifyUI&, int) {});
}

}  // namespace whz
