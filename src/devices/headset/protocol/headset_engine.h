#pragma once
// HeadsetEngine: the device engine of the headset. Its light thread runs the mode and speed
// of the headset's settings image; its own generators are the wave (mode 0), the ripple
// (mode 6) and the ripple over mirrored LED pairs (mode 7). Its frames leave as the twelve LED
// output reports (headset_led_frame.h), never as framed LED data.

#include <memory>

#include "devices/engine/image_light_engine.h"
#include "devices/engine/light_tables.h"

namespace whz {

class HeadsetEngine : public ImageLightEngine {
 public:
  // The single-colour wave's curve: 96 levels rising from 22 to 255 and back.
  static constexpr const std::array<uint8_t, light::kWaveLength>& kWave96 = light::kWaveCurve;
  // Wave: wheel entries between neighbouring LEDs (multicolour), curve places (single colour),
  // and the curve places the single-colour wave moves per step.
  static constexpr uint32_t kWheelStride = 16;
  static constexpr uint32_t kCurveStride = 10;
  static constexpr int kCurveStepsPerMove = 3;
  // The pairs' ripple moves on the first 8 trigger cells.
  static constexpr int kPairRing = 8;

  explicit HeadsetEngine(std::shared_ptr<const LightClock> clock = SteadyLightClock());
  ~HeadsetEngine() override;

  void StepHeadsetWave();
  void StepHeadsetRipple();
  void StepHeadsetRipplePairs();

 protected:
  bool RunKindGenerator(LightGen gen, uint32_t nowMs) override;
  bool HasKindGenerator(LightGen gen) const override;
  // The twelve output reports; a failed report does not stop the others unless the headset
  // is gone. 1 when every report was sent.
  int TransmitFrame(const LightFrame& frame) override;

 private:
  // One ripple step over steps places of ringLength trigger cells; place i shows intensity
  // cell i + 1 on LED i, or on both LEDs of pair i.
  void StepRipple(bool pairs);
};

}  // namespace whz
