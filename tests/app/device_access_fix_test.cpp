// The access notice and its fix button, with a fake launcher: what the user reads and what is
// started at each answer of pkexec.
#include "app/device_access_fix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace whz {
namespace {

using Command = std::vector<std::string>;
// The path contains a space, so the notice shows it single-quoted in kCommand, while pkexec
// receives it unquoted as one argument.
constexpr char kExe[] = "/opt/my tools/whz04";
constexpr char kCommand[] = "sudo '/opt/my tools/whz04' --install-udev-rule";

// Records what DeviceAccessFix asks of the desktop: the last notice as "<key> command" or empty
// when hidden, whether the button is shown, how often it confirmed and granted, and each started
// command line. onExit keeps the exit handler of the last start, so a test can deliver pkexec's
// answer later.
struct FakeDesktop {
  bool hasPkexec = true;
  bool startWorks = true;
  bool confirmAnswer = true;
  std::string notice = "(none)";
  bool button = false;
  int confirmations = 0;
  int grants = 0;
  std::vector<Command> started;
  ExitHandler onExit;

  std::unique_ptr<DeviceAccessFix> Make() {
    DeviceAccessFix::Hooks hooks;
    // An empty key hides the notice, so the field becomes "" rather than "<> command".
    hooks.showNotice = [this](const std::string& key, const std::string& command) {
      notice = key.empty() ? std::string() : "<" + key + "> " + command;
    };
    hooks.showButton = [this](bool shown) { button = shown; };
    hooks.confirm = [this] {
      ++confirmations;
      return confirmAnswer;
    };
    hooks.granted = [this] { ++grants; };
    // The first function finds pkexec only while hasPkexec is set, and the second always returns
    // false. The last runs nothing: it records program plus arguments, keeps the exit handler and
    // reports startWorks as the result of the start.
    Launcher launcher(
        [this](const std::string& name) { return name == "pkexec" && hasPkexec ? "/usr/bin/pkexec" : ""; },
        [](const std::string&, const std::vector<std::string>&) { return false; }, "",
        [this](const std::string& program, const std::vector<std::string>& args, ExitHandler done) {
          Command line{program};
          line.insert(line.end(), args.begin(), args.end());
          started.push_back(line);
          onExit = std::move(done);
          return startWorks;
        });
    return std::make_unique<DeviceAccessFix>(std::move(hooks), launcher, kExe);
  }
  std::string Notice(const char* key) const { return std::string("<") + key + "> " + kCommand; }
};

// The sudo command is shown whether or not pkexec exists; only the button depends on finding it.
TEST(DeviceAccessFixTest, NoticeNamesTheCommandAndOffersTheButtonOnlyWithPkexec) {
  for (bool pkexec : {false, true}) {
    FakeDesktop desktop;
    desktop.hasPkexec = pkexec;
    auto fix = desktop.Make();
    fix->Offer();
    EXPECT_EQ(desktop.notice, desktop.Notice(kAccessNoticeKey));
    EXPECT_EQ(desktop.button, pkexec);
    EXPECT_TRUE(desktop.started.empty());
  }
}

TEST(DeviceAccessFixTest, NothingRunsWithoutConfirmation) {
  FakeDesktop desktop;
  desktop.confirmAnswer = false;
  auto fix = desktop.Make();
  fix->Offer();
  fix->Run();
  EXPECT_EQ(desktop.confirmations, 1);
  EXPECT_TRUE(desktop.started.empty());
  EXPECT_EQ(desktop.notice, desktop.Notice(kAccessNoticeKey));
}

TEST(DeviceAccessFixTest, EachAnswerOfPkexecIsShown) {
  struct Case {
    int exitCode;
    std::string notice;  // "" : hidden
    bool button;
    int grants;
  };
  FakeDesktop names;
  // Exit code 0 hides notice and button and grants once. The two pkexec refusal codes show the
  // refused notice, and any other code, including -1, shows the failed one. Every failure offers
  // the button again.
  const std::vector<Case> cases = {
      {0, "", false, 1},
      {kPkexecDismissed, names.Notice(kAccessRefusedKey), true, 0},
      {kPkexecNotAuthorised, names.Notice(kAccessRefusedKey), true, 0},
      {1, names.Notice(kAccessFailedKey), true, 0},
      {-1, names.Notice(kAccessFailedKey), true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exitCode);
    FakeDesktop desktop;
    auto fix = desktop.Make();
    fix->Offer();
    fix->Run();
    ASSERT_EQ(desktop.started, (std::vector<Command>{{"/usr/bin/pkexec", kExe, "--install-udev-rule"}}));
    EXPECT_EQ(desktop.notice, desktop.Notice(kAccessWaitingKey));
    EXPECT_FALSE(desktop.button);
    // While it runs, a second press or a new report changes nothing.
    fix->Run();
    fix->Offer();
    EXPECT_EQ(desktop.started.size(), 1u);
    EXPECT_EQ(desktop.notice, desktop.Notice(kAccessWaitingKey));

    // Delivers pkexec's answer through the handler kept when it was started.
    desktop.onExit(c.exitCode);
    EXPECT_EQ(desktop.notice, c.notice);
    EXPECT_EQ(desktop.button, c.button);
    EXPECT_EQ(desktop.grants, c.grants);
    EXPECT_FALSE(fix->Running());
  }
}

TEST(DeviceAccessFixTest, AFailedStartOrAWindowGoneBeforeTheAnswerIsSafe) {
  FakeDesktop desktop;
  // A start that fails shows the failed notice without the button, unlike a failed pkexec run.
  desktop.startWorks = false;
  auto fix = desktop.Make();
  fix->Run();
  EXPECT_EQ(desktop.notice, desktop.Notice(kAccessFailedKey));
  EXPECT_FALSE(desktop.button);
  EXPECT_FALSE(fix->Running());

  // The fix object is destroyed while pkexec still runs, then the kept handler is called.
  FakeDesktop later;
  auto gone = later.Make();
  gone->Run();
  gone.reset();
  later.onExit(0);  // reaches no freed object (ASan) and grants nothing
  EXPECT_EQ(later.grants, 0);
}

}  // namespace
}  // namespace whz
