// The device access rule: the shipped file against the device table, and what
// `whz04 --install-udev-rule` does on a laid-out system tree with a fake sysfs.
#include "hid/linux/udev_rule.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "fake_sysfs.h"
#include "hid/linux/hidraw_backend.h"
#include "test_descriptors.h"

namespace whz {
namespace {

namespace fs = std::filesystem;
using Command = std::vector<std::string>;

// Reads the whole file byte for byte; a missing file gives an empty string, so comparisons against
// it fail rather than throw.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Creates the parent folders first, so a test can place a file anywhere in the fake system tree
// with one call.
void WriteAll(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Each non-comment line of the shipped rule must match hidraw nodes, add the uaccess tag, set no
// MODE and name one vendor and product pair; the pairs, in file order, must equal the device
// table.
TEST(AccessRuleTest, ShippedRuleGrantsTheSeatUserTheTablesDevicesOnly) {
  const std::string shipped = ReadAll(WHZ04_SOURCE_DIR "/packaging/70-whz04.rules");
  EXPECT_EQ(AccessRuleText(), shipped);  // the program installs the very file the package ships

  // Each capture is four lowercase hex digits, read with base 16: "3a7d" becomes 0x3A7D.
  const std::regex ids(R"re(ATTRS\{idVendor\}=="([0-9a-f]{4})", ATTRS\{idProduct\}=="([0-9a-f]{4})")re");
  std::vector<std::pair<uint16_t, uint16_t>> covered;
  std::istringstream in(shipped);
  for (std::string line; std::getline(in, line);) {
    // Blank lines and lines starting with '#' are not rules and are skipped.
    if (line.empty() || line[0] == '#') continue;
    EXPECT_NE(line.find(R"(SUBSYSTEM=="hidraw")"), std::string::npos) << line;
    EXPECT_NE(line.find(R"(TAG+="uaccess")"), std::string::npos) << line;
    EXPECT_EQ(line.find("MODE"), std::string::npos) << "no node is opened to everyone: " << line;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(line, m, ids)) << "a rule without vendor and product: " << line;
    covered.emplace_back(std::stoi(m[1], nullptr, 16), std::stoi(m[2], nullptr, 16));
  }
  // Vector equality, so the order of the rule lines must match the table order too.
  EXPECT_EQ(covered, SupportedUsbIds());
  EXPECT_EQ(SupportedUsbIds(), (std::vector<std::pair<uint16_t, uint16_t>>{{0x3A7D, 0x5041}}));
}

// A path with no shell metacharacters stays bare. Otherwise it is single-quoted, with each
// embedded quote written as '\'' (it's becomes it'\''s), so "$(id);y" is never run. The pkexec
// form is an argument vector and needs no quoting.
TEST(AccessRuleTest, CommandsAreExactAndQuotedForTheShell) {
  EXPECT_EQ(AccessFixCommandText("/usr/bin/whz04"), "sudo /usr/bin/whz04 --install-udev-rule");
  EXPECT_EQ(AccessFixCommandText("/home/a b/it's/whz04"), R"(sudo '/home/a b/it'\''s/whz04' --install-udev-rule)");
  EXPECT_EQ(AccessFixCommandText("/x/$(id);y"), "sudo '/x/$(id);y' --install-udev-rule");
  EXPECT_EQ(AccessFixPkexecCommand("/home/a b/whz04"),
            (Command{"pkexec", "/home/a b/whz04", "--install-udev-rule"}));

  const std::string hint = HidrawPermissionHint("/dev/hidraw4");
  EXPECT_TRUE(IsPermissionHint(hint));
  EXPECT_NE(hint.find("/dev/hidraw4"), std::string::npos);
  // The hint must contain the exact fix command for the running executable, so the user can copy
  // it.
  EXPECT_NE(hint.find(AccessFixCommandText(RunningExecutable())), std::string::npos) << hint;
  EXPECT_FALSE(IsPermissionHint("cannot open /dev/hidraw4: No such device"));
}

// A system tree: the fake sysfs with a keyboard and an unrelated device, plus rules folders.
class InstallRuleTest : public ::testing::Test {
 protected:
  // A keyboard with default ids and two interfaces, whose nodes the trigger must name, plus an
  // unrelated device whose node must never be triggered.
  void SetUp() override {
    const std::string keyboard = sysfs.AddUsbDevice({});
    keyboardNodes = {sysfs.AddInterface(keyboard, 0, test::PlainMouse()),
                     sysfs.AddInterface(keyboard, 1, test::KeyboardInterface1())};
    const std::string other = sysfs.AddUsbDevice({0x046D, 0xC077, 0x0100, 1});
    sysfs.AddInterface(other, 0, test::PlainMouse());
  }
  fs::path Root() const { return sysfs.Root(); }
  fs::path EtcRule() const { return Root() / "etc/udev/rules.d" / kAccessRuleName; }
  // The fake runner records every command and returns 1 only for the command at index failingStep:
  // 0 fails the reload, and the default -1 fails none.
  int Install(int failingStep = -1) {
    AccessRuleSystem system{sysfs.Root(), [this, failingStep](const Command& c) {
                              ran.push_back(c);
                              return static_cast<int>(ran.size()) - 1 == failingStep ? 1 : 0;
                            }};
    return InstallAccessRule(system, out, err);
  }
  // The expected trigger: a change event for the keyboard's hidraw class paths only, in the order
  // they were added.
  Command Trigger() const {
    Command c{"udevadm", "trigger", "--action=change"};
    for (const auto& n : keyboardNodes) c.push_back("/sys/class/hidraw/" + n);
    return c;
  }
  const Command kReload{"udevadm", "control", "--reload-rules"};

