#pragma once
// The udev rule that lets the user at the seat open the supported devices (packaging/
// 70-whz04.rules, compiled in), and what `whz04 --install-udev-rule` does as root: put the
// rule in place when no rules folder has it, reload the rules and re-trigger the hidraw nodes
// of the connected supported devices, so that nobody has to replug them.

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace whz {

inline constexpr char kAccessRuleName[] = "70-whz04.rules";
inline constexpr char kInstallRuleOption[] = "--install-udev-rule";
// First line of a rule file this program wrote; the package's scripts remove such a file.
extern const char* const kAccessRuleMarker;

// The rule file as shipped.
const std::string& AccessRuleText();
// The vendor and product pairs of the supported-interface table that the rule must cover.
std::vector<std::pair<uint16_t, uint16_t>> SupportedUsbIds();

// The rules folders udev reads, under root; the first is where the program writes.
std::vector<std::string> AccessRuleFolders(const std::string& root);
// Path of an installed rule file of our name whose rules are the shipped ones; "" when none.
std::string FindInstalledAccessRule(const std::string& root);
// The sysfs class entries ("/sys/class/hidraw/hidrawN", without root) of the connected
// supported devices.
std::vector<std::string> SupportedHidrawNodes(const std::string& root);
// The commands that make udev apply the rules now: reload, then re-trigger those nodes.
std::vector<std::vector<std::string>> AccessRefreshCommands(const std::string& root);

// Runs a command (program looked up in PATH) to its end; its exit code, -1 when it could not
// be started or crashed.
using CommandRunner = std::function<int(const std::vector<std::string>& command)>;

struct AccessRuleSystem {
  std::string root = "/";  // where etc/, lib/, usr/ and sys/ are (tests lay out a tree)
  CommandRunner run;
};

// Installs the rule when missing and applies it. 0 when done; 1 when the rule could not be
// written or udev refused, with the reason on err.
int InstallAccessRule(const AccessRuleSystem& system, std::ostream& out, std::ostream& err);

// Full path of the running program ("" when unknown).
std::string RunningExecutable();

// The command a user runs by hand: "sudo '<executable>' --install-udev-rule".
std::string AccessFixCommandText(const std::string& executable);
// The same through pkexec, as an argument list.
std::vector<std::string> AccessFixPkexecCommand(const std::string& executable);

}  // namespace whz
