#pragma once
// Suspend and resume from logind on the system bus (org.freedesktop.login1.Manager's
// PrepareForSleep). While running, the monitor holds a "delay" sleep inhibitor, so that the
// suspend handler can hand lighting control back to the devices before the machine sleeps;
// the inhibitor is released right after the handler and taken again on resume. Without logind
// (containers, test machines) Start() logs and returns false, and the program runs on.

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <functional>

namespace whz {

inline constexpr const char* kLogindService = "org.freedesktop.login1";
inline constexpr const char* kLogindPath = "/org/freedesktop/login1";
inline constexpr const char* kLogindManager = "org.freedesktop.login1.Manager";

class PowerMonitor : public QObject {
  Q_OBJECT

 public:
  // Both handlers run on the thread of the Qt event loop.
  PowerMonitor(std::function<void()> onSuspend, std::function<void()> onResume, QObject* parent = nullptr);
  ~PowerMonitor() override;

  // Subscribes to PrepareForSleep on bus (the system bus by default) and takes the inhibitor.
  // False (logged) when the bus is unreachable or logind is not on it.
  bool Start(const QDBusConnection& bus = QDBusConnection::systemBus());
  bool IsStarted() const { return started_; }
  // True while the delay inhibitor is held.
  bool HoldsInhibitor() const { return inhibitor_.isValid(); }

 private Q_SLOTS:
  void OnPrepareForSleep(bool sleeping);

 private:
  void TakeInhibitor();
  void ReleaseInhibitor();

  std::function<void()> onSuspend_;
  std::function<void()> onResume_;
  QDBusConnection bus_;
  QDBusUnixFileDescriptor inhibitor_;
  bool started_ = false;
  bool asleep_ = false;
};

}  // namespace whz
