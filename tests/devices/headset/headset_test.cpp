// The headset's lighting: its LED output reports (order, targets, the 247 limit), the
// simulated headset refusing framed LED data, and its generators against an injected clock.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "devices/engine/engine_fixture.h"
#include "devices/engine/light_setting.h"
#include "devices/engine/light_tables.h"
#include "devices/headset/protocol/headset_engine.h"
#include "devices/headset/protocol/headset_led_frame.h"

namespace whz::test {
namespace {

namespace hl = headset_led;

// LED i has colour (i, 100 + i, 250) at full level, LED 12 (255, 255, 255).
void Fill(LedBank& leds) {
  // The bank gets kFrameLeds LEDs. LEDs 0..11 get distinct colours, and LED 12 is set apart to
  // white so each of its channels reaches the 247 cap.
  leds.SetCount(static_cast<int>(hl::kFrameLeds));
  for (int i = 0; i < 12; ++i) {
    leds.Set(i, PackLed(static_cast<uint8_t>(i), static_cast<uint8_t>(100 + i), 250, 255));
  }
  leds.Set(12, PackLed(255, 255, 255, 255));
}

TEST(HeadsetLedReports, TwelveReportsInOrderWithColoursLimitedTo247) {
  LedBank leds;
  Fill(leds);
  // The LED bank is first turned into a light frame, and that frame is split into the output
  // reports.
  const HeadsetLedReports reports = BuildHeadsetLedReports(BuildLightFrame(leds));
  // (target, block, channel, first LED) in the order sent.
  struct Row {
    uint8_t target, block;
    int channel, first;
  };
  // Per the channel selection below, each channel 0, 1, 2 picks red, green or blue. Each channel
  // goes to both targets, first as a block for LEDs 0..6 and then as a block for LEDs 7..12.
  const Row rows[] = {
      {0x22, 0xAA, 0, 0}, {0x22, 0xAD, 0, 7}, {0x44, 0xAA, 0, 0}, {0x44, 0xAD, 0, 7},
      {0x22, 0xAB, 1, 0}, {0x22, 0xAE, 1, 7}, {0x44, 0xAB, 1, 0}, {0x44, 0xAE, 1, 7},
      {0x22, 0xAC, 2, 0}, {0x22, 0xAF, 2, 7}, {0x44, 0xAC, 2, 0}, {0x44, 0xAF, 2, 7},
  };
  for (size_t n = 0; n < reports.size(); ++n) {
    const HeadsetLedReport& r = reports[n];
    const Row& row = rows[n];
    SCOPED_TRACE(n);
    // Every report has the same layout: 0xFF, then the target, then the block, then a zero, with
    // the colour bytes starting at byte 4.
    EXPECT_EQ(r[0], 0xFF);
    EXPECT_EQ(r[1], row.target);
    EXPECT_EQ(r[2], row.block);
    EXPECT_EQ(r[3], 0);
    // A first block carries 7 LEDs and a second block carries 6, which together cover LEDs 0..12.
    const size_t count = row.first == 0 ? 7 : 6;
    for (size_t k = 0; k < count; ++k) {
      const LedColour c = UnpackLed(leds.Get(row.first + static_cast<int>(k)));
      const uint8_t channel = row.channel == 0 ? c.r : row.channel == 1 ? c.g : c.b;
      // Each channel is scaled by the LED's level and then capped at 247. Blue 250 at level 255
      // scales above the cap, so it is sent as 247.
      const uint8_t scaled = light::Scale(channel, c.level);
      EXPECT_EQ(r[4 + k], std::min<uint8_t>(scaled, 247)) << "LED " << row.first + k;
    }
    // Any bytes past the LEDs of a block must stay zero.
    for (size_t at = 4 + count; at < r.size(); ++at) EXPECT_EQ(r[at], 0) << "byte " << at;
  }
  // Report 8 is the first blue block for target 0x22, and its byte 4 is LED 0.
  EXPECT_EQ(reports[8][4], 247) << "blue 250 at full level";
  // In report 1, the red block starting at LED 7, the colour at offset 5 belongs to LED 12. Red
  // 255 at full level scales to 254 and is capped at 247.
  EXPECT_EQ(reports[1][4 + 5], 247) << "LED 12's red 254";
}

class HeadsetTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    device_ = backend_->Attach(HeadsetModel(), "HS1");
    headset_ = std::make_unique<HeadsetEngine>(clock_);
    headset_->SetIdentity(SlotFor(kKindHeadset, device_->CommandPath()));
    headset_->SetLedCount(static_cast<int>(hl::kFrameLeds));
    ASSERT_TRUE(headset_->OpenCommandChannel(device_->CommandPath()));
    // The tick base is set to the injected clock's current time, so the first tick in Run counts
    // from here.
    headset_->ResetLightTicks(clock_->NowMs());
  }
  void TearDown() override {
    headset_.reset();
    EngineTest::TearDown();
  }
  uint32_t Violations() {
    return Firmware([](SimFirmware& f) { return f.ViolationCount(); });
  }
  uint8_t Level(int led) { return UnpackLed(headset_->GetLedValue(led)).level; }
  // Each tick moves the injected clock forward by one light tick and steps the engine. Running
  // kTickThreshold[4] ticks gives one step at speed 4, which leaves the cursor at 1 in the wave
  // test.
  void Run(uint32_t ticks) {
    for (uint32_t i = 0; i < ticks; ++i) {
      clock_->Advance(kLightTickMs);
      headset_->LightStep(clock_->NowMs());
    }
  }

