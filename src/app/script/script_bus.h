#pragma once
// The scripting interface on the program's session-bus object: interface "io.whz04.Devices"
// beside "io.whz04.App" on service "io.whz04.App", object "/" (docs/dbus-interface.xml).
// Reads answer JSON text; a failure is a D-Bus error named after its kind
// ("io.whz04.Error.OutOfRange", see ScriptErrorName) with the reason as its message.
// Calls run on the UI thread one after another, so two scripts never interleave their
// device exchanges.

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QVariantMap>

#include "app/script/script_target.h"

namespace whz {

inline constexpr const char* kScriptBusInterface = "io.whz04.Devices";

class ScriptBusAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "io.whz04.Devices")
  // The interface as docs/dbus-interface.xml states it (with the answers' names).
  Q_CLASSINFO("D-Bus Introspection",
              "  <interface name=\"io.whz04.Devices\">\n"
              "    <method name=\"ListDevices\">\n"
              "      <arg name=\"devices\" type=\"s\" direction=\"out\"/>\n"
              "    </method>\n"
              "    <method name=\"GetSettings\">\n"
              "      <arg name=\"device\" type=\"s\" direction=\"in\"/>\n"
              "      <arg name=\"settings\" type=\"s\" direction=\"out\"/>\n"
              "    </method>\n"
              "    <method name=\"SetDpi\">\n"
              "      <arg name=\"device\" type=\"s\" direction=\"in\"/>\n"
              "      <arg name=\"stages\" type=\"ai\" direction=\"in\"/>\n"
              "      <arg name=\"dpis\" type=\"ai\" direction=\"in\"/>\n"
              "    </method>\n"
              "    <method name=\"SetActiveStage\">\n"
              "      <arg name=\"device\" type=\"s\" direction=\"in\"/>\n"
              "      <arg name=\"stage\" type=\"i\" direction=\"in\"/>\n"
              "    </method>\n"
              "    <method name=\"SetPollingRate\">\n"
              "      <arg name=\"device\" type=\"s\" direction=\"in\"/>\n"
              "      <arg name=\"hertz\" type=\"i\" direction=\"in\"/>\n"
              "    </method>\n"
              "    <method name=\"SetLighting\">\n"
              "      <arg name=\"device\" type=\"s\" direction=\"in\"/>\n"
              "      <arg name=\"zone\" type=\"s\" direction=\"in\"/>\n"
              "      <arg name=\"mode\" type=\"s\" direction=\"in\"/>\n"
              "      <arg name=\"options\" type=\"a{sv}\" direction=\"in\"/>\n"
              "    </method>\n"
              "    <method name=\"ListProfiles\">\n"
              "      <arg name=\"device\" type=\"s\" direction=\"in\"/>\n"
              "      <arg name=\"profiles\" type=\"s\" direction=\"out\"/>\n"
              "    </method>\n"
              "    <method name=\"UseProfile\">\n"
              "      <arg name=\"device\" type=\"s\" direction=\"in\"/>\n"
              "      <arg name=\"name\" type=\"s\" direction=\"in\"/>\n"
              "    </method>\n"
              "    <method name=\"ExportProfile\">\n"
              "      <arg name=\"device\" type=\"s\" direction=\"in\"/>\n"
              "      <arg name=\"name\" type=\"s\" direction=\"in\"/>\n"
              "      <arg name=\"path\" type=\"s\" direction=\"in\"/>\n"
              "    </method>\n"
              "    <method name=\"ImportProfile\">\n"
              "      <arg name=\"device\" type=\"s\" direction=\"in\"/>\n"
              "      <arg name=\"path\" type=\"s\" direction=\"in\"/>\n"
              "      <arg name=\"name\" type=\"s\" direction=\"out\"/>\n"
              "    </method>\n"
              "    <signal name=\"DeviceAdded\">\n"
              "      <arg name=\"device\" type=\"s\"/>\n"
              "    </signal>\n"
              "    <signal name=\"DeviceRemoved\">\n"
              "      <arg name=\"device\" type=\"s\"/>\n"
              "    </signal>\n"
              "    <signal name=\"SettingsChanged\">\n"
              "      <arg name=\"device\" type=\"s\"/>\n"
              "    </signal>\n"
              "  </interface>\n")

 public:
  // Serves target on the object parent (the program's bus object); replies go out on bus.
  ScriptBusAdaptor(QObject* parent, ScriptTarget& target, const QDBusConnection& bus);

  // The signals, for the main window's device changes and the service's edits.
  void AnnounceDeviceAdded(const std::string& device) { Q_EMIT DeviceAdded(QString::fromStdString(device)); }
  void AnnounceDeviceRemoved(const std::string& device) { Q_EMIT DeviceRemoved(QString::fromStdString(device)); }
  void AnnounceSettingsChanged(const std::string& device) { Q_EMIT SettingsChanged(QString::fromStdString(device)); }

 public Q_SLOTS:
  QString ListDevices(const QDBusMessage& message);
  QString GetSettings(const QString& device, const QDBusMessage& message);
  void SetDpi(const QString& device, const QList<int>& stages, const QList<int>& dpis, const QDBusMessage& message);
  void SetActiveStage(const QString& device, int stage, const QDBusMessage& message);
  void SetPollingRate(const QString& device, int hertz, const QDBusMessage& message);
  void SetLighting(const QString& device, const QString& zone, const QString& mode, const QVariantMap& options,
                   const QDBusMessage& message);
  QString ListProfiles(const QString& device, const QDBusMessage& message);
  void UseProfile(const QString& device, const QString& name, const QDBusMessage& message);
  void ExportProfile(const QString& device, const QString& name, const QString& path, const QDBusMessage& message);
  QString ImportProfile(const QString& device, const QString& path, const QDBusMessage& message);

 Q_SIGNALS:
  void DeviceAdded(const QString& device);
  void DeviceRemoved(const QString& device);
  void SettingsChanged(const QString& device);

 private:
  // The result's JSON text, or "" after an error reply was sent for it.
  QString Answer(const ScriptResult& result, const QDBusMessage& message);

  ScriptTarget& target_;
  QDBusConnection bus_;
};

class CMainWnd;
class ScriptService;

// Sends the adaptor's signals for the window's devices: DeviceAdded when one has read itself
// after an attach, DeviceRemoved when one is lost, SettingsChanged after a change by the
// service or by an edit in the window. Undo with window.SetDeviceChangeListener(nullptr) and
// window.Actions().SetEditListener(nullptr) before the adaptor goes.
void AnnounceScriptSignals(CMainWnd& window, ScriptService& service, ScriptBusAdaptor& adaptor);

// The lighting options of SetLighting as a{sv}: "brightness" (i), "speed" (i), "direction"
// (s), "colour" (s), "multicolour" (b); and back. Keys not listed are refused by the reader
// (false, with the key in *bad).
QVariantMap LightOptionsToMap(const LightRequest& light);
bool LightOptionsFromMap(const QVariantMap& map, LightRequest& light, std::string* bad);

}  // namespace whz
