#pragma once
// The sub-commands' side of the scripting interface: ScriptBusClient forwards each call to
// the running program over the session bus, and RunScriptCommandLine decides where a command
// runs: in the running program when one serves the bus name, else in this process without a
// window (holding the single-instance lock meanwhile, so that two processes never talk to one
// device).

#include <QDBusConnection>
#include <string>
#include <vector>

#include "app/script/script_target.h"

namespace whz {

class ScriptBusClient : public ScriptTarget {
 public:
  explicit ScriptBusClient(const QDBusConnection& bus) : bus_(bus) {}

  ScriptResult ListDevices() override;
  ScriptResult GetSettings(const std::string& device) override;
  ScriptResult SetDpi(const std::string& device, const std::vector<DpiAssignment>& stages) override;
  ScriptResult SetActiveStage(const std::string& device, int stage) override;
  ScriptResult SetPollingRate(const std::string& device, int hertz) override;
  ScriptResult SetLighting(const std::string& device, const LightRequest& light) override;
  ScriptResult ListProfiles(const std::string& device) override;
  ScriptResult UseProfile(const std::string& device, const std::string& name) override;
  ScriptResult ExportProfile(const std::string& device, const std::string& name,
                             const std::string& path) override;
  ScriptResult ImportProfile(const std::string& device, const std::string& path) override;

 private:
  enum class Answer { None, Json, Name };  // Name: the text answered is data["name"]
  ScriptResult Call(const char* method, const QVariantList& args, Answer answer);
  QDBusConnection bus_;
};

// Runs a sub-command line (argv[1..] in args); the exit code.
int RunScriptCommandLine(int& argc, char** argv, const std::vector<std::string>& args);

}  // namespace whz
