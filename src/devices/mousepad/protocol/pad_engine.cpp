/*
 * The mouse pad's light engine adds three of its own generators to the image engine:
 * RunKindGenerator sends KindWave, KindRingComet and KindRingChase to StepWave, StepRingComet and
 * StepRingChase, and returns false for any other generator. Each step holds StateLock for the
 * whole frame. The two ring steps move the shared cursor, seed and rotate the ripple on every
 * second call, then fade each ripple cell, choose its colour with RingColour and pack it with the
 * brightness scaled by the cell's intensity. The chase writes one value to both LEDs of each
 * mirrored pair.
 */
#include "devices/mousepad/protocol/pad_engine.h"

#include "devices/engine/light_tables.h"
#include "hid/device_tables.h"

namespace whz {

namespace lb = light_byte;

PadEngine::PadEngine(std::shared_ptr<const LightClock> clock)
    : ImageLightEngine(kKindMousePad, std::move(clock)) {}

// The light thread calls this class's functions: it must end before they go.
PadEngine::~PadEngine() { Shutdown(); }

void PadEngine::StepWave() {
  std::lock_guard lock(StateLock());
  effects::StepWave(GetLightSetting(), Cursors(), Leds());
}

bool PadEngine::Holding(bool forward) {
  // Looks at the first LED's ripple intensity when forward and the last LED's otherwise; any
  // nonzero intensity there means hold.
  return IntensityAt(forward ? 0 : LedCount() - 1) != 0;
}

light::Rgb PadEngine::RingColour(const LightSetting& s, bool hold, uint32_t current) {
  // A zero multicolour byte gives the fixed colour and leaves the wheel cursor where it is.
  if (s[lb::kMultiColour] == 0) return {s[lb::kRed], s[lb::kGreen], s[lb::kBlue]};
  uint8_t& position = Cursors().position;
  const uint32_t next = uint32_t{position} + kRingColourStride;
  // Subtracting one cycle wraps the cursor back into the wheel. The cursor moves on even while
  // holding, so after a hold the colours pick up further along the wheel.
  position = static_cast<uint8_t>(next >= light::kWheelCycle ? next - light::kWheelCycle : next);
  if (hold) {
    const LedColour kept = UnpackLed(current);
    return {kept.r, kept.g, kept.b};
  }
  return light::kColourWheel[position];
}

void PadEngine::StepRingComet() {
  std::lock_guard lock(StateLock());
  const LightSetting s = GetLightSetting();
  const bool forward = s[lb::kDirection] != 0;
  // This per-frame advance and RingColour's per-LED stride both move the same Cursors().position.
  Cursors().position = light::Advance(s[lb::kDirection], light::kWheelCycle, Cursors().position);
  if (SecondCall()) {
    RippleSeedRing();
    RotateRing(kCometRing, forward);
  }
  const uint8_t level = light::BrightnessOf(s[lb::kBrightness]);
  const int mode = CurrentModeSpeed().mode;
  for (int i = 0; i < LedCount(); ++i) {
    RippleFade(i, mode);
    // Passing the LED's current packed value lets a held LED keep the colour it already shows.
    const light::Rgb colour = RingColour(s, Holding(forward), Leds().Get(i));
    Leds().Set(i, PackLed(colour, light::Scale(level, IntensityAt(i))));
  }
}

void PadEngine::StepRingChase() {
  std::lock_guard lock(StateLock());
  const LightSetting s = GetLightSetting();
  const bool forward = s[lb::kDirection] != 0;
  Cursors().position = light::Advance(s[lb::kDirection], light::kWheelCycle, Cursors().position);
  if (SecondCall()) {
    RippleSeedRing();
    // The chase rotates its first 8 cells against the set direction, while the comet rotates every
    // cell with it.
    RotateRing(kChaseRing, !forward);
  }
  const uint8_t level = light::BrightnessOf(s[lb::kBrightness]);
  const int mode = CurrentModeSpeed().mode;
  for (size_t c = 0; c < kPairCount; ++c) {
    const auto [first, second] = kLedPairs[c];
    // Ripple cells are indexed by pair, so cell c lights both LEDs of kLedPairs[c].
    RippleFade(static_cast<int>(c), mode);
    const light::Rgb colour = RingColour(s, Holding(forward), Leds().Get(first));
    const uint32_t packed = PackLed(colour, light::Scale(level, IntensityAt(static_cast<int>(c))));
    Leds().Set(first, packed);
    Leds().Set(second, packed);
  }
}

// The time argument is unused; every pad generator steps by frame.
bool PadEngine::RunKindGenerator(LightGen gen, uint32_t) {
  switch (gen) {
    case LightGen::KindWave: StepWave(); return true;
    case LightGen::KindRingComet: StepRingComet(); return true;
    case LightGen::KindRingChase: StepRingChase(); return true;
    default: return false;
  }
}

bool PadEngine::HasKindGenerator(LightGen gen) const {
  return gen == LightGen::KindWave || gen == LightGen::KindRingComet ||
         gen == LightGen::KindRingChase;
}

}  // namespace whz
