/*
 * Drives the notice for a device this user may not open. Offer shows the notice with the command,
 * and shows the button when the launcher finds pkexec. Run confirms, then starts the pkexec
 * command under watch. Finished is reached from the launcher's callback; it clears the running
 * flag and either hides the notice and reports the grant, or shows the notice again with the
 * refused or failed key.
 */
#include "app/device_access_fix.h"

#include "common/log.h"
#include "hid/linux/udev_rule.h"

namespace whz {

DeviceAccessFix::DeviceAccessFix(Hooks hooks, Launcher launcher, std::string executable)
    : hooks_(std::move(hooks)), launcher_(std::move(launcher)), executable_(std::move(executable)) {}

void DeviceAccessFix::ShowWithCommand(const char* key, bool button) {
  hooks_.showNotice(key, AccessFixCommandText(executable_));
  hooks_.showButton(button);
}

void DeviceAccessFix::Offer() {
  if (running_) return;  // the answer of the running fix comes next
  ShowWithCommand(kAccessNoticeKey, launcher_.Has("pkexec"));
}

void DeviceAccessFix::Run() {
  if (running_ || !hooks_.confirm()) return;
  std::weak_ptr<DeviceAccessFix*> self = self_;
  const LaunchResult result = launcher_.StartWatched(AccessFixPkexecCommand(executable_), [self](int code) {
    if (auto alive = self.lock()) (*alive)->Finished(code);
  });
  if (!result.ok()) {
    ShowWithCommand(kAccessFailedKey, false);
    return;
  }
  // The flag is set only after a successful start, so a failed launch leaves Offer and Run usable
  // at once.
  running_ = true;
  ShowWithCommand(kAccessWaitingKey, false);
}

void DeviceAccessFix::Finished(int exitCode) {
  running_ = false;
  DebugLog("access fix ended with %d", exitCode);
  if (exitCode == 0) {
    hooks_.showNotice("", "");
    hooks_.granted();
  } else if (exitCode == kPkexecDismissed || exitCode == kPkexecNotAuthorised) {
    ShowWithCommand(kAccessRefusedKey, true);
  } else {
    ShowWithCommand(kAccessFailedKey, true);
  }
}

}  // namespace whz
