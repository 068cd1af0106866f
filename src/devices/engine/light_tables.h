#pragma once
// The lighting tables every device kind shares (levels, palettes, timing units, the breathing
// curve, the colour wheel) and the cursor step the generators move through them. Every index
// into a table goes through one of the helpers here, so that no value read from a file, a
// device or another effect can read past a table.

#include <array>
#include <cstdint>

namespace whz::light {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

inline constexpr std::array<uint8_t, 5> kBrightness = {0, 63, 126, 190, 255};
inline constexpr std::array<Rgb, 4> kPalette4 = {{{0, 255, 180}, {0, 255, 0}, {255, 255, 255},
                                                  {255, 0, 0}}};
// Speed 0..4: a flash half-period is kFlashUnits[speed] * kFlashUnitMs.
inline constexpr std::array<uint8_t, 5> kFlashUnits = {28, 23, 18, 13, 7};
inline constexpr uint32_t kFlashUnitMs = 200;
// Speed 0..4: light ticks between two generator steps.
inline constexpr std::array<uint8_t, 5> kTickThreshold = {28, 23, 18, 13, 7};

inline constexpr std::array<uint8_t, 64> kBreathRise = {
    0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  12,  14,  16,  18,  20,
    22,  24,  27,  30,  33,  36,  39,  42,  45,  49,  53,  57,  61,  65,  69,  73,
    77,  81,  85,  89,  94,  99,  104, 109, 114, 119, 124, 129, 134, 140, 146, 152,
    158, 164, 170, 176, 182, 188, 194, 200, 206, 213, 220, 227, 234, 241, 248, 255};
inline constexpr std::array<uint8_t, 32> kWheelUp = {1,   3,   5,   7,   10,  14,  18,  22,
                                                     26,  32,  38,  44,  50,  57,  65,  73,
                                                     81,  89,  99,  109, 119, 129, 140, 152,
                                                     164, 176, 188, 200, 213, 227, 241, 255};
inline constexpr std::array<uint8_t, 32> kWheelDown = {248, 234, 220, 206, 194, 182, 170, 158,
                                                       146, 134, 124, 114, 104, 94,  85,  77,
                                                       69,  61,  53,  47,  41,  35,  29,  24,
                                                       20,  16,  12,  8,   6,   4,   2,   0};

inline constexpr size_t kBreathLength = 128;
inline constexpr size_t kWheelCycle = 192;  // distinct wheel colours; 192..255 repeat 0..63

constexpr std::array<uint8_t, kBreathLength> MakeBreathCurve() {
  std::array<uint8_t, kBreathLength> curve{};
  for (size_t i = 0; i < 64; ++i) {
    curve[i] = kBreathRise[i];
    curve[127 - i] = kBreathRise[i];
  }
  return curve;
}

constexpr std::array<Rgb, 256> MakeColourWheel() {
  std::array<Rgb, 256> wheel{};
  for (size_t i = 0; i < 32; ++i) {
    const uint8_t up = kWheelUp[i], down = kWheelDown[i];
    wheel[i] = {255, up, 0};
    wheel[32 + i] = {down, 255, 0};
    wheel[64 + i] = {0, 255, up};
    wheel[96 + i] = {0, down, 255};
    wheel[128 + i] = {up, 0, 255};
    wheel[160 + i] = {255, 0, down};
  }
  for (size_t i = 192; i < 256; ++i) wheel[i] = wheel[i - 192];
  return wheel;
}

// The wave's levels: the upper 48 levels of the breathing rise, then the same in reverse.
inline constexpr size_t kWaveLength = 96;
constexpr std::array<uint8_t, kWaveLength> MakeWaveCurve() {
  std::array<uint8_t, kWaveLength> curve{};
  constexpr size_t half = kWaveLength / 2;
  for (size_t i = 0; i < half; ++i) {
    curve[i] = kBreathRise[kBreathRise.size() - half + i];
    curve[kWaveLength - 1 - i] = curve[i];
  }
  return curve;
}

inline constexpr std::array<uint8_t, kBreathLength> kBreathCurve = MakeBreathCurve();
inline constexpr std::array<uint8_t, kWaveLength> kWaveCurve = MakeWaveCurve();
inline constexpr std::array<Rgb, 256> kColourWheel = MakeColourWheel();

// Levels 0..4; a larger value (from a file or a device) counts as 4.
constexpr size_t LevelIndex(uint8_t level) { return level > 4 ? 4 : level; }
constexpr uint8_t BrightnessOf(uint8_t level) { return kBrightness[LevelIndex(level)]; }
constexpr uint32_t TickThresholdOf(uint8_t speed) { return kTickThreshold[LevelIndex(speed)]; }
constexpr uint32_t FlashHalfPeriodMs(uint8_t speed) {
  return kFlashUnits[LevelIndex(speed)] * kFlashUnitMs;
}
// A palette index left over from another effect counts as 0.
constexpr Rgb Palette4At(uint8_t index) { return kPalette4[index < kPalette4.size() ? index : 0]; }
// Breathing level of a phase; a phase at or past the curve's end reads the curve's start.
constexpr uint8_t BreathAt(uint8_t phase) { return kBreathCurve[phase < kBreathLength ? phase : 0]; }
// (value * level) >> 8, the scaling of every level in the tables.
constexpr uint8_t Scale(uint8_t value, uint8_t level) {
  return static_cast<uint8_t>((value * level) >> 8);
}

// One step of an effect cursor through a table of limit entries. Forward (direction != 0):
// position + 1, or 0 once that reaches or passes limit. Backward: position - 1 (8-bit) when
// that is below limit, else limit - 1. A cursor shared by effects with different limits thus
// never leaves the table of the effect that moves it.
constexpr uint8_t Advance(uint8_t direction, uint32_t limit, uint8_t position) {
  if (direction != 0) {
    const uint32_t next = position + 1u;
    return next >= limit ? 0 : static_cast<uint8_t>(next);
  }
  const uint8_t previous = static_cast<uint8_t>(position - 1);
  return previous < limit ? previous : static_cast<uint8_t>(limit - 1);
}

}  // namespace whz::light