  // The light thread of engine shows a static colour: frames carry what an effect computed.
  static bool ShowStatic(DeviceEngine& engine, light::Rgb colour) {
    engine.SetLightSetting(0, Light(3, 4, 0, 0, 0, colour));
    // Image engines also need their mode speed set. The plain DeviceEngine in the first test fails
    // the dynamic_cast, so this step is skipped for it.
    if (auto* image = dynamic_cast<ImageLightEngine*>(&engine)) image->SetImageModeSpeed(3, 0);
    engine.StartLightThread();
    const uint32_t wanted = PackLed(colour, 255);
    // The light thread runs on its own, so this polls in 1 ms sleeps for up to about 5 s. It waits
    // until LED 12 holds the colour at full level.
    for (int waited = 0; waited < 5000; ++waited) {
      if (engine.GetLedValue(12) == wanted) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  std::unique_ptr<HeadsetEngine> headset_;
};

TEST_F(HeadsetTest, FramesLeaveAsOutputReportsAndFramedDataIsRefused) {
  ASSERT_TRUE(ShowStatic(*headset_, {255, 128, 0}));
  ASSERT_EQ(headset_->SendLightFrame(), FrameResult::Sent);
  const auto reports = Firmware([](SimFirmware& f) { return f.LedReports(); });
  ASSERT_EQ(reports.size(), hl::kReportsPerFrame);
  for (size_t n = 0; n < reports.size(); ++n) {
    ASSERT_EQ(reports[n].size(), hl::kReportSize);
    EXPECT_EQ(reports[n][1], hl::kFrameOrder[n].target);
    EXPECT_EQ(reports[n][2], hl::kFrameOrder[n].block);
  }
  // The frame went out only as LED output reports, not as a framed LED command, and nothing was
  // counted as a violation.
  EXPECT_EQ(Firmware([](SimFirmware& f) { return f.CommandCount(frame::kSendLedFrame); }), 0u);
  EXPECT_EQ(Violations(), 0u);
  const auto image = Firmware([](SimFirmware& f) { return f.Memory(MemoryRegion::LedFrame); });
  EXPECT_EQ(image[static_cast<size_t>(hl::ImageOffset(0x44, 0xAA))], 247);
  // Green 128 at full level is stored as 127, which is below the cap. Red 255 in the check above
  // hits the cap at 247.
  EXPECT_EQ(image[static_cast<size_t>(hl::ImageOffset(0x44, 0xAE))], 127);

  // The framed LED stream that other kinds take is the wrong format here: refused, counted.
  DeviceEngine framed(EngineConfigForKind(kKindHeadset), clock_);
  framed.SetLedCount(13);
  ASSERT_TRUE(framed.OpenCommandChannel(device_->CommandPath()));
  ASSERT_TRUE(ShowStatic(framed, {255, 128, 0}));
  EXPECT_EQ(framed.SendLightFrame(), FrameResult::Failed);
  EXPECT_EQ(Violations(), 1u);
  EXPECT_EQ(Firmware([](SimFirmware& f) { return f.LedReportCount(); }), hl::kReportsPerFrame);
  // The engine's light thread is stopped before the engine leaves scope.
  framed.Shutdown();
}

TEST_F(HeadsetTest, NoReportsWhileDisabledAndNoMoreOnceTheHeadsetIsGone) {
  ASSERT_TRUE(ShowStatic(*headset_, {1, 2, 3}));
  // While lighting is disabled nothing is sent. Lighting is turned on again so that the failure
  // afterwards comes only from the unplug.
  headset_->SetLightControl(false);
  EXPECT_EQ(headset_->SendLightFrame(), FrameResult::Disabled);
  headset_->SetLightControl(true);
  // The records are cleared so that only transfers after the unplug are counted. Exactly one write
  // is expected, because sending stops after the first failure.
  device_->ClearRecords();
  device_->Unplug();
  EXPECT_EQ(headset_->SendLightFrame(), FrameResult::Failed);
  const auto transfers = device_->Transfers();
  EXPECT_EQ(std::count_if(transfers.begin(), transfers.end(), [](const SimTransfer& t) { return t.write; }), 1)
      << "no more reports after the first found the headset gone";
}

TEST_F(HeadsetTest, WaveWalksTheWheelOrTheCurve) {
  // Multicolour: one wheel place per step, 16 between neighbouring LEDs.
  headset_->SetLightSetting(0, Light(0, 4, 4, 1, 1));
  headset_->SetImageModeSpeed(0, 4);
  Run(light::kTickThreshold[4]);
  ASSERT_EQ(headset_->Cursors().position, 1);
  for (int i = 0; i < 13; ++i) {
    // LED i shows wheel entry (2 + 16i) % 192. So LED 0 gets 2, LED 1 gets 18, and LED 12 gets 194
    // % 192 = 2 again.
    EXPECT_EQ(headset_->GetLedValue(i), PackLed(light::kColourWheel[(2 + 16 * i) % 192], 255)) << i;
  }
  // Single colour: three curve places per step, 10 between neighbours; the curve is the
  // 96-level one that rises from 22 to 255 and falls back.
  headset_->SetLightSetting(0, Light(0, 2, 4, 1, 0, {200, 100, 0}));
  {
    // The cursor is shared with the light step, so it is set under StateLock.
    std::lock_guard lock(headset_->StateLock());
    headset_->Cursors().position = 90;
  }
  Run(light::kTickThreshold[4]);
  const uint8_t k = headset_->Cursors().position;
  EXPECT_EQ(k, 93);
  for (int i = 0; i < 13; ++i) {
    // After one step from 90 the cursor is at 93. LED 1 then reads kWave96[103 % 96], which is
    // index 7, scaled by 126.
    const uint8_t level = light::Scale(126, HeadsetEngine::kWave96[(k + 10 * i) % 96]);
    EXPECT_EQ(headset_->GetLedValue(i), PackLed(200, 100, 0, level)) << i;
  }
  EXPECT_EQ(HeadsetEngine::kWave96[0], 22);
  EXPECT_EQ(HeadsetEngine::kWave96[47], 255);
  EXPECT_EQ(HeadsetEngine::kWave96[95], 22);
  // One more step would reach 96, and the cursor wraps to 0.
  Run(light::kTickThreshold[4]);
  EXPECT_EQ(headset_->Cursors().position, 0) << "96 reached: back to the start";
}

TEST_F(HeadsetTest, RipplesShowTheNextCellAndEveryLitLedFades) {
  // The helper clears every ring and intensity cell under the lock and then lights only the given
  // cell, so each check sees just that one cell.
  auto only = [this](int cell, uint8_t value) {
    std::lock_guard lock(headset_->StateLock());
    headset_->Ripple().ring.fill(0);
    headset_->Ripple().intensity.fill(0);
    headset_->Ripple().intensity[static_cast<size_t>(cell)] = value;
  };
  // Pairs: step i shows cell i + 1 on both LEDs of pair i.
  headset_->SetLightSetting(0, Light(7, 4, 0, 1, 0, {0, 0, 255}));
  only(4, 100);
  // One pair step shows cell 4 on both LEDs of pair 3, at level Scale(255, 100). Pair 2 stays
  // dark.
  headset_->StepHeadsetRipplePairs();
  const auto [first, second] = HeadsetEngine::kLedPairs[3];
  EXPECT_EQ(Level(first), light::Scale(255, 100)) << "read before its own step fades it";
  EXPECT_EQ(Level(second), Level(first));
  EXPECT_EQ(Level(HeadsetEngine::kLedPairs[2].first), 0);

  // The last LED shows the cell after it, which no step fades: it must still go dark.
  for (bool pairs : {false, true}) {
    // The last cell lies past the final LED: cell kPairCount for pairs and cell 13 for the plain
    // ripple. After 60 steps the LED that shows it must be at level 0.
    const int cell = pairs ? static_cast<int>(HeadsetEngine::kPairCount) : 13;
    const int led = pairs ? HeadsetEngine::kLedPairs.back().first : 12;
    only(cell, 255);
    for (int step = 0; step < 60; ++step) {
      pairs ? headset_->StepHeadsetRipplePairs() : headset_->StepHeadsetRipple();
    }
    EXPECT_EQ(Level(led), 0) << (pairs ? "pairs" : "ripple");
  }
}

TEST_F(HeadsetTest, RippleTravelsFromTheStart) {
  headset_->SetLightSetting(0, Light(6, 4, 4, 1, 1));
  headset_->SetImageModeSpeed(6, 4);
  int lit = 0;
  for (int step = 0; step < 40; ++step) {
    Run(light::kTickThreshold[4]);
    // lit counts lit LEDs at every step, so a single lit LED in any of the 40 steps is enough to
    // pass.
    for (int led = 0; led < 13; ++led) lit += Level(led) > 0;
  }
  EXPECT_GT(lit, 0);
}

}  // namespace
}  // namespace whz::test
