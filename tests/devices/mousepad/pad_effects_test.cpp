// The mouse pad's effects: the ring rotation, the comet's and the chase's LED mapping, LED
// counts other than the pad's 15, the mode and speed taken from the settings image, and the
// custom effect per device, against an injected clock.

#include "devices/mousepad/protocol/pad_engine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <numeric>
#include <thread>

#include "devices/engine/engine_fixture.h"
#include "devices/engine/light_setting.h"
#include "devices/engine/light_tables.h"

namespace whz::test {
namespace {

namespace lb = light_byte;
using Ring = std::array<uint8_t, RippleCells::kRing>;

Ring Numbered() {
  Ring ring;
  std::iota(ring.begin(), ring.end(), uint8_t{1});
  return ring;
}

class PadEffectsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    device_ = backend_->Attach(MousePadModel(), "PAD1");
    pad_ = std::make_unique<PadEngine>(clock_);
    pad_->SetIdentity(SlotFor(kKindMousePad, device_->CommandPath()));
    pad_->SetLedCount(15);
    ASSERT_TRUE(pad_->OpenCommandChannel(device_->CommandPath()));
    pad_->ResetLightTicks(clock_->NowMs());
  }
  void TearDown() override {
    pad_.reset();
    EngineTest::TearDown();
  }
  void Run(uint32_t ticks) {
    for (uint32_t i = 0; i < ticks; ++i) {
      clock_->Advance(kLightTickMs);
      pad_->LightStep(clock_->NowMs());
    }
  }
  // No trigger cell lit and the given intensity cells: a step then only fades and shows them.
  void SetIntensity(std::initializer_list<std::pair<int, uint8_t>> cells) {
    std::lock_guard lock(pad_->StateLock());
    pad_->Ripple().ring.fill(0);
    pad_->Ripple().intensity.fill(0);
    for (auto [cell, value] : cells) pad_->Ripple().intensity[static_cast<size_t>(cell)] = value;
  }
  uint8_t Level(int led) { return UnpackLed(pad_->GetLedValue(led)).level; }

  std::unique_ptr<PadEngine> pad_;
};

TEST_F(PadEffectsTest, RotateRingMovesOnlyTheFirstLengthCells) {
  struct Case {
    int length;
    bool forward;
    Ring expected;
  };
  Ring forward8 = Numbered(), back8 = Numbered(), forwardAll = Numbered(), backAll = Numbered();
  std::rotate(forward8.begin(), forward8.begin() + 7, forward8.begin() + 8);
  std::rotate(back8.begin(), back8.begin() + 1, back8.begin() + 8);
  std::rotate(forwardAll.begin(), forwardAll.end() - 1, forwardAll.end());
  std::rotate(backAll.begin(), backAll.begin() + 1, backAll.end());
  const Case cases[] = {
      {8, true, forward8}, {8, false, back8},          {23, true, forwardAll},
      {30, true, forwardAll} /* limited to 23 */,       {30, false, backAll},
      {1, true, Numbered()}, {0, false, Numbered()},   {-4, true, Numbered()},
  };
  for (const Case& c : cases) {
    {
      std::lock_guard lock(pad_->StateLock());
      pad_->Ripple().ring = Numbered();
      pad_->Ripple().carry = 99;
    }
    pad_->RotateRing(c.length, c.forward);
    EXPECT_EQ(pad_->Ripple().ring, c.expected) << "length " << c.length << " forward " << c.forward;
    EXPECT_EQ(pad_->Ripple().carry, 99) << "the carry takes no part";
  }
  EXPECT_EQ(forward8[0], 8);
  EXPECT_EQ(back8[7], 1);
}

TEST_F(PadEffectsTest, CometShowsCellIOnLedIAndChaseLightsMirroredPairs) {
  pad_->SetLightSetting(0, Light(6, 4, 0, 0, 0, {0, 255, 0}));
  SetIntensity({{4, 200}, {9, 20}});
  pad_->StepRingComet();  // first call: fades, no seeding
  EXPECT_EQ(Level(4), light::Scale(255, 160)) << "200 with bit 7 set fades by 40";
  EXPECT_EQ(Level(9), light::Scale(255, 12)) << "20 above 16 fades by 8";
  EXPECT_EQ(Level(3), 0);
  EXPECT_EQ(UnpackLed(pad_->GetLedValue(4)).g, 255);

  pad_->SetLightSetting(0, Light(7, 4, 0, 0, 0, {255, 0, 0}));
  pad_->SetLedValue(0, PackLed(1, 2, 3, 4));
  SetIntensity({{3, 100}});
  pad_->StepRingChase();
  const uint32_t lit = PackLed(255, 0, 0, light::Scale(255, 70));  // 100: bit 6, fades by 30
  for (size_t c = 0; c < PadEngine::kPairCount; ++c) {
    const auto [first, second] = PadEngine::kLedPairs[c];
    EXPECT_EQ(pad_->GetLedValue(first), pad_->GetLedValue(second)) << "pair " << c;
    EXPECT_EQ(pad_->GetLedValue(first), c == 3 ? lit : PackLed(255, 0, 0, 0)) << "pair " << c;
  }
  EXPECT_EQ(PadEngine::kLedPairs[3], (std::pair<uint8_t, uint8_t>{4, 11}));
  EXPECT_EQ(pad_->GetLedValue(0), PackLed(1, 2, 3, 4)) << "LED 0 belongs to no pair";
}

