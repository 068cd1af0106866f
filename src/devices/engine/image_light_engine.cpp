/*
 * Keeps the mode and speed of an image-driven device in one atomic word, restarts the ripple on a
 * mode change, and gives the ring effects their shared ripple helpers and a custom step program,
 * each changed under StateLock.
 */
#include "devices/engine/image_light_engine.h"

#include <algorithm>

namespace whz {

ImageLightEngine::ImageLightEngine(uint16_t kind, std::shared_ptr<const LightClock> clock)
    : DeviceEngine(EngineConfigForKind(kind), std::move(clock)) {
  RestartRipple();
}

// The light thread calls this class's functions: it must end before they go.
ImageLightEngine::~ImageLightEngine() { Shutdown(); }

void ImageLightEngine::SetImageModeSpeed(uint8_t mode, uint8_t speed) {
  const auto packed = static_cast<uint16_t>(mode | speed << 8);
  const uint16_t before = modeSpeed_.exchange(packed, std::memory_order_relaxed);
  // A speed change alone keeps the running ripple.
  if ((before & 0xFF) != mode) RestartRipple();
  WakeLightThread();
}

ModeSpeed ImageLightEngine::CurrentModeSpeed() const {
  const uint16_t packed = modeSpeed_.load(std::memory_order_relaxed);
  return {static_cast<uint8_t>(packed), static_cast<uint8_t>(packed >> 8)};
}

// Without a lit trigger cell the ring effects would stay dark for good.
void ImageLightEngine::RestartRipple() {
  std::lock_guard lock(StateLock());
  RippleClear();
  Ripple().ring[0] = 1;
  // The next SecondCall then returns false, the one after it true.
  oddCall_ = false;
}

void ImageLightEngine::RotateRing(int length, bool forward) {
  std::lock_guard lock(StateLock());
  auto& ring = Ripple().ring;
  const int n = std::clamp(length, 0, RippleCells::kRing);
  if (n < 2) return;
  if (forward) {
    // Element n - 1 moves to the front: with n = 3, a b c becomes c a b.
    std::rotate(ring.begin(), ring.begin() + n - 1, ring.begin() + n);
  } else {
    // Element 0 moves to position n - 1: a b c becomes b c a.
    std::rotate(ring.begin(), ring.begin() + 1, ring.begin() + n);
  }
}

bool ImageLightEngine::SecondCall() {
  oddCall_ = !oddCall_;
  return !oddCall_;
}

uint8_t ImageLightEngine::IntensityAt(int cell) {
  return cell >= 0 && cell < RippleCells::kCells ? Ripple().intensity[static_cast<size_t>(cell)] : 0;
}

void ImageLightEngine::ResetCustomProgram() {
  std::lock_guard lock(StateLock());
  program_.Reset();
}

void ImageLightEngine::RunCustomStep(uint32_t nowMs) {
  std::lock_guard lock(StateLock());
  LedEffectStep step;
  if (!CurrentCustomStep(step)) {
    StepOff();
    return;
  }
  // A true result from Run advances to the next custom step.
  if (program_.Run(step, Leds(), nowMs)) NextCustomStep();
}

bool ImageLightEngine::CustomStepAnimates() const { return CustomStepCount() > 0; }

}  // namespace whz
