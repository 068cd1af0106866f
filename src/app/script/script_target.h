#pragma once
// What the scripting sub-commands ask of the program, as one interface with two sides: the
// running program's devices (ScriptService, also behind the D-Bus interface) and a client
// that forwards each call to the running program over the session bus (ScriptBusClient).
// Every call answers a status, a message for stderr when it failed, and its data as JSON.

#include <json/value.h>

#include <string>
#include <vector>

#include "app/script/script_command.h"

namespace whz {

struct ScriptResult {
  ScriptStatus status = ScriptStatus::Ok;
  std::string message;  // why it failed; "" on success
  Json::Value data;     // the answer (null for changes)

  bool ok() const { return status == ScriptStatus::Ok; }
  static ScriptResult Error(ScriptStatus status, std::string message) {
    return {status, std::move(message), Json::Value()};
  }
  static ScriptResult Of(Json::Value data) { return {ScriptStatus::Ok, {}, std::move(data)}; }
};

class ScriptTarget {
 public:
  virtual ~ScriptTarget() = default;
  // Every device object: name, kind, model, firmware, connected, profile.
  virtual ScriptResult ListDevices() = 0;
  // One device's settings (see docs/scripting.md for the fields).
  virtual ScriptResult GetSettings(const std::string& device) = 0;
  // Each stage (1-based) to its DPI; all are checked before anything changes.
  virtual ScriptResult SetDpi(const std::string& device, const std::vector<DpiAssignment>& stages) = 0;
  virtual ScriptResult SetActiveStage(const std::string& device, int stage) = 0;
  virtual ScriptResult SetPollingRate(const std::string& device, int hertz) = 0;
  virtual ScriptResult SetLighting(const std::string& device, const LightRequest& light) = 0;
  virtual ScriptResult ListProfiles(const std::string& device) = 0;
  virtual ScriptResult UseProfile(const std::string& device, const std::string& name) = 0;
  virtual ScriptResult ExportProfile(const std::string& device, const std::string& name,
                                     const std::string& path) = 0;
  // data: {"name": the name the imported profile got}.
  virtual ScriptResult ImportProfile(const std::string& device, const std::string& path) = 0;
};

// Runs the parsed command on target (verb None: a usage error).
ScriptResult RunScriptCommand(ScriptTarget& target, const ScriptCommand& command);

// What the command prints on stdout after success: JSON with --json, else lines for people.
std::string FormatScriptResult(const ScriptCommand& command, const ScriptResult& result);

}  // namespace whz
