#pragma once
// The discovery loop of the main window: lists the HID interfaces, claims a slot for every
// supported one, hands claimed and vanished slots to its owner and waits between passes on a
// udev monitor (or its pass interval, or Wake), never spinning. It owns the slot list: the
// owner only sees copies of the slots it is handed.
//
// A supported interface that cannot be opened (the probe or the owner's attach fails) is not
// kept claimed: its slot is released, the reason is reported once per path, and the path is
// tried again after a udev event or when it comes back (a later plug). A failed listing skips
// that pass; the loop goes on.

#include <atomic>
#include <cstdint>
#include <functional>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

#include "hid/hid_interface.h"
#include "hid/linux/hotplug_waiter.h"
#include "hid/slot_list.h"

namespace whz {

// Passes without a udev monitor follow each other at this interval.
inline constexpr uint32_t kDiscoveryPollMs = 100;
// With a monitor a pass runs on every hidraw event; this slow pass only catches anything the
// monitor missed (and devices of back ends that udev does not see).
inline constexpr uint32_t kDiscoveryMonitoredPassMs = 2000;

struct DiscoveryClient {
  // The slot at index was claimed for slot.path. Called on the discovery thread; returns once
  // the owner handled it (true: attached; false: not, with the reason in why) or early when
  // stop is requested (false).
  std::function<bool(int index, const DeviceSlot& slot, std::string& why, std::stop_token stop)>
      slotFound;
  // The interface of the slot went away (the slot is already free); slot is its last copy.
  std::function<void(int index, const DeviceSlot& slot, std::stop_token stop)> slotLost;
  // Once, after the first complete pass.
  std::function<void()> firstPassDone;
  // Once per path: a supported interface could not be opened, and why.
  std::function<void(const std::string& path, const std::string& why)> cannotOpen;
};

struct DiscoveryOptions {
  bool useUdev = true;
  uint32_t pollMs = kDiscoveryPollMs;
  uint32_t monitoredPassMs = kDiscoveryMonitoredPassMs;
};

class DeviceDiscovery {
 public:
  explicit DeviceDiscovery(DiscoveryClient client, DiscoveryOptions options = {});

  // The thread body: passes until stop is requested.
  void Run(std::stop_token stop);
  // One pass (also used by Run). False when the interfaces could not be listed.
  bool RunPass(std::stop_token stop);
  // Makes the loop run a pass now (any thread).
  void Wake() { waiter_.Wake(); }
  // Forget the paths that failed, so that they are tried again (a permission may have been
  // granted meanwhile); their reasons are not reported again.
  void RetryFailedPaths() { failed_.clear(); }

  // The discovery thread's own view; tests read it between passes.
  const SlotList& Slots() const { return slots_; }
  size_t PassCount() const { return passes_.load(std::memory_order_relaxed); }
  bool Monitored() const { return waiter_.Monitored(); }

 private:
  void CheckRemovals(const std::set<std::string>& present, std::stop_token stop);
  void ClaimNewInterfaces(const std::vector<std::string>& paths, std::stop_token stop);
  void MarkFailed(const std::string& path, const std::string& why);

  DiscoveryClient client_;
  DiscoveryOptions options_;
  HotplugWaiter waiter_;
  CHidInterface probe_;
  SlotList slots_;
  std::set<std::string> failed_;    // not tried again until they vanish or udev speaks
  std::set<std::string> reported_;  // reasons already given, per path
  bool firstPassReported_ = false;
  std::atomic<size_t> passes_{0};
};

}  // namespace whz
