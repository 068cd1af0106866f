// Settings store, folders, DPI rules and the launcher.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/os/launcher.h"
#include "platform/os/paths.h"
#include "platform/os/screen.h"
#include "platform/os/settings_store.h"

namespace whz {
namespace {

namespace fs = std::filesystem;

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "whz04-os-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempFolder() { fs::remove_all(path_); }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(SettingsStoreTest, KeepsValuesAcrossStoresAndOtherKeys) {
  TempFolder tmp;
  ::setenv("XDG_CONFIG_HOME", tmp.Path().c_str(), 1);
  SettingsStore store;
  EXPECT_EQ(store.Path(), tmp.Path() + "/WHZ04/settings.ini");
  EXPECT_FALSE(store.GetInt(kLanguageSetting));  // no file yet: nothing stored

  ASSERT_TRUE(store.SetInt(kLanguageSetting, 1033));
  ASSERT_TRUE(store.Set("SKIN", "dark blue"));
  EXPECT_TRUE(fs::is_directory(tmp.Path() + "/WHZ04"));
  SettingsStore reopened;
  EXPECT_EQ(reopened.GetInt(kLanguageSetting), 1033);
  EXPECT_EQ(reopened.Get("SKIN"), "dark blue");

  // A value changed by hand (another process) is seen, and kept when another key changes.
  std::ofstream(store.Path()) << "# edited\n[General]\nLANGUAGE = 2052\nOTHER=x\n";
  EXPECT_EQ(store.GetInt(kLanguageSetting), 2052);
  ASSERT_TRUE(store.Set("SKIN", "light"));
  EXPECT_EQ(store.Get("OTHER"), "x");
  EXPECT_EQ(store.GetInt(kLanguageSetting), 2052);
  // No temporary file stays behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(tmp.Path() + "/WHZ04"), fs::directory_iterator()), 1);
}

TEST(SettingsStoreTest, RefusesWhatCannotBeStoredAndReadsJunkAsMissing) {
  TempFolder tmp;
  SettingsStore store(tmp.Path() + "/s.ini");
  for (const char* key : {"", "A=B", "A\nB", "#A", "[A"}) EXPECT_FALSE(store.Set(key, "1")) << key;
  EXPECT_FALSE(store.Set("A", "1\nB=2"));
  EXPECT_FALSE(fs::exists(store.Path()));

  std::ofstream(store.Path()) << "LANGUAGE=12ab\nEMPTY=\nnot a line\n";
  EXPECT_FALSE(store.GetInt(kLanguageSetting));
  EXPECT_EQ(store.Get("EMPTY"), "");
  EXPECT_FALSE(store.GetInt("EMPTY"));

  // A folder where the file should be: the write fails and says so.
  SettingsStore blocked(tmp.Path() + "/dir");
  fs::create_directory(blocked.Path());
  EXPECT_FALSE(blocked.Set("A", "1"));
}

TEST(PathsTest, ConfigFolderFollowsXdgAndHome) {
  ::setenv("XDG_CONFIG_HOME", "/cfg", 1);
  EXPECT_EQ(ConfigFolder(), "/cfg/WHZ04/");
  ::setenv("XDG_CONFIG_HOME", "relative", 1);  // relative values are ignored
  ::setenv("HOME", "/home/u", 1);
  EXPECT_EQ(ConfigFolder(), "/home/u/.config/WHZ04/");
}

TEST(PathsTest, RuntimeFolderUsesXdgRuntimeDirElseAPrivateTmpFolder) {
  TempFolder tmp;
  ::setenv("XDG_RUNTIME_DIR", tmp.Path().c_str(), 1);
  EXPECT_EQ(RuntimeFolder(), tmp.Path() + "/WHZ04/");
  EXPECT_TRUE(fs::is_directory(tmp.Path() + "/WHZ04"));

  // Private folder rules: a symbolic link or a folder open to others is refused.
  fs::create_directory_symlink(tmp.Path(), tmp.Path() + "/link");
  EXPECT_FALSE(EnsurePrivateFolder(tmp.Path() + "/link/", true));
  fs::create_directory(tmp.Path() + "/open");
  ::chmod((tmp.Path() + "/open").c_str(), 0777);
  EXPECT_FALSE(EnsurePrivateFolder(tmp.Path() + "/open/", true));
  EXPECT_TRUE(EnsurePrivateFolder(tmp.Path() + "/a/b/", true));
  struct stat info {};
  ASSERT_EQ(::stat((tmp.Path() + "/a/b").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  ::unsetenv("XDG_RUNTIME_DIR");
  const std::string fallback = RuntimeFolder();
  EXPECT_EQ(fallback, "/tmp/whz04-" + std::to_string(::getuid()) + "/");
}

TEST(ScreenTest, DpiRules) {
  struct Case { int width, height, dpi; };
  for (const Case& c : {Case{1920, 1080, 144}, Case{1366, 768, 96}, Case{1500, 1080, 96},
                        Case{1600, 960, 96}, Case{2560, 1440, 144}}) {
    EXPECT_EQ(FitDpiForMonitor(c.width, c.height), c.dpi) << c.width << "x" << c.height;
  }
  for (int dpi : {48, 72, 96, 120, 144, 168, 192}) EXPECT_EQ(AcceptedDpiOr96(dpi), dpi);
  for (int dpi : {0, 100, 97, 216, -96}) EXPECT_EQ(AcceptedDpiOr96(dpi), 96) << dpi;
}

struct FakeSystem {
  std::vector<std::string> installed;
  std::vector<std::vector<std::string>> started;
  bool startWorks = true;
  Launcher Make(const std::string& desktop) {
    return Launcher(
        [this](const std::string& name) {
          return std::find(installed.begin(), installed.end(), name) != installed.end() ? "/usr/bin/" + name : "";
        },
        [this](const std::string& program, const std::vector<std::string>& args) {
          std::vector<std::string> line{program};
          line.insert(line.end(), args.begin(), args.end());
          started.push_back(line);
          return startWorks;
        },
        desktop);
  }
};

TEST(LauncherTest, OpensOnlyWebUrlsAsOneArgument) {
  FakeSystem sys{{"xdg-open"}, {}, true};
  const Launcher launcher = sys.Make("GNOME");
  for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "", "-h", "http://", "ftp://x.org/a"}) {
    EXPECT_EQ(launcher.OpenUrl(bad).status, LaunchStatus::Refused) << bad;
  }
  EXPECT_TRUE(sys.started.empty());
  EXPECT_TRUE(launcher.OpenUrl("https://example.org/a?b=1&c=$(x);y").ok());
  ASSERT_EQ(sys.started.size(), 1u);
  EXPECT_EQ(sys.started[0], (std::vector<std::string>{"/usr/bin/xdg-open", "https://example.org/a?b=1&c=$(x);y"}));

  FakeSystem none;
  EXPECT_EQ(none.Make("").OpenUrl("http://example.org").status, LaunchStatus::NoProgram);
  FakeSystem broken{{"xdg-open"}, {}, false};
  EXPECT_EQ(broken.Make("").OpenUrl("http://example.org").status, LaunchStatus::StartFailed);
}

TEST(LauncherTest, SettingsPageUsesTheDesktopsProgramFirst) {
  struct Case {
    std::string desktop;
    std::vector<std::string> installed;
    SettingsPage page;
    std::vector<std::string> expected;  // empty: none
  };
  const std::vector<Case> cases = {
      {"GNOME", {"gnome-control-center", "xfce4-mouse-settings"}, SettingsPage::Mouse,
       {"/usr/bin/gnome-control-center", "mouse"}},
      {"XFCE", {"gnome-control-center", "xfce4-mouse-settings"}, SettingsPage::Mouse,
       {"/usr/bin/xfce4-mouse-settings"}},
      {"ubuntu:GNOME", {"gnome-control-center"}, SettingsPage::Keyboard,
       {"/usr/bin/gnome-control-center", "keyboard"}},
      {"kde", {"kcmshell5", "gnome-control-center"}, SettingsPage::Keyboard,
       {"/usr/bin/kcmshell5", "kcm_keyboard"}},
      {"Unknown", {"lxinput"}, SettingsPage::Mouse, {"/usr/bin/lxinput"}},
      {"GNOME", {}, SettingsPage::Mouse, {}},
  };
  for (const Case& c : cases) {
    FakeSystem sys{c.installed, {}, true};
    const LaunchResult result = sys.Make(c.desktop).OpenSettingsPage(c.page);
    if (c.expected.empty()) {
      EXPECT_EQ(result.status, LaunchStatus::NoProgram) << c.desktop;
      EXPECT_TRUE(sys.started.empty());
    } else {
      EXPECT_TRUE(result.ok()) << c.desktop;
      ASSERT_EQ(sys.started.size(), 1u) << c.desktop;
      EXPECT_EQ(sys.started[0], c.expected) << c.desktop;
    }
  }
}

TEST(LauncherTest, RealStartPassesTheUrlUnchangedWithoutAShell) {
  int argc = 1;
  char name[] = "os_test";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  TempFolder tmp;
  const std::string out = tmp.Path() + "/args";
  const std::string script = tmp.Path() + "/xdg-open";
  std::ofstream(script) << "#!/bin/sh\nprintf '%s|' \"$@\" > " << out << ".part && mv " << out << ".part " << out << "\n";
  fs::permissions(script, fs::perms::owner_all);
  const std::string oldPath = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  ::setenv("PATH", (tmp.Path() + ":" + oldPath).c_str(), 1);
  const std::string url = "https://example.org/x?a=1&b=$(id);echo'x'%20y";
  EXPECT_TRUE(Launcher().OpenUrl(url).ok());
  ::setenv("PATH", oldPath.c_str(), 1);
  for (int i = 0; i < 500 && !fs::exists(out); ++i) usleep(10000);
  EXPECT_EQ(ReadAll(out), url + "|");
}

TEST(LauncherTest, WatchedStartReportsTheExitCode) {
  int argc = 1;
  char name[] = "os_test";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  // A program that is not installed is not tried; RunToEnd says so with -1.
  EXPECT_EQ(Launcher().StartWatched({"whz04-no-such-program"}, [](int) { FAIL(); }).status,
            LaunchStatus::NoProgram);
  EXPECT_EQ(RunToEnd({"whz04-no-such-program"}), -1);
  EXPECT_EQ(RunToEnd({"true"}), 0);
  EXPECT_EQ(RunToEnd({"false"}), 1);
  // Arguments reach the program as they are, through no shell.
  TempFolder tmp;
  const std::string marker = tmp.Path() + "/a b;$(touch x)";
  EXPECT_EQ(RunToEnd({"touch", marker}), 0);
  EXPECT_TRUE(fs::exists(marker));

  std::vector<int> codes;
  for (const char* program : {"true", "false"}) {
    ASSERT_TRUE(Launcher().StartWatched({program}, [&](int code) { codes.push_back(code); }).ok());
  }
  for (int i = 0; i < 1000 && codes.size() < 2; ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    usleep(5000);
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the finished processes
  std::sort(codes.begin(), codes.end());
  EXPECT_EQ(codes, (std::vector<int>{0, 1}));
}

}  // namespace
}  // namespace whz
