/*
 * Runs a parsed scripting command on a ScriptTarget and turns its ScriptResult into text for
 * stdout. RunScriptCommand maps each verb to one target call. FormatScriptResult then prints
 * either the data as indented JSON or, for the four verbs that answer with data, lines for people
 * built by the helpers below. Verbs that only change something print nothing in the form for
 * people.
 */
#include "app/script/script_target.h"

#include <json/writer.h>

#include <sstream>

namespace whz {
namespace {

// Strings print bare; any other JSON value prints as its styled JSON text.
std::string Text(const Json::Value& v) { return v.isString() ? v.asString() : v.toStyledString(); }

std::string FormatDevices(const Json::Value& list) {
  std::ostringstream out;
  for (const Json::Value& d : list) {
    // One tab-separated line per device. Firmware follows only when the device is connected, and
    // the profile only when it is also non-empty, quoted.
    out << d["name"].asString() << "\t" << (d["connected"].asBool() ? "connected" : "not connected");
    if (d["connected"].asBool()) {
      out << "\tfirmware " << d["firmware"].asString();
      if (!d["profile"].asString().empty()) out << "\tprofile \"" << d["profile"].asString() << "\"";
    }
    out << "\n";
  }
  return out.str();
}

std::string FormatLight(const Json::Value& zone) {
  std::ostringstream out;
  out << "lighting " << zone["zone"].asString() << ": " << zone["mode"].asString() << " ("
      << zone["modeNumber"].asInt() << "), brightness " << zone["brightness"].asInt() << ", speed "
      << zone["speed"].asInt() << ", direction " << zone["direction"].asString() << ", colour "
      << zone["colour"].asString() << (zone["multicolour"].asBool() ? ", multicolour" : "") << "\n";
  return out.str();
}

std::string FormatSettings(const Json::Value& s) {
  std::ostringstream out;
  out << s["name"].asString() << " (" << s["kind"].asString() << ")\n";
  out << "profile: " << s["profile"].asString() << "\n";
  if (s.isMember("dpi")) {
    out << "dpi stages:";
    for (const Json::Value& stage : s["dpi"]["stages"]) {
      out << " " << stage["stage"].asInt() << "=" << stage["dpi"].asInt()
          << (stage["enabled"].asBool() ? "" : "(off)");
    }
    out << "\nactive stage: " << s["dpi"]["active"].asInt() << "\n";
  }
  if (s.isMember("polling")) out << "polling rate: " << s["polling"].asInt() << " Hz\n";
  for (const Json::Value& zone : s["lighting"]) out << FormatLight(zone);
  if (s["modes"].isArray()) {
    out << "light modes:";
    for (const Json::Value& m : s["modes"]) out << " " << m.asString();
    out << "\n";
  }
  // The keys block is skipped when keys is missing or an empty array; an empty label shows as "-".
  if (s["keys"].isArray() && !s["keys"].empty()) {
    out << "keys (index: function [type p1 p2]):\n";
    for (const Json::Value& k : s["keys"]) {
      const std::string label = k["label"].asString();
      out << "  " << k["index"].asInt() << ": " << (label.empty() ? "-" : label) << " ["
          << k["type"].asInt() << " " << k["p1"].asInt() << " " << k["p2"].asInt() << "]\n";
    }
  }
  return out.str();
}

std::string FormatProfiles(const Json::Value& p) {
  std::ostringstream out;
  for (const Json::Value& name : p["profiles"])
    out << (name.asString() == p["active"].asString() ? "* " : "  ") << name.asString() << "\n";
  return out.str();
}

}  // namespace

ScriptResult RunScriptCommand(ScriptTarget& target, const ScriptCommand& c) {
  switch (c.verb) {
    case ScriptVerb::Devices: return target.ListDevices();
    case ScriptVerb::Get: return target.GetSettings(c.device);
    case ScriptVerb::SetDpi: return target.SetDpi(c.device, c.dpi);
    case ScriptVerb::SetStage: return target.SetActiveStage(c.device, c.value);
    case ScriptVerb::SetPolling: return target.SetPollingRate(c.device, c.value);
    case ScriptVerb::Light: return target.SetLighting(c.device, c.light);
    case ScriptVerb::ProfileList: return target.ListProfiles(c.device);
    case ScriptVerb::ProfileUse: return target.UseProfile(c.device, c.profile);
    case ScriptVerb::ProfileExport: return target.ExportProfile(c.device, c.profile, c.file);
    case ScriptVerb::ProfileImport: return target.ImportProfile(c.device, c.file);
    // None, and any verb not listed here, falls through to the usage error below.
    case ScriptVerb::None: break;
  }
  return ScriptResult::Error(ScriptStatus::Usage, "no sub-command");
}

std::string FormatScriptResult(const ScriptCommand& c, const ScriptResult& r) {
  if (c.json) {
    // Null data, as changes answer, prints as an empty JSON object rather than null.
    if (r.data.isNull()) return "{}\n";
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "  ";
    return Json::writeString(writer, r.data) + "\n";
  }
  switch (c.verb) {
    case ScriptVerb::Devices: return FormatDevices(r.data);
    case ScriptVerb::Get: return FormatSettings(r.data);
    case ScriptVerb::ProfileList: return FormatProfiles(r.data);
    case ScriptVerb::ProfileImport: return "imported as \"" + Text(r.data["name"]) + "\"\n";
    // Change verbs print nothing in the form for people.
    default: return {};
  }
}

}  // namespace whz
