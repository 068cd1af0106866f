// The rows of the routing table that the main window handles itself: its start and size,
// the title buttons, the device selector and the light-control switch.

#include <QWidget>

#include "app/main_window.h"
#include "app/main_window_defs.h"
#include "panels/device_option/device_option.h"

namespace whz {

void CMainWnd::AddWindowRoutes() {
  using namespace notify;
  router_.OnName(kWindowInit, mainwnd::kRoot, [this](TNotifyUI&, int) {
    StartThreads();
    SetTimer(mainwnd::kTimerFitWindow, mainwnd::kFitWindowDelayMs);
  });
  router_.OnName(kWindowSize, mainwnd::kRoot, [this](TNotifyUI&, int) {
    if (!displayChanged_) return;
    displayChanged_ = false;
    FitToScreen();
  });
  router_.OnName(kClick, "closebtn", [this](TNotifyUI&, int) { CloseToTray(); });
  router_.OnName(kClick, "nodevice_ok_btn", [this](TNotifyUI&, int) { CloseToTray(); });
  router_.OnName(kClick, "minbtn", [this](TNotifyUI&, int) {
    GetHWND()->showMinimized();
    UpdatePreviews();
  });
  router_.OnName(kClick, "maxbtn", [this](TNotifyUI&, int) { GetHWND()->showMaximized(); });
  router_.OnName(kClick, "restorebtn", [this](TNotifyUI&, int) { GetHWND()->showNormal(); });
  router_.OnName(kClick, mainwnd::kLightStatus,
                 [this](TNotifyUI&, int) { SetLightControlEnabled(!lightControlEnabled_, true); });
  router_.OnName(kClick, "device_select_prev", [this](TNotifyUI&, int) { SelectPreviousDevice(); });
  router_.OnName(kClick, "device_select_next", [this](TNotifyUI&, int) { SelectNextDevice(); });
  router_.OnName(kClick, "device_notice_close_btn", [this](TNotifyUI&, int) { ShowDeviceNotice(""); });
  router_.OnName(kSelectChanged, "device_select", [this](TNotifyUI&, int) { OnSelectorChanged(); });
  router_.OnName(kSelectChanged, "synchro_device_select", [](TNotifyUI&, int) {});
}

}  // namespace whz
