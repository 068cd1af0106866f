/*
 * Checks that the effective user is root, printing the privileged command to run otherwise, and
 * then installs and applies the device access rule.
 */
#include "app/install_rule_command.h"

#include <unistd.h>

#include <QCoreApplication>
#include <iostream>

#include "hid/linux/udev_rule.h"
#include "platform/os/launcher.h"

namespace whz {

int RunInstallRuleCommand(int& argc, char** argv) {
  if (::geteuid() != 0) {
    std::cerr << "whz04: " << kInstallRuleOption << " changes the system's udev rules and must run as root:\n  "
              << AccessFixCommandText(RunningExecutable()) << "\n";
    return 1;
  }
  QCoreApplication app(argc, argv);  // QProcess, which runs udevadm, needs one
  AccessRuleSystem system;
  // RunToEnd is the runner the install steps use for their external commands.
  system.run = RunToEnd;
  return InstallAccessRule(system, std::cout, std::cerr);
}

}  // namespace whz
