// The simulated wireless mouse: one mouse reached by its cable and through its receiver.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "hid/command_channel.h"
#include "hid/hid_interface.h"
#include "sim/sim_backend.h"
#include "sim/sim_mouse.h"

namespace whz {
namespace {

class SimWirelessMouse : public ::testing::Test {
 protected:
  void SetUp() override {
    receiver_->ServeThroughReceiver(mouse_);
    SetHidBackends({backend_});
  }
  void TearDown() override { SetHidBackends({}); }

  std::array<uint8_t, kStatusBlockSize> Status(CCommandChannel& channel) {
    std::array<uint8_t, kStatusBlockSize> status{};
    EXPECT_EQ(channel.ReadMemory(status.data(), status.size(), 0), 1);
    return status;
  }

  std::shared_ptr<SimBackend> backend_ = std::make_shared<SimBackend>(SimBackend::Clock::Virtual);
  std::shared_ptr<SimDevice> mouse_ = backend_->Attach(WirelessMouseModel(), "WM1");
  std::shared_ptr<SimDevice> receiver_ = backend_->Attach(MouseReceiverModel(), "RX1");
};

TEST_F(SimWirelessMouse, BothConnectionsReachOneMemory) {
  EXPECT_EQ(mouse_->CommandPath(), "sim:WM1/vid_3a7d&pid_5052&mi_01&col04");
  EXPECT_EQ(receiver_->CommandPath(), "sim:RX1/vid_3a7d&pid_5053&mi_01&col04");
  CCommandChannel cable, radio;
  ASSERT_TRUE(cable.OpenInterface(mouse_->CommandPath(), false));
  ASSERT_TRUE(radio.OpenInterface(receiver_->CommandPath(), true));
  const uint8_t slot[] = {2};
  EXPECT_EQ(radio.WriteSettings(slot, 1, 0), 1);
  uint8_t read = 0;
  EXPECT_EQ(cable.ReadSettings(&read, 1, 0), 1);
  EXPECT_EQ(read, 2);
  EXPECT_TRUE(radio.CheckLink());
  // The receiver's frame log holds what went through it; the mouse's firmware took the write.
  const auto frames = receiver_->WithFirmware([](SimFirmware& f) { return f.Frames(); });
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].command, frame::kWriteSettings);
  EXPECT_EQ(frames[1].command, frame::kCheckLink);
  EXPECT_EQ(mouse_->WithFirmware([](SimFirmware& f) { return f.CommandCount(frame::kWriteSettings); }), 1u);
}

TEST_F(SimWirelessMouse, LinkDownFailsTheCheckAndSilencesTheMouse) {
  CCommandChannel radio;
  ASSERT_TRUE(radio.OpenInterface(receiver_->CommandPath(), true));
  receiver_->SetLinkUp(false);
  EXPECT_FALSE(radio.CheckLink());
  uint8_t read = 0;
  EXPECT_EQ(radio.ReadSettings(&read, 1, 0), 0);  // no reply
  // The cable still reaches the mouse.
  CCommandChannel cable;
  ASSERT_TRUE(cable.OpenInterface(mouse_->CommandPath(), false));
  EXPECT_EQ(cable.ReadSettings(&read, 1, 0), 1);
  receiver_->SetLinkUp(true);
  EXPECT_TRUE(radio.CheckLink());
  EXPECT_EQ(radio.ReadSettings(&read, 1, 0), 1);
}

TEST_F(SimWirelessMouse, BatteryChargesOnTheCableAndDrainsWithout) {
  CCommandChannel radio;
  ASSERT_TRUE(radio.OpenInterface(receiver_->CommandPath(), true));
  // Each status read moves the battery one percent and shows it.
  auto s = Status(radio);
  EXPECT_EQ(s[kSimBatteryLevelAt], kSimWirelessBattery + 1);
  EXPECT_EQ(s[kSimChargeStateAt], kSimCharging);
  mouse_->Unplug();
  s = Status(radio);
  EXPECT_EQ(s[kSimBatteryLevelAt], kSimWirelessBattery);
  EXPECT_EQ(s[kSimChargeStateAt], kSimOnBattery);
  // Empty stays at 0; full shows the charged state and stays at 100.
  mouse_->WithFirmware([](SimFirmware& f) { f.Memory(MemoryRegion::Status)[kSimBatteryLevelAt] = 0; });
  EXPECT_EQ(Status(radio)[kSimBatteryLevelAt], 0);
  mouse_->Plug();
  mouse_->WithFirmware([](SimFirmware& f) { f.Memory(MemoryRegion::Status)[kSimBatteryLevelAt] = 99; });
  s = Status(radio);
  EXPECT_EQ(s[kSimBatteryLevelAt], 100);
  EXPECT_EQ(s[kSimChargeStateAt], kSimCharged);
  EXPECT_EQ(Status(radio)[kSimBatteryLevelAt], 100);
}

TEST_F(SimWirelessMouse, EventsComeThroughTheReceiverWhileTheCableIsOut) {
  CHidInterface radioEvents, cableEvents;
  ASSERT_TRUE(radioEvents.Open(receiver_->EventPath(), true, false, true, false));
  ASSERT_TRUE(cableEvents.Open(mouse_->EventPath(), true, false, true, false));
  uint8_t report[64] = {};
  uint32_t got = 0;
  auto read = [&](CHidInterface& from) { return from.ReadReport(sizeof report, &got, report, 10); };
  EXPECT_GE(PressSimMouseDpiButton(*mouse_), 0);
  EXPECT_GT(read(cableEvents), 0);
  EXPECT_LE(read(radioEvents), 0);
  mouse_->Unplug();
  EXPECT_GE(PressSimMouseDpiButton(*mouse_), 0);
  EXPECT_GT(read(radioEvents), 0);
  receiver_->SetLinkUp(false);
  EXPECT_EQ(PressSimMouseDpiButton(*mouse_), -1);  // asleep: nobody hears it
}

}  // namespace
}  // namespace whz

namespace whz {
namespace {

// The demo's cable goes in and out by itself, and the cycle ends with its back end.
TEST(SimPlugCycle, PlugsInAndOutUntilTheBackEndGoes) {
  auto backend = std::make_shared<SimBackend>(SimBackend::Clock::Real);
  const auto mouse = backend->Attach(WirelessMouseModel(), "WM1");
  backend->CyclePlug(mouse, 5);
  auto waitFor = [&](bool plugged) {
    for (int i = 0; i < 2000 && mouse->IsPlugged() != plugged; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return mouse->IsPlugged() == plugged;
  };
  EXPECT_TRUE(waitFor(false));
  EXPECT_TRUE(waitFor(true));
  backend.reset();  // joins the cycle; the device outlives it here
  const bool plugged = mouse->IsPlugged();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(mouse->IsPlugged(), plugged);
}

}  // namespace
}  // namespace whz
