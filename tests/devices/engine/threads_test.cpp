// The event listener's decisions, stopping threads blocked in reads, and the light thread,
// listener and UI-side commands running together on one simulated device (the
// ThreadSanitizer build runs this too).

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "devices/engine/light_tables.h"
#include "engine_fixture.h"

namespace whz {
namespace {

namespace lb = light_byte;

// The sync handler runs on the listener thread, so the count and the last delay are atomics the
// test thread can read.
class ListenerTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Attach(MousePadModel(), kKindMousePad, 15);
    engine_->SetSyncRequestHandler([this](uint32_t delayMs) {
      lastDelay_ = delayMs;
      syncs_.fetch_add(1);
    });
    ASSERT_TRUE(engine_->OpenEventChannel(device_->EventPath()));
  }
  std::atomic<int> syncs_{0};
  std::atomic<uint32_t> lastDelay_{0};
};

TEST_F(ListenerTest, ReactsOnlyToUsagesTheCurrentReportSet) {
  // Closing stops the listener thread; the interface is then reopened by hand so HandleReport can
  // be called directly.
  engine_->CloseEventChannel();  // decide on reports by hand, without the thread
  ASSERT_TRUE(engine_->EventChannel().Interface().Open(device_->EventPath(), true, true, true, false));
  EventListener& listener = engine_->Listener();
  struct Case {
    std::vector<uint8_t> report;
    EventAction action;
  } cases[] = {
      {{3, 0x01, 0x04}, EventAction::SyncRequest},
      {{4, 0x01, 0x04}, EventAction::Ignore},  // not a report of this collection: the
                                               // 0x401 of the report before is stale
      {{3, 0x04, 0x04}, EventAction::Heartbeat},
      {{3, 0x00, 0x00}, EventAction::Ignore},  // release
      {{3, 0x02, 0x04}, EventAction::Ignore},
      {{3, 0x01, 0x05}, EventAction::Ignore},
      {{3, 0x01, 0x04}, EventAction::SyncRequest},
      {{2, 0x01, 0x04}, EventAction::Ignore},
  };
  // With report ID 3, the bytes 0x01 0x04 ask for a sync and 0x04 0x04 are a heartbeat; other IDs
  // and other byte pairs are ignored.
  for (const Case& c : cases) {
    EXPECT_EQ(listener.HandleReport(c.report.data(), c.report.size()), c.action)
        << int{c.report[0]} << " " << int{c.report[1]} << " " << int{c.report[2]};
  }
  // Only the two matching reports reached the handler.
  EXPECT_EQ(syncs_.load(), 2);
  EXPECT_EQ(listener.HeartbeatCount(), 1);
  for (int i = 0; i < 3; ++i) listener.HandleReport(cases[2].report.data(), 3);
  EXPECT_EQ(listener.HeartbeatCount(), 0) << "counts 0, 1, 2, 3, 0";
}

TEST_F(ListenerTest, DeviceNotificationsReachTheSyncHandler) {
  ASSERT_TRUE(engine_->Listener().Running());
  // Of the three raised events, only 0x401 is expected to reach the handler, as the final count of
  // 1 shows.
  device_->RaiseEvent(0x404);
  device_->RaiseEvent(0x401);
  device_->RaiseEvent(0);
  while (syncs_.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The handler receives the device's kSyncDelayMs as its delay.
  EXPECT_EQ(lastDelay_.load(), device::kSyncDelayMs);
  engine_->CloseEventChannel();
  EXPECT_FALSE(engine_->Listener().Running());
  EXPECT_FALSE(engine_->EventChannel().IsOpen());
  EXPECT_EQ(syncs_.load(), 1);
}

TEST_F(ListenerTest, StoppingDevicesWhoseThreadsAreBlocked) {
  // The listener waits in a read without time-out; the light thread waits for a change.
  LightSetting still;
  still[lb::kMode] = 3;
  engine_->SetLightSetting(0, still);
  // A hundred start and shutdown cycles check that Shutdown returns while both threads are blocked
  // waiting.
  for (int i = 0; i < 100; ++i) {
    engine_->StartLightThread();
    ASSERT_TRUE(engine_->OpenEventChannel(device_->EventPath()));
    engine_->Shutdown();
    EXPECT_FALSE(engine_->LightThreadRunning());
    EXPECT_FALSE(engine_->Listener().Running());
  }
  // An unplugged device: the listener stops reading and still stops on request.
  engine_->StartLightThread();
  ASSERT_TRUE(engine_->OpenEventChannel(device_->EventPath()));
  // After the device is unplugged, closing and shutting down must still return.
  device_->Unplug();
  engine_->CloseEventChannel();
  engine_->Shutdown();
}

TEST(EngineThreads, LightThreadListenerAndUiCommandsTogether) {
  // A real clock, so the light thread and the listener run at their own pace alongside the test
  // thread.
  auto backend = std::make_shared<SimBackend>(SimBackend::Clock::Real);
  SetHidBackends({backend});
  auto device = backend->Attach(MousePadModel(), "PAD1");
  {
    DeviceEngine engine(EngineConfigForKind(kKindMousePad));
    engine.SetIdentity(test::SlotFor(kKindMousePad, device->CommandPath()));
    engine.SetLedCount(15);
    std::atomic<int> syncs{0};
    engine.SetSyncRequestHandler([&syncs](uint32_t) { syncs.fetch_add(1); });
    ASSERT_TRUE(engine.OpenCommandChannel(device->CommandPath()));
    ASSERT_TRUE(engine.OpenEventChannel(device->EventPath()));
    LightSetting s;
    s[lb::kMode] = 1;  // spectrum
    s[lb::kSpeed] = 4;
    s[lb::kBrightness] = 4;
    engine.SetLightSetting(0, s);
    engine.StartLightThread();

    // Raises a sync event every 3 ms until the stop is requested.
    std::jthread events([&device](std::stop_token stop) {
      while (!stop.stop_requested()) {
        device->RaiseEvent(0x401);
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
      }
    });
    LightSetting led;
    led[lb::kMode] = 0;
    led[lb::kPresent] = 1;
    led[lb::kSpeed] = 4;
    // Each round varies the mode from 0 to 8, the LED record count from 0 to 14 and the custom
    // step count from 0 to 2, so every command meets changing sizes while the other threads run.
    for (int round = 0; round < 60; ++round) {
      engine.SendLightFrame();
      s[lb::kMode] = static_cast<uint8_t>(round % 9);
      engine.SetLightSetting(0, s);
      engine.LoadLedLightSettings(std::vector<LightSetting>(static_cast<size_t>(round % 15), led));
      engine.SetCustomSteps(std::vector<LedEffectStep>(static_cast<size_t>(round % 3)));
      engine.RippleClear();
      if (round % 10 == 0) engine.PollStatus();
      // Sync is turned on at rounds 0 and 40 and off at round 20.
      if (round % 20 == 0) engine.SetLightSynced(round % 40 == 0);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    events.request_stop();
    events.join();
    engine.Shutdown();
    EXPECT_GT(syncs.load(), 0);
    EXPECT_GT(device->WithFirmware([](SimFirmware& f) { return f.CommandCount(frame::kSendLedFrame); }), 0u);
  }
  SetHidBackends({});
}

}  // namespace
}  // namespace whz
