// The mouse's generators and the custom-effect step program.

#include <gtest/gtest.h>

#include "devices/engine/custom_effect.h"
#include "devices/engine/light_setting.h"
#include "devices/engine/light_tables.h"
#include "devices/mouse/protocol/mouse_engine.h"
#include "sim/sim_backend.h"

namespace whz::test {
namespace {

namespace lb = light_byte;

LightSetting WaveSetting(uint8_t multi, uint8_t direction) {
  return Light(0, 4, 0, direction, multi, {200, 0, 0});
}

TEST(MouseWave, MulticolourLedsFollowTheWheel) {
  LedBank leds;
  leds.SetCount(3);
  EffectCursors cursors;
  cursors.position = 189;  // the step moves it to 190
  effects::StepWave(WaveSetting(1, 1), cursors, leds);
  EXPECT_EQ(cursors.position, 190);
  EXPECT_EQ(leds.Get(0), PackLed(light::kColourWheel[191], 255));
  EXPECT_EQ(leds.Get(1), PackLed(light::kColourWheel[6], 255));
  EXPECT_EQ(leds.Get(2), PackLed(light::kColourWheel[13], 255));

  // Single colour: the wave curve's levels; a cursor left at 190 by another effect wraps.
  effects::StepWave(WaveSetting(0, 1), cursors, leds);
  EXPECT_EQ(cursors.position, 0);
  EXPECT_EQ(leds.Get(0), PackLed(200, 0, 0, light::Scale(255, light::kWaveCurve[1])));
  EXPECT_EQ(light::kWaveCurve[0], 22);
  EXPECT_EQ(light::kWaveCurve[47], 255);
  EXPECT_EQ(light::kWaveCurve[48], 255);
  EXPECT_EQ(light::kWaveCurve[95], 22);
}

LedEffectStep Step(CustomStepMode mode, uint8_t speed, int32_t timeMs) {
  LedEffectStep s;
  s.mode = static_cast<uint8_t>(mode);
  s.brightness = 4;
  s.speed = speed;
  s.red = 10;
  s.time = timeMs;
  return s;
}

TEST(CustomEffectProgram, PositionWrapsAtEachModesLimit) {
  LedBank leds;
  leds.SetCount(2);
  CustomEffectProgram program;
  // A spectrum step at speed 4 (a move every 2 ticks) leaves the position high.
  const LedEffectStep spectrum = Step(CustomStepMode::Spectrum, 4, 1000000);
  for (int i = 0; i < 2 * 150; ++i) program.Run(spectrum, leds, 0);
  EXPECT_EQ(program.Position(), 150);
  // A breathing step then wraps at 128 instead of reading past its curve.
  const LedEffectStep breathe = Step(CustomStepMode::Breathe, 4, 1000000);
  for (int i = 0; i < 7; ++i) program.Run(breathe, leds, 0);
  EXPECT_EQ(program.Position(), 0);
  EXPECT_EQ(program.ColourCycle(), 1);
  // Static: positions 0..8.
  const LedEffectStep still = Step(CustomStepMode::Static, 4, 1000000);
  for (int i = 0; i < 7 * 9; ++i) program.Run(still, leds, 0);
  EXPECT_EQ(program.Position(), 0);
  EXPECT_EQ(leds.Get(1), PackLed(10, 0, 0, 255));
}

TEST(CustomEffectProgram, StepEndsAfterItsTime) {
  LedBank leds;
  leds.SetCount(1);
  CustomEffectProgram program;
  const LedEffectStep step = Step(CustomStepMode::Static, 0, 100);
  EXPECT_FALSE(program.Run(step, leds, 1000));
  EXPECT_FALSE(program.Run(step, leds, 1100));
  EXPECT_TRUE(program.Run(step, leds, 1101));
  EXPECT_FALSE(program.Run(step, leds, 1150));  // the next step's time started at 1101
}

// Mouse engines on simulated mice (the light thread's work runs only on an open channel).
class MouseEngineTest : public ::testing::Test {
 protected:
  void SetUp() override { SetHidBackends({backend_}); }
  void TearDown() override { SetHidBackends({}); }
  void Open(MouseEngine& engine, const char* serial) {
    auto device = backend_->Attach(MouseModel(), serial);
    ASSERT_TRUE(engine.OpenCommandChannel(device->CommandPath()));
  }

  std::shared_ptr<SimBackend> backend_ = std::make_shared<SimBackend>(SimBackend::Clock::Virtual);
  std::shared_ptr<ManualLightClock> clock_ = std::make_shared<ManualLightClock>(1000);
};

TEST_F(MouseEngineTest, CustomStepsArePerDevice) {
  MouseEngine first(clock_), second(clock_);
  Open(first, "MS1");
  Open(second, "MS2");
  for (MouseEngine* e : {&first, &second}) {
    e->SetLedCount(2);
    LightSetting s;
    s[lb::kMode] = 9;  // a custom effect
    e->SetLightSetting(0, s);
  }
  LedEffectStep red = Step(CustomStepMode::Static, 0, 0), blue = red;
  red.red = 255;
  blue.red = 0;
  blue.blue = 255;
  first.SetCustomSteps({red, blue});
  second.SetCustomSteps({red, blue});
  first.ResetLightTicks(clock_->NowMs());
  second.ResetLightTicks(clock_->NowMs());

  // One device's light thread running does not move the other's cursor.
  for (int i = 0; i < 3; ++i) {
    clock_->Advance(kLightTickMs);
    first.LightStep(clock_->NowMs());
  }
  clock_->Advance(kLightTickMs);
  second.LightStep(clock_->NowMs());
  EXPECT_EQ(UnpackLed(second.GetLedValue(0)).r, 255);  // still on its first step
}

TEST_F(MouseEngineTest, CometLightsItsColumnsOnly) {
  MouseEngine engine(clock_);
  engine.SetLedCount(10);
  LightSetting s;
  s[lb::kMode] = 5;
  s[lb::kBrightness] = 4;
  s[lb::kDirection] = 1;
  s[lb::kGreen] = 255;
  engine.SetLightSetting(0, s);
  engine.RippleClear();
  {
    std::lock_guard lock(engine.StateLock());
    engine.Ripple().ring[0] = 1;
  }
  for (int i = 0; i < 4; ++i) engine.StepComet();
  bool lit = false;
  for (int led = 0; led < 10; ++led) {
    const LedColour c = UnpackLed(engine.GetLedValue(led));
    EXPECT_EQ(c.r, 0);
    lit = lit || c.level > 0;
  }
  EXPECT_TRUE(lit);
}

}  // namespace
}  // namespace whz::test
