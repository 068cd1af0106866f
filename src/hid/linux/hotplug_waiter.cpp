/*
 * Waits for discovery events with one poll on an eventfd and, once started, a libudev monitor
 * filtered to the hidraw subsystem. Wake and stop requests both write the eventfd. Wait drains
 * both sources afterwards, so each event is reported once, and ranks stop above hotplug above wake
 * above the interval. After a failed StartMonitor the udev context is kept and the call may be
 * retried.
 */
#include "hid/linux/hotplug_waiter.h"

#include <libudev.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

#include "common/log.h"

namespace whz {

// If eventfd fails, wakeFd_ stays negative: Wake then does nothing and poll ignores that entry.
HotplugWaiter::HotplugWaiter() : wakeFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

HotplugWaiter::~HotplugWaiter() {
  if (monitor_ != nullptr) udev_monitor_unref(monitor_);
  if (udev_ != nullptr) udev_unref(udev_);
  if (wakeFd_ >= 0) close(wakeFd_);
}

bool HotplugWaiter::StartMonitor() {
  if (monitor_ != nullptr) return true;
  if (udev_ == nullptr) udev_ = udev_new();
  if (udev_ == nullptr) return false;
  monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
  if (monitor_ == nullptr ||
      udev_monitor_filter_add_match_subsystem_devtype(monitor_, "hidraw", nullptr) < 0 ||
      udev_monitor_enable_receiving(monitor_) < 0) {
    DebugLog("udev monitor unavailable: discovery looks at its pass interval only");
    if (monitor_ != nullptr) udev_monitor_unref(monitor_);
    monitor_ = nullptr;
    return false;
  }
  return true;
}

void HotplugWaiter::Wake() {
  if (wakeFd_ < 0) return;
  const uint64_t one = 1;
  ssize_t n;
  do {
    n = write(wakeFd_, &one, sizeof one);
  } while (n < 0 && errno == EINTR);
}

bool HotplugWaiter::DrainWake() {
  uint64_t count = 0;
  // Reading the eventfd resets its counter, so several Wakes collapse into one Woken.
  return wakeFd_ >= 0 && read(wakeFd_, &count, sizeof count) == sizeof count && count > 0;
}

bool HotplugWaiter::DrainMonitor() {
  if (monitor_ == nullptr) return false;
  bool any = false;
  // The monitor's descriptor is non-blocking: null once its queue is empty.
  while (udev_device* dev = udev_monitor_receive_device(monitor_)) {
    any = true;
    udev_device_unref(dev);
  }
  return any;
}

HotplugWaiter::Reason HotplugWaiter::Wait(std::stop_token stop, uint32_t ms) {
  if (stop.stop_requested()) return Reason::Stopped;
  // A stop request writes the eventfd, so the poll below ends at once.
  std::stop_callback onStop(stop, [this] { Wake(); });
  // A negative descriptor makes poll skip that entry, so an unmonitored waiter polls only the
  // eventfd.
  pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {monitor_ != nullptr ? udev_monitor_get_fd(monitor_) : -1, POLLIN, 0}};
  int r;
  do {
    r = poll(fds, 2, static_cast<int>(ms));
  } while (r < 0 && errno == EINTR && !stop.stop_requested());
  const bool hotplug = DrainMonitor();
  const bool woken = DrainWake();
  if (stop.stop_requested()) return Reason::Stopped;
  if (hotplug) return Reason::Hotplug;
  if (woken) return Reason::Woken;
  return Reason::Interval;
}

}  // namespace whz
