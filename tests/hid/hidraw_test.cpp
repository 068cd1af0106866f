// The hidraw back end on a fake sysfs tree, with socket pairs standing in for the device
// nodes, used through CHidInterface as the rest of the program uses it.
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <thread>

#include "fake_sysfs.h"
#include "hid/hid_interface.h"
#include "hid/linux/hidraw_node.h"
#include "test_descriptors.h"

namespace whz {
namespace {

using test::FakeDevices;
using test::FakeSysfs;

// Long enough for a loaded machine; a report that arrives ends the wait at once.
constexpr uint32_t kReportWaitMs = 10000;

// Report descriptor for interface 0 of AddKeyboard; that interface lists as a single path without
// a col marker.
const std::vector<uint8_t> kBootKeyboard = {
    0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x05, 0x07, 0x19, 0xE0, 0x29, 0xE7, 0x15, 0x00,
    0x25, 0x01, 0x75, 0x01, 0x95, 0x08, 0x81, 0x02, 0x95, 0x06, 0x75, 0x08, 0x15, 0x00,
    0x25, 0x65, 0x19, 0x00, 0x29, 0x65, 0x81, 0x00, 0xC0};

class HidrawTest : public ::testing::Test {
 protected:
  // Registers a hidraw back end rooted at this test's fake tree, whose opens go through devices,
  // replacing any back end registered before.
  void SetUp() override {
    SetHidBackends({MakeHidrawBackend({sysfs.Root(), devices.Opener()})});
  }
  // Clears the registry so that no back end keeps pointing at a tree and an opener the fixture is
  // about to destroy.
  void TearDown() override { SetHidBackends({}); }

  // A keyboard: interface 0 a boot keyboard, interface 1 the four collections.
  std::pair<std::string, std::string> AddKeyboard() {
    // The default Usb gives vid 0x3A7D, pid 0x5041, bcdDevice 0x0102 and two interfaces.
    const std::string usb = sysfs.AddUsbDevice({});
    const std::string if0 = sysfs.AddInterface(usb, 0, kBootKeyboard);
    const std::string if1 = sysfs.AddInterface(usb, 1, test::KeyboardInterface1());
    return {if0, if1};
  }

  // Lists through a fresh CHidInterface, so no earlier listing's state carries over.
  std::vector<std::string> List() {
    CHidInterface hid;
    EXPECT_TRUE(hid.EnumeratePaths());
    std::vector<std::string> paths;
    while (const char* p = hid.NextPath()) paths.push_back(p);
    return paths;
  }

  // For example, the fourth collection of the first keyboard in a fresh tree gives
  // hidraw#vid_3a7d&pid_5041&mi_01&col04#0003:3A7D:5041.000B.
  std::string PathOf(const std::string& hidraw, const char* marks) {
    return std::string("hidraw#") + marks + "#" + sysfs.HidDeviceName(hidraw);
  }

