/*
 * The production clock: steady-clock milliseconds truncated to 32 bits, so the value wraps roughly
 * every 49.7 days.
 */
#include "devices/engine/clock.h"

#include <chrono>

namespace whz {
namespace {

class SteadyClock : public LightClock {
 public:
  uint32_t NowMs() const override {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
  }
};

}  // namespace

std::shared_ptr<const LightClock> SteadyLightClock() {
  // A function-local static, created on the first call and shared by every caller.
  static const auto clock = std::make_shared<const SteadyClock>();
  return clock;
}

}  // namespace whz
