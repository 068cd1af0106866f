// Same-mode sync: the mapping of modes to common types across kinds, the engine's steps on an
// injected clock, which devices it drives, and its thread ending at once when asked (also in
// the ThreadSanitizer build).

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "devices/engine/light_sync.h"
#include "devices/engine/light_tables.h"
#include "engine_fixture.h"
#include "light_setting.h"

namespace whz {
namespace {

using light::kColourWheel;
using test::Light;

TEST(LightSyncMapping, ModesOfEveryKindMapToOneTypeAndBack) {
  struct Case {
    uint16_t kind;
    uint8_t mode;
    std::optional<SyncType> type;
  } cases[] = {
      {kKindKeyboard, 5, SyncType::Breathe},   {kKindKeyboard, 6, SyncType::Steady},
      {kKindKeyboard, 26, SyncType::Flash},    {kKindKeyboard, 4, SyncType::Spectrum},
      {kKindKeyboard, 24, SyncType::Off},      {kKindKeyboard, 7, std::nullopt},
      {kKindMouse, 2, SyncType::Breathe},      {kKindMouse, 3, SyncType::Steady},
      {kKindMouse, 4, SyncType::Flash},        {kKindMouse, 1, SyncType::Spectrum},
      {kKindMouse, 8, SyncType::Off},          {kKindMouse, 0, std::nullopt},
      {kKindMouse, 9, std::nullopt},           {kKindLinkedMouse, 3, SyncType::Steady},
      {kKindMousePad, 3, SyncType::Steady},    {kKindHeadset, 1, SyncType::Spectrum},
      {5, 3, std::nullopt},  // a kind outside the sync: refused, no stale type reused
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " mode " << int{c.mode});
    EXPECT_EQ(SyncTypeOfMode(c.kind, c.mode), c.type);
    if (c.type) {
      EXPECT_EQ(SyncModeForType(c.kind, *c.type), c.mode);
    }
  }
  // A mouse in mode 3 puts keyboards in mode 6 and every other kind in mode 3.
  EXPECT_EQ(SyncModeForType(kKindKeyboard, SyncType::Steady), 6);
  EXPECT_EQ(SyncModeForType(kKindHeadset, SyncType::Steady), 3);
  EXPECT_EQ(SyncModeForType(kKindKeyboard, SyncType::Flash), 26);
}

class LightSyncTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Attach(MousePadModel(), kKindMousePad, 15);
    other_ = std::make_unique<DeviceEngine>(EngineConfigForKind(kKindHeadset), clock_);
    other_->SetLedCount(13);  // its channel is closed: never driven
    other_->Leds().Fill(kUntouched);
    sync_.SetDevices({engine_.get(), other_.get()});
  }
  void TearDown() override {
    other_->Shutdown();
    EngineTest::TearDown();
  }
  void Start(SyncType type, const LightSetting& source) {
    engine_->SetLightSynced(true);
    sync_.SetState(SyncStateOf(type, source));
    sync_.Step(clock_->NowMs());
  }
  // Advances the clock by ticks light ticks, one pass each, and returns the pad's LED 0.
  uint32_t After(uint32_t ticks) {
    for (uint32_t i = 0; i < ticks; ++i) {
      clock_->Advance(kLightTickMs);
      sync_.Step(clock_->NowMs());
    }
    return engine_->GetLedValue(0);
  }

  static constexpr uint32_t kUntouched = PackLed(9, 9, 9, 9);
  LightSyncEngine sync_{clock_};
  std::unique_ptr<DeviceEngine> other_;
};

TEST_F(LightSyncTest, StepsEachTypeOnTheClockOfItsSpeed) {
  const light::Rgb red{255, 0, 0};
  // Breathing at speed 4: the first step at once, then one per 7 ticks.
  Start(SyncType::Breathe, Light(2, 4, 4, 1, 0, red));
  EXPECT_EQ(engine_->GetLedValue(0), PackLed(red, light::Scale(light::kBreathCurve[1], 255)));
  EXPECT_EQ(After(7 * 10 - 1), PackLed(red, light::Scale(light::kBreathCurve[10], 255)));
  EXPECT_EQ(After(1), PackLed(red, light::Scale(light::kBreathCurve[11], 255)));
  // Steady: the colour at the brightness's level.
  Start(SyncType::Steady, Light(3, 2, 0, 0, 0, red));
  EXPECT_EQ(After(28), PackLed(red, 126));
  // Spectrum always runs forward, whatever the direction.
  Start(SyncType::Spectrum, Light(1, 3, 2, 0, 0));
  EXPECT_EQ(After(18 * 5), PackLed(kColourWheel[6], 190));
  // Off.
  Start(SyncType::Off, Light(8, 4, 4, 1, 1));
  EXPECT_EQ(After(7), 0u);
  EXPECT_EQ(other_->GetLedValue(0), kUntouched) << "a closed device is never driven";
}