  FakeSysfs sysfs;
  FakeDevices devices;
};

TEST_F(HidrawTest, OnePathPerCollectionWithMarkersOnlyWhereTheyApply) {
  const auto [if0, if1] = AddKeyboard();
  // A single-interface device whose descriptor has one collection, so its path carries neither an
  // mi nor a col marker.
  const std::string mouseUsb = sysfs.AddUsbDevice({0x1234, 0xABCD, 0x0200, 1});
  const std::string mouse = sysfs.AddInterface(mouseUsb, 0, test::PlainMouse());
  // Paths come in node order and, within a node, in collection order.
  const std::vector<std::string> expected = {
      PathOf(if0, "vid_3a7d&pid_5041&mi_00"),
      PathOf(if1, "vid_3a7d&pid_5041&mi_01&col01"),
      PathOf(if1, "vid_3a7d&pid_5041&mi_01&col02"),
      PathOf(if1, "vid_3a7d&pid_5041&mi_01&col03"),
      PathOf(if1, "vid_3a7d&pid_5041&mi_01&col04"),
      PathOf(mouse, "vid_1234&pid_abcd"),
  };
  EXPECT_EQ(List(), expected);
  EXPECT_EQ(ParsePathCollection(expected[4]), 4);
  EXPECT_EQ(ParsePathInterface(expected[4]), 1);
  EXPECT_EQ(ParsePathVid(expected[5]), 0x1234);
  EXPECT_EQ(ParsePathInterface(expected[5]), 0);
  EXPECT_EQ(devices.OpenCount(), 0);  // listing opens nothing
}

TEST_F(HidrawTest, IdenticalDevicesDifferAndAReplugGetsANewPath) {
  const auto first = AddKeyboard();
  const auto second = AddKeyboard();
  std::vector<std::string> paths = List();
  // Five paths per keyboard; the kernel HID name makes the otherwise identical markers unique.
  ASSERT_EQ(paths.size(), 10u);
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(std::unique(paths.begin(), paths.end()), paths.end());

  const std::string before = PathOf(first.second, "vid_3a7d&pid_5041&mi_01&col04");
  // The first keyboard's nodes had HID names .000A and .000B and the second's .000C and .000D, so
  // the replug gets .000E and .000F.
  sysfs.Remove(first.first);
  sysfs.Remove(first.second);
  const auto replugged = AddKeyboard();  // takes the freed hidraw numbers
  // The hidraw number is the same as before, yet the old path must not be listed: only the HID
  // name tells them apart.
  EXPECT_EQ(replugged.second, first.second);
  paths = List();
  EXPECT_EQ(std::count(paths.begin(), paths.end(), before), 0);
  EXPECT_EQ(std::count(paths.begin(), paths.end(),
                       PathOf(replugged.second, "vid_3a7d&pid_5041&mi_01&col04")), 1);
  EXPECT_EQ(paths.size(), 10u);
}

TEST_F(HidrawTest, NodesThatVanishWhileListedAreSkipped) {
  const auto [if0, if1] = AddKeyboard();
  // The class entry of if0 now links nowhere; listing skips it rather than failing.
  sysfs.BreakLink(if0);
  const std::vector<std::string> paths = List();
  // Only the four collections of if1 remain.
  ASSERT_EQ(paths.size(), 4u);
  for (const auto& p : paths) EXPECT_NE(p.find(sysfs.HidDeviceName(if1)), std::string::npos);
}

TEST_F(HidrawTest, CapabilitiesAndAttributesOfACollection) {
  const auto [if0, if1] = AddKeyboard();
  CHidInterface hid;
  ASSERT_TRUE(hid.Open(PathOf(if1, "vid_3a7d&pid_5041&mi_01&col04"), true, true, true, false))
      << hid.LastOpenError();
  EXPECT_EQ(hid.Caps().usagePage, 0xFF1C);
  EXPECT_EQ(hid.Caps().usage, 0x92);
  EXPECT_EQ(hid.Caps().inputReportByteLength, 64);
  EXPECT_EQ(hid.Caps().outputReportByteLength, 64);
  EXPECT_EQ(hid.Attributes().vendorId, 0x3A7D);
  EXPECT_EQ(hid.Attributes().productId, 0x5041);
  // The version comes from bcdDevice 0x0102 of the default USB device.
  EXPECT_EQ(hid.Attributes().versionNumber, 0x0102);
  EXPECT_EQ(hid.InterfaceNumber(), 1u);
  EXPECT_EQ(hid.CollectionNumber(), 4u);
  // InputReport is sized to the collection's 64-byte input length.
  EXPECT_EQ(hid.InputReport().size(), 64u);

  CHidInterface consumer;
  // A second collection of the same node; the open count below shows both connections share one
  // open file.
  ASSERT_TRUE(consumer.Open(PathOf(if1, "vid_3a7d&pid_5041&mi_01&col03"), true, false, true, false));
  EXPECT_EQ(consumer.Caps().usagePage, 0x0C);
  EXPECT_EQ(consumer.Caps().usage, 1);
  EXPECT_EQ(consumer.Caps().inputReportByteLength, 3);
  EXPECT_EQ(devices.OpenCount(), 1);  // one file for the whole node
}

TEST_F(HidrawTest, OpenFailuresSayWhy) {
  const auto [if0, if1] = AddKeyboard();
  CHidInterface hid;
  // Opens now fail with EACCES, which the error text turns into a hint about installing the udev
  // rule.
  devices.Refuse(EACCES);
  EXPECT_FALSE(hid.Open(PathOf(if0, "vid_3a7d&pid_5041&mi_00"), true, true, true, false));
  EXPECT_FALSE(hid.IsOpen());
  EXPECT_NE(hid.LastOpenError().find("70-whz04.rules"), std::string::npos) << hid.LastOpenError();
  EXPECT_NE(hid.LastOpenError().find("--install-udev-rule"), std::string::npos);
  EXPECT_TRUE(IsPermissionHint(hid.LastOpenError()));
  // Opens succeed again from here on.
  devices.Refuse(0);
  // A path whose markers do not fit the node, or of a node that went away.
  EXPECT_FALSE(hid.Open(PathOf(if1, "vid_3a7d&pid_5041&mi_01&col05"), true, true, true, false));
  // The node has no fifth collection, so no collection matches the path.
  EXPECT_NE(hid.LastOpenError().find("not present"), std::string::npos);
  const std::string gone = PathOf(if0, "vid_3a7d&pid_5041&mi_00");
  sysfs.Remove(if0);
  // The node was removed after its path was built.
  EXPECT_FALSE(hid.Open(gone, true, true, true, false));
  // A path without the hidraw# form is refused.
  EXPECT_FALSE(hid.Open("elsewhere#vid_3a7d", true, true, true, false));
}

TEST_F(HidrawTest, InputReportsGoToTheCollectionOfTheirId) {
  const auto [if0, if1] = AddKeyboard();
  CHidInterface command, events;
  ASSERT_TRUE(command.Open(PathOf(if1, "vid_3a7d&pid_5041&mi_01&col04"), true, true, true, false));
  ASSERT_TRUE(events.Open(PathOf(if1, "vid_3a7d&pid_5041&mi_01&col03"), true, true, true, false));
  std::vector<uint8_t> reply(64, 0);
  reply[0] = 0x04;
  reply[3] = 0xAA;
  ASSERT_TRUE(devices.Send(if1, {0x03, 0x01, 0x04}));  // consumer 0x401
  ASSERT_TRUE(devices.Send(if1, {0x09, 0x01}));        // no collection has ID 9
  ASSERT_TRUE(devices.Send(if1, reply));

  uint8_t buffer[64];
  uint32_t n = 0;
  // Each connection receives only reports with its collection's IDs, so the command read gets the
  // reply although two other reports came first.
  ASSERT_EQ(command.ReadReport(64, &n, buffer, kReportWaitMs), 1);
  EXPECT_EQ(n, 64u);
  EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 64), reply);
  EXPECT_EQ(command.ReadReport(64, &n, buffer, 20), 0);  // the consumer report is not here
  EXPECT_EQ(n, 0u);

