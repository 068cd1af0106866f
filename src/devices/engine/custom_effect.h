#pragma once
// The custom light effect's step program: each call runs one tick of the current step (a
// ".light" file's step: mode, brightness, speed, direction, multicolour, colour, duration)
// and says when the step's time is over. The state belongs to one device; the light thread
// that owns the device runs it.

#include <cstdint>

#include "devices/engine/effects.h"
#include "devices/engine/led_bank.h"
#include "profile/records.h"

namespace whz {

// Step modes.
enum class CustomStepMode : uint8_t { Breathe = 0, Static = 1, Flash = 2, Wave = 4, Spectrum = 5 };

class CustomEffectProgram {
 public:
  // Steps of the wave: one place per LED, in wheel entries (multicolour) or curve levels.
  static constexpr uint32_t kWaveLedStride = 12;
  // Positions of the static mode's colour cycle.
  static constexpr uint8_t kStaticPositions = 9;
  // Wheel entries between the colours of the three-colour cycle.
  static constexpr uint8_t kCycleColourStride = 64;
  static constexpr uint8_t kCycleColours = 3;

  // Runs one tick of step on leds. True when the step has run longer than its "Time": the
  // caller moves to the next step, whose time then starts.
  bool Run(const LedEffectStep& step, LedBank& leds, uint32_t nowMs);
  // Back to the start (a new list of steps).
  void Reset();

  uint8_t Position() const { return position_; }
  uint8_t ColourCycle() const { return colourCycle_; }

 private:
  // Moves the position on; at the limit (or past it) it restarts at 0 and the colour cycle
  // moves on when cycleColour is set.
  void StepPosition(uint32_t limit, bool cycleColour);
  // Moves the position when the ticks reached threshold (ticks restart at 0).
  bool Due(uint32_t threshold);
  void Breathe(const LedEffectStep& step, LedBank& leds) const;
  void Wave(const LedEffectStep& step, LedBank& leds) const;

  uint8_t ticks_ = 0;
  uint8_t position_ = 0;
  uint8_t colourCycle_ = 0;
  EffectCursors flash_;
  bool started_ = false;
  uint32_t stepStartMs_ = 0;
};

}  // namespace whz