TEST_F(LightSyncTest, FlashTogglesOnItsHalfPeriod) {
  struct Case {
    uint8_t speed;
    uint32_t halfPeriodMs;
  } cases[] = {{4, 1400}, {0, 5600}};
  const light::Rgb blue{0, 0, 255};
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.speed});
    Start(SyncType::Flash, Light(4, 4, c.speed, 1, 0, blue));
    const uint32_t threshold = light::TickThresholdOf(c.speed) * kLightTickMs;
    uint32_t elapsed = 0;
    uint32_t lit = 0;
    // Dark until the first half period, lit for the next.
    while (elapsed + threshold < c.halfPeriodMs) {
      lit = After(light::TickThresholdOf(c.speed));
      elapsed += threshold;
      EXPECT_EQ(lit, 0u) << elapsed;
    }
    lit = After(light::TickThresholdOf(c.speed));
    EXPECT_EQ(lit, PackLed(blue, 255));
  }
}

TEST_F(LightSyncTest, MultiColourBreathingMovesTheWheelAtTheCurvesStart) {
  // Phase 1 after the first step: the wheel moved once (16); at phases 0 and 1 of the next
  // cycle it moves again, once each.
  Start(SyncType::Breathe, Light(2, 4, 4, 1, 1));
  EXPECT_EQ(engine_->GetLedValue(0), PackLed(kColourWheel[16], light::Scale(light::kBreathCurve[1], 255)));
  EXPECT_EQ(After(7 * 126), PackLed(kColourWheel[16], light::Scale(light::kBreathCurve[127], 255)));
  EXPECT_EQ(After(7), PackLed(kColourWheel[32], light::Scale(light::kBreathCurve[0], 255)));
  EXPECT_EQ(After(7), PackLed(kColourWheel[48], light::Scale(light::kBreathCurve[1], 255)));
}

TEST_F(LightSyncTest, DrivesOnlyOpenSynchronisedDevicesAndIdlesWithoutThem) {
  engine_->Leds().Fill(PackLed(1, 1, 1, 1));
  sync_.SetState(SyncStateOf(SyncType::Steady, Light(3, 4, 4, 0, 0)));
  EXPECT_EQ(sync_.Step(clock_->NowMs()), kSyncIdleMs) << "nothing synchronised";
  EXPECT_EQ(engine_->GetLedValue(0), PackLed(1, 1, 1, 1));

  engine_->SetLightSynced(true);
  EXPECT_LE(sync_.Step(clock_->NowMs()), 7 * kLightTickMs);
  EXPECT_EQ(engine_->GetLedValue(14), PackLed(10, 200, 30, 255)) << "shown at once";
  EXPECT_EQ(engine_->LightStep(clock_->NowMs()), kPausedRecheckMs) << "its own effect stands aside";

  engine_->SetLightSynced(false);
  EXPECT_EQ(sync_.Step(clock_->NowMs()), kSyncIdleMs);
}

TEST_F(LightSyncTest, ThreadEndsAtOnceWhenAskedEvenWhileIdle) {
  std::jthread thread([this](std::stop_token stop) { sync_.Run(stop); });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  engine_->SetLightSynced(true);
  sync_.SetState(SyncStateOf(SyncType::Steady, Light(3, 4, 4, 0, 0)));
  const auto start = std::chrono::steady_clock::now();
  while (engine_->GetLedValue(0) != PackLed(10, 200, 30, 255) &&
         std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(engine_->GetLedValue(0), PackLed(10, 200, 30, 255)) << "a new sync wakes the thread";
  engine_->SetLightSynced(false);
  thread.request_stop();
  thread.join();
}

}  // namespace
}  // namespace whz
