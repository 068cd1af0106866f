// The main window's side of the input hook: key capture installed and removed by kMsgHook,
// the recording modes installed by the macro panel, and the routing of hook events to the
// selected keyboard or mouse.

#include "app/main_window.h"
#include "app/main_window_defs.h"
#include "common/log.h"
#include "devices/orvane_usb_device.h"
#include "hid/device_tables.h"
#include "platform/hook/desktop_hook.h"

namespace whz {

void CMainWnd::AddHookRoutes() {
  hook_ = std::make_unique<CDeviceHook>(DesktopHookPlatform());
  messageHandlers_[mainwnd::kMsgHook] = [this](UiWParam wParam, UiLParam) { return OnHookMessage(wParam); };
}

intptr_t CMainWnd::OnHookMessage(UiWParam wParam) {
  // A running recording keeps its hook: the key edit's focus must not end it.
  if (IsRecordingMode(hook_->CurrentMode())) {
    DebugLog("input hook: key capture %s ignored during a recording", wParam == 1 ? "install" : "removal");
    return 0;
  }
  if (wParam == 1) {
    hookDevice_ = GetSelectedDevice();
    return hook_->Install(HookMode::SingleKey, this) ? 1 : 0;
  }
  if (wParam == 0) hook_->Uninstall();
  return 0;
}

bool CMainWnd::InstallRecordingHook(HookMode mode) {
  if (!IsRecordingMode(mode)) return false;
  hookDevice_ = GetSelectedDevice();
  if (!hook_->Install(mode, this)) return false;
  SetEditingState(0, true);
  return true;
}

void CMainWnd::RemoveRecordingHook() {
  if (!IsRecordingMode(hook_->CurrentMode())) return;
  hook_->Uninstall();
  SetEditingState(1, true);
}

void CMainWnd::CheckHookDevice() {
  if (!hook_ || !hook_->IsInstalled() || GetSelectedDevice() == hookDevice_) return;
  COrvaneUSBDevice* device = hookDevice_;
  if (!IsRecordingMode(hook_->CurrentMode())) {
    hook_->Uninstall();  // the key edit of a page that is no longer shown
    return;
  }
  DebugLog("input hook: the recording device is no longer selected; the recording ends");
  RemoveRecordingHook();
  if (device != nullptr) device->OnRecordingAborted();
}

COrvaneUSBDevice* CMainWnd::HookTarget() const {
  COrvaneUSBDevice* device = GetSelectedDevice();
  if (device == nullptr) return nullptr;
  const uint16_t kind = device->GetKind();
  return kind == kKindKeyboard || kind == kKindMouse ? device : nullptr;
}

void CMainWnd::OnHookKey(HookMode mode, const HookKeyRecord& record) {
  COrvaneUSBDevice* device = HookTarget();
  if (device == nullptr) return;
  if (mode == HookMode::SingleKey) device->OnCaptureKey(record);
  else if (IsRecordingMode(mode)) device->OnRecordedKey(mode, record);
}

void CMainWnd::OnHookMouse(HookMode mode, const HookMouseRecord& record) {
  COrvaneUSBDevice* device = HookTarget();
  if (device != nullptr && IsRecordingMode(mode)) device->OnRecordedMouse(mode, record);
}

}  // namespace whz
