#pragma once
// The listener of a device's event interface: reads its input reports and turns the device's
// notifications into work for the UI thread (a sync request after a delay). It only reads the
// interface and calls the handler; all work the notification causes runs elsewhere.

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "devices/engine/worker_thread.h"
#include "hid/command_channel.h"
#include "hid/usage_items.h"

namespace whz {

enum class EventAction { Ignore, SyncRequest, Heartbeat, KeyPress, KeyRelease };

// The value of the first usage item of the report's ID (a button item gives its first active
// usage, 0 when none); nullopt when no item belongs to that report, so that a value left from
// an earlier report of another ID is never taken for this one.
std::optional<uint32_t> FirstUsageValue(const std::vector<UsageItem>& items, uint8_t reportId);
// What a notification asks for; the keyboard's vocabulary adds its change notification and
// its key presses and releases.
EventAction ClassifyEvent(uint32_t value, bool keyboard = false);

class EventListener {
 public:
  // Called on the listener thread for each sync request.
  using SyncHandler = std::function<void()>;
  // Called on the listener thread for each key report: physical key, press (else release).
  using KeyHandler = std::function<void(int physicalKey, bool press)>;

  explicit EventListener(CCommandChannel& eventChannel) : channel_(eventChannel) {}
  ~EventListener() { Stop(); }

  // Set before Start.
  void SetSyncHandler(SyncHandler handler) { onSync_ = std::move(handler); }
  void SetKeyHandler(KeyHandler handler) { onKey_ = std::move(handler); }
  // Reads the keyboard's vocabulary (ClassifyEvent); set before Start.
  void SetKeyboardEvents(bool keyboard) { keyboard_ = keyboard; }
  // Starts reading (stopping a running listener first).
  void Start();
  // Stops and joins; a read in progress is aborted.
  void Stop();
  bool Running() const { return thread_.Running(); }

  // Decodes one normalised input report and acts on it (the thread's work for each report).
  EventAction HandleReport(const uint8_t* report, size_t length);
  // Notifications 0x404 seen, counted 0, 1, 2, 3, 0, ...
  uint8_t HeartbeatCount() const { return heartbeats_.load(std::memory_order_relaxed); }

 private:
  void Run(std::stop_token stop);

  CCommandChannel& channel_;
  SyncHandler onSync_;
  KeyHandler onKey_;
  bool keyboard_ = false;
  std::atomic<uint8_t> heartbeats_{0};
  WorkerThread thread_;
};

}  // namespace whz
