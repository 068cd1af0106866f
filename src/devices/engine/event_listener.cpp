/*
 * Turns the input reports of a device's event interface into actions: a worker thread blocks on
 * ReadReport, HandleReport unpacks each report into the interface's usage items, FirstUsageValue
 * picks the value for the report's ID, and ClassifyEvent maps it to an action that calls the sync
 * or key handler or bumps the heartbeat count. Stopping aborts the interface so a blocked read
 * returns.
 */
#include "devices/engine/event_listener.h"

#include "common/log.h"
#include "devices/engine/device_protocol.h"

namespace whz {
namespace {

constexpr uint8_t kHeartbeatCycle = 4;
constexpr size_t kListenerBufferBytes = 256;

}  // namespace

std::optional<uint32_t> FirstUsageValue(const std::vector<UsageItem>& items, uint8_t reportId) {
  for (const UsageItem& item : items) {
    // Items of other report IDs, and items not set, are skipped, so the first matching item wins.
    if (item.reportId != reportId || !item.isSet) continue;
    if (!item.isButton) return item.value;
    return item.usages.empty() ? 0u : item.usages.front();
  }
  return std::nullopt;
}

EventAction ClassifyEvent(uint32_t value, bool keyboard) {
  if (value == device::kEventSyncRequest) return EventAction::SyncRequest;
  if (value == device::kEventHeartbeat) return EventAction::Heartbeat;
  if (!keyboard) return EventAction::Ignore;
  if (value == device::kEventKeyboardChange) return EventAction::SyncRequest;
  // Unsigned subtraction wraps values below the base to large numbers, so one comparison tests
  // base <= value < base + kEventKeyRange.
  if (value - device::kEventKeyPress < device::kEventKeyRange) return EventAction::KeyPress;
  if (value - device::kEventKeyRelease < device::kEventKeyRange) return EventAction::KeyRelease;
  return EventAction::Ignore;
}

EventAction EventListener::HandleReport(const uint8_t* report, size_t length) {
  if (report == nullptr || length == 0) return EventAction::Ignore;
  CHidInterface& iface = channel_.Interface();
  std::vector<UsageItem>& items = iface.InputItems();
  if (!iface.UnpackInputReport(items, report, static_cast<uint16_t>(length),
                               HidReportType::Input)) {
    return EventAction::Ignore;
  }
  // Byte 0 of the report is taken as its report ID.
  const std::optional<uint32_t> value = FirstUsageValue(items, report[0]);
  if (!value) return EventAction::Ignore;
  DebugLog("%s", device::kLogEventReceived);
  const EventAction action = ClassifyEvent(*value, keyboard_);
  if (action == EventAction::SyncRequest) {
    DebugLog("%s", device::kLogSyncRequest);
    if (onSync_) onSync_();
  } else if (action == EventAction::KeyPress || action == EventAction::KeyRelease) {
    const bool press = action == EventAction::KeyPress;
    const uint32_t base = press ? device::kEventKeyPress : device::kEventKeyRelease;
    // The key passed on is the offset from the press or release base.
    if (onKey_) onKey_(static_cast<int>(*value - base), press);
  } else if (action == EventAction::Heartbeat) {
    // Counts modulo kHeartbeatCycle: after 3 comes 0.
    heartbeats_.store((heartbeats_.load(std::memory_order_relaxed) + 1) % kHeartbeatCycle,
                      std::memory_order_relaxed);
  }
  return action;
}

void EventListener::Start() {
  thread_.Start([this](std::stop_token stop) { Run(stop); },
                [this] { channel_.Interface().Abort(); });
}

void EventListener::Stop() { thread_.Stop(); }

void EventListener::Run(std::stop_token stop) {
  CHidInterface& iface = channel_.Interface();
  std::vector<uint8_t> report(kListenerBufferBytes);
  Event idle(Event::Mode::Manual);
  while (!stop.stop_requested()) {
    const uint32_t length = iface.Caps().inputReportByteLength;
    // idle is never set, so this waits until a stop is requested and the loop then ends; a closed
    // or gone interface, or an input length the buffer cannot hold, stops reading.
    if (!channel_.IsOpen() || iface.IsGone() || length == 0 || length > report.size()) {
      idle.Wait(stop);  // nothing to read until the listener is restarted
      break;
    }
    uint32_t got = 0;
    // Any read result other than 1 retries the read.
    if (iface.ReadReport(length, &got, report.data(), kInfinite) != 1) continue;
    HandleReport(report.data(), got);
  }
  DebugLog("%s", device::kLogListenerEnd);
}

}  // namespace whz
