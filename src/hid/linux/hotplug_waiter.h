#pragma once
// What the discovery loop waits on between passes: a libudev monitor of the hidraw subsystem
// (a node was added, removed or changed), an explicit Wake, a stop request, or the pass
// interval. Nothing spins: the wait is one poll() on the monitor and an eventfd.

#include <cstdint>
#include <stop_token>

struct udev;
struct udev_monitor;

namespace whz {

class HotplugWaiter {
 public:
  enum class Reason { Interval, Hotplug, Woken, Stopped };

  HotplugWaiter();
  ~HotplugWaiter();
  HotplugWaiter(const HotplugWaiter&) = delete;
  HotplugWaiter& operator=(const HotplugWaiter&) = delete;

  // Starts the udev monitor; false when udev or its netlink socket is not available (the
  // waiter then wakes only on Wake, stop and the interval).
  bool StartMonitor();
  bool Monitored() const { return monitor_ != nullptr; }

  // Makes the current or next Wait return Woken (any thread).
  void Wake();
  // Waits up to ms for one of the reasons; pending udev events and wake-ups are consumed.
  Reason Wait(std::stop_token stop, uint32_t ms);

 private:
  bool DrainMonitor();
  bool DrainWake();

  int wakeFd_ = -1;
  udev* udev_ = nullptr;
  udev_monitor* monitor_ = nullptr;
};

}  // namespace whz
