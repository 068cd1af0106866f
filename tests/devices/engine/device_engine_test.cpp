// The engine against simulated devices: generator timing through the light thread's passes,
// the frames the device receives, light control, back-off, the status poll.

#include <gtest/gtest.h>

#include "devices/engine/light_tables.h"
#include "engine_fixture.h"
#include "light_setting.h"

namespace whz {
namespace {

namespace lb = light_byte;
using light::kColourWheel;

// Pad mode numbers.
constexpr uint8_t kSpectrum = 1, kBreathe = 2, kStatic = 3, kFlash = 4, kCustom = 5, kOff = 8;

using test::Light;

// Every pad test runs against a simulated mouse pad with 15 LEDs, with an engine already attached.
class PadEngineTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Attach(MousePadModel(), kKindMousePad, 15);
  }
};

TEST_F(PadEngineTest, GeneratorsAtChosenTicks) {
  struct Case {
    const char* name;
    LightSetting setting;
    uint32_t ticks;
    uint32_t expected;
  } cases[] = {
      // Breathing: one step per TickThreshold[speed] ticks.
      {"breathe fwd b4 s4 30 steps", Light(kBreathe, 4, 4, 1, 0), 7 * 30,
       PackLed(10, 200, 30, light::Scale(light::kBreathCurve[30], 255))},
      {"breathe fwd b4 s4 29 steps + 6 ticks", Light(kBreathe, 4, 4, 1, 0), 7 * 30 - 1,
       PackLed(10, 200, 30, light::Scale(light::kBreathCurve[29], 255))},
      {"breathe back b4 s4 30 steps", Light(kBreathe, 4, 4, 0, 0), 7 * 30,
       PackLed(10, 200, 30, light::Scale(light::kBreathCurve[98], 255))},
      {"breathe fwd b2 s0 5 steps", Light(kBreathe, 2, 0, 1, 0), 28 * 5,
       PackLed(10, 200, 30, light::Scale(light::kBreathCurve[5], 126))},
      {"breathe multi one cycle", Light(kBreathe, 4, 4, 1, 1), 7 * 128,
       PackLed(kColourWheel[16], 0)},
      {"spectrum fwd b3 s2 5 steps", Light(kSpectrum, 3, 2, 1, 0), 18 * 5,
       PackLed(kColourWheel[5], 190)},
      {"spectrum back b3 s2 5 steps", Light(kSpectrum, 3, 2, 0, 0), 18 * 5,
       PackLed(kColourWheel[187], 190)},
      {"spectrum speed 9 counts as 4", Light(kSpectrum, 9, 9, 1, 0), 7 * 3,
       PackLed(kColourWheel[3], 255)},
      {"static b1", Light(kStatic, 1, 0, 0, 0), 1, PackLed(10, 200, 30, 63)},
      {"flash s4 first step lit", Light(kFlash, 1, 4, 1, 0, {255, 0, 0}), 7,
       PackLed(255, 0, 0, 63)},
      {"flash s4 dark after 1400 ms", Light(kFlash, 1, 4, 1, 0, {255, 0, 0}), 7 + 91, 0},
      {"flash s4 lit again", Light(kFlash, 1, 4, 1, 0, {255, 0, 0}), 7 + 91 + 91,
       PackLed(255, 0, 0, 63)},
      {"flash s0 still lit before 5600 ms", Light(kFlash, 4, 0, 1, 1), 28 + 28 * 12,
       PackLed(kColourWheel[16], 255)},
      {"flash s0 dark after 5600 ms", Light(kFlash, 4, 0, 1, 1), 28 + 28 * 13, 0},
      {"off", Light(kOff, 4, 4, 1, 0), 7, 0},
      {"custom without steps is dark", Light(kCustom, 4, 4, 1, 0), 1, 0},
  };
  // The engine is rebuilt for every case so that tick counters and LED values from the previous
  // case cannot carry over.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine_->Shutdown();
    engine_ = std::make_unique<DeviceEngine>(EngineConfigForKind(kKindMousePad), clock_);
    ASSERT_TRUE(engine_->OpenCommandChannel(device_->CommandPath()));
    engine_->SetLedCount(15);
    // LEDs are pre-filled with a marker value, so a generator that writes nothing fails the check
    // instead of passing by chance.
    engine_->Leds().Fill(PackLed(1, 1, 1, 1));
    engine_->SetLightSetting(0, c.setting);
    // The tick origin is reset to the current clock, so RunTicks counts exactly c.ticks from the
    // start of the effect.
    engine_->ResetLightTicks(clock_->NowMs());
    RunTicks(c.ticks);
    // LED 0 and LED 14 are the first and last of the 15; a main-colour effect must set both alike.
    EXPECT_EQ(engine_->GetLedValue(0), c.expected);
    EXPECT_EQ(engine_->GetLedValue(14), c.expected);
    engine_->CloseCommandChannel();
  }
}

