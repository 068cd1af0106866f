/*
 * Installs and applies the udev rule that grants access to the supported devices. The rules
 * folders under the root are searched in precedence order for a file of the rule's name. When none
 * of them holds the shipped rules, the compiled-in text is written into the first folder by an
 * atomic rename, with the marker line first. Then the rules are reloaded and the hidraw nodes that
 * a sysfs scan finds with a supported vendor and product pair are re-triggered, through the
 * injected command runner. Shell quoting is used only to print commands; they run as argument
 * lists.
 */
#include "hid/linux/udev_rule.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "hid/device_tables.h"
#include "hid/linux/access_rule_text.h"
#include "hid/linux/sysfs_scan.h"

namespace whz {
namespace {

namespace fs = std::filesystem;

// Highest precedence first: a file in an earlier folder hides one of the same name later.
constexpr const char* kRuleFolders[] = {"etc/udev/rules.d", "run/udev/rules.d",
                                        "usr/local/lib/udev/rules.d", "usr/lib/udev/rules.d",
                                        "lib/udev/rules.d"};

// An empty folder becomes "/", so root "/tmp/t" joins as "/tmp/t/etc/udev/rules.d/".
std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// The lines udev acts on: neither blank nor comments, without surrounding blanks.
std::vector<std::string> RuleLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // Rules are compared through these lines, so blank lines, comment lines and spaces or carriage
  // returns around a line do not count: "  a b \r" becomes "a b".
  for (std::string line; std::getline(in, line);) {
    const size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') continue;
    const size_t last = line.find_last_not_of(" \t\r");
    lines.push_back(line.substr(first, last - first + 1));
  }
  return lines;
}

bool ReadText(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  *text = all.str();
  return true;
}

// Writes text through a temporary file and a rename, readable by everyone (udev reads it).
bool WriteRuleFile(const std::string& path, const std::string& text, std::string* why) {
  std::error_code ec;
  // A failure here is not reported on its own; it shows up as mkstemp failing below.
  fs::create_directories(fs::path(path).parent_path(), ec);
  // mkstemp replaces the six X's with a unique name in the target folder, so the rename below
  // stays within one filesystem and swaps the rule in one step.
  std::string temp = path + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    *why = "cannot create a file in " + fs::path(path).parent_path().string() + ": " + std::strerror(errno);
    return false;
  }
  // mkstemp creates the file readable by its owner only, hence the chmod. fsync comes before the
  // rename so the content is on disk before the name is switched.
  const bool written = ::fchmod(fd, 0644) == 0 &&
                       ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
                       ::fsync(fd) == 0;
  const int error = errno;
  ::close(fd);
  if (!written || ::rename(temp.c_str(), path.c_str()) != 0) {
    *why = "cannot write " + path + ": " + std::strerror(written ? errno : error);
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

// Words made only of letters, digits and /._+- print bare; an empty word needs quotes to show at
// all.
bool NeedsQuotes(const std::string& word) {
  return word.empty() || word.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                "0123456789/._+-") != std::string::npos;
}

std::string ShellWord(const std::string& word) {
  if (!NeedsQuotes(word)) return word;
  std::string quoted = "'";
  // A single quote closes the quoting, is escaped, and reopens it: it's becomes 'it'\''s'.
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string JoinCommand(const std::vector<std::string>& command) {
  std::string line;
  for (const std::string& word : command) line += (line.empty() ? "" : " ") + ShellWord(word);
  return line;
}

}  // namespace

const char* const kAccessRuleMarker = kAccessRuleMarkerText;

const std::string& AccessRuleText() {
  static const std::string text = kAccessRuleFileText;
  return text;
}

// Each pair appears once, in the order of its first row, however many rows share it.
std::vector<std::pair<uint16_t, uint16_t>> SupportedUsbIds() {
  std::vector<std::pair<uint16_t, uint16_t>> ids;
  for (const DeviceSlot& row : SupportedInterfaces()) {
    // Rows without a vendor are matched by simulated devices only.
    const std::pair<uint16_t, uint16_t> id{row.vid, row.pid};
    if (row.vid != 0 && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  }
  return ids;
}

std::vector<std::string> AccessRuleFolders(const std::string& root) {
  std::vector<std::string> folders;
  for (const char* folder : kRuleFolders) folders.push_back(WithSlash(root) + folder + "/");
  return folders;
}

// The search stops at the first folder that has a readable file of the name. When that file's
// rules differ, "" is returned even if a later folder holds the shipped rules, and
// InstallAccessRule then writes into the first folder.
std::string FindInstalledAccessRule(const std::string& root) {
  for (const std::string& folder : AccessRuleFolders(root)) {
    const std::string path = folder + kAccessRuleName;
    std::string text;
    if (!ReadText(path, &text)) continue;
    // udev uses this file and ignores the others of its name.
    return RuleLines(text) == RuleLines(AccessRuleText()) ? path : std::string();
  }
  return {};
}

std::vector<std::string> SupportedHidrawNodes(const std::string& root) {
  const auto ids = SupportedUsbIds();
  SysfsHidScanner scanner(root);
  std::vector<std::string> nodes;
  if (!scanner.Scan()) return nodes;
  for (const auto& node : scanner.Nodes()) {
    const std::pair<uint16_t, uint16_t> id{node->attributes.vendorId, node->attributes.productId};
    if (std::find(ids.begin(), ids.end(), id) != ids.end())
      nodes.push_back("/sys/class/hidraw/" + node->hidrawName);
  }
  return nodes;
}

std::vector<std::vector<std::string>> AccessRefreshCommands(const std::string& root) {
  // Reload always comes first so the trigger sees the new rules. With nodes hidraw3 and hidraw5,
  // the second command is udevadm trigger --action=change /sys/class/hidraw/hidraw3
  // /sys/class/hidraw/hidraw5.
  std::vector<std::vector<std::string>> commands = {{"udevadm", "control", "--reload-rules"}};
  const std::vector<std::string> nodes = SupportedHidrawNodes(root);
  if (!nodes.empty()) {
    std::vector<std::string> trigger = {"udevadm", "trigger", "--action=change"};
    trigger.insert(trigger.end(), nodes.begin(), nodes.end());
    commands.push_back(trigger);
  }
  return commands;
}

int InstallAccessRule(const AccessRuleSystem& system, std::ostream& out, std::ostream& err) {
  const std::string installed = FindInstalledAccessRule(system.root);
  if (installed.empty()) {
    const std::string path = AccessRuleFolders(system.root).front() + kAccessRuleName;
    std::string why;
    if (!WriteRuleFile(path, std::string(kAccessRuleMarker) + "\n" + AccessRuleText(), &why)) {
      err << "whz04: " << why << "\n";
      return 1;
    }
    out << "installed " << path << "\n";
  } else {
    out << "the rule is installed: " << installed << "\n";
  }
  const auto commands = AccessRefreshCommands(system.root);
  // Commands run in order and the first failure stops the rest, so a failed reload skips the
  // trigger.
  for (const auto& command : commands) {
    const int code = system.run(command);
    if (code != 0) {
      err << "whz04: '" << JoinCommand(command) << "' failed (" << code
          << "); is udev running? Unplug and replug the device instead.\n";
      return 1;
    }
    out << JoinCommand(command) << "\n";
  }
  // A single command means only the reload ran, because the scan found no supported node.
  if (commands.size() == 1) out << "no supported device is connected; it can be used once plugged in\n";
  return 0;
}

std::string RunningExecutable() {
  char buffer[4096];
  // readlink adds no terminator, so the string is built from the returned length; an error gives
  // "".
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

// Quoting keeps a path with blanks as one word: "/opt/a b/x" prints as '/opt/a b/x'.
std::string AccessFixCommandText(const std::string& executable) {
  return JoinCommand({"sudo", executable, kInstallRuleOption});
}

std::vector<std::string> AccessFixPkexecCommand(const std::string& executable) {
  return {"pkexec", executable, kInstallRuleOption};
}

}  // namespace whz
