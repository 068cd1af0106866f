#pragma once
// The notice for a supported device this user may not open (no udev rule applies to it): it
// names the command that installs and applies the rule and, where pkexec can ask for an
// administrator password, offers a button that runs that command after the user confirmed
// what it does.

#include <functional>
#include <memory>
#include <string>

#include "platform/os/launcher.h"

namespace whz {

// Exit codes of pkexec when the request was dismissed or not authorised.
inline constexpr int kPkexecDismissed = 126;
inline constexpr int kPkexecNotAuthorised = 127;

// Language keys of the notice.
inline constexpr const char* kAccessNoticeKey = "device_access_notice";
inline constexpr const char* kAccessConfirmKey = "device_access_fix_confirm";
inline constexpr const char* kAccessWaitingKey = "device_access_fix_waiting";
inline constexpr const char* kAccessRefusedKey = "device_access_fix_refused";
inline constexpr const char* kAccessFailedKey = "device_access_fix_failed";

class DeviceAccessFix {
 public:
  struct Hooks {
    // The notice as a language key and the command that follows it; key "" hides the notice.
    std::function<void(const std::string& key, const std::string& command)> showNotice;
    std::function<void(bool shown)> showButton;
    std::function<bool()> confirm;  // says what the fix does; true to go on
    std::function<void()> granted;  // the rule applies now: look for the devices again
  };
  DeviceAccessFix(Hooks hooks, Launcher launcher, std::string executable);

  // Shows the notice with the command, and the button where pkexec is installed.
  void Offer();
  // The button: confirm, then run the command through pkexec.
  void Run();
  bool Running() const { return running_; }

 private:
  void Finished(int exitCode);
  void ShowWithCommand(const char* key, bool button);

  Hooks hooks_;
  Launcher launcher_;
  std::string executable_;
  bool running_ = false;
  // The pkexec run may end after this object is gone; its report then goes nowhere.
  std::shared_ptr<DeviceAccessFix*> self_ = std::make_shared<DeviceAccessFix*>(this);
};

}  // namespace whz