TEST_F(PadEngineTest, OnlyAnimatedModesAskToBeWokenAgain) {
  engine_->SetLightSetting(0, Light(kStatic, 4, 4, 0, 0));
  // A static colour is drawn in the first step and asks for no wake-up (kInfinite).
  EXPECT_EQ(engine_->LightStep(clock_->NowMs()), kInfinite);
  EXPECT_EQ(engine_->GetLedValue(3), PackLed(10, 200, 30, 255)) << "drawn at once";

  engine_->SetLightSetting(0, Light(kBreathe, 4, 4, 0, 0));
  // Breathing at speed 4 advances every 7 ticks, so the next wake-up falls within 7 ticks.
  const uint32_t wait = engine_->LightStep(clock_->NowMs());
  EXPECT_GT(wait, 0u);
  EXPECT_LE(wait, 7 * kLightTickMs);

  // Per-LED breathing animates even under a static main colour.
  engine_->SetLightSetting(0, Light(kStatic, 4, 4, 0, 0));
  LightSetting breathing = Light(0, 4, 4, 0, 0);
  breathing[lb::kPresent] = 1;
  engine_->LoadLedLightSettings({breathing});
  // A present per-LED setting keeps the loop waking within one batch of ticks even though the main
  // mode is static.
  EXPECT_LE(engine_->LightStep(clock_->NowMs()), kLightBatchTicks * kLightTickMs);

  engine_->SetLightSynced(true);
  // While synced, the loop does not animate and only wakes again after kPausedRecheckMs.
  EXPECT_EQ(engine_->LightStep(clock_->NowMs()), kPausedRecheckMs);
}

TEST_F(PadEngineTest, OneEffectStepReachesTheDeviceAsItsFrame) {
  engine_->SetLightSetting(0, Light(kSpectrum, 4, 4, 1, 0));
  // At speed 4 one spectrum step takes 7 ticks.
  RunTicks(7);  // one spectrum step: wheel colour 1
  ASSERT_EQ(engine_->SendLightFrame(), FrameResult::Sent);
  const auto frames = Frames(frame::kSendLedFrame);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_TRUE(frames[0].Valid());
  // 15 LEDs at 3 bytes each gives a 45-byte payload written at offset 0, and the firmware's LED
  // memory must hold the same bytes.
  EXPECT_EQ(frames[0].length, 45);
  EXPECT_EQ(frames[0].offset, 0);
  std::vector<uint8_t> expected;
  for (int i = 0; i < 15; ++i) expected.insert(expected.end(), {254, 2, 0});
  const auto payload = frames[0].Payload();
  EXPECT_EQ(std::vector<uint8_t>(payload.begin(), payload.end()), expected);
  const auto memory = Firmware([](SimFirmware& f) { return f.Memory(MemoryRegion::LedFrame); });
  EXPECT_EQ(std::vector<uint8_t>(memory.begin(), memory.begin() + 45), expected);
}

