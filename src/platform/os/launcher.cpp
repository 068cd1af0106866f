/*
 * Starts outside programs for the application: desktop settings pages, web links, a file shown in
 * the file manager, and watched or blocking child processes. Each launch resolves the first word
 * of the command through a program finder, then hands the full path and remaining words to a
 * starter; finder, starter, desktop name, watcher and file-manager call can all be replaced
 * through the second constructor. Results tell whether the program was missing, failed to start,
 * was refused or started, with the command used.
 */
#include "platform/os/launcher.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>
#include <cstdlib>
#include <sstream>

#include "common/log.h"
#include "profile/text.h"

namespace whz {
namespace {

struct SettingsProgram {
  const char* desktop;  // XDG_CURRENT_DESKTOP entry it belongs to
  SettingsPage page;
  std::vector<std::string> command;
};

const std::vector<SettingsProgram>& SettingsPrograms() {
  // Within one desktop the rows are tried in table order, so for KDE systemsettings comes before
  // kcmshell6 and kcmshell5.
  static const std::vector<SettingsProgram> table = {
      {"GNOME", SettingsPage::Mouse, {"gnome-control-center", "mouse"}},
      {"GNOME", SettingsPage::Keyboard, {"gnome-control-center", "keyboard"}},
      {"KDE", SettingsPage::Mouse, {"systemsettings", "kcm_mouse"}},
      {"KDE", SettingsPage::Keyboard, {"systemsettings", "kcm_keyboard"}},
      {"KDE", SettingsPage::Mouse, {"kcmshell6", "kcm_mouse"}},
      {"KDE", SettingsPage::Keyboard, {"kcmshell6", "kcm_keyboard"}},
      {"KDE", SettingsPage::Mouse, {"kcmshell5", "mouse"}},
      {"KDE", SettingsPage::Keyboard, {"kcmshell5", "kcm_keyboard"}},
      {"XFCE", SettingsPage::Mouse, {"xfce4-mouse-settings"}},
      {"XFCE", SettingsPage::Keyboard, {"xfce4-keyboard-settings"}},
      {"X-Cinnamon", SettingsPage::Mouse, {"cinnamon-settings", "mouse"}},
      {"X-Cinnamon", SettingsPage::Keyboard, {"cinnamon-settings", "keyboard"}},
      {"MATE", SettingsPage::Mouse, {"mate-mouse-properties"}},
      {"MATE", SettingsPage::Keyboard, {"mate-keyboard-properties"}},
      {"LXQt", SettingsPage::Mouse, {"lxqt-config-input"}},
      {"LXQt", SettingsPage::Keyboard, {"lxqt-config-input"}},
      {"LXDE", SettingsPage::Mouse, {"lxinput"}},
      {"LXDE", SettingsPage::Keyboard, {"lxinput"}},
  };
  return table;
}

// desktops is the colon-separated XDG_CURRENT_DESKTOP value, compared part by part ignoring case.
// Example: "ubuntu:GNOME" matches "GNOME"; an empty value matches nothing.
bool DesktopListed(const std::string& desktops, const std::string& name) {
  std::istringstream in(desktops);
  for (std::string part; std::getline(in, part, ':');) {
    if (EqualsIgnoreCase(part, name)) return true;
  }
  return false;
}

std::string FindInPath(const std::string& name) {
  return QStandardPaths::findExecutable(QString::fromStdString(name)).toStdString();
}

QStringList ArgumentList(const std::vector<std::string>& args) {
  QStringList list;
  for (const auto& a : args) list << QString::fromStdString(a);
  return list;
}

bool StartDetached(const std::string& program, const std::vector<std::string>& args) {
  return QProcess::startDetached(QString::fromStdString(program), ArgumentList(args));
}

// The process object deletes itself once it has ended and reported.
bool StartWatchedProcess(const std::string& program, const std::vector<std::string>& args, ExitHandler onExit) {
  // Allocated on the heap because it must outlive this call; ForwardedChannels sends the child's
  // output to ours, and a crash reports -1 to onExit instead of an exit code.
  auto* process = new QProcess();
  process->setProcessChannelMode(QProcess::ForwardedChannels);
  QObject::connect(process, &QProcess::finished, process,
                   [process, onExit](int code, QProcess::ExitStatus status) {
                     onExit(status == QProcess::NormalExit ? code : -1);
                     process->deleteLater();
                   });
  process->start(QString::fromStdString(program), ArgumentList(args));
  // Blocks until the start succeeds or fails; on failure the process is deleted here, together
  // with its connection, so onExit is not called.
  if (process->waitForStarted()) return true;
  delete process;
  return false;
}

// org.freedesktop.FileManager1.ShowItems on the session bus, with a short wait for the answer.
bool CallShowItems(const std::string& uri) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return false;
  QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                                     "org.freedesktop.FileManager1", "ShowItems");
  // ShowItems takes the list of URIs and a startup id, left empty here.
  call << QStringList{QString::fromStdString(uri)} << QString();
  constexpr int kAnswerMs = 3000;
  // Blocks the caller for at most three seconds; an error reply or a timeout counts as failure,
  // which sends ShowFile to its fallback.
  const QDBusMessage reply = bus.call(call, QDBus::Block, kAnswerMs);
  return reply.type() == QDBusMessage::ReplyMessage;
}

