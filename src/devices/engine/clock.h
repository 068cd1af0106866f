#pragma once
// The millisecond clock of the light engine, injectable so that effect timing is tested
// against the engine's constants instead of wall time. Values wrap at 32 bits; differences
// are taken in unsigned arithmetic.

#include <atomic>
#include <cstdint>
#include <memory>

namespace whz {

class LightClock {
 public:
  virtual ~LightClock() = default;
  virtual uint32_t NowMs() const = 0;
};

// Monotonic time since an arbitrary start.
std::shared_ptr<const LightClock> SteadyLightClock();

// A clock that moves only when told (tests).
class ManualLightClock : public LightClock {
 public:
  explicit ManualLightClock(uint32_t startMs = 0) : now_(startMs) {}
  uint32_t NowMs() const override { return now_.load(std::memory_order_relaxed); }
  void Set(uint32_t ms) { now_.store(ms, std::memory_order_relaxed); }
  void Advance(uint32_t ms) { now_.fetch_add(ms, std::memory_order_relaxed); }

 private:
  std::atomic<uint32_t> now_;
};

}  // namespace whz