TEST_F(PadEngineTest, FailedFrameBacksOffWithoutWaiting) {
  Firmware([](SimFirmware& f) {
    f.InjectFault({SimFault::StatusFailed, frame::kSendLedFrame, 0, 1, 0});
  });
  // After the one injected failure, the engine refuses to send until kFrameBackoffMs have passed,
  // returning BackingOff instead of waiting.
  EXPECT_EQ(engine_->SendLightFrame(), FrameResult::Failed);
  EXPECT_EQ(engine_->SendLightFrame(), FrameResult::BackingOff);
  clock_->Advance(kFrameBackoffMs - 1);
  EXPECT_EQ(engine_->SendLightFrame(), FrameResult::BackingOff);
  EXPECT_EQ(Frames(frame::kSendLedFrame).size(), 1u) << "nothing sent while backing off";
  // Exactly kFrameBackoffMs after the failure the back-off ends and the frame is sent.
  clock_->Advance(1);
  EXPECT_EQ(engine_->SendLightFrame(), FrameResult::Sent);
}

TEST_F(PadEngineTest, LightControlSlowLinkAndClosedChannel) {
  // Each condition has its own result: light control off gives Disabled, a slow link gives
  // SlowLink and a closed channel gives Closed; none of them sends a frame.
  engine_->SetLightControl(false);
  EXPECT_EQ(engine_->SendLightFrame(), FrameResult::Disabled);
  engine_->SetLightControl(true);
  EXPECT_EQ(Frames(frame::kNotifyLightControl).size(), 0u) << "only a keyboard is told";
  engine_->CommandChannel().SetSlowMode(true);
  EXPECT_EQ(engine_->SendLightFrame(), FrameResult::SlowLink);
  engine_->CommandChannel().SetSlowMode(false);
  engine_->CloseCommandChannel();
  EXPECT_EQ(engine_->SendLightFrame(), FrameResult::Closed);
  EXPECT_TRUE(Frames(frame::kSendLedFrame).empty());
}

TEST_F(PadEngineTest, StatusPollClampsBatteryAndMarksTheSlowLink) {
  struct Case {
    std::vector<uint8_t> memory;
    bool slow;
    std::array<uint8_t, 6> expected;
  } cases[] = {
      {{85, 0, 0, 9, 4, 1}, false, {85, 0, 0, 0, 4, 1}},
      {{100, 1, 0, 0, 0, 2}, true, {100, 1, 0, 1, 0, 2}},
      {{150, 2, 0, 0, 7, 3}, false, {100, 2, 0, 0, 7, 3}},
      {{255, 1, 0, 1, 0, 0}, false, {100, 1, 0, 0, 0, 0}},
  };
  // The first byte is clamped to 100 (150 and 255 both read as 100), and the fourth byte is
  // replaced by 1 on a slow link and 0 otherwise, whatever the firmware holds there.
  for (const Case& c : cases) {
    Firmware([&](SimFirmware& f) {
      std::copy(c.memory.begin(), c.memory.end(), f.Memory(MemoryRegion::Status).begin());
    });
    engine_->CommandChannel().SetSlowMode(c.slow);
    const auto block = engine_->PollStatus();
    ASSERT_TRUE(block.has_value());
    EXPECT_EQ(block->bytes, c.expected) << int{c.memory[0]};
  }
  engine_->CommandChannel().SetSlowMode(false);
  // A failed memory read and a closed channel both give no block instead of stale bytes.
  Firmware([](SimFirmware& f) { f.InjectFault({SimFault::StatusFailed, frame::kReadMemory}); });
  EXPECT_FALSE(engine_->PollStatus().has_value());
  engine_->CloseCommandChannel();
  EXPECT_FALSE(engine_->PollStatus().has_value());
}

class KeyboardEngineTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Attach(KeyboardModel(), kKindKeyboard, 126);
  }
};

