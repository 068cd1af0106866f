/*
 * Puts the program's object on the session bus and routes incoming method calls and the broadcast
 * hand-over to the handlers given at construction. Start has to come first: until then nothing is
 * exported and AnnounceLightControl refuses.
 */
#include "platform/os/app_bus.h"

#include <QDBusConnectionInterface>
#include <QDBusError>

#include "common/log.h"

namespace whz {

AppBusBridge::AppBusBridge(Handlers handlers, QObject* parent)
    : QObject(parent), handlers_(std::move(handlers)), bus_(QString()) {}

AppBusBridge::~AppBusBridge() {
  // Undoes only what Start did; the service name is released only when this object got it, so a
  // name held by another process is left alone.
  if (!started_) return;
  bus_.disconnect(QString(), QString(), kLightControlBroadcastInterface, "SetLightControl", this,
                  SLOT(OnBroadcastLightControl(int, int)));
  bus_.unregisterObject(kBusPath);
  if (ownsName_) bus_.unregisterService(kBusService);
}

bool AppBusBridge::Start(const QDBusConnection& bus) {
  if (started_) return true;
  if (!bus.isConnected()) {
    DebugLog("D-Bus: no session bus (%s); messages with other programs are off",
             bus.lastError().message().toUtf8().constData());
    return false;
  }
  bus_ = bus;
  // ExportAdaptors also exports the scripting adaptor child, so that adaptor has to exist before
  // this call.
  if (!bus_.registerObject(kBusPath, this,
                           QDBusConnection::ExportScriptableSlots | QDBusConnection::ExportScriptableSignals |
                               QDBusConnection::ExportAdaptors)) {
    DebugLog("D-Bus: cannot export the object: %s", bus_.lastError().message().toUtf8().constData());
    return false;
  }
  ownsName_ = bus_.registerService(kBusService);
  if (!ownsName_) DebugLog("D-Bus: the name %s is taken; serving on the unique name only", kBusService);
  // Another program may announce the hand-over to everyone instead of calling us.
  bus_.connect(QString(), QString(), kLightControlBroadcastInterface, "SetLightControl", this,
               SLOT(OnBroadcastLightControl(int, int)));
  started_ = true;
  return true;
}

bool AppBusBridge::AnnounceLightControl(int wParam, int lParam) {
  if (!started_) return false;
  // Emitting on the exported object sends the signal on the bus.
  Q_EMIT LightControlChanged(wParam, lParam);
  return true;
}

void AppBusBridge::SetLightControl(int wParam, int lParam) {
  // An empty handler makes the call do nothing; RequestDeviceTable then answers an empty array.
  if (handlers_.lightControl) handlers_.lightControl(wParam, lParam);
}

void AppBusBridge::UpdaterEvent(int wParam, int lParam) {
  if (handlers_.updaterEvent) handlers_.updaterEvent(wParam, lParam);
}

QByteArray AppBusBridge::RequestDeviceTable() {
  return handlers_.deviceTable ? handlers_.deviceTable() : QByteArray();
}

// The broadcast takes the same path as a direct method call.
void AppBusBridge::OnBroadcastLightControl(int wParam, int lParam) { SetLightControl(wParam, lParam); }

}  // namespace whz
