/*
 * Dispatches the command line. Script commands bypass the normal parser and get the raw arguments.
 * A parse error exits with 2, and help and version print and exit with 0. The rule install runs
 * next, and then the device table override and optional demo devices are set up. Finally the
 * report-only modes run, or the windowed program starts.
 */
#include <iostream>
#include <string>
#include <vector>

#include "app/check_updates_command.h"
#include "app/command_line.h"
#include "app/demo.h"
#include "app/install_rule_command.h"
#include "app/list_command.h"
#include "app/script/script_client.h"
#include "app/script/script_command.h"
#include "app/startup.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  // Checked before ParseCommandLine, so script arguments never reach the regular parser.
  if (whz::IsScriptCommand(args)) return whz::RunScriptCommandLine(argc, argv, args);
  const whz::CommandLine cl = whz::ParseCommandLine(args);
  if (!cl.error.empty()) {
    std::cerr << "whz04: " << cl.error << "\nTry 'whz04 --help'.\n";
    return 2;
  }
  if (cl.help) {
    std::cout << whz::UsageText();
    return 0;
  }
  if (cl.version) {
    std::cout << "whz04 " << WHZ04_VERSION << "\n";
    return 0;
  }
  if (cl.installUdevRule) return whz::RunInstallRuleCommand(argc, argv);
  // Read only for the modes below. The help, version and rule-install paths return before it.
  whz::LoadDeviceTableOverrideAtStart();
  if (cl.demo) whz::AttachDemoDevices();
  // The report-only modes need no display and do not take the single-instance guard.
  if (cl.detect) return whz::RunDetectCommand();
  if (cl.checkUpdates) return whz::RunCheckUpdatesCommand(std::cout, std::cerr);
  if (cl.list) return whz::RunListCommand(std::cout, std::cerr);
  return whz::RunWindowedProgram(argc, argv, cl);
}
