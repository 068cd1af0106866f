/*
 * Implements the whole-device generators, the ripple cells and the per-LED effects. Each generator
 * advances the shared EffectCursors (position, colour index, blink state) and fills every LED with
 * one packed value; wave fills each LED with its own value. Per-LED effects keep a State for each
 * record and write single LEDs. Each record has one mode, so each LED is written by at most one
 * per-LED pass, and LEDs whose records match no pass keep the generator's value. Colours, curves
 * and speed conversions come from the light tables.
 */
#include "devices/engine/effects.h"

#include <algorithm>

#include "devices/engine/light_tables.h"

namespace whz {
namespace {

namespace lb = light_byte;
using light::Rgb;

// The breathe colour index visits 0, 16, … 192, thirteen wheel colours; after 192 it goes back to
// 0 because 208 is past the last.
constexpr uint8_t kBreathColourStride = 16;
constexpr uint8_t kBreathColourLast = 192;  // the stride's last index before it wraps
constexpr uint8_t kFlashColourStride = 16;
constexpr uint8_t kPerLedFlashStride = 14;
constexpr uint8_t kLastWheelIndex = light::kWheelCycle - 1;

// Per-LED record modes.
constexpr uint8_t kLedBreathing = 0;
constexpr uint8_t kLedStatic = 1;
constexpr uint8_t kLedFlash = 2;
constexpr uint8_t kLedColourCycle = 3;
constexpr uint8_t kLedOff = 4;

Rgb OwnColour(const LightSetting& s) { return {s[lb::kRed], s[lb::kGreen], s[lb::kBlue]}; }
bool MultiColour(const LightSetting& s) { return s[lb::kMultiColour] != 0; }
uint8_t Brightness(const LightSetting& s) { return light::BrightnessOf(s[lb::kBrightness]); }
bool Present(const LightSetting& s) { return s[lb::kPresent] != 0; }

void FillAll(LedBank& leds, Rgb colour, uint8_t level) { leds.Fill(PackLed(colour, level)); }

// Steps a wheel index by stride, back to 0 once it passes the last distinct colour.
uint8_t NextWheelIndex(uint8_t index, uint8_t stride) {
  // The sum is computed in 32 bits, so no uint8 wraparound can skip the reset to 0. With stride 1
  // every wheel index is visited once before the index returns to 0.
  const uint32_t next = uint32_t{index} + stride;
  return next > kLastWheelIndex ? 0 : static_cast<uint8_t>(next);
}

bool FlashDue(uint32_t nowMs, uint32_t lastToggle, uint8_t speed) {
  // The unsigned difference stays correct when the millisecond clock wraps.
  return nowMs - lastToggle >= light::FlashHalfPeriodMs(speed);
}

}  // namespace

namespace effects {

void StepBreathe(const LightSetting& s, EffectCursors& c, LedBank& leds) {
  c.position = light::Advance(s[lb::kDirection], light::kBreathLength, c.position);
  // The colour moves on once per breath, each time the position comes back to 0.
  if (c.position == 0) {
    const uint32_t next = uint32_t{c.colourIndex} + kBreathColourStride;
    c.colourIndex = next > kBreathColourLast ? 0 : static_cast<uint8_t>(next);
  }
  const Rgb colour = MultiColour(s) ? light::kColourWheel[c.colourIndex] : OwnColour(s);
  FillAll(leds, colour, light::Scale(light::BreathAt(c.position), Brightness(s)));
}

void StepBreatheFourColour(const LightSetting& s, EffectCursors& c, LedBank& leds) {
  c.position = light::Advance(s[lb::kDirection], light::kBreathLength, c.position);
  // The colour index is shared with the other generators and may be past the palette after a mode
  // switch, so it restarts at 0.
  if (c.colourIndex >= light::kPalette4.size()) c.colourIndex = 0;
  if (c.position == 0) c.colourIndex = (c.colourIndex + 1) % light::kPalette4.size();
  FillAll(leds, light::Palette4At(c.colourIndex),
          light::Scale(light::BreathAt(c.position), Brightness(s)));
}

void StepStatic(const LightSetting& s, LedBank& leds) { FillAll(leds, OwnColour(s), Brightness(s)); }

void StepSpectrum(const LightSetting& s, EffectCursors& c, LedBank& leds) {
  // The position is used directly as the wheel index.
  c.position = light::Advance(s[lb::kDirection], light::kWheelCycle, c.position);
  FillAll(leds, light::kColourWheel[c.position], Brightness(s));
}

void StepFlash(const LightSetting& s, EffectCursors& c, LedBank& leds, uint32_t nowMs) {
  // The colour moves on at every toggle, both on and off, so each lit half shows the colour 16
  // entries on from the one before.
  if (FlashDue(nowMs, c.lastToggle, s[lb::kSpeed])) {
    c.blinkOn = c.blinkOn != 0 ? 0 : 1;
    c.lastToggle = nowMs;
    c.position = NextWheelIndex(c.position, kFlashColourStride);
  }
  if (c.blinkOn == 0) return StepOff(leds);
  FillAll(leds, MultiColour(s) ? light::kColourWheel[c.position] : OwnColour(s), Brightness(s));
}

void StepFlashFourColour(const LightSetting& s, EffectCursors& c, LedBank& leds, uint32_t nowMs) {
  // The position is shared with the other generators, so it is kept inside the palette.
  if (c.position >= light::kPalette4.size()) c.position = 0;
  if (FlashDue(nowMs, c.lastToggle, s[lb::kSpeed])) {
    c.blinkOn = c.blinkOn != 0 ? 0 : 1;
    c.lastToggle = nowMs;
    c.position = (c.position + 1) % light::kPalette4.size();
  }
  if (c.blinkOn == 0) return StepOff(leds);
  FillAll(leds, light::Palette4At(c.position), Brightness(s));
}

void StepOff(LedBank& leds) { leds.Fill(0); }

void StepWave(const LightSetting& s, EffectCursors& c, LedBank& leds) {
  const uint8_t level = Brightness(s);
  const int count = leds.Count();
  if (MultiColour(s)) {
    c.position = light::Advance(s[lb::kDirection], light::kWheelCycle, c.position);
    for (int i = 0; i < count; ++i) {
      // Each LED is kWaveLedStride entries ahead of the one before. For example, position 5 puts
      // LED 2 at (5 + 1 + 24) modulo the cycle.
      const size_t index = (c.position + 1u + kWaveLedStride * static_cast<uint32_t>(i)) %
                           light::kWheelCycle;
      leds.Set(i, PackLed(light::kColourWheel[index], level));
    }
    return;
  }
  c.position = light::Advance(s[lb::kDirection], light::kWaveLength, c.position);
  for (int i = 0; i < count; ++i) {
    const size_t index =
        (c.position + 1u + kWaveLedStride * static_cast<uint32_t>(i)) % light::kWaveLength;
    leds.Set(i, PackLed(OwnColour(s), light::Scale(level, light::kWaveCurve[index])));
  }
}

}  // namespace effects

void RippleCells::Seed() {
  // Only cells 0 to 8 whose ring entry is non-zero go to full intensity.
  for (int t = 0; t <= 8; ++t) {
    if (ring[t] != 0) intensity[t] = 255;
  }
}

void RippleCells::SeedRing(int ledCount) {
  // Cell 0 is skipped, and cells 1 to last are seeded. For example, 4 LEDs (when both sizes are
  // larger) seed cells 1 to 4.
  const int last = std::min({ledCount, kCells - 1, kRing - 1});
  for (int i = 0; i < last; ++i) {
    if (ring[i + 1] != 0) intensity[i + 1] = 255;
  }
}

void RippleCells::Shift(bool forward) {
  // carry acts as one extra slot, so the ring and carry together rotate as kRing + 1 values.
  if (forward) {
    const uint8_t top = ring[kRing - 1];
    std::move_backward(ring.begin(), ring.end() - 1, ring.end());
    ring[0] = carry;
    carry = top;
  } else {
    const uint8_t bottom = ring[0];
    std::move(ring.begin() + 1, ring.end(), ring.begin());
    ring[kRing - 1] = carry;
    carry = bottom;
  }
}

// carry is left as it is.
void RippleCells::Clear() {
  intensity.fill(0);
  ring.fill(0);
}

void RippleCells::Fade(int index) {
  if (index < 0 || index >= kCells) return;
  effects::FadeIntensity(intensity[index]);
}

void effects::FadeIntensity(uint8_t& v) {
  // The step size follows the highest set bit: 255 fades 255, 215, 175, 135, 95, 65, 35, 25, 17,
  // 9, then falls by 1 to 0. It never goes below zero.
  if (v & 0x80) {
    v -= 40;
  } else if (v & 0x40) {
    v -= 30;
  } else if (v & 0x20) {
    v -= 10;
  } else if (v > 16) {
    v -= 8;
  } else if (v != 0) {
    v -= 1;
  }
}

void PerLedEffects::Load(std::vector<LightSetting> records, LedBank& leds, uint32_t nowMs) {
  records_ = std::move(records);
  // All states restart, and the initial look is drawn; Static and Off records wait for the first
  // Apply.
  states_.assign(records_.size(), State{});
  Breathe(leds);
  Flash(leds, nowMs);
  ColourCycle(leds);
}

void PerLedEffects::Apply(LedBank& leds, uint32_t nowMs) {
  Breathe(leds);
  Static(leds);
  ColourCycle(leds);
  Flash(leds, nowMs);
  Off(leds);
}

bool PerLedEffects::Animates() const {
  return std::any_of(records_.begin(), records_.end(), [](const LightSetting& s) {
    const uint8_t mode = s[lb::kMode];
    // Flash animates even without the present byte; breathing and colour cycle need it. Static and
    // Off never animate.
    return mode == kLedFlash || ((mode == kLedBreathing || mode == kLedColourCycle) && Present(s));
  });
}

int PerLedEffects::Count(const LedBank& leds) const {
  // Records past the LED count, and LEDs past the record count, are left alone.
  return std::min(static_cast<int>(records_.size()), leds.Count());
}

void PerLedEffects::Breathe(LedBank& leds) {
  for (int i = 0; i < Count(leds); ++i) {
    const LightSetting& s = records_[i];
    if (s[lb::kMode] != kLedBreathing || !Present(s)) continue;
    State& st = states_[i];
    // The phase grows by the speed's level plus 4 on every apply, wrapping as a uint8. Reaching
    // the breath length restarts the phase and moves the colour one wheel entry on.
    st.phase = static_cast<uint8_t>(st.phase + light::LevelIndex(s[lb::kSpeed]) + 4);
    if (st.phase >= light::kBreathLength) {
      st.phase = 0;
      st.colourIndex = NextWheelIndex(st.colourIndex, 1);
    }
    const Rgb colour = MultiColour(s) ? light::kColourWheel[st.colourIndex] : OwnColour(s);
    leds.Set(i, PackLed(colour, light::Scale(light::BreathAt(st.phase), Brightness(s))));
  }
}

void PerLedEffects::Static(LedBank& leds) {
  for (int i = 0; i < Count(leds); ++i) {
    const LightSetting& s = records_[i];
    if (s[lb::kMode] == kLedStatic) leds.Set(i, PackLed(OwnColour(s), Brightness(s)));
  }
}

void PerLedEffects::ColourCycle(LedBank& leds) {
  for (int i = 0; i < Count(leds); ++i) {
    const LightSetting& s = records_[i];
    if (s[lb::kMode] != kLedColourCycle || !Present(s)) continue;
    State& st = states_[i];
    // The counter counts applies against the same tick threshold the generators use.
    if (++st.counter >= light::TickThresholdOf(s[lb::kSpeed])) {
      st.counter = 0;
      st.colourIndex = NextWheelIndex(st.colourIndex, 1);
    }
    leds.Set(i, PackLed(light::kColourWheel[st.colourIndex], Brightness(s)));
  }
}

void PerLedEffects::Flash(LedBank& leds, uint32_t nowMs) {
  for (int i = 0; i < Count(leds); ++i) {
    const LightSetting& s = records_[i];
    if (s[lb::kMode] != kLedFlash) continue;
    State& st = states_[i];
    // The toggle and the 14-entry colour move happen together, as in StepFlash.
    if (FlashDue(nowMs, st.toggle, s[lb::kSpeed])) {
      st.on = st.on != 0 ? 0 : 1;
      st.toggle = nowMs;
      st.colourIndex = NextWheelIndex(st.colourIndex, kPerLedFlashStride);
    }
    if (st.on == 0) {
      leds.Set(i, 0);
      continue;
    }
    const Rgb colour = MultiColour(s) ? light::kColourWheel[st.colourIndex] : OwnColour(s);
    leds.Set(i, PackLed(colour, Brightness(s)));
  }
}

void PerLedEffects::Off(LedBank& leds) {
  for (int i = 0; i < Count(leds); ++i) {
    if (records_[i][lb::kMode] == kLedOff) leds.Set(i, 0);
  }
}

}  // namespace whz