TEST_F(PadEffectsTest, RingEffectsTravelFromTheStart) {
  // The trigger ring is seeded when the pad's engine starts and on every mode change, so the
  // comet and the chase light up without anything else.
  for (uint8_t mode : {uint8_t{6}, uint8_t{7}}) {
    pad_->SetLightSetting(0, Light(mode, 4, 4, 1, 0, {255, 255, 255}));
    pad_->SetImageModeSpeed(mode, 4);
    int lit = 0;
    for (int step = 0; step < 40; ++step) {
      Run(light::kTickThreshold[4]);
      for (int led = 0; led < 15; ++led) lit += Level(led) > 0;
    }
    EXPECT_GT(lit, 0) << "mode " << int(mode);
  }
}

TEST_F(PadEffectsTest, OtherLedCountsStayInsideTheCells) {
  // Cells past the intensity cells (the key colours) must never be read as intensities.
  for (int count : {0, 1, 8, kMaxLeds}) {
    pad_->SetLedCount(count);
    {
      std::lock_guard lock(pad_->StateLock());
      pad_->Ripple().keyColour.fill(255);
      pad_->Ripple().intensity.fill(0);
      pad_->Ripple().ring.fill(1);
    }
    for (uint8_t direction : {uint8_t{0}, uint8_t{1}}) {
      pad_->SetLightSetting(0, Light(6, 4, 0, direction, 1));
      for (int i = 0; i < 4; ++i) {
        pad_->StepRingComet();
        pad_->StepRingChase();
      }
    }
    for (int led = RippleCells::kCells; led < count; ++led) {
      ASSERT_EQ(Level(led), 0) << "LED " << led << " of " << count;
    }
  }
}

TEST_F(PadEffectsTest, ModeAndSpeedComeFromTheImage) {
  // The light setting says static; the pad's image says spectrum at speed 4.
  pad_->SetLightSetting(0, Light(3, 4, 0, 1, 0, {1, 2, 3}));
  pad_->SetImageModeSpeed(1, 4);
  Run(light::kTickThreshold[4] - 1);
  const uint32_t before = pad_->GetLedValue(0);
  Run(1);
  EXPECT_NE(pad_->GetLedValue(0), before) << "a spectrum step after 7 ticks";
  EXPECT_EQ(pad_->GetLedValue(0), PackLed(light::kColourWheel[pad_->Cursors().position], 255));

  pad_->SetImageModeSpeed(5, 0);  // the custom effect without steps
  Run(3);
  for (int led = 0; led < 15; ++led) EXPECT_EQ(pad_->GetLedValue(led), 0u) << "dark";
}

TEST_F(PadEffectsTest, CustomStepsArePerDevice) {
  auto other = backend_->Attach(MousePadModel(), "PAD2");
  PadEngine second(clock_);
  second.SetLedCount(15);
  ASSERT_TRUE(second.OpenCommandChannel(other->CommandPath()));
  LedEffectStep red;
  red.mode = static_cast<uint8_t>(CustomStepMode::Static);
  red.brightness = 4;
  red.red = 255;
  LedEffectStep blue = red;
  blue.red = 0;
  blue.blue = 255;
  for (PadEngine* e : {pad_.get(), &second}) {
    e->SetImageModeSpeed(9, 0);
    e->SetCustomSteps({red, blue});
    e->ResetLightTicks(clock_->NowMs());
  }
  Run(3);  // this pad moves on to its second step
  clock_->Advance(kLightTickMs);
  second.LightStep(clock_->NowMs());
  EXPECT_EQ(UnpackLed(second.GetLedValue(0)).r, 255) << "the other pad is still on its first";
  second.Shutdown();
}

// The page changes the image's mode and the lists while the light thread runs every mode
// (checked by the ThreadSanitizer build).
TEST_F(PadEffectsTest, ModeChangesWhileTheLightThreadRuns) {
  PadEngine live;  // real clock
  live.SetLedCount(15);
  ASSERT_TRUE(live.OpenCommandChannel(device_->CommandPath()));
  live.StartLightThread();
  LedEffectStep step;
  step.mode = static_cast<uint8_t>(CustomStepMode::Breathe);
  for (int round = 0; round < 60; ++round) {
    const auto mode = static_cast<uint8_t>(round % 10);
    live.SetLightSetting(0, Light(mode, 4, 4, round & 1, round & 2));
    live.SetImageModeSpeed(mode, 4);
    if (mode == 5) {
      live.SetCustomSteps({step});
      live.ResetCustomProgram();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kLightTickMs / 2));
    (void)live.GetLedValue(round % 15);
  }
  live.Shutdown();
  EXPECT_FALSE(live.LightThreadRunning());
}

}  // namespace
}  // namespace whz::test
