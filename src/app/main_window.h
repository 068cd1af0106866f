#pragma once
// CMainWnd: the program's main window. It owns the device objects (one per device kind, each
// with its page in "device_switch", its power panel in "device_power_switch" and its selector
// item in "device_select_layout"), the discovery loop and the other worker threads, the tray
// icon, and the routing of the skin's notifications (a table other parts extend through
// Router()).
//
// Threads: everything here runs on the UI thread. The discovery thread reaches the window only
// through stop-aware sent messages carrying copies of the slots.

#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/notify_router.h"
#include "discovery/discovery.h"
#include "discovery/thread_table.h"
#include "net/update_check.h"
#include "net/update_files.h"
#include "platform/hook/hook_records.h"
#include "platform/os/launcher.h"
#include "ui/dialog_builder.h"
#include "ui/window.h"
#include "windows/skin_observer.h"

class QMenu;
class QSystemTrayIcon;

namespace whz {

class CContainerUI;
class DeviceRouteActions;
class IRouteHost;
class LanguageSwitcher;
class SettingsStore;
class CDeviceOptionUI;
class DeviceAccessFix;
class CMpDevicePowerUI;
class COrvaneUSBDevice;
class CTabLayoutUI;
class LightSyncEngine;
class StartupUpdateCheck;
class CSetWnd;
class CAboutWnd;
class CSkinFrame;
class CDeviceHook;

struct MainWindowOptions {
  bool startHidden = false;      // after the first pass the window stays in the tray
  bool runUpdateCheck = true;    // the startup update check (off in tests)
  bool useTray = true;           // create the tray icon when the desktop has a tray
  DiscoveryOptions discovery;
  // Runs once on the UI thread after the first discovery pass was handled and the window was
  // brought to the front (or kept in the tray).
  std::function<void()> onFirstPass;
  // The update server and vendor page (LoadUpdateConfig() when not given).
  std::optional<UpdateConfig> updateConfig;
  // Shows a downloaded file to the user (Launcher::ShowFile when not given).
  std::function<LaunchResult(const std::string& file)> showFile;
  // Asks for a custom skin picture (the desktop's file dialog when not given).
  std::function<std::string(QWidget* parent)> askSkinPicture;
};

// A line of the notice bar, kept as its language key so that a language switch translates it.
struct DeviceNotice {
  std::string key;     // "" : no notice
  std::string detail;  // plain text put in for "%s", or appended
};

// A slot handed from the discovery thread to the window (lParam of the slot messages).
struct SlotMessage {
  DeviceSlot slot;
  std::string why;  // filled by the window when it cannot attach the slot
};

// One device object and its two companions.
struct DeviceEntry {
  COrvaneUSBDevice* device = nullptr;
  CDeviceOptionUI* item = nullptr;
  CMpDevicePowerUI* power = nullptr;
};

class CMainWnd : public WindowImplBase,
                 public IDialogBuilderCallback,
                 public SkinChangedReceiver,
                 public IHookReceiver {
 public:
  explicit CMainWnd(MainWindowOptions options = {});
  ~CMainWnd() override;

  // Creates the window (hidden) from the main skin; false when the skin cannot be built.
  bool CreateMainWindow();

  // --- Toolkit callbacks
  std::string GetSkinFile() override;
  CControlUI* CreateControl(const std::string& className) override;
  void InitWindow() override;
  void Notify(TNotifyUI& msg) override;
  intptr_t HandleCustomMessage(uint32_t msg, UiWParam wParam, UiLParam lParam, bool& handled) override;
  void OnActivate(bool active) override;
  void OnMouseHover() override;
  void OnMouseLeave() override;
  bool OnCloseRequest() override;
  void OnDestroy() override;
  void OnScreenChanged() override;
  void OnMenuItemClick(const std::string& itemName) override;
  void OnMinimize() override { UpdatePreviews(); }
  void OnRestore() override { UpdatePreviews(); }

  // The routing table of the skin's notifications.
  NotifyRouter& Router() { return router_; }

  // Seams for the parts that live elsewhere (settings and about windows, input hook, macro
  // menus, language switch): handlers of further messages, tray and pop-up menu items and
  // window timers, and closers of child windows (run whenever the window hides or closes).
  using MessageHandler = std::function<intptr_t(UiWParam, UiLParam)>;
  void SetMessageHandler(uint32_t msg, MessageHandler handler);
  void SetMenuItemHandler(const std::string& name, std::function<void()> handler);
  void SetWindowTimerHandler(uint32_t id, std::function<void()> handler);
  void AddChildWindowCloser(std::function<void()> closer);
  // Told whenever the key-editing state changes (value, with the selector).
  void SetEditingStateListener(std::function<void(int, bool)> listener) {
    editingStateListener_ = std::move(listener);
  }

  // --- Device list
  const std::vector<DeviceEntry>& Devices() const { return devices_; }
  // The device of the visible, selected item; null when there is none.
  COrvaneUSBDevice* GetSelectedDevice() const;
  CDeviceOptionUI* GetSelectedItem() const;
  // Handlers of slot found and lost. AttachSlot returns false (with the reason) when the
  // device's interface cannot be opened; nothing is shown then.
  bool AttachSlot(int index, const DeviceSlot& slot, std::string* why);
  void DetachSlot(int index, const DeviceSlot& slot);
  // Shows or hides an item; select makes its page and power panel current.
  void ShowSelectorItem(CDeviceOptionUI* item, bool visible, bool select);
  // Shows the page of the first connected device of kind and, when tab names a function tab
  // option ("deng_Op_tab"), that function page; false when no such device is connected.
  bool ShowDevicePage(uint16_t kind, const std::string& tab);
  // Clicks key of the selected device's picture; true when that key is selected now (false
  // while the device has not read its keys yet).
  bool ClickDeviceKey(int key);
  void SelectPreviousDevice();
  void SelectNextDevice();
  // Number of visible items; *first gets the index of the first (-1 when none).
  int CountVisibleDevices(int* first = nullptr) const;
  // Refreshes the no-device notice and raises the window.
  void BringToFront();
  // Shows a line about the devices (why one cannot be opened) under the device row: the text
  // of key in the current language with detail put in; an empty key hides the bar.
  void ShowDeviceNotice(const std::string& key, const std::string& detail = "");
  // Hides the notice bar when it still shows the notice of key (a later notice stays).
  void ClearDeviceNotice(const std::string& key);
  const DeviceNotice& CurrentNotice() const { return notice_; }
  // Names a missing factory profile in the notice bar.
  void CheckFactoryData();

  // --- Window
  // Fits the window to its screen (DPI 144 on screens above 1500 x 960, else 96) without
  // changing whether it is shown.
  void FitToScreen();
  // Tray left click: hides a shown window, shows and raises a hidden one.
  void ToggleFromTray();
  // "closebtn": to the tray, or minimised when the desktop has no tray.
  void CloseToTray();
  bool HasTray() const;
  // The whole orderly end: threads, timers, devices; then the window closes and the
  // application's event loop ends with 0.
  void Exit();
  // Stops the discovery loop and the other worker threads (joins them all).
  void StopThreads();
  // The same-mode sync engine (its thread runs with the other workers).
  LightSyncEngine& LightSync() { return *lightSync_; }
  // Ticks the selector item of every device in the same-mode group (none when fewer than two).
  void ShowSyncedDevices();
  ThreadTable& Threads() { return threads_; }
  // Makes discovery look again now (tests, and back ends without udev events).
  void WakeDiscovery();

  // --- System and other programs
  void OnSystemSuspend();
  void OnSystemResume();
  bool IsAwake() const { return awake_; }
  // Another program grants (lParam 1) or takes (0) lighting control; wParam must be 1.
  void OnLightControlHandOver(int wParam, int lParam);
  bool IsLightControlEnabled() const { return lightControlEnabled_; }
  // Turns light control on or off (the "control_light_status" switch).
  void SetLightControlEnabled(bool enabled, bool announce);
  // Called with (1, value) whenever this program announces its light control.
  void SetLightControlAnnouncer(std::function<void(int, int)> announce) { announce_ = std::move(announce); }
  // The 1024-byte device table report for a test tool.
  std::vector<uint8_t> DeviceTableReport() const;

  int ScreenWidth() const { return screenWidth_; }
  int ScreenHeight() const { return screenHeight_; }

  // Applies language index (fonts, texts, the stored choice) and rebuilds the tray menu.
  void ApplyLanguage(int index);

  // The key-editing flag: 1 while no key edit or recording is pending.
  void SetEditingState(int value, bool withSelector);
  int EditingState() const { return editingState_; }

  // --- Input hook (hook_routes.cpp)
  // Key capture comes and goes with kMsgHook (wParam 1 installs single-key mode, 0 removes
  // it); a recording's hook is never replaced or removed by it. The macro panel installs and
  // removes the recording modes here: installing disables the selector and the profile panel
  // (editing state 0), removing enables them again. A recording ends when the selection moves
  // to another device or the device is lost: the hook is removed and the device is told
  // through OnRecordingAborted().
  bool InstallRecordingHook(HookMode mode);
  void RemoveRecordingHook();
  CDeviceHook& Hook() { return *hook_; }
  // Hook events, on the UI thread: to the selected keyboard or mouse only.
  void OnHookKey(HookMode mode, const HookKeyRecord& record) override;
  void OnHookMouse(HookMode mode, const HookMouseRecord& record) override;

  // --- Secondary windows (secondary_windows.cpp)
  // Opens the settings window (once), centred on this window or at its top right.
  void OpenSettingsWindow(bool centred);
  void OpenAboutWindow();
  // Opens the skin picker under "skinbtn".
  void OpenSkinPicker();
  CSetWnd* SettingsWindow() const { return setWnd_.get(); }
  CAboutWnd* AboutWindow() const { return aboutWnd_.get(); }
  CSkinFrame* SkinPicker() const { return skinFrame_.get(); }
  // A skin change: a colour clears the background picture, a picture sets the colour to 0.
  // 0 (nothing changed) when the picture cannot be read or there is no "root".
  int Receive(const SkinChangedParam& param) override;
  // The model rows with the versions known now: the application's own, and each connected
  // device's from its HID attributes (0 for the others).
  std::vector<UpdateRowInput> UpdateRows() const;
  // The badge of "setbtn" that says an update was found.
  void SetUpdateBadge(bool shown);
  bool HasUpdateBadge() const;

 private:
  void CreateDeviceObjects();
  bool CreateDeviceOfKind(int slotIndex);
  // The page's profile panel: bound to the device unless the page did it itself; a profile
  // the panel chooses by itself is switched to like a choice in the combo.
  void BindProfilePanel(COrvaneUSBDevice* device);
  void StartThreads();
  void AddWindowRoutes();
  void UpdateNoDeviceNotice();
  // Previews animate while the window is shown and active or hovered.
  void UpdatePreviews();
  void HideWindow();
  void UpdateSyncState();
  void OnSelectorChanged();
  void OnFirstPassDone();
  void OnCannotOpen(const std::string& path, const std::string& why);
  std::unique_ptr<DeviceAccessFix> MakeAccessFix();
  void CreateTray();
  void RebuildTrayMenu();
  void StopDeviceActivity();
  void CloseChildWindows();
  std::vector<CDeviceOptionUI*> Items() const;
  // --- Linked slots: one mouse on its cable and on its receiver (device_list.cpp)
  // The other connection's command slot of a linked command slot; -1 when not linked.
  int LinkedPartner(int index) const;
  // The present event slot of the connection whose command slot is given; null when none.
  const DeviceSlot* PresentEventSlot(const DeviceSlot& command) const;
  // True when slot is an interface of a connection that belongs to a linked pair.
  bool IsLinkedConnection(const DeviceSlot& slot) const;
  bool AttachLinkedSlot(const DeviceSlot& slot, int partner, std::string* why);
  // Moves the device to this connection: its command channel closed and reopened on the
  // slot's path (slow mode on the receiver), its identity, its event channel following.
  bool UseConnection(DeviceEntry& e, const DeviceSlot& slot, std::string* why);
  CTabLayoutUI* Tab(const char* name) const;
  CControlUI* Find(const char* name) const;
  // secondary_windows.cpp
  void AddSecondaryWindowRoutes();
  void StartStartupUpdateCheck();
  void TellSecondaryWindowsOfLanguage();
  // The open secondary windows take the main window's DPI (they inherit its style sheet).
  void MatchSecondaryWindowsDpi();
  std::vector<CPaintManagerUI*> AllPaintManagers();
  // Registers for skin changes, restores the stored background, shows the title buttons.
  void InitSecondaryWindows();
  void ShowNoticeText();
  // hook_routes.cpp
  void AddHookRoutes();
  intptr_t OnHookMessage(UiWParam wParam);
  // Ends a hook whose device is no longer the selected one (selection moved, device lost).
  void CheckHookDevice();
  // The device that hook events go to: the selected keyboard or mouse, else null.
  COrvaneUSBDevice* HookTarget() const;

  MainWindowOptions options_;
  std::unique_ptr<IRouteHost> routeHost_;
  std::unique_ptr<DeviceRouteActions> deviceActions_;
  std::unique_ptr<SettingsStore> settings_;
  std::unique_ptr<LanguageSwitcher> language_;
  std::unique_ptr<DeviceAccessFix> accessFix_;
  NotifyRouter router_;
  std::vector<DeviceEntry> devices_;
  std::vector<DeviceSlot> slots_;  // the window's copies, by slot index
  ThreadTable threads_;
  std::unique_ptr<DeviceDiscovery> discovery_;
  std::unique_ptr<StartupUpdateCheck> updateCheck_;
  std::unique_ptr<LightSyncEngine> lightSync_;
  std::unique_ptr<QSystemTrayIcon> tray_;
  std::unique_ptr<QMenu> trayMenu_;
  std::function<void(int, int)> announce_;
  std::function<void(int, bool)> editingStateListener_;
  std::map<uint32_t, MessageHandler> messageHandlers_;
  std::map<std::string, std::function<void()>> menuHandlers_;
  std::map<uint32_t, std::function<void()>> timerHandlers_;
  std::vector<std::function<void()>> childClosers_;
  std::vector<std::string> reportedPaths_;
  UpdateConfig updateConfig_;
  std::unique_ptr<CSetWnd> setWnd_;
  std::unique_ptr<CAboutWnd> aboutWnd_;
  std::unique_ptr<CSkinFrame> skinFrame_;
  std::unique_ptr<CDeviceHook> hook_;
  COrvaneUSBDevice* hookDevice_ = nullptr;  // the selected device when the hook was installed
  DeviceNotice notice_;
  int screenWidth_ = 0;
  int screenHeight_ = 0;
  int editingState_ = 1;
  bool awake_ = true;
  bool active_ = false;
  bool hovered_ = true;
  bool lightControlEnabled_ = true;
  bool displayChanged_ = false;
  bool firstPassSeen_ = false;
  bool exiting_ = false;
  bool stopped_ = false;
};

// The window as the device pages' operations see it (main_routes.cpp).
std::unique_ptr<IRouteHost> MakeRouteHost(CMainWnd& window);

}  // namespace whz
