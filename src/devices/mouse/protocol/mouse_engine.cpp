/*
 * Runs the mouse's own light generators, wave and comet, and its custom-effect step program for
 * the base engine's light thread. Each entry point takes the base's StateLock before it touches
 * the cursors, ripple state or LED buffer. RunKindGenerator handles only the two mouse generators
 * and returns false for any other, leaving those to the base. RunCustomStep plays the current
 * custom step, moves to the next one once the program reports the step finished, and calls StepOff
 * when there is no step.
 */
#include "devices/mouse/protocol/mouse_engine.h"

#include "devices/engine/light_tables.h"
#include "hid/device_tables.h"

namespace whz {

namespace lb = light_byte;

MouseEngine::MouseEngine(std::shared_ptr<const LightClock> clock)
    : DeviceEngine(EngineConfigForKind(kKindMouse), std::move(clock)) {}

// The light thread calls this class's functions: it must end before they go.
MouseEngine::~MouseEngine() { Shutdown(); }

void MouseEngine::StepWave() {
  std::lock_guard lock(StateLock());
  effects::StepWave(GetLightSetting(), Cursors(), Leds());
}

void MouseEngine::StepComet() {
  std::lock_guard lock(StateLock());
  const LightSetting s = GetLightSetting();
  EffectCursors& c = Cursors();
  // The cursor advances along the colour wheel in the stored direction, and the ripple is seeded
  // and shifted the same way, before any column is drawn.
  c.position = light::Advance(s[lb::kDirection], light::kWheelCycle, c.position);
  RippleSeed();
  RippleShift(s[lb::kDirection] != 0);
  const uint8_t level = light::BrightnessOf(s[lb::kBrightness]);
  for (size_t column = 0; column < kCometColumns; ++column) {
    RippleFade(static_cast<int>(column), s[lb::kMode]);
    light::Rgb colour{s[lb::kRed], s[lb::kGreen], s[lb::kBlue]};
    if (s[lb::kMultiColour] != 0) {
      // Each column moves the cursor on by the stride, so adjacent columns of a multicolour comet
      // are 12 wheel entries apart; the lookup subtracts one wheel cycle once the cursor passes
      // the end.
      c.position = static_cast<uint8_t>(c.position + kCometColourStride);
      colour = light::kColourWheel[c.position >= light::kWheelCycle ? c.position - light::kWheelCycle
                                                                    : c.position];
    }
    const uint8_t intensity = Ripple().intensity[column];
    // Every LED of a column gets the same colour, dimmed by the brightness level scaled by that
    // column's ripple intensity.
    for (uint8_t led : kColumnMap[column]) {
      Leds().Set(led, PackLed(colour, light::Scale(level, intensity)));
    }
  }
}

void MouseEngine::ResetCustomProgram() {
  std::lock_guard lock(StateLock());
  program_.Reset();
}

bool MouseEngine::RunKindGenerator(LightGen gen, uint32_t) {
  switch (gen) {
    case LightGen::KindWave:
      StepWave();
      return true;
    case LightGen::KindComet:
      StepComet();
      return true;
    default:
      return false;
  }
}

bool MouseEngine::HasKindGenerator(LightGen gen) const {
  return gen == LightGen::KindWave || gen == LightGen::KindComet;
}

void MouseEngine::RunCustomStep(uint32_t nowMs) {
  std::lock_guard lock(StateLock());
  LedEffectStep step;
  if (!CurrentCustomStep(step)) {
    StepOff();
    return;
  }
  // Run returns true once the step has finished, and only then does the program move on to the
  // next step.
  if (program_.Run(step, Leds(), nowMs)) NextCustomStep();
}

// The custom effect is reported as animating only while it has at least one step.
bool MouseEngine::CustomStepAnimates() const { return CustomStepCount() > 0; }

}  // namespace whz