  test::FakeSysfs sysfs;
  std::vector<std::string> keyboardNodes;
  std::vector<Command> ran;
  std::ostringstream out, err;
};

TEST_F(InstallRuleTest, WritesTheRuleWhenNoneAppliesThenReloadsAndTriggersOnlyTheKeyboard) {
  ASSERT_EQ(Install(), 0) << err.str();
  // The installed file is the marker line followed by the rule text.
  EXPECT_EQ(ReadAll(EtcRule()), std::string(kAccessRuleMarker) + "\n" + AccessRuleText());
  struct stat info {};
  ASSERT_EQ(::stat(EtcRule().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
  EXPECT_EQ(ran, (std::vector<Command>{kReload, Trigger()}));
  EXPECT_EQ(FindInstalledAccessRule(sysfs.Root()), EtcRule().string());
  EXPECT_EQ(std::distance(fs::directory_iterator(EtcRule().parent_path()), fs::directory_iterator()), 1)
      << "no temporary file is left";

  // Done once, a second run only applies it again.
  ran.clear();
  ASSERT_EQ(Install(), 0);
  EXPECT_EQ(ran, (std::vector<Command>{kReload, Trigger()}));
}

// A packaged rule alone is used as is, and a copy in /etc with the same rules but other comments
// is kept. Only a differing copy, which would hide the packaged one, is rewritten. Every case
// still reloads and triggers.
TEST_F(InstallRuleTest, ThePackagedRuleIsUsedUnlessAStaleCopyHidesIt) {
  struct Case {
    const char* name;
    std::string etcText;  // "" : no file in /etc
    bool etcRewritten;
  };
  const std::string stale = "SUBSYSTEM==\"hidraw\", ATTRS{idVendor}==\"3a7d\", MODE=\"0666\"\n";
  for (const Case& c : {Case{"packaged only", "", false}, Case{"stale copy in etc", stale, true},
                        Case{"same rules in etc, other comments", "# mine\n" + AccessRuleText(), false}}) {
    SCOPED_TRACE(c.name);
    fs::remove_all(Root() / "etc");
    WriteAll(Root() / "usr/lib/udev/rules.d" / kAccessRuleName, AccessRuleText());
    if (!c.etcText.empty()) WriteAll(EtcRule(), c.etcText);
    ran.clear();
    ASSERT_EQ(Install(), 0) << err.str();
    // The /etc file exists only if it was rewritten or was already there.
    EXPECT_EQ(fs::exists(EtcRule()), c.etcRewritten || !c.etcText.empty());
    const std::string expected =
        c.etcRewritten ? std::string(kAccessRuleMarker) + "\n" + AccessRuleText() : c.etcText;
    if (!expected.empty()) {
      EXPECT_EQ(ReadAll(EtcRule()), expected);
    }
    EXPECT_EQ(ran, (std::vector<Command>{kReload, Trigger()}));
  }
}

// The reload is command 0, so Install(0) makes it fail: the run returns 1, stops before the
// trigger, and the error names the failed command.
TEST_F(InstallRuleTest, FailuresAreReportedAndStopTheRun) {
  // udev not running: the reload fails, nothing is triggered.
  EXPECT_EQ(Install(0), 1);
  EXPECT_EQ(ran, (std::vector<Command>{kReload}));
  EXPECT_NE(err.str().find("udevadm control --reload-rules"), std::string::npos) << err.str();

  // The rules folder cannot be written: no command runs.
  fs::remove_all(Root() / "etc");
  // A plain file where the rules folder belongs makes the write fail before any command is run.
  WriteAll(Root() / "etc/udev/rules.d", "a file where the folder should be");
  ran.clear();
  err.str("");
  EXPECT_EQ(Install(), 1);
  EXPECT_TRUE(ran.empty());
  EXPECT_NE(err.str().find("etc/udev/rules.d"), std::string::npos) << err.str();
}

// An empty fake sysfs has no hidraw node to trigger, so only the reload runs and the output says
// no supported device was found.
TEST(InstallRuleNoDeviceTest, WithoutAConnectedDeviceOnlyTheRulesAreReloaded) {
  test::FakeSysfs sysfs;
  std::vector<Command> ran;
  std::ostringstream out, err;
  AccessRuleSystem system{sysfs.Root(), [&](const Command& c) {
                            ran.push_back(c);
                            return 0;
                          }};
  ASSERT_EQ(InstallAccessRule(system, out, err), 0);
  EXPECT_EQ(ran, (std::vector<Command>{{"udevadm", "control", "--reload-rules"}}));
  EXPECT_NE(out.str().find("no supported device"), std::string::npos);
}

}  // namespace
}  // namespace whz
