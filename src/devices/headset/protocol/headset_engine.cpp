/*
 * Implements the headset engine's three own light generators and the way its frames leave the
 * program. Each generator takes the engine's state lock, reads the current light setting and
 * writes packed LED values into the engine's LED buffer, moving the shared cursor position as it
 * goes. RunKindGenerator routes the three headset generator kinds to them and answers false for
 * any other kind. TransmitFrame turns each finished frame into the headset's LED output reports
 * and sends them one by one over the command channel.
 */
#include "devices/headset/protocol/headset_engine.h"

#include "devices/headset/protocol/headset_led_frame.h"
#include "hid/device_tables.h"

namespace whz {

namespace lb = light_byte;

HeadsetEngine::HeadsetEngine(std::shared_ptr<const LightClock> clock)
    : ImageLightEngine(kKindHeadset, std::move(clock)) {}

// The light thread calls this class's functions: it must end before they go.
HeadsetEngine::~HeadsetEngine() { Shutdown(); }

// Multicolour moves the cursor one wheel step and gives neighbouring LEDs wheel entries
// kWheelStride apart. Single colour moves it kCurveStepsPerMove curve places and scales brightness
// by the curve. For example, with position 90 and a 96-place curve, LED 0 reads place 90 and LED 1
// reads place (90 + 10) % 96 = 4.
void HeadsetEngine::StepHeadsetWave() {
  std::lock_guard lock(StateLock());
  const LightSetting s = GetLightSetting();
  const uint8_t level = light::BrightnessOf(s[lb::kBrightness]);
  uint8_t& position = Cursors().position;
  if (s[lb::kMultiColour] != 0) {
    position = light::Advance(s[lb::kDirection], light::kWheelCycle, position);
    // The first LED takes the wheel entry just after the cursor, not the cursor's own entry.
    uint32_t c = position + 1u;
    for (int i = 0; i < LedCount(); ++i) {
      Leds().Set(i, PackLed(light::kColourWheel[c], level));
      c = (c + kWheelStride) % light::kWheelCycle;
    }
    return;
  }
  for (int step = 0; step < kCurveStepsPerMove; ++step) {
    position = light::Advance(s[lb::kDirection], light::kWaveLength, position);
  }
  const light::Rgb own{s[lb::kRed], s[lb::kGreen], s[lb::kBlue]};
  uint32_t k = position;
  for (int i = 0; i < LedCount(); ++i) {
    Leds().Set(i, PackLed(own, light::Scale(level, kWave96[k])));
    k = (k + kCurveStride) % light::kWaveLength;
  }
}

void HeadsetEngine::StepHeadsetRipple() { StepRipple(false); }
void HeadsetEngine::StepHeadsetRipplePairs() { StepRipple(true); }

// Moves the cursor, then on SecondCall reseeds and rotates the trigger ring. Pairs turn only the
// first kPairRing cells, against the direction; single LEDs turn the whole ring with it. Each
// place then fades its own cell and lights from the next cell.
void HeadsetEngine::StepRipple(bool pairs) {
  std::lock_guard lock(StateLock());
  const LightSetting s = GetLightSetting();
  const bool forward = s[lb::kDirection] != 0;
  uint8_t& position = Cursors().position;
  position = light::Advance(s[lb::kDirection], light::kWheelCycle, position);
  if (SecondCall()) {
    RippleSeedRing();
    if (pairs) {
      RotateRing(kPairRing, !forward);
    } else {
      RotateRing(RippleCells::kRing, forward);
    }
  }
  const uint8_t level = light::BrightnessOf(s[lb::kBrightness]);
  const int mode = CurrentModeSpeed().mode;
  // Pairs walk kPairCount places and light both LEDs of a pair; otherwise there is one place per
  // LED.
  const int steps = pairs ? static_cast<int>(kPairCount) : LedCount();
  for (int i = 0; i < steps; ++i) {
    RippleFade(i, mode);
    const int led = pairs ? kLedPairs[static_cast<size_t>(i)].first : i;
    light::Rgb colour{s[lb::kRed], s[lb::kGreen], s[lb::kBlue]};
    if (s[lb::kMultiColour] != 0) {
      // The cursor is an 8-bit value that moves on by kRingColourStride per place. One subtraction
      // of kWheelCycle brings a value past the wheel back onto it.
      position = static_cast<uint8_t>(position + kRingColourStride);
      colour = light::kColourWheel[position >= light::kWheelCycle ? position - light::kWheelCycle
                                                                  : position];
      // In multicolour the LED keeps its current colour while the entry cell (0 forward,
      // LedCount() backward) is lit.
      if (IntensityAt(forward ? 0 : LedCount()) != 0) {
        const LedColour kept = UnpackLed(Leds().Get(led));
        colour = {kept.r, kept.g, kept.b};
      }
    }
    const uint32_t packed = PackLed(colour, light::Scale(level, IntensityAt(i + 1)));
    Leds().Set(led, packed);
    if (pairs) Leds().Set(kLedPairs[static_cast<size_t>(i)].second, packed);
  }
  // Place i shows cell i + 1 but fades cell i: the cell after the last place is faded here,
  // or the last LED would stay lit for good once the ripple reached it.
  RippleFade(steps, mode);
}

// nowMs is not used. true means the step was handled here; false leaves the generator to the base
// engine.
bool HeadsetEngine::RunKindGenerator(LightGen gen, uint32_t) {
  switch (gen) {
    case LightGen::KindWave: StepHeadsetWave(); return true;
    case LightGen::KindRipple: StepHeadsetRipple(); return true;
    case LightGen::KindRipplePairs: StepHeadsetRipplePairs(); return true;
    default: return false;
  }
}

bool HeadsetEngine::HasKindGenerator(LightGen gen) const {
  return gen == LightGen::KindWave || gen == LightGen::KindRipple ||
         gen == LightGen::KindRipplePairs;
}

// A failed report is remembered but sending goes on, unless the interface is gone. The result is
// the last failure code, or kOk when every report went out.
int HeadsetEngine::TransmitFrame(const LightFrame& frame) {
  CCommandChannel& channel = CommandChannel();
  int result = frame::kOk;
  for (const HeadsetLedReport& report : BuildHeadsetLedReports(frame)) {
    const int sent = channel.SendOutputReport(report.data(), report.size());
    if (sent == frame::kOk) continue;
    result = sent;
    if (channel.Interface().IsGone()) break;
  }
  return result;
}

}  // namespace whz
