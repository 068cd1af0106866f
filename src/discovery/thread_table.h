#pragma once
// The main window's worker threads: a table of entries, each one jthread whose stop token is
// the entry's stop event. A thread is never killed: StopAll asks every entry to stop, waits
// for each in order, logs the ones that take longer than the patience, and keeps joining.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <thread>

#include "common/event.h"

namespace whz {

class ThreadTable {
 public:
  static constexpr size_t kSize = 20;
  static constexpr size_t kDiscovery = 0;
  static constexpr size_t kUpdateCheck = 2;
  static constexpr size_t kLightSync = 8;
  static constexpr uint32_t kStopPatienceMs = 1000;

  ThreadTable() = default;
  // Stops every thread (StopAll).
  ~ThreadTable();
  ThreadTable(const ThreadTable&) = delete;
  ThreadTable& operator=(const ThreadTable&) = delete;

  // Starts body on entry with a fresh stop state, so a stop requested right after Start is
  // never lost. False when entry is out of range or its thread still runs.
  bool Start(size_t entry, std::function<void(std::stop_token)> body);
  // True while the entry's thread has not finished its body.
  bool IsRunning(size_t entry) const;
  // Asks every thread to stop without waiting.
  void RequestStopAll();
  // Asks every thread to stop and joins them in entry order. Returns how many took longer
  // than patienceMs (each is logged and still joined, never abandoned).
  size_t StopAll(uint32_t patienceMs = kStopPatienceMs);

 private:
  struct Entry {
    std::jthread thread;
    std::shared_ptr<Event> done;
  };
  std::array<Entry, kSize> entries_;
};

}  // namespace whz