  auto& report = events.InputReport();
  // Reads into the connection's own buffer with its input length of 3.
  ASSERT_EQ(events.ReadReport(events.Caps().inputReportByteLength, &n, report.data(), kReportWaitMs), 1);
  EXPECT_EQ(n, 3u);
  auto& items = events.InputItems();
  // Unpacking reads the two bytes after ID 0x03, 0x01 and 0x04, as the usage 0x401.
  ASSERT_TRUE(events.UnpackInputReport(items, report.data(), uint16_t(n), HidReportType::Input));
  EXPECT_EQ(items[0].usages[0], 0x401);
  // Nothing else came for the consumer collection, so the ID 9 report reached neither connection.
  EXPECT_EQ(events.ReadReport(3, &n, report.data(), 20), 0);
  // A buffer shorter than the collection's input reports is refused.
  EXPECT_EQ(command.ReadReport(63, &n, buffer, 0), 0);
}

TEST_F(HidrawTest, ReportsWithoutIdsGetALeadingZero) {
  const std::string usb = sysfs.AddUsbDevice({0x1234, 0xABCD, 0x0100, 1});
  const std::string mouse = sysfs.AddInterface(usb, 0, test::PlainMouse());
  CHidInterface hid;
  ASSERT_TRUE(hid.Open(PathOf(mouse, "vid_1234&pid_abcd"), true, true, true, false));
  ASSERT_TRUE(devices.Send(mouse, {0x01, 0x05, 0xFB}));  // shorter than declared: zero-filled
  uint8_t buffer[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
  uint32_t n = 0;
  ASSERT_EQ(hid.ReadReport(8, &n, buffer, kReportWaitMs), 1);
  // The 0x00 ID, the three sent bytes and one zero byte fill up the declared length; byte 5 keeps
  // 0xEE, so nothing past n was written.
  EXPECT_EQ(n, 5u);
  EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 6),
            (std::vector<uint8_t>{0x00, 0x01, 0x05, 0xFB, 0x00, 0xEE}));
}

