#pragma once
// ImageLightEngine: the device engine of the kinds whose light thread takes its mode and speed
// from the device's settings image rather than from the light setting (the mouse pad and the
// headset). It adds what their ring effects share: the trigger ring rotated over part of its
// length, the every-other-step seeding, the mirrored LED pairs, and this device's own
// custom-effect step program.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>

#include "devices/engine/custom_effect.h"
#include "devices/engine/device_engine.h"

namespace whz {

class ImageLightEngine : public DeviceEngine {
 public:
  // The LEDs of the ring taken as mirrored pairs (the pair effects light both LEDs of a pair).
  static constexpr size_t kPairCount = 7;
  static constexpr std::array<std::pair<uint8_t, uint8_t>, kPairCount> kLedPairs{{
      {1, 14}, {2, 13}, {3, 12}, {4, 11}, {5, 10}, {6, 9}, {7, 8}}};
  // Wheel entries between the colours of two neighbouring LEDs of a multicolour ring effect.
  static constexpr uint8_t kRingColourStride = 12;

  ImageLightEngine(uint16_t kind, std::shared_ptr<const LightClock> clock);
  ~ImageLightEngine() override;

  // The mode and speed the light thread runs (image bytes 1 and 3). A new mode starts the
  // travelling lights afresh: ripple cells cleared and one lit trigger cell.
  void SetImageModeSpeed(uint8_t mode, uint8_t speed);
  // Rotates the first length cells of the trigger ring (length limited to the ring's 23) by
  // one place: forward moves cells up with the last entering at 0, otherwise down with the
  // first entering at the end.
  void RotateRing(int length, bool forward);
  // Starts the custom effect's program from the beginning (after new steps).
  void ResetCustomProgram();

 protected:
  ModeSpeed CurrentModeSpeed() const override;
  void RunCustomStep(uint32_t nowMs) override;
  bool CustomStepAnimates() const override;

  // Light thread (or holding StateLock): true on every second call, when the ring effects
  // seed the intensity cells and move the ring.
  bool SecondCall();
  // An intensity cell; 0 for a cell the ripple does not have (any LED count is safe).
  uint8_t IntensityAt(int cell);

 private:
  void RestartRipple();

  std::atomic<uint16_t> modeSpeed_{0};  // mode | speed << 8
  CustomEffectProgram program_;         // light thread (or holding StateLock)
  bool oddCall_ = false;                // light thread (or holding StateLock)
};

}  // namespace whz
