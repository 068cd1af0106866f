/*
 * Runs device discovery on one thread. Each pass lists the HID interface paths and forgets
 * failures and reports for paths that are gone. It then releases and reports slots whose path
 * vanished, and probes the listed paths to claim free slots, handing each claim to the client.
 * failed_ keeps a path from being probed again and reported_ keeps its reason from being reported
 * twice; a hotplug wake clears failed_, and a vanished path leaves both.
 */
#include "discovery/discovery.h"

#include "common/log.h"
#include "hid/interface_probe.h"

namespace whz {

DeviceDiscovery::DeviceDiscovery(DiscoveryClient client, DiscoveryOptions options)
    : client_(std::move(client)), options_(options) {}

void DeviceDiscovery::Run(std::stop_token stop) {
  if (options_.useUdev) waiter_.StartMonitor();
  // The interval is fixed once StartMonitor has run: with the defaults a monitored loop passes
  // every 2000 ms, an unmonitored one every 100 ms.
  const uint32_t interval = waiter_.Monitored() ? options_.monitoredPassMs : options_.pollMs;
  while (!stop.stop_requested()) {
    if (!RunPass(stop)) DebugLog("discovery: the HID interfaces could not be listed, next pass later");
    // Only a hotplug wake clears failed_; a timeout or Wake leaves failed paths skipped.
    if (waiter_.Wait(stop, interval) == HotplugWaiter::Reason::Hotplug) RetryFailedPaths();
  }
  DebugLog("抓取设备线程设定退出");
}

bool DeviceDiscovery::RunPass(std::stop_token stop) {
  std::vector<std::string> paths;
  const bool listed = probe_.EnumeratePaths();
  while (const char* path = probe_.NextPath()) paths.emplace_back(path);
  probe_.FreePaths();
  if (listed) {
    const std::set<std::string> present(paths.begin(), paths.end());
    // Paths that went away may come back as a new plug: they are tried again then.
    const auto vanished = [&present](const std::string& path) { return present.count(path) == 0; };
    std::erase_if(failed_, vanished);
    std::erase_if(reported_, vanished);
    // Removals first, so that a device replugged between two passes is taken in one pass.
    CheckRemovals(present, stop);
    if (!slots_.AllSlotsTaken()) ClaimNewInterfaces(paths, stop);
  }
  passes_.fetch_add(1, std::memory_order_relaxed);
  // Fires on the first pass whose listing succeeded and was not stopped; a failed listing leaves
  // it for a later pass.
  if (listed && !firstPassReported_ && !stop.stop_requested()) {
    firstPassReported_ = true;
    if (client_.firstPassDone) client_.firstPassDone();
  }
  return listed;
}

void DeviceDiscovery::CheckRemovals(const std::set<std::string>& present, std::stop_token stop) {
  for (size_t i = 0; i < slots_.Count() && !stop.stop_requested(); ++i) {
    if (slots_[i].present == 0 || present.count(slots_[i].path) != 0) continue;
    const DeviceSlot last = slots_[i];
    slots_.Release(i);
    if (client_.slotLost) client_.slotLost(static_cast<int>(i), last, stop);
  }
}

void DeviceDiscovery::ClaimNewInterfaces(const std::vector<std::string>& paths, std::stop_token stop) {
  for (const std::string& path : paths) {
    if (stop.stop_requested()) return;
    if (failed_.count(path) != 0) continue;
    const ProbeResult r = ProbeInterface(probe_, slots_, path);
    if (r.outcome == ProbeResult::Outcome::CannotOpen) {
      MarkFailed(path, r.why);
      continue;
    }
    if (r.outcome != ProbeResult::Outcome::Claimed) continue;
    const size_t index = static_cast<size_t>(r.slot);
    const DeviceSlot claimed = slots_[index];
    std::string why;
    // A client without slotFound counts as not attached, so the slot is released and the path
    // marked failed.
    const bool attached = client_.slotFound && client_.slotFound(r.slot, claimed, why, stop);
    if (!attached) {
      slots_.Release(index);
      // A stop during attach is not recorded as a failure, so the path is probed afresh on the
      // next run.
      if (!stop.stop_requested()) MarkFailed(path, why.empty() ? "the device could not be opened" : why);
    }
  }
}

void DeviceDiscovery::MarkFailed(const std::string& path, const std::string& why) {
  failed_.insert(path);
  // failed_ gets the path every time, but the report goes out once per path, until RunPass erases
  // it from reported_ when it vanishes.
  if (!reported_.insert(path).second) return;
  DebugLog("discovery: cannot open %s: %s", path.c_str(), why.c_str());
  if (client_.cannotOpen) client_.cannotOpen(path, why);
}

}  // namespace whz
