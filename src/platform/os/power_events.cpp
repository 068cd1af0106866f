/*
 * Follows logind's PrepareForSleep signal and holds a delay sleep inhibitor while the machine is
 * awake. Start checks the bus and logind, subscribes OnPrepareForSleep, then asks for the
 * inhibitor. A true signal runs the suspend handler and then drops the inhibitor descriptor, which
 * lets the sleep go on. A false signal runs the resume handler and asks for a new inhibitor. The
 * request is asynchronous, and asleep_ keeps a reply that arrives late from being held through a
 * sleep.
 */
#include "platform/os/power_events.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include "common/log.h"

namespace whz {

PowerMonitor::PowerMonitor(std::function<void()> onSuspend, std::function<void()> onResume, QObject* parent)
    : QObject(parent), onSuspend_(std::move(onSuspend)), onResume_(std::move(onResume)), bus_(QString()) {}

PowerMonitor::~PowerMonitor() {
  // Only a started monitor subscribed, so only it disconnects, with the same signal and slot
  // signature that Start gave to connect.
  if (started_) {
    bus_.disconnect(kLogindService, kLogindPath, kLogindManager, "PrepareForSleep", this,
                    SLOT(OnPrepareForSleep(bool)));
  }
}

bool PowerMonitor::Start(const QDBusConnection& bus) {
  // A second Start keeps the first subscription, so the slot is not connected twice.
  if (started_) return true;
  if (!bus.isConnected()) {
    DebugLog("power: no system bus; suspend and resume are not followed");
    return false;
  }
  QDBusConnectionInterface* daemon = bus.interface();
  if (daemon == nullptr || !daemon->isServiceRegistered(kLogindService).value()) {
    DebugLog("power: logind is not running; suspend and resume are not followed");
    return false;
  }
  bus_ = bus;
  if (!bus_.connect(kLogindService, kLogindPath, kLogindManager, "PrepareForSleep", this,
                    SLOT(OnPrepareForSleep(bool)))) {
    DebugLog("power: cannot subscribe to PrepareForSleep");
    return false;
  }
  started_ = true;
  TakeInhibitor();
  return true;
}

void PowerMonitor::TakeInhibitor() {
  // While a descriptor is held, no second Inhibit call is made, so two inhibitors are never held
  // at once.
  if (inhibitor_.isValid()) return;
  QDBusMessage call = QDBusMessage::createMethodCall(kLogindService, kLogindPath, kLogindManager, "Inhibit");
  call << QStringLiteral("sleep") << QStringLiteral("WHZ04")
       << QStringLiteral("Hand lighting control back to the devices") << QStringLiteral("delay");
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *w;
    if (reply.isError()) {
      DebugLog("power: no sleep inhibitor: %s", reply.error().message().toUtf8().constData());
      return;
    }
    // A reply that arrives after the machine started to sleep is dropped (closing it).
    if (!asleep_) inhibitor_ = reply.value();
  });
}

// Assigning an empty descriptor lets go of the held one; once it is closed, logind stops waiting
// for this program before sleeping.
void PowerMonitor::ReleaseInhibitor() { inhibitor_ = QDBusUnixFileDescriptor(); }

void PowerMonitor::OnPrepareForSleep(bool sleeping) {
  // asleep_ is set before the handlers run, so an inhibitor reply still pending when sleep starts
  // is dropped.
  asleep_ = sleeping;
  if (sleeping) {
    if (onSuspend_) onSuspend_();
    ReleaseInhibitor();
  } else {
    if (onResume_) onResume_();
    TakeInhibitor();
  }
}

}  // namespace whz
