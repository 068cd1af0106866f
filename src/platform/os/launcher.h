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
           FileManagerCall fileManager = nullptr);

  // Opens an http or https URL with xdg-open.
  LaunchResult OpenUrl(const std::string& url) const;
  // Starts the first installed settings program of SettingsCommands.
  LaunchResult OpenSettingsPage(SettingsPage page) const;
  // Shows a file to the user without opening or running it: the file manager selects it
  // (command {kShowItemsMethod, uri}), else its folder is opened with xdg-open (command
  // {"xdg-open", folder}). Refused for a path that is not absolute.
  LaunchResult ShowFile(const std::string& path) const;

 private:
  LaunchResult Run(const std::vector<std::string>& command) const;
  ProgramFinder finder_;
  ProcessStarter starter_;
  std::string desktop_;
  FileManagerCall fileManager_;
};

}  // namespace whz
