/*
 * Serves the scripting calls that arrive on the session bus. Each slot converts its Qt arguments
 * to the std::string and struct forms ScriptTarget takes, calls the target, and turns the
 * ScriptResult into a reply through Answer: compact JSON text on success, a named D-Bus error
 * otherwise. AnnounceScriptSignals connects the service, the window's edit actions and the
 * window's device changes to the adaptor's three signals, and each connection captures the adaptor
 * by reference. LightOptionsToMap and LightOptionsFromMap carry SetLighting's optional fields
 * across the bus as an a{sv} map, which the client writes and the adaptor reads.
 */
#include "app/script/script_bus.h"

#include <json/writer.h>

#include <QWidget>

#include "app/main_window.h"
#include "app/routing/device_actions.h"
#include "app/script/script_service.h"

namespace whz {
namespace {

std::string S(const QString& s) { return s.toStdString(); }

QString Compact(const Json::Value& v) {
  Json::StreamWriterBuilder writer;
  // An empty indentation makes the writer put the whole value on one line, e.g. {"a":1} instead of
  // an indented block, so each answer is a single line of text.
  writer["indentation"] = "";
  return QString::fromStdString(Json::writeString(writer, v));
}

}  // namespace

void AnnounceScriptSignals(CMainWnd& window, ScriptService& service, ScriptBusAdaptor& adaptor) {
  // Edits made through the script service announce SettingsChanged under the device name the
  // service passes in.
  service.SetChangeListener([&adaptor](const std::string& device) { adaptor.AnnounceSettingsChanged(device); });
  window.Actions().SetEditListener(
      [&adaptor](COrvaneUSBDevice& device) { adaptor.AnnounceSettingsChanged(ScriptDeviceName(device)); });
  window.SetDeviceChangeListener([&adaptor](COrvaneUSBDevice& device, CMainWnd::DeviceChange change) {
    // Any change other than Ready is announced as DeviceRemoved.
    if (change == CMainWnd::DeviceChange::Ready) adaptor.AnnounceDeviceAdded(ScriptDeviceName(device));
    else adaptor.AnnounceDeviceRemoved(ScriptDeviceName(device));
  });
}

QVariantMap LightOptionsToMap(const LightRequest& l) {
  QVariantMap map;
  // Only the fields the request holds are written, so an unset brightness leaves its key out and
  // the reader leaves that field untouched.
  if (l.brightness) map["brightness"] = *l.brightness;
  if (l.speed) map["speed"] = *l.speed;
  if (!l.direction.empty()) map["direction"] = QString::fromStdString(l.direction);
  if (!l.colour.empty()) map["colour"] = QString::fromStdString(l.colour);
  if (l.multicolour) map["multicolour"] = *l.multicolour;
  return map;
}

// Keys are visited in the map's key order, and a field set before a bad key stays set in l.
// Example: for {"speed": 2, "brightness": "high"} brightness comes first, its toInt fails, so *bad
// becomes "brightness" and false is returned.
bool LightOptionsFromMap(const QVariantMap& map, LightRequest& l, std::string* bad) {
  for (auto it = map.begin(); it != map.end(); ++it) {
    const QString& key = it.key();
    const QVariant& v = it.value();
    bool ok = true;
    if (key == "brightness") l.brightness = v.toInt(&ok);
    else if (key == "speed") l.speed = v.toInt(&ok);
    else if (key == "direction") l.direction = S(v.toString());
    else if (key == "colour" || key == "color") l.colour = S(v.toString());
    else if (key == "multicolour" || key == "multicolor") l.multicolour = v.toBool();
    else ok = false;
    if (!ok) {
      if (bad != nullptr) *bad = S(key);
      return false;
    }
  }
  return true;
}

ScriptBusAdaptor::ScriptBusAdaptor(QObject* parent, ScriptTarget& target, const QDBusConnection& bus)
    : QDBusAbstractAdaptor(parent), target_(target), bus_(bus) {
  // The parent's signals are not relayed; the adaptor emits DeviceAdded, DeviceRemoved and
  // SettingsChanged only through its Announce methods.
  setAutoRelaySignals(false);
}

QString ScriptBusAdaptor::Answer(const ScriptResult& result, const QDBusMessage& message) {
  if (result.ok()) return result.data.isNull() ? QString() : Compact(result.data);
  // Marking the reply delayed stops Qt from sending the slot's return value as a normal reply, so
  // the error reply sent next is the only answer the caller receives.
  message.setDelayedReply(true);
  bus_.send(message.createErrorReply(QString::fromStdString(ScriptErrorName(result.status)),
                                     QString::fromStdString(result.message)));
  return {};
}

QString ScriptBusAdaptor::ListDevices(const QDBusMessage& m) { return Answer(target_.ListDevices(), m); }

QString ScriptBusAdaptor::GetSettings(const QString& device, const QDBusMessage& m) {
  return Answer(target_.GetSettings(S(device)), m);
}

void ScriptBusAdaptor::SetDpi(const QString& device, const QList<int>& stages, const QList<int>& dpis,
                              const QDBusMessage& m) {
  // The client sends two parallel arrays that are rejoined by index, so arrays of unequal length
  // are refused as a usage error before the target is called.
  if (stages.size() != dpis.size()) {
    Answer(ScriptResult::Error(ScriptStatus::Usage, "stages and DPI values differ in number"), m);
    return;
  }
  std::vector<DpiAssignment> list;
  for (qsizetype i = 0; i < stages.size(); ++i) list.push_back({stages[i], dpis[i]});
  Answer(target_.SetDpi(S(device), list), m);
}

void ScriptBusAdaptor::SetActiveStage(const QString& device, int stage, const QDBusMessage& m) {
  Answer(target_.SetActiveStage(S(device), stage), m);
}

void ScriptBusAdaptor::SetPollingRate(const QString& device, int hertz, const QDBusMessage& m) {
  Answer(target_.SetPollingRate(S(device), hertz), m);
}

void ScriptBusAdaptor::SetLighting(const QString& device, const QString& zone, const QString& mode,
                                   const QVariantMap& options, const QDBusMessage& m) {
  LightRequest light;
  light.zone = S(zone);
  light.mode = S(mode);
  std::string bad;
  // An unknown or malformed option refuses the whole call, so the target never sees a partial
  // request.
  if (!LightOptionsFromMap(options, light, &bad)) {
    Answer(ScriptResult::Error(ScriptStatus::Usage, "unknown or malformed lighting option '" + bad + "'"), m);
    return;
  }
  Answer(target_.SetLighting(S(device), light), m);
}

QString ScriptBusAdaptor::ListProfiles(const QString& device, const QDBusMessage& m) {
  return Answer(target_.ListProfiles(S(device)), m);
}

void ScriptBusAdaptor::UseProfile(const QString& device, const QString& name, const QDBusMessage& m) {
  Answer(target_.UseProfile(S(device), S(name)), m);
}

void ScriptBusAdaptor::ExportProfile(const QString& device, const QString& name, const QString& path,
                                     const QDBusMessage& m) {
  Answer(target_.ExportProfile(S(device), S(name), S(path)), m);
}

QString ScriptBusAdaptor::ImportProfile(const QString& device, const QString& path, const QDBusMessage& m) {
  const ScriptResult r = target_.ImportProfile(S(device), S(path));
  if (!r.ok()) return Answer(r, m);
  // On success only the imported profile's name goes back, taken from data["name"], not the whole
  // JSON.
  return QString::fromStdString(r.data["name"].asString());
}

}  // namespace whz
