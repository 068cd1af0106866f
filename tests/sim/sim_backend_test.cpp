/*
 * Tests SimBackend, which stands in for HID hardware: every test gets a backend on the virtual
 * clock with keyboard "KB1" attached. The tests cover the paths each collection gets, the
 * capabilities parsed from the report descriptor, how replies and events reach connections, late
 * replies, unplugging and replugging, aborting a read, light changes made on the device, and how
 * the demo devices fill the probe's slots. Tests that route CHidInterface through the simulator
 * with SetHidBackends clear it again at the end, so the next test does not see it.
 */
#include "sim/sim_backend.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "common/event.h"
#include "hid/hid_interface.h"
#include "hid/interface_probe.h"
#include "sim/sim_light_image.h"

namespace whz {
namespace {

// Both paths belong to interface mi_01: col04 is the command collection and col03 the event
// collection.
constexpr char kCommandPath[] = "sim:KB1/vid_3a7d&pid_5041&mi_01&col04";
constexpr char kEventPath[] = "sim:KB1/vid_3a7d&pid_5041&mi_01&col03";

// A begin-session request with no payload, sent wherever a command needs to be answered.
frame::Bytes BeginRequest() {
  frame::Bytes bytes;
  frame::BuildRequest(bytes, frame::kBeginSession, 0, nullptr, 0);
  return bytes;
}

class SimBackendTest : public ::testing::Test {
 protected:
  std::unique_ptr<HidConnection> Open(const std::string& path) {
    return backend_->Open(path, true, true, nullptr);
  }
  // On the virtual clock a read's timeout moves simulated time forward, so the late-reply test
  // runs without real waiting.
  std::shared_ptr<SimBackend> backend_ = std::make_shared<SimBackend>(SimBackend::Clock::Virtual);
  std::shared_ptr<SimDevice> keyboard_ = backend_->Attach(KeyboardModel(), "KB1");
};

TEST_F(SimBackendTest, PathsCarryTheMarkersOfEachCollection) {
  std::vector<std::string> paths;
  ASSERT_TRUE(backend_->Enumerate(paths));
  EXPECT_EQ(paths, (std::vector<std::string>{
                       "sim:KB1/vid_3a7d&pid_5041&mi_00", "sim:KB1/vid_3a7d&pid_5041&mi_01&col01",
                       "sim:KB1/vid_3a7d&pid_5041&mi_01&col02", kEventPath, kCommandPath}));
  EXPECT_EQ(keyboard_->CommandPath(), kCommandPath);
  EXPECT_EQ(keyboard_->EventPath(), kEventPath);

  // Without USB ids the path uses "hid" instead of vid/pid, and the attributes report 0 for both
  // ids.
  SimDeviceModel anonymous = KeyboardModel();
  anonymous.usbIds = false;
  const auto pad = backend_->Attach(anonymous, "PAD1");
  EXPECT_EQ(pad->CommandPath(), "sim:PAD1/hid&mi_01&col04");
  const auto padConnection = Open(pad->CommandPath());
  EXPECT_EQ(padConnection->Attributes().vendorId, 0);
  EXPECT_EQ(padConnection->Attributes().productId, 0);

  // Attach refuses a serial already in use and one that is not only letters and digits.
  EXPECT_EQ(backend_->Attach(KeyboardModel(), "KB1"), nullptr);     // serial taken
  EXPECT_EQ(backend_->Attach(KeyboardModel(), "K/B&1"), nullptr);   // not letters and digits
  EXPECT_FALSE(backend_->Owns("/dev/hidraw0"));
  // A collection the model does not have cannot be opened.
  EXPECT_EQ(Open("sim:KB1/vid_3a7d&pid_5041&mi_01&col05"), nullptr);
}

TEST_F(SimBackendTest, CapabilitiesComeFromTheReportDescriptor) {
  // Routes CHidInterface through the simulator; it is cleared at the end of the test.
  SetHidBackends({backend_});
  struct Expected {
    const char* path;
    uint16_t usagePage, usage, input, output;
  };
  for (const Expected& e : {Expected{kCommandPath, 0xFF1C, 0x92, 64, 64},
                            Expected{kEventPath, 0x0C, 0x01, 3, 0}}) {
    CHidInterface iface;
    ASSERT_TRUE(iface.Open(e.path, true, true, true, false)) << iface.LastOpenError();
    EXPECT_EQ(iface.Caps().usagePage, e.usagePage) << e.path;
    EXPECT_EQ(iface.Caps().usage, e.usage) << e.path;
    EXPECT_EQ(iface.Caps().inputReportByteLength, e.input) << e.path;
    EXPECT_EQ(iface.Caps().outputReportByteLength, e.output) << e.path;
    EXPECT_EQ(iface.Attributes().vendorId, kKeyboardVendorId);
    EXPECT_EQ(iface.Attributes().versionNumber, kKeyboardVersion);
    EXPECT_EQ(iface.InterfaceNumber(), 1u);
  }
  SetHidBackends({});
}

TEST_F(SimBackendTest, RepliesGoToEveryOpenConnectionOfTheCommandCollection) {
  auto channel = Open(kCommandPath);
  auto probe = Open(kCommandPath);
  auto events = Open(kEventPath);
  const frame::Bytes request = BeginRequest();
  ASSERT_EQ(channel->Write(request.data(), request.size(), 1000), 64);
  uint8_t reply[64];
  EXPECT_EQ(channel->Read(reply, sizeof reply, 1000), 64);
  EXPECT_EQ(reply[frame::kCommandAt], frame::kBeginSession);
  // The reply also reaches the second connection on the command collection, while the event
  // connection gets nothing.
  EXPECT_EQ(probe->Read(reply, sizeof reply, 1000), 64);
  EXPECT_EQ(events->Read(reply, sizeof reply, 1000), 0);  // nothing for the event collection

  ASSERT_TRUE(keyboard_->RaiseEvent(0x0401));
  // An event arrives as 3 bytes: 3 first, then the code low byte before high byte.
  ASSERT_EQ(events->Read(reply, sizeof reply, 1000), 3);
  EXPECT_EQ(reply[0], 3);
  EXPECT_EQ(reply[1] | (reply[2] << 8), 0x0401);

  ASSERT_EQ(channel->Write(request.data(), request.size(), 1000), 64);
  // Flush drops the reply still waiting, so the next read times out with 0.
  channel->Flush();
  EXPECT_EQ(channel->Read(reply, sizeof reply, 1000), 0);
}

TEST_F(SimBackendTest, VirtualClockDeliversLateRepliesAtTheirTime) {
  auto channel = Open(kCommandPath);
  keyboard_->WithFirmware([](SimFirmware& f) {
    // The fault holds the next reply back until 1500 ms of simulated time.
    f.InjectFault({SimFault::LateReply, kAnyCommand, 0, 1, 1500});
  });
  const frame::Bytes request = BeginRequest();
  ASSERT_EQ(channel->Write(request.data(), request.size(), 1000), 64);
  uint8_t reply[64];
  EXPECT_EQ(channel->Read(reply, sizeof reply, 1000), 0);  // at 1000 ms: not yet
  EXPECT_EQ(channel->Read(reply, sizeof reply, 1000), 64);  // arrives at 1500 ms
}

TEST_F(SimBackendTest, UnpluggedConnectionsStayGoneAfterReplug) {
  auto before = Open(kCommandPath);
  auto events = Open(kEventPath);
  std::thread listener([&] {
    uint8_t report[64];
    // Unplugging wakes a read that waits forever with -1, which tells it apart from the 0 that
    // Abort gives.
    EXPECT_EQ(events->Read(report, sizeof report, kInfinite), -1);
  });
  keyboard_->Unplug();
  listener.join();

  const frame::Bytes request = BeginRequest();
  uint8_t reply[64];
  EXPECT_EQ(before->Write(request.data(), request.size(), 1000), -1);
  EXPECT_EQ(before->Read(reply, sizeof reply, 1000), -1);
  std::vector<std::string> paths;
  backend_->Enumerate(paths);
  EXPECT_TRUE(paths.empty());
  std::string why;
  EXPECT_EQ(backend_->Open(kCommandPath, true, true, &why), nullptr);
  // An open that fails after unplugging still reports a reason.
  EXPECT_FALSE(why.empty());
  EXPECT_FALSE(keyboard_->RaiseEvent(0x0401));

  keyboard_->Plug();
  // A connection opened before the unplug stays dead after Plug; only a new open works.
  EXPECT_EQ(before->Write(request.data(), request.size(), 1000), -1);
  auto after = Open(kCommandPath);
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->Write(request.data(), request.size(), 1000), 64);
}

TEST_F(SimBackendTest, AbortWakesAnEndlessRead) {
  auto events = Open(kEventPath);
  std::thread listener([&] {
    uint8_t report[64];
    // Abort ends an endless read with 0, not the -1 of an unplugged device.
    EXPECT_EQ(events->Read(report, sizeof report, kInfinite), 0);
  });
  events->Abort();
  listener.join();
}

// A light chosen with the device's own buttons lands in the image of the slot in use; the pad
// tells it on its event interface, the headset has none.
TEST_F(SimBackendTest, OnDeviceLightChangesAreNotifiedWhereThereIsAnEventInterface) {
  namespace si = settings_image;
  // The pad has an event interface and the headset has none, so only the pad can report the
  // change.
  const auto pad = backend_->Attach(MousePadModel(), "PAD1");
  const auto headset = backend_->Attach(HeadsetModel(), "HS1");
  auto events = Open(pad->EventPath());
  ASSERT_NE(events, nullptr);
  SimLightChange change;
  change.mode = 7;
  change.speed = 3;
  change.direction = 0;
  change.red = 42;
  EXPECT_TRUE(ChangeSimLightOnDevice(*pad, change));
  uint8_t report[64] = {};
  ASSERT_EQ(events->Read(report, sizeof report, 1000), 3);
  EXPECT_EQ(report[1] | report[2] << 8, 0x401);
  // The headset call returns false because nothing can be reported, yet its settings image is
  // still changed, as the loop below checks for both devices.
  EXPECT_FALSE(ChangeSimLightOnDevice(*headset, change));
  for (SimDevice* device : {pad.get(), headset.get()}) {
    const std::vector<uint8_t> image = device->WithFirmware([](SimFirmware& f) { return f.Memory(MemoryRegion::Settings); });
    EXPECT_EQ(image[si::kLightModeAt], 7);
    EXPECT_EQ(image[si::kSpeedAt], 1) << "stored as 4 - 3";
    EXPECT_EQ(image[si::kDirectionAt], 0);
    EXPECT_EQ(image[si::kRedAt], 42);
  }
}

TEST_F(SimBackendTest, DemoDevicesClaimEverySlot) {
  // The demo backend attaches devices such as "DEMO1", a keyboard, all found through the normal
  // enumeration.
  const auto demo = MakeDemoBackend();
  SetHidBackends({demo});
  EXPECT_EQ(demo->Find("DEMO1")->Model().kindName, "keyboard");
  CHidInterface probe;
  ASSERT_TRUE(probe.EnumeratePaths());
  // 16 paths of the four wired devices and 5 of the wireless mouse's receiver (its cable is
  // out); the shipped table has no rows for the receiver.
  EXPECT_EQ(probe.PathCount(), 21u);
  // Each path is probed in enumeration order, and the slot of every claimed path is recorded.
  SlotList slots;
  std::vector<std::pair<int, std::string>> claimed;
  while (const char* path = probe.NextPath()) {
    const ProbeResult r = ProbeInterface(probe, slots, path);
    if (r.outcome == ProbeResult::Outcome::Claimed) claimed.emplace_back(r.slot, path);
  }
  SetHidBackends({});
  // Devices without USB ids fill the mouse rows first, then the pad rows.
  const std::vector<std::pair<int, std::string>> expected = {
      {1, "sim:DEMO1/vid_3a7d&pid_5041&mi_01&col03"}, {0, "sim:DEMO1/vid_3a7d&pid_5041&mi_01&col04"},
      {3, "sim:DEMO2/hid&mi_01&col03"}, {2, "sim:DEMO2/hid&mi_01&col04"},
      {5, "sim:DEMO3/hid&mi_01&col03"}, {4, "sim:DEMO3/hid&mi_01&col04"},
      {6, "sim:DEMO4/hid&mi_03"}};
  // Each device's command collection takes an even slot and its event collection the odd slot
  // after it; DEMO4's single path takes slot 6, and then every slot is taken.
  EXPECT_EQ(claimed, expected);
  EXPECT_TRUE(slots.AllSlotsTaken());
}

}  // namespace
}  // namespace whz
