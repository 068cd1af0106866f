#pragma once
// Opens web pages and the desktop's mouse and keyboard settings. Programs are started
// detached with an argument list, never through a shell, so nothing in a URL is interpreted.

#include <functional>
#include <string>
#include <vector>

namespace whz {

enum class SettingsPage { Mouse, Keyboard };

enum class LaunchStatus {
  Started,
  Refused,      // not an http or https URL
  NoProgram,    // no program for it is installed
  StartFailed,  // the program exists but could not be started
};

struct LaunchResult {
  LaunchStatus status = LaunchStatus::NoProgram;
  std::vector<std::string> command;  // what was started (or tried)
  bool ok() const { return status == LaunchStatus::Started; }
};

// Full path of an installed program, or "" when there is none.
using ProgramFinder = std::function<std::string(const std::string& name)>;
// Starts program with args, detached; false when it could not be started.
using ProcessStarter = std::function<bool(const std::string& program, const std::vector<std::string>& args)>;
// Called once when a watched program ends, with its exit code (-1 when it crashed).
using ExitHandler = std::function<void(int exitCode)>;
// Starts program with args and calls onExit from the calling thread's event loop when it ends;
// false (and onExit never called) when it could not be started.
using ProcessWatcher = std::function<bool(const std::string& program, const std::vector<std::string>& args,
                                          ExitHandler onExit)>;
// Asks the desktop's file manager to show a file (file:// URI); false when none answered.
using FileManagerCall = std::function<bool(const std::string& uri)>;

// The file manager's D-Bus method that shows files with their folder opened.
inline constexpr const char* kShowItemsMethod = "org.freedesktop.FileManager1.ShowItems";

// The settings programs that open a page, those of the named desktops first
// (desktop: $XDG_CURRENT_DESKTOP, a colon-separated list, compared without case).
std::vector<std::vector<std::string>> SettingsCommands(SettingsPage page, const std::string& desktop);

class Launcher {
 public:
  // Looks programs up in PATH and starts them with QProcess::startDetached.
  Launcher();
  Launcher(ProgramFinder finder, ProcessStarter starter, std::string desktop,
           ProcessWatcher watcher = {}, FileManagerCall fileManager = nullptr);

  // Opens an http or https URL with xdg-open.
  LaunchResult OpenUrl(const std::string& url) const;
  // Starts the first installed settings program of SettingsCommands.
  LaunchResult OpenSettingsPage(SettingsPage page) const;
  // True when the program is installed (looked up as the launcher looks it up).
  bool Has(const std::string& program) const { return !finder_(program).empty(); }
  // Starts command (its first word looked up in PATH) and reports its end to onExit.
  LaunchResult StartWatched(const std::vector<std::string>& command, ExitHandler onExit) const;
  // Shows a file to the user without opening or running it: the file manager selects it
  // (command {kShowItemsMethod, uri}), else its folder is opened with xdg-open (command
  // {"xdg-open", folder}). Refused for a path that is not absolute.
  LaunchResult ShowFile(const std::string& path) const;

 private:
  LaunchResult Run(const std::vector<std::string>& command) const;
  ProgramFinder finder_;
  ProcessStarter starter_;
  std::string desktop_;
  ProcessWatcher watcher_;
  FileManagerCall fileManager_;
};

// Runs command (its first word looked up in PATH) to its end, its output going to ours; the
// exit code, or -1 when it is not installed, could not be started or crashed. Needs a
// QCoreApplication.
int RunToEnd(const std::vector<std::string>& command);

}  // namespace whz
