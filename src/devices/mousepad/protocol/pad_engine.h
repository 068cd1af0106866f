#pragma once
// PadEngine: the device engine of the mouse pad, whose LEDs form a ring. Its light thread
// runs the mode and speed of the pad's settings image; its own generators are the wave along
// the ring (mode 0), the ring comet (mode 6) and the ring chase over mirrored pairs (mode 7).

#include <memory>

#include "devices/engine/image_light_engine.h"

namespace whz {

class PadEngine : public ImageLightEngine {
 public:
  // The comet's ring: every trigger cell; the chase's: the first 8.
  static constexpr int kCometRing = RippleCells::kRing;
  static constexpr int kChaseRing = 8;

  explicit PadEngine(std::shared_ptr<const LightClock> clock = SteadyLightClock());
  ~PadEngine() override;

  void StepWave();
  void StepRingComet();
  void StepRingChase();

 protected:
  bool RunKindGenerator(LightGen gen, uint32_t nowMs) override;
  bool HasKindGenerator(LightGen gen) const override;

 private:
  // The colour of the next LED (or pair): the setting's colour, or with multicolour the next
  // wheel colour, except that a held LED keeps its colour (current).
  light::Rgb RingColour(const LightSetting& s, bool hold, uint32_t current);
  // The ring effects hold colours while the ripple sits at the ring's start (direction set)
  // or end.
  bool Holding(bool forward);
};

}  // namespace whz
