/*
 * Runs one step of a user-defined LED effect, called once per tick. Run counts ticks, lets Due
 * decide whether the position counter advances, paints the bank for the step's mode, and returns
 * true once the step's time in milliseconds has passed, restarting its own timer. Reset returns
 * every field to its defaults for a new effect.
 */
#include "devices/engine/custom_effect.h"

#include <array>

#include "devices/engine/light_tables.h"

namespace whz {
namespace {

// Speed 0..4: ticks between two spectrum steps (the other modes use kTickThreshold).
constexpr std::array<uint8_t, 5> kSpectrumTicks = {6, 5, 4, 3, 2};
// Run sets the tick count back to 0 when it reaches this value, so it never passes it.
constexpr uint8_t kTickWrap = 255;

light::Rgb OwnColour(const LedEffectStep& s) { return {s.red, s.green, s.blue}; }
uint8_t Level(const LedEffectStep& s) { return light::BrightnessOf(s.brightness); }

// Copies the step's fields into their LightSetting slots so the shared flash effect can read the
// step like a stored light setting.
LightSetting AsSetting(const LedEffectStep& s) {
  namespace lb = light_byte;
  LightSetting setting;
  setting[lb::kBrightness] = s.brightness;
  setting[lb::kSpeed] = s.speed;
  setting[lb::kDirection] = s.direction;
  setting[lb::kMultiColour] = s.multiColour;
  setting[lb::kRed] = s.red;
  setting[lb::kGreen] = s.green;
  setting[lb::kBlue] = s.blue;
  return setting;
}

}  // namespace

void CustomEffectProgram::Reset() { *this = CustomEffectProgram(); }

// The addition is done in 32 bits, so a position of 255 does not wrap before the comparison. With
// limit 4, position 3 gives next = 4, which wraps to 0 and, when cycleColour is set, advances the
// colour cycle by one.
void CustomEffectProgram::StepPosition(uint32_t limit, bool cycleColour) {
  const uint32_t next = position_ + 1u;
  position_ = next >= limit ? 0 : static_cast<uint8_t>(next);
  if (position_ == 0 && cycleColour) colourCycle_ = (colourCycle_ + 1) % kCycleColours;
}

// Fires once the tick count reaches threshold and restarts the count.
bool CustomEffectProgram::Due(uint32_t threshold) {
  if (ticks_ < threshold) return false;
  ticks_ = 0;
  return true;
}

// Multi-colour steps take every kCycleColourStride-th wheel colour, selected by colourCycle_.
// Brightness is the breath curve at the current position, scaled by the step's level.
void CustomEffectProgram::Breathe(const LedEffectStep& step, LedBank& leds) const {
  const light::Rgb colour = step.multiColour != 0
                                ? light::kColourWheel[colourCycle_ * kCycleColourStride]
                                : OwnColour(step);
  leds.Fill(PackLed(colour, light::Scale(light::BreathAt(position_), Level(step))));
}

void CustomEffectProgram::Wave(const LedEffectStep& step, LedBank& leds) const {
  const bool down = step.direction != 0;
  const uint32_t cycle = step.multiColour != 0 ? light::kWheelCycle : light::kWaveLength;
  for (int i = 0; i < leds.Count(); ++i) {
    const uint32_t offset = 1u + kWaveLedStride * static_cast<uint32_t>(i);
    // Adding cycle before subtracting keeps the unsigned value from going below zero. With
    // position 0 and offset 3, upward gives index 3 and downward gives cycle - 3.
    const uint32_t index = down ? (position_ + cycle - offset % cycle) % cycle
                                : (position_ + offset) % cycle;
    if (step.multiColour != 0) {
      leds.Set(i, PackLed(light::kColourWheel[index], Level(step)));
    } else {
      leds.Set(i, PackLed(OwnColour(step), light::Scale(Level(step), light::kWaveCurve[index])));
    }
  }
}

bool CustomEffectProgram::Run(const LedEffectStep& step, LedBank& leds, uint32_t nowMs) {
  // The step timer starts on the first call, not at construction.
  if (!started_) {
    started_ = true;
    stepStartMs_ = nowMs;
  }
  ++ticks_;
  const uint32_t threshold = light::TickThresholdOf(step.speed);
  switch (static_cast<CustomStepMode>(step.mode)) {
    case CustomStepMode::Breathe:
      if (Due(threshold)) StepPosition(light::kBreathLength, true);
      Breathe(step, leds);
      break;
    case CustomStepMode::Static:
      if (Due(threshold)) StepPosition(kStaticPositions, true);
      leds.Fill(PackLed(OwnColour(step), Level(step)));
      break;
    case CustomStepMode::Flash:
      // Flash advances its position on every tick. Due is called only to restart the tick count;
      // its result is not used.
      StepPosition(light::kBreathLength, true);
      Due(threshold);
      effects::StepFlash(AsSetting(step), flash_, leds, nowMs);
      break;
    case CustomStepMode::Wave:
      if (Due(threshold)) StepPosition(light::kWheelCycle, false);
      Wave(step, leds);
      break;
    case CustomStepMode::Spectrum:
      // Spectrum uses its own tick table, indexed by the speed level, instead of the common
      // threshold.
      if (Due(kSpectrumTicks[light::LevelIndex(step.speed)])) {
        StepPosition(light::kWheelCycle, false);
      }
      leds.Fill(PackLed(light::kColourWheel[position_], Level(step)));
      break;
    default:
      break;
  }
  if (ticks_ == kTickWrap) ticks_ = 0;
  // A negative time counts as 0, so the step ends on the first tick after any millisecond passes.
  // The unsigned difference survives clock wrap: time 1000 started at 5000 gives false up to 6000
  // and true at 6001.
  const uint32_t duration = step.time < 0 ? 0 : static_cast<uint32_t>(step.time);
  if (nowMs - stepStartMs_ <= duration) return false;
  stepStartMs_ = nowMs;
  return true;
}

}  // namespace whz