TEST_F(HidrawTest, WritesSendTheReportInItsOwnLength) {
  const std::string usb = sysfs.AddUsbDevice({0x1234, 0x0007, 0x0100, 4});
  const std::string headset = sysfs.AddInterface(usb, 3, test::Headset());
  CHidInterface hid;
  ASSERT_TRUE(hid.Open(PathOf(headset, "vid_1234&pid_0007&mi_03&col02"), true, true, true, false));
  std::vector<uint8_t> frame(64, 0x11);
  frame[0] = 0x02;
  uint32_t written = 0;
  // Report 0x02 is 64 bytes long, so all 64 bytes go out.
  ASSERT_EQ(hid.WriteReport(64, &written, frame.data(), 1000), 1);
  EXPECT_EQ(written, 64u);
  EXPECT_EQ(devices.Receive(headset), frame);

  std::vector<uint8_t> led(64, 0x22);
  led[0] = 0xFF;
  ASSERT_EQ(hid.WriteReport(64, &written, led.data(), 1000), 1);
  // Report 0xFF is 17 bytes long, so only those are sent, although the caller passed 64.
  EXPECT_EQ(written, 17u);
  EXPECT_EQ(devices.Receive(headset), std::vector<uint8_t>(led.begin(), led.begin() + 17));

  EXPECT_EQ(hid.WriteReport(16, &written, led.data(), 1000), 0);  // shorter than report 0xFF
  frame[0] = 0x01;  // an input report ID of the other collection
  // An ID that is not an output report of this collection is refused, and written is reset to 0.
  EXPECT_EQ(hid.WriteReport(64, &written, frame.data(), 1000), 0);
  EXPECT_EQ(written, 0u);

  CHidInterface readOnly;
  ASSERT_TRUE(readOnly.Open(PathOf(headset, "vid_1234&pid_0007&mi_03&col02"), true, false, true, false));
  // Opened with the third argument false, the connection refuses writes.
  EXPECT_EQ(readOnly.WriteReport(64, &written, led.data(), 1000), 0);
}

// Each case uses a fresh interface: an abort repeated while the read is returning stays
// pending (the abort event is auto-reset) and would end the next case's read by itself.
TEST_F(HidrawTest, CloseAndAbortEndAnInfiniteRead) {
  const auto [if0, if1] = AddKeyboard();
  const std::string path = PathOf(if1, "vid_3a7d&pid_5041&mi_01&col03");
  // Runs once ending the read with Abort and once with Close.
  for (bool byClose : {false, true}) {
    CHidInterface hid;
    ASSERT_TRUE(hid.Open(path, true, true, true, false));
    // -1 means the listener has not returned yet.
    std::atomic<int> result = -1;
    std::thread listener([&] {
      uint8_t buffer[3];
      result = hid.ReadReport(3, nullptr, buffer, kInfinite);
    });
    // Abort only acts on a pending read: retry until the listener is inside.
    do {
      if (byClose) hid.Close(); else hid.Abort();
      std::this_thread::yield();
    } while (result == -1);
    listener.join();
    EXPECT_EQ(result, 0);
    // Abort only ends the read; Close also closes the connection.
    EXPECT_EQ(hid.IsOpen(), !byClose);
  }
  // Each case's last connection closed the node; opening again opens a fresh file.
  CHidInterface again;
  ASSERT_TRUE(again.Open(path, true, true, true, false));
  // Two opens come from the loop and one from this open.
  EXPECT_EQ(devices.OpenCount(), 3);
}

