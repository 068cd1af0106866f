// Effect tables, generators, per-LED effects, ripple cells, frames and the function-state
// table, without a device.

#include <gtest/gtest.h>

#include "devices/engine/effects.h"
#include "devices/engine/function_state.h"
#include "devices/engine/light_frame.h"
#include "devices/engine/light_tables.h"
#include "light_setting.h"

namespace whz {
namespace {

namespace lb = light_byte;
using light::kColourWheel;

using test::Light;

// Checks the light engine's table helpers and effect code on plain values, with no clock. The
// generator tests share one EffectCursors between effects and check that a position or colour
// index left by one effect is brought back inside the next effect's table before it is read.
// Generators take the current time as an argument, so flash timing is driven by exact millisecond
// values. Per-LED effects, ripple cells, frame packing and the function-state page table are
// checked only through their public calls and results.
TEST(LightTables, AdvanceStaysInsideTheTableOfTheEffectThatMovesIt) {
  struct Case {
    uint8_t direction;
    uint32_t limit;
    uint8_t position, expected;
  } cases[] = {
      {0, 128, 0, 127}, {1, 128, 127, 0}, {0, 128, 200, 127}, {1, 128, 5, 6},
      {1, 128, 191, 0},  // left by a spectrum: never 192..255
      {1, 128, 128, 0}, {1, 192, 191, 0}, {0, 192, 0, 191}, {0, 96, 150, 95}, {1, 4, 200, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(light::Advance(c.direction, c.limit, c.position), c.expected)
        << int{c.direction} << "," << c.limit << "," << int{c.position};
  }
}

TEST(LightTables, WheelAndCurveShapes) {
  EXPECT_EQ(kColourWheel[192], kColourWheel[0]);
  EXPECT_EQ(kColourWheel[255], kColourWheel[63]);
  EXPECT_EQ(kColourWheel[0], (light::Rgb{255, 1, 0}));
  EXPECT_EQ(kColourWheel[191], (light::Rgb{255, 0, 0}));
  EXPECT_EQ(light::kBreathCurve[63], 255);
  EXPECT_EQ(light::kBreathCurve[64], 255);
  EXPECT_EQ(light::kBreathCurve[127], 0);
  EXPECT_EQ(light::BrightnessOf(9), 255) << "a level from a file above 4 counts as 4";
  // Speed 4 gives 1400 ms and speed 0 four times that, 5600 ms; an out-of-range speed such as 200
  // gets the speed-4 period.
  EXPECT_EQ(light::FlashHalfPeriodMs(4), 1400u);
  EXPECT_EQ(light::FlashHalfPeriodMs(0), 5600u);
  EXPECT_EQ(light::FlashHalfPeriodMs(200), 1400u);
}

class GeneratorTest : public ::testing::Test {
 protected:
  void SetUp() override { leds_.SetCount(3); }
  LedColour Led(int i = 0) const { return UnpackLed(leds_.Get(i)); }
  LedBank leds_;
  EffectCursors c_;
};

TEST_F(GeneratorTest, BreathingWalksTheWheelInStridesOf16AndUses192Once) {
  const LightSetting s = Light(0, 4, 4, 1, 1);
  std::vector<int> indexes;
  // The index is sampled after every 128 calls; the expected list shows it rising by 16 per
  // sample, holding 192 for exactly one sample, then wrapping to 0.
  for (int cycle = 0; cycle < 15; ++cycle) {
    for (int step = 0; step < 128; ++step) effects::StepBreathe(s, c_, leds_);
    indexes.push_back(c_.colourIndex);
  }
  const std::vector<int> expected = {16, 32, 48, 64, 80, 96, 112, 128, 144, 160, 176, 192, 0, 16, 32};
  EXPECT_EQ(indexes, expected);
}

TEST_F(GeneratorTest, StaleCursorsFromAnotherEffectNeverReadPastATable) {
  // A spectrum left position 191; breathing forward wraps to the curve's start.
  c_.position = 191;
  effects::StepBreathe(Light(0, 4, 0, 1, 0), c_, leds_);
  EXPECT_EQ(c_.position, 0);
  EXPECT_EQ(Led(), (LedColour{10, 200, 30, 0}));

  // Breathing left colour index 192: the four-colour effect starts its palette again.
  c_ = {};
  c_.colourIndex = 192;
  c_.position = 10;
  effects::StepBreatheFourColour(Light(0, 4, 0, 1, 0), c_, leds_);
  EXPECT_EQ(c_.colourIndex, 0);
  // Position 10 moved one step to 11, so the level is the curve at 11, and the colour is the
  // four-colour palette's first entry.
  EXPECT_EQ(Led(), (LedColour{0, 255, 180, light::Scale(light::kBreathCurve[11], 255)}));

  // Position 100 left by breathing while the four-colour flash is lit.
  c_ = {};
  c_.blinkOn = 1;
  c_.lastToggle = 1000;
  c_.position = 100;
  // 1001 ms is only 1 ms after the last toggle, so nothing toggles; the lit pass still resets the
  // stale position 100 to 0.
  effects::StepFlashFourColour(Light(0, 4, 4, 1, 0), c_, leds_, 1001);
  EXPECT_EQ(c_.position, 0);
  EXPECT_EQ(Led(), (LedColour{0, 255, 180, 255}));
}

TEST_F(GeneratorTest, FlashTogglesEveryHalfPeriodAndIsDarkInBetween) {
  const LightSetting s = Light(0, 1, 4, 1, 1);
  c_.lastToggle = 0;
  effects::StepFlash(s, c_, leds_, 1399);
  EXPECT_EQ(leds_.Get(0), 0u);
  // At exactly 1400 ms the flash turns on and moves the wheel by 16 from 0; brightness 1 gives
  // level 63 on every LED, checked here on LED 2.
  effects::StepFlash(s, c_, leds_, 1400);
  EXPECT_EQ(c_.position, 16);
  EXPECT_EQ(Led(2), (LedColour{kColourWheel[16].r, kColourWheel[16].g, kColourWheel[16].b, 63}));
  effects::StepFlash(s, c_, leds_, 2799);
  EXPECT_NE(leds_.Get(1), 0u);
  effects::StepFlash(s, c_, leds_, 2800);
  EXPECT_EQ(leds_.Get(0), 0u);
  EXPECT_EQ(leds_.Get(2), 0u);
  // 180 plus the stride of 16 is 196, past the 192 wheel entries the effect walks.
  c_.position = 180;
  effects::StepFlash(s, c_, leds_, 4200);
  EXPECT_EQ(c_.position, 0) << "0 once it reaches 192";
}

TEST(PerLedEffects, BreathingPhaseWrapsInsideTheCurveForEverySpeed) {
  for (uint8_t speed : {0, 1, 2, 3, 4, 7}) {
    LedBank leds;
    leds.SetCount(1);
    LightSetting s = Light(0, 4, speed, 0, 1);
    s[lb::kPresent] = 1;
    PerLedEffects effects;
    effects.Load({s}, leds, 0);  // one breathing step
    // Ceiling division: with a step of 5, (128 + 4) / 5 = 26 steps carry the phase from 0 to 130,
    // past 127; Load already made the first of them.
    const int step = light::LevelIndex(speed) + 4;
    const int stepsToWrap = (128 + step - 1) / step;
    for (int i = 1; i < stepsToWrap; ++i) effects.Apply(leds, 0);
    EXPECT_EQ(UnpackLed(leds.Get(0)), (LedColour{kColourWheel[1].r, kColourWheel[1].g,
                                                  kColourWheel[1].b, 0}))
        << "speed " << int{speed};
  }
}

TEST(PerLedEffects, StepsTouchOnlyTheirOwnLeds) {
  LedBank leds;
  leds.SetCount(5);
  leds.Fill(PackLed(1, 2, 3, 4));
  std::vector<LightSetting> records(5);
  records[0] = Light(1, 2, 0, 0, 0, {9, 8, 7});  // static
  records[1] = Light(4, 2, 0, 0, 0, {9, 8, 7});  // off
  records[2] = Light(3, 4, 4, 0, 0, {9, 8, 7});  // colour cycle, not present: untouched
  records[3] = records[2];
  records[3][lb::kPresent] = 1;
  PerLedEffects effects;
  effects.Load(records, leds, 0);
  effects.Apply(leds, 0);
  EXPECT_EQ(leds.Get(0), PackLed(9, 8, 7, 126));
  EXPECT_EQ(leds.Get(1), 0u);
  EXPECT_EQ(leds.Get(2), PackLed(1, 2, 3, 4));
  EXPECT_EQ(leds.Get(3), PackLed(kColourWheel[0], 255));
  EXPECT_EQ(leds.Get(4), PackLed(1, 2, 3, 4)) << "absent record";
  EXPECT_TRUE(effects.Animates());
}

TEST(RippleCells, FadeShiftSeedAndClear) {
  RippleCells r;
  const std::pair<uint8_t, uint8_t> fades[] = {{255, 215}, {0xC8, 160}, {0x64, 70}, {0x28, 30},
                                               {17, 9},    {16, 15},    {1, 0},      {0, 0}};
  // The pairs show the drop per Fade shrinking with intensity: 40 from 255 and 200, 30 from 100,
  // 10 from 40, 8 from 17, 1 from 16, and 0 stays 0.
  for (const auto& [from, to] : fades) {
    r.intensity[5] = from;
    r.Fade(5);
    EXPECT_EQ(r.intensity[5], to) << int{from};
  }
  r.Fade(-1);
  r.Fade(RippleCells::kCells);  // outside: nothing

  r.ring.fill(0);
  r.ring[22] = 7;
  r.carry = 3;
  // Shifting forward moves carry into cell 0 and the last cell, 22, out into carry; shifting back
  // restores both.
  r.Shift(true);
  EXPECT_EQ(r.ring[0], 3);
  EXPECT_EQ(r.carry, 7);
  r.Shift(false);
  EXPECT_EQ(r.ring[22], 7);
  EXPECT_EQ(r.carry, 3);

  r.ring.fill(1);
  r.intensity.fill(0);
  r.SeedRing(200);  // more LEDs than ring cells: only existing cells are read
  EXPECT_EQ(r.intensity[22], 255);
  EXPECT_EQ(r.intensity[23], 0);
  EXPECT_EQ(r.intensity[0], 0);
  r.intensity.fill(0);
  r.Seed();
  EXPECT_EQ(r.intensity[8], 255);
  EXPECT_EQ(r.intensity[9], 0);
  r.Clear();
  EXPECT_EQ(r.ring[3], 0);
  EXPECT_EQ(r.intensity[8], 0);
}

TEST(LightFrame, LevelsScaleColoursAndLed126StaysDark) {
  LedBank leds;
  leds.SetCount(130);
  leds.Fill(PackLed(255, 128, 2, 255));
  leds.Set(1, PackLed(200, 100, 50, 128));
  const LightFrame f = BuildLightFrame(leds);
  EXPECT_EQ(f.length, 390u);
  // The values match colour times level divided by 256, rounded down: 255 x 255 / 256 gives 254, 2
  // x 255 / 256 gives 1, and LED 1's 200 x 128 / 256 gives 100.
  EXPECT_EQ(f.bytes[0], 254);
  EXPECT_EQ(f.bytes[1], 127);
  EXPECT_EQ(f.bytes[2], 1);
  EXPECT_EQ(f.bytes[3], 100);
  EXPECT_EQ(f.bytes[4], 50);
  EXPECT_EQ(f.bytes[5], 25);
  // Bytes 378 to 380 belong to LED 126, since 126 x 3 = 378; LED 127 at byte 381 is scaled as
  // usual.
  for (size_t i = 378; i <= 380; ++i) EXPECT_EQ(f.bytes[i], 0) << i;
  EXPECT_EQ(f.bytes[381], 254);
  leds.SetCount(400);
  // 510 bytes is 170 LEDs at three bytes each, so 400 LEDs are cut to 170.
  EXPECT_EQ(BuildLightFrame(leds).length, 510u) << "at most 170 LEDs fit a frame";
}

TEST(FunctionState, PagesByStateAndKind) {
  constexpr int U = FunctionPages::kUnchanged;
  struct Case {
    int state;
    uint16_t kind;
    FunctionPages pages;
  } cases[] = {
      {1, kKindMouse, {0, 0}},    {2, kKindMouse, {0, 1}},    {3, kKindMouse, {1, U}},
      {4, kKindMouse, {3, U}},    {4, kKindKeyboard, {3, U}}, {4, kKindMousePad, {0, 2}},
      {4, kKindHeadset, {0, 2}},  {5, kKindMouse, {2, U}},    {6, kKindMouse, {0, 1}},
      {7, kKindMouse, {0, 2}},    {8, kKindMouse, {1, U}},    {0, kKindMouse, {0, 0}},
      {99, kKindMousePad, {0, 0}},
  };
  // In these cases only state 4 depends on the kind: mouse and keyboard get page 3 with the second
  // page unchanged, while mouse pad and headset get {0, 2}; states 0 and 99 fall to {0, 0}.
  for (const Case& c : cases) {
    EXPECT_EQ(PagesForFunctionState(c.state, c.kind), c.pages) << c.state << "/" << c.kind;
  }
}

}  // namespace
}  // namespace whz
