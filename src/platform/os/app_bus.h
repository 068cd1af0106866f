#pragma once
// The program's object on the session D-Bus, which carries the messages exchanged with other
// programs of the same user:
//   service "io.whz04.App", object "/", interface "io.whz04.App":
//     signal LightControlChanged(i wParam, i lParam)  announces whether this program drives
//                                                     the lighting (at start and on each switch)
//     method SetLightControl(i wParam, i lParam)      another program grants (lParam 1) or takes
//                                                     (lParam 0) lighting control; wParam 1
//     method UpdaterEvent(i wParam, i lParam)         progress of a firmware updater
//     method RequestDeviceTable() -> ay               the device table report (1024 bytes)
//   any sender, any object, interface "io.whz04.LightControl":
//     signal SetLightControl(i wParam, i lParam)      the same hand-over as a broadcast
//   interface "io.whz04.Devices" on the same object: the scripting interface, an adaptor
//   that the program adds as a child of this object before Start (app/script/script_bus.h)
// Calls are handled on the thread of the Qt event loop and never block it. Without a session
// bus the program runs on: Start() logs and returns false.

#include <QByteArray>
#include <QDBusConnection>
#include <QObject>
#include <functional>

namespace whz {

inline constexpr const char* kBusService = "io.whz04.App";
inline constexpr const char* kBusPath = "/";
inline constexpr const char* kBusInterface = "io.whz04.App";
inline constexpr const char* kLightControlBroadcastInterface = "io.whz04.LightControl";

class AppBusBridge : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "io.whz04.App")

 public:
  struct Handlers {
    std::function<void(int, int)> updaterEvent;  // forwarded to the settings window
    std::function<void(int, int)> lightControl;  // another program's hand-over
    std::function<QByteArray()> deviceTable;     // the report answered to RequestDeviceTable
  };

  explicit AppBusBridge(Handlers handlers, QObject* parent = nullptr);
  ~AppBusBridge() override;

  // Exports the object on bus (the session bus by default) and subscribes to the broadcast
  // hand-over. False (logged) when the bus is not reachable or the object cannot be
  // exported; a service name owned by someone else is logged and the object still serves.
  bool Start(const QDBusConnection& bus = QDBusConnection::sessionBus());
  bool IsStarted() const { return started_; }
  bool OwnsServiceName() const { return ownsName_; }

  // Emits LightControlChanged(wParam, lParam); false when not started.
  bool AnnounceLightControl(int wParam, int lParam);

 public Q_SLOTS:
  Q_SCRIPTABLE void SetLightControl(int wParam, int lParam);
  Q_SCRIPTABLE void UpdaterEvent(int wParam, int lParam);
  Q_SCRIPTABLE QByteArray RequestDeviceTable();

 Q_SIGNALS:
  Q_SCRIPTABLE void LightControlChanged(int wParam, int lParam);

 private Q_SLOTS:
  void OnBroadcastLightControl(int wParam, int lParam);

 private:
  Handlers handlers_;
  QDBusConnection bus_;
  bool started_ = false;
  bool ownsName_ = false;
};

}  // namespace whz
