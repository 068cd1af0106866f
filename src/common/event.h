#pragma once
// A waitable event, manual or auto reset, standing in for the events the threads of the
// program wait on. Waits end on Set, on their time-out, or when the given stop token is
// asked to stop, so that no thread ever needs to be killed.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stop_token>

namespace whz {

inline constexpr uint32_t kInfinite = 0xFFFFFFFFu;

class Event {
 public:
  enum class Mode { Manual, Auto };

  explicit Event(Mode mode = Mode::Auto, bool initiallySet = false);
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  void Set();
  void Reset();
  bool IsSet() const;

  // True when the event was set within timeoutMs (kInfinite: no limit). An auto-reset event
  // is cleared by the wait that sees it. False on time-out or on a stop request.
  bool Wait(uint32_t timeoutMs = kInfinite);
  bool Wait(std::stop_token stop, uint32_t timeoutMs = kInfinite);

 private:
  bool TakeLocked();

  const Mode mode_;
  mutable std::mutex mutex_;
  std::condition_variable_any cv_;
  bool set_;
};

// Sleeps up to ms milliseconds; returns false early when stop is requested.
bool SleepFor(std::stop_token stop, uint32_t ms);

}  // namespace whz