// On a keyboard, switching light control back on sends one notification to the device.
TEST_F(KeyboardEngineTest, TurningLightControlOnTellsTheKeyboard) {
  engine_->SetLightControl(false);
  EXPECT_EQ(Frames(frame::kNotifyLightControl).size(), 0u);
  engine_->SetLightControl(true);
  EXPECT_EQ(Frames(frame::kNotifyLightControl).size(), 1u);
}

// Empty, because each headset test attaches its own model.
class HeadsetEngineTest : public test::EngineTest {};

TEST_F(HeadsetEngineTest, HeadsetAnswersItsStatusAndTakesItsLedReports) {
  Attach(HeadsetModel(), kKindHeadset, 13);
  ASSERT_TRUE(engine_->PollStatus().has_value());
  CHidInterface& iface = engine_->CommandChannel().Interface();
  // A 17-byte report sent straight through the HID interface; the firmware stores its six data
  // bytes at offset 21 of its LED memory, followed by a 0, and counts no protocol violation.
  uint8_t report[17] = {0xFF, 0x22, 0xAD, 0, 1, 2, 3, 4, 5, 6};
  uint32_t written = 0;
  ASSERT_EQ(iface.WriteReport(sizeof report, &written, report, 1000), 1);
  EXPECT_EQ(written, 17u);
  const auto image = Firmware([](SimFirmware& f) { return f.Memory(MemoryRegion::LedFrame); });
  EXPECT_EQ(std::vector<uint8_t>(image.begin() + 21, image.begin() + 28),
            (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 0}));
  EXPECT_EQ(Firmware([](SimFirmware& f) { return f.ViolationCount(); }), 0u);
}

}  // namespace
}  // namespace whz

namespace whz {
namespace {

// No device is streamed what no effect computed, and a keyboard, which runs its effects in
// firmware, is never streamed anything.
TEST_F(PadEngineTest, FramesCarryOnlyComputedEffects) {
  // A fresh engine is built without the fixture's light step having run, so that it starts with no
  // computed effect.
  engine_->Shutdown();
  engine_ = std::make_unique<DeviceEngine>(EngineConfigForKind(kKindMousePad), clock_);
  engine_->SetIdentity(test::SlotFor(kKindMousePad, device_->CommandPath()));
  engine_->SetLedCount(15);
  ASSERT_TRUE(engine_->OpenCommandChannel(device_->CommandPath()));
  EXPECT_EQ(engine_->SendLightFrame(), FrameResult::NoEffect) << "the light thread never ran";
  // When synced, the LED values come from the sync engine, so the frame is sent without any light
  // step.
  engine_->SetLightSynced(true);
  EXPECT_EQ(engine_->SendLightFrame(), FrameResult::Sent) << "the sync engine drives the LEDs";
  engine_->SetLightSynced(false);
  engine_->StartLightThread();
  // Once the light thread has stopped, its values count as stale and frames are refused again;
  // only the synced frame reaches the device.
  engine_->StopLightThread();
  EXPECT_EQ(engine_->SendLightFrame(), FrameResult::NoEffect) << "stopped: its values are stale";
  EXPECT_EQ(Frames(frame::kSendLedFrame).size(), 1u);
}

TEST_F(KeyboardEngineTest, NeverStreamsFrames) {
  // Even after 30 ticks of a running effect, and also while synced, a keyboard answers NotStreamed
  // and receives no frame.
  engine_->SetLightSetting(0, Light(kSpectrum, 4, 4, 1, 0));
  RunTicks(30);
  EXPECT_EQ(engine_->SendLightFrame(), FrameResult::NotStreamed);
  engine_->SetLightSynced(true);
  EXPECT_EQ(engine_->SendLightFrame(), FrameResult::NotStreamed);
  EXPECT_EQ(Firmware([](SimFirmware& f) { return f.CommandCount(frame::kSendLedFrame); }), 0u);
}

}  // namespace
}  // namespace whz
