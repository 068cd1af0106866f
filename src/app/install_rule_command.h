#pragma once
// `whz04 --install-udev-rule`: as root, installs the device access rule when it is missing and
// applies it to the connected devices (what the window's access fix runs through pkexec).

namespace whz {

// 0 when done; 1 when not root, or the rule could not be written or applied.
int RunInstallRuleCommand(int& argc, char** argv);

}  // namespace whz