std::string CurrentDesktop() {
  const char* value = std::getenv("XDG_CURRENT_DESKTOP");
  return value != nullptr ? value : "";
}

}  // namespace

// Commands for the current desktop come first, then all others, each group in table order.
// Example: page Mouse on "KDE" gives the three KDE commands and then those of GNOME, XFCE and the
// rest, so an unknown desktop still tries every program.
std::vector<std::vector<std::string>> SettingsCommands(SettingsPage page, const std::string& desktop) {
  std::vector<std::vector<std::string>> preferred;
  std::vector<std::vector<std::string>> others;
  for (const auto& p : SettingsPrograms()) {
    if (p.page != page) continue;
    (DesktopListed(desktop, p.desktop) ? preferred : others).push_back(p.command);
  }
  preferred.insert(preferred.end(), others.begin(), others.end());
  return preferred;
}

Launcher::Launcher() : Launcher(FindInPath, StartDetached, CurrentDesktop(), {}, CallShowItems) {}

Launcher::Launcher(ProgramFinder finder, ProcessStarter starter, std::string desktop,
                   ProcessWatcher watcher, FileManagerCall fileManager)
    : finder_(std::move(finder)),
      starter_(std::move(starter)),
      desktop_(std::move(desktop)),
      watcher_(watcher ? std::move(watcher) : ProcessWatcher(StartWatchedProcess)),
      fileManager_(std::move(fileManager)) {}

LaunchResult Launcher::Run(const std::vector<std::string>& command) const {
  LaunchResult result{LaunchStatus::NoProgram, command};
  // Only the program name is looked up; the remaining words are passed as arguments unchanged.
  const std::string program = finder_(command.front());
  if (program.empty()) return result;
  const std::vector<std::string> args(command.begin() + 1, command.end());
  result.status = starter_(program, args) ? LaunchStatus::Started : LaunchStatus::StartFailed;
  if (!result.ok()) DebugLog("launcher: cannot start %s", program.c_str());
  return result;
}

LaunchResult Launcher::StartWatched(const std::vector<std::string>& command, ExitHandler onExit) const {
  LaunchResult result{LaunchStatus::NoProgram, command};
  const std::string program = command.empty() ? std::string() : finder_(command.front());
  if (program.empty()) return result;
  const std::vector<std::string> args(command.begin() + 1, command.end());
  result.status = watcher_(program, args, std::move(onExit)) ? LaunchStatus::Started : LaunchStatus::StartFailed;
  if (!result.ok()) DebugLog("launcher: cannot start %s", program.c_str());
  return result;
}

// Blocks the calling thread until the child ends, with no timeout; -1 when the program is missing,
// cannot start or does not exit normally.
int RunToEnd(const std::vector<std::string>& command) {
  const std::string program = command.empty() ? std::string() : FindInPath(command.front());
  if (program.empty()) return -1;
  QProcess process;
  process.setProcessChannelMode(QProcess::ForwardedChannels);
  process.start(QString::fromStdString(program),
                ArgumentList(std::vector<std::string>(command.begin() + 1, command.end())));
  if (!process.waitForStarted() || !process.waitForFinished(-1)) return -1;
  return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

LaunchResult Launcher::OpenUrl(const std::string& url) const {
  const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
  const QString scheme = parsed.scheme().toLower();
  if (!parsed.isValid() || parsed.host().isEmpty() || (scheme != "http" && scheme != "https")) {
    DebugLog("launcher: refused to open %s", url.c_str());
    return {LaunchStatus::Refused, {}};
  }
  return Run({"xdg-open", url});
}

LaunchResult Launcher::OpenSettingsPage(SettingsPage page) const {
  LaunchResult last;
  // Stops at the first command whose program is found, even when starting it fails; NoProgram
  // comes back only when no listed program is installed.
  for (const auto& command : SettingsCommands(page, desktop_)) {
    last = Run(command);
    if (last.status != LaunchStatus::NoProgram) return last;
  }
  DebugLog("launcher: no settings program for this desktop");
  return {LaunchStatus::NoProgram, {}};
}

LaunchResult Launcher::ShowFile(const std::string& path) const {
  const QFileInfo file(QString::fromStdString(path));
  if (path.empty() || !file.isAbsolute()) return {LaunchStatus::Refused, {}};
  const std::string uri = QUrl::fromLocalFile(file.absoluteFilePath()).toString(QUrl::FullyEncoded).toStdString();
  if (fileManager_ && fileManager_(uri)) return {LaunchStatus::Started, {kShowItemsMethod, uri}};
  // When no file manager answers ShowItems, the directory holding the file is opened instead, for
  // example /tmp for /tmp/a b.txt.
  return Run({"xdg-open", file.absolutePath().toStdString()});
}

}  // namespace whz
