#pragma once
// The software light effects shared by every device kind: the seven whole-device generators,
// the ripple cells of the travelling-light effects, and the per-LED effects a profile's
// "LightList" sets on top. Plain functions over plain state: the caller owns the state and
// decides which thread runs them.

#include <array>
#include <cstdint>
#include <vector>

#include "devices/engine/led_bank.h"
#include "profile/records.h"

namespace whz {

// Cursors of the whole-device generators; one set per device, moved by its light thread.
struct EffectCursors {
  uint8_t position = 0;
  uint8_t colourIndex = 0;
  uint8_t blinkOn = 0;
  uint32_t lastToggle = 0;  // ms
};

namespace effects {

// Each writes every LED of leds from setting s (mode byte ignored) and the cursors.
void StepBreathe(const LightSetting& s, EffectCursors& c, LedBank& leds);
void StepBreatheFourColour(const LightSetting& s, EffectCursors& c, LedBank& leds);
void StepStatic(const LightSetting& s, LedBank& leds);
void StepSpectrum(const LightSetting& s, EffectCursors& c, LedBank& leds);
void StepFlash(const LightSetting& s, EffectCursors& c, LedBank& leds, uint32_t nowMs);
void StepFlashFourColour(const LightSetting& s, EffectCursors& c, LedBank& leds, uint32_t nowMs);
void StepOff(LedBank& leds);
// The wave: the cursor moves one place (direction from s); LED i shows the wheel colour (or
// s's colour at the wave curve's level) kWaveLedStride places after the cursor.
inline constexpr uint32_t kWaveLedStride = 7;
void StepWave(const LightSetting& s, EffectCursors& c, LedBank& leds);

// One fade step of a ripple intensity: 40, 30, 10, 8 or 1 down by its highest set bit.
void FadeIntensity(uint8_t& v);

}  // namespace effects

// Intensity cells of the travelling-light effects, per-key colour indexes, and a ring of
// 23 trigger cells with one carry cell.
struct RippleCells {
  static constexpr int kCells = 126;
  static constexpr int kRing = 23;
  std::array<uint8_t, kCells> intensity{};
  std::array<uint8_t, kCells> keyColour{};
  std::array<uint8_t, kRing> ring{};
  uint8_t carry = 0;

  // Lights intensity cell t for every lit trigger cell t of 0..8.
  void Seed();
  // The LED-ring variant: intensity cell i + 1 for every lit ring cell i + 1, i < ledCount
  // (only ring cells that exist).
  void SeedRing(int ledCount);
  // Rotates the ring with its carry by one place: forward moves every cell up with the carry
  // entering at 0; backward moves every cell down with cell 0 becoming the carry.
  void Shift(bool forward);
  // Intensity cells and ring cells become 0 (the carry stays).
  void Clear();
  // Fades one intensity cell (index outside the cells: nothing).
  void Fade(int index);
};

// The per-LED effects of a profile's "LightList", each LED with its own phase.
class PerLedEffects {
 public:
  // Replaces the records, resets every LED's state and runs breathing, flash and colour cycle
  // once (the initial look of the list).
  void Load(std::vector<LightSetting> records, LedBank& leds, uint32_t nowMs);
  // Applies the five steps (breathing, static, colour cycle, flash, off) on top of leds.
  void Apply(LedBank& leds, uint32_t nowMs);
  // True when some LED's effect changes with time (breathing, colour cycle, flash).
  bool Animates() const;
  const std::vector<LightSetting>& Records() const { return records_; }

 private:
  struct State {
    uint8_t phase = 0;
    uint8_t colourIndex = 0;
    uint8_t counter = 0;
    uint8_t on = 0;
    uint32_t toggle = 0;
  };
  void Breathe(LedBank& leds);
  void Static(LedBank& leds);
  void ColourCycle(LedBank& leds);
  void Flash(LedBank& leds, uint32_t nowMs);
  void Off(LedBank& leds);
  int Count(const LedBank& leds) const;

  std::vector<LightSetting> records_;
  std::vector<State> states_;
};

}  // namespace whz
