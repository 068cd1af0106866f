/*
 * Runs a parsed sub-command in one of two places: in the running program, with each ScriptTarget
 * call forwarded as a blocking session-bus method call, or in this process without a window.
 * RunScriptCommandLine deals with help and parse errors first and then tries the single-instance
 * lock. Holding the lock means no program runs, so the command runs headless. Otherwise it polls
 * until the program serves its bus name, or until the lock holder has gone, in which case the
 * process re-executes itself to take the lock. Finish prints the result to stdout, or the error to
 * stderr with its status as the exit code.
 */
#include "app/script/script_client.h"

#include <json/reader.h>

#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QThread>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "app/script/script_bus.h"
#include "app/script/script_local.h"
#include "platform/os/app_bus.h"
#include "platform/os/single_instance.h"

namespace whz {
namespace {

// Long enough for a profile switch that downloads macros over a slow link.
constexpr int kCallTimeoutMs = 30000;
// How long a command waits for the program or another command that holds the devices.
constexpr int kBusyWaitMs = 15000;
// Poll interval of the busy loop; 300 rounds fit into the 15 second wait.
constexpr int kBusyPollMs = 50;

QString Q(const std::string& s) { return QString::fromStdString(s); }

// True only when the bus is connected and the program's service name is registered on it.
bool ProgramServes(const QDBusConnection& bus) {
  if (!bus.isConnected()) return false;
  QDBusConnectionInterface* names = bus.interface();
  return names != nullptr && names->isServiceRegistered(kBusService).value();
}

// A path as the program sees it: absolute (the program's working folder is not the caller's).
std::string Absolute(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::absolute(path, ec);
  // If absolute() fails, the path is passed on unchanged. Example: run from /tmp, "./a/../p.json"
  // becomes "/tmp/p.json".
  return ec ? path : p.lexically_normal().string();
}

// The exit code is the result's status on failure and 0 on success.
int Finish(const ScriptCommand& command, const ScriptResult& result) {
  if (!result.ok()) {
    std::cerr << "whz04: " << result.message << "\n";
    return static_cast<int>(result.status);
  }
  std::cout << FormatScriptResult(command, result);
  return 0;
}

}  // namespace

ScriptResult ScriptBusClient::Call(const char* method, const QVariantList& args, Answer answer) {
  QDBusMessage call = QDBusMessage::createMethodCall(kBusService, kBusPath, kScriptBusInterface, method);
  call.setArguments(args);
  // Blocks until the program answers or 30 seconds pass; a timeout arrives as an error message and
  // lands in the Failed branch below.
  const QDBusMessage reply = bus_.call(call, QDBus::Block, kCallTimeoutMs);
  if (reply.type() == QDBusMessage::ErrorMessage) {
    const std::string name = reply.errorName().toStdString();
    // Errors that carry the program's own prefix map back to their status, so the exit code
    // matches what the program reported; any other bus error becomes Failed.
    if (name.rfind("io.whz04.Error.", 0) == 0)
      return ScriptResult::Error(ScriptStatusOfError(name), reply.errorMessage().toStdString());
    return ScriptResult::Error(ScriptStatus::Failed,
                               "the program did not answer (" + reply.errorMessage().toStdString() + ")");
  }
  ScriptResult result;
  // A reply without arguments, such as the one a void slot sends, reads as empty text.
  const std::string text = reply.arguments().isEmpty() ? std::string() : reply.arguments().first().toString().toStdString();
  // Name keeps the raw text as data["name"] and None ignores it, so only Json parses the text.
  if (answer == Answer::Name) result.data["name"] = text;
  if (answer != Answer::Json) return result;
  Json::CharReaderBuilder reader;
  std::string errors;
  std::istringstream in(text);
  if (!Json::parseFromStream(reader, in, &result.data, &errors))
    return ScriptResult::Error(ScriptStatus::Failed, "the program's answer is not JSON");
  return result;
}

ScriptResult ScriptBusClient::ListDevices() { return Call("ListDevices", {}, Answer::Json); }
ScriptResult ScriptBusClient::GetSettings(const std::string& d) { return Call("GetSettings", {Q(d)}, Answer::Json); }
ScriptResult ScriptBusClient::SetDpi(const std::string& d, const std::vector<DpiAssignment>& stages) {
  QList<int> s, v;
  for (const DpiAssignment& a : stages) {
    s << a.stage;
    v << a.dpi;
  }
  // The assignments travel as two parallel int arrays, stages and DPIs, which the adaptor rejoins
  // by index.
  return Call("SetDpi", {Q(d), QVariant::fromValue(s), QVariant::fromValue(v)}, Answer::None);
}
ScriptResult ScriptBusClient::SetActiveStage(const std::string& d, int stage) {
  return Call("SetActiveStage", {Q(d), stage}, Answer::None);
}
ScriptResult ScriptBusClient::SetPollingRate(const std::string& d, int hertz) {
  return Call("SetPollingRate", {Q(d), hertz}, Answer::None);
}
ScriptResult ScriptBusClient::SetLighting(const std::string& d, const LightRequest& l) {
  // Zone and mode are positional; the other light fields travel in the options map, and only when
  // they are set.
  return Call("SetLighting", {Q(d), Q(l.zone), Q(l.mode), LightOptionsToMap(l)}, Answer::None);
}
ScriptResult ScriptBusClient::ListProfiles(const std::string& d) { return Call("ListProfiles", {Q(d)}, Answer::Json); }
ScriptResult ScriptBusClient::UseProfile(const std::string& d, const std::string& name) {
  return Call("UseProfile", {Q(d), Q(name)}, Answer::None);
}
ScriptResult ScriptBusClient::ExportProfile(const std::string& d, const std::string& name, const std::string& path) {
  return Call("ExportProfile", {Q(d), Q(name), Q(path)}, Answer::None);
}
ScriptResult ScriptBusClient::ImportProfile(const std::string& d, const std::string& path) {
  return Call("ImportProfile", {Q(d), Q(path)}, Answer::Name);
}

int RunScriptCommandLine(int& argc, char** argv, const std::vector<std::string>& args) {
  ScriptCommand command = ParseScriptCommand(args);
  if (command.help) {
    std::cout << ScriptHelp(command.topic);
    return 0;
  }
  if (!command.error.empty()) {
    std::cerr << "whz04: " << command.error << "\nTry 'whz04 " << command.topic << " --help'.\n";
    return static_cast<int>(ScriptStatus::Usage);
  }
  // The path is made absolute before either branch because the program's working folder differs
  // from the caller's.
  if (!command.file.empty()) command.file = Absolute(command.file);

  // No instance holds the lock: the command does the work itself, holding it.
  SingleInstance lock;
  // Any role other than Second means this process holds the lock for the whole headless run.
  if (lock.Acquire() != SingleInstance::Role::Second)
    return Finish(command, RunHeadlessScript(argc, argv, command));

  // The program runs (or is starting), or another command holds the devices.
  QCoreApplication core(argc, argv);
  // The bus connection is opened only in this branch, after the core application exists.
  const QDBusConnection bus = QDBusConnection::sessionBus();
  QElapsedTimer waited;
  waited.start();
  // Each round first asks whether the program serves and then whether the lock holder has ended,
  // so a program that is still starting is found in a later round.
  while (waited.elapsed() < kBusyWaitMs) {
    if (ProgramServes(bus)) {
      ScriptBusClient client(bus);
      return Finish(command, RunScriptCommand(client, command));
    }
    bool holderEnded = false;
    {
      SingleInstance probe;  // released at the end of the block
      // Acquiring the lock proves the holder has ended; the probe releases it at the end of the
      // block so that the re-executed process can take it.
      holderEnded = probe.Acquire() != SingleInstance::Role::Second;
    }
    if (holderEnded) {
      // Start over as a fresh process, which takes the lock itself (this one has a core
      // application already and cannot make the headless program's).
      ::execv("/proc/self/exe", argv);
      // execv returns only when it fails; the loop then ends and the command reports Busy.
      break;
    }
    QThread::msleep(kBusyPollMs);
  }
  // Also reached when neither the program nor a released lock appeared within the 15 second wait.
  return Finish(command, ScriptResult::Error(ScriptStatus::Busy,
                                             "another whz04 holds the devices and does not answer on the "
                                             "session bus"));
}

}  // namespace whz