TEST_F(HidrawTest, AGoneDeviceEndsReadsAndWrites) {
  const auto [if0, if1] = AddKeyboard();
  CHidInterface hid;
  ASSERT_TRUE(hid.Open(PathOf(if1, "vid_3a7d&pid_5041&mi_01&col04"), true, true, true, false));
  // This report is what the listener's first read returns.
  ASSERT_TRUE(devices.Send(if1, std::vector<uint8_t>(64, 0x04)));
  int result = -1;
  std::thread listener([&] {
    uint8_t buffer[64];
    ASSERT_EQ(hid.ReadReport(64, nullptr, buffer, kInfinite), 1);  // queued before the unplug
    result = hid.ReadReport(64, nullptr, buffer, kInfinite);
  });
  // The device end is shut down, which the back end sees as the device going away.
  devices.Unplug(if1);
  listener.join();
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(hid.IsGone());
  uint8_t buffer[64] = {0x04};
  uint32_t n = 7;
  EXPECT_EQ(hid.ReadReport(64, &n, buffer, kInfinite), 0);  // at once, every time
  EXPECT_EQ(hid.WriteReport(64, &n, buffer, kInfinite), 0);
  // A failed write sets the written count to 0.
  EXPECT_EQ(n, 0u);
}

TEST_F(HidrawTest, FlushDropsWhatWasNotRead) {
  const auto [if0, if1] = AddKeyboard();
  CHidInterface hid;
  ASSERT_TRUE(hid.Open(PathOf(if1, "vid_3a7d&pid_5041&mi_01&col04"), true, true, true, false));
  std::vector<uint8_t> stale(64, 0), fresh(64, 0);
  stale[0] = fresh[0] = 0x04;
  stale[3] = 1;
  fresh[3] = 2;
  ASSERT_TRUE(devices.Send(if1, stale));
  uint8_t buffer[64];
  // Wait until the stale reply has been queued, by reading and queueing it again.
  ASSERT_EQ(hid.ReadReport(64, nullptr, buffer, kReportWaitMs), 1);
  // Two reports are queued now, the stale one first.
  ASSERT_TRUE(devices.Send(if1, stale));
  ASSERT_TRUE(devices.Send(if1, fresh));
  ASSERT_EQ(hid.ReadReport(64, nullptr, buffer, kReportWaitMs), 1);
  // Reports come out in the order they were sent.
  EXPECT_EQ(buffer[3], 1);
  ASSERT_EQ(hid.ReadReport(64, nullptr, buffer, kReportWaitMs), 1);
  EXPECT_EQ(buffer[3], 2);
  ASSERT_TRUE(devices.Send(if1, stale));
  hid.Close();  // nothing is read after the close
  ASSERT_TRUE(hid.Reopen());
  // Drops whatever is queued after the reopen, so the next read can only return a report sent
  // afterwards.
  hid.FlushInput();
  ASSERT_TRUE(devices.Send(if1, fresh));
  ASSERT_EQ(hid.ReadReport(64, nullptr, buffer, kReportWaitMs), 1);
  EXPECT_EQ(buffer[3], 2);
}

// The per-connection queue keeps the newest reports when the reader falls behind.
TEST(HidrawQueue, KeepsTheNewestReports) {
  auto info = std::make_shared<HidrawNodeInfo>();
  info->descriptor = test::KeyboardInterface1();
  // Parsed as the back end would parse it, into info->parsed.
  ASSERT_TRUE(ParseReportDescriptor(info->descriptor.data(), info->descriptor.size(), info->parsed, nullptr));
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair), 0);
  // Reports are fed straight into the connection with Deliver, so nothing is sent through pair[1].
  auto node = HidrawNode::Start(pair[0], info);
  auto connection = HidrawConnection::Create(node, 2, true);
  // Delivers six more reports than the queue holds, each numbered in its second byte, starting at
  // 0.
  for (uint8_t i = 0; i < kHidrawQueueDepth + 6; ++i) {
    const uint8_t report[] = {0x03, i, 0};
    connection->Deliver(report, sizeof report);
  }
  uint8_t buffer[3];
  // Numbers 0 to 5 were dropped: reads return the newest kHidrawQueueDepth reports, starting at
  // number 6, in order.
  for (size_t i = 6; i < kHidrawQueueDepth + 6; ++i) {
    ASSERT_EQ(connection->Read(buffer, 3, 0), 3);
    EXPECT_EQ(buffer[1], i);
  }
  // With a zero wait, an empty queue returns 0 at once.
  EXPECT_EQ(connection->Read(buffer, 3, 0), 0);
  // The connection is released before the node it was created from, and pair[1] is closed last.
  connection.reset();
  node.reset();
  close(pair[1]);
}

}  // namespace
}  // namespace whz
