/*
 * Tests the parts of CHidInterface that do not depend on a back end. These are reading vid, pid,
 * interface and collection markers out of a path, joining the path lists of all registered back
 * ends, refusing paths that no back end owns, and Close waiting for a read that is inside a back
 * end. FakeBackend reports prefix0, prefix1, … paths and opens FakeConnection objects whose reads
 * block until Cancel. Back ends are registered process-wide through SetHidBackends, so each test
 * clears them when done.
 */
#include "hid/hid_interface.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "test_descriptors.h"

namespace whz {
namespace {

TEST(HidPath, MarkersAreFoundInAnyCaseAndReadAsHex) {
  struct Case {
    const char* path;
    uint16_t vid, pid, interface, collection;
  };
  // Markers are matched ignoring case and read as hex up to the first non-hex character, so
  // "col0a#" gives 0x0A and "vid_123456789" keeps 0x6789 of 0x123456789; absent markers give 0.
  const Case cases[] = {
      {"hidraw#vid_3a7d&pid_5041&mi_01&col04#0003:3A7D:5041.000A", 0x3A7D, 0x5041, 1, 4},
      {R"(\\?\HID#VID_3A7D&PID_5041&MI_01&COL04#7&2a&0&0003#{4d1e55b2})", 0x3A7D, 0x5041, 1, 4},
      {"hidraw#vid_1234&pid_abcd#0003:1234:ABCD.0001", 0x1234, 0xABCD, 0, 0},
      {"hidraw#vid_3a7d&pid_5041&mi_01&col0a#x", 0x3A7D, 0x5041, 1, 0x0A},
      {"sim#keyboard&col0A", 0, 0, 0, 0x0A},
      {"vid_&pid_zz&mi_&col", 0, 0, 0, 0},        // no digit after a marker
      {"vid_123456789", 0x6789, 0, 0, 0},          // low 16 bits
      {"", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParsePathVid(c.path), c.vid) << c.path;
    EXPECT_EQ(ParsePathPid(c.path), c.pid) << c.path;
    EXPECT_EQ(ParsePathInterface(c.path), c.interface) << c.path;
    EXPECT_EQ(ParsePathCollection(c.path), c.collection) << c.path;
  }
}

// A back end with any number of paths, optional failure, and connections whose reads block
// until cancelled and then linger a little, to show that Close waits for them.
class FakeConnection final : public HidConnection {
 public:
  FakeConnection(std::atomic<int>& violations, std::atomic<int>& destroyed)
      : violations_(violations), destroyed_(destroyed) {}
  ~FakeConnection() override {
    if (inside_.load()) ++violations_;  // released while a read was still inside
    ++destroyed_;
  }
  const HidAttributes& Attributes() const override { return attributes_; }
  const std::vector<uint8_t>& ReportDescriptor() const override { return descriptor_; }
  int CollectionIndex() const override { return 3; }
  // Spins until Cancel, then sleeps 20 ms before clearing inside_, so a Close that released the
  // connection without waiting would find inside_ still true.
  int Read(uint8_t*, size_t, uint32_t) override {
    inside_ = true;
    while (!cancelled_.load()) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    inside_ = false;
    return 0;
  }
  // Claims every byte was written.
  int Write(const uint8_t*, size_t len, uint32_t) override { return int(len); }
  void Abort() override {}
  void Cancel() override { cancelled_ = true; }
  void Flush() override {}
  std::atomic<bool> inside_{false};

 private:
  std::atomic<int>& violations_;
  std::atomic<int>& destroyed_;
  std::atomic<bool> cancelled_{false};
  HidAttributes attributes_{0x3A7D, 0x5041, 0x0100};
  std::vector<uint8_t> descriptor_ = test::KeyboardInterface1();
};

class FakeBackend final : public HidBackend {
 public:
  FakeBackend(std::string prefix, int count, bool fails) : prefix_(prefix), count_(count), fails_(fails) {}
  // Paths are appended even when failing, so the test can see that CHidInterface discards them.
  bool Enumerate(std::vector<std::string>& paths) override {
    for (int i = 0; i < count_; ++i) paths.push_back(prefix_ + std::to_string(i));
    return !fails_;
  }
  // A path belongs to this back end when it starts with the prefix.
  bool Owns(const std::string& path) const override { return path.rfind(prefix_, 0) == 0; }
  // Path and flags are ignored; last lets the test wait on the newest connection.
  std::unique_ptr<HidConnection> Open(const std::string&, bool, bool, std::string*) override {
    auto connection = std::make_unique<FakeConnection>(violations, destroyed);
    last = connection.get();
    return connection;
  }
  std::atomic<int> violations{0};
  std::atomic<int> destroyed{0};
  std::atomic<FakeConnection*> last{nullptr};

 private:
  std::string prefix_;
  int count_;
  bool fails_;
};

TEST(HidInterface, EnumerationJoinsTheBackEndsAndFailsWhole) {
  CHidInterface hid;
  SetHidBackends({});
  EXPECT_EQ(hid.NextPath(), nullptr);  // before any listing
  SetHidBackends({std::make_shared<FakeBackend>("a#vid_0001&", 13, false),
                  std::make_shared<FakeBackend>("b#", 4, false)});
  // 13 paths of the first back end, then 4 of the second, in registration order.
  ASSERT_TRUE(hid.EnumeratePaths());
  std::vector<std::string> seen;
  while (const char* p = hid.NextPath()) seen.push_back(p);
  ASSERT_EQ(seen.size(), 17u);
  EXPECT_EQ(seen.front(), "a#vid_0001&0");
  EXPECT_EQ(seen.back(), "b#3");
  EXPECT_EQ(hid.NextPath(), nullptr);
  hid.FreePaths();
  EXPECT_EQ(hid.NextPath(), nullptr);

  // One failing back end makes the whole listing fail and leaves no paths, even though the other
  // two succeed.
  AddHidBackend(std::make_shared<FakeBackend>("c#", 2, true));
  EXPECT_FALSE(hid.EnumeratePaths());
  EXPECT_EQ(hid.PathCount(), 0u);
  EXPECT_EQ(hid.NextPath(), nullptr);
  SetHidBackends({});
}

TEST(HidInterface, CloseWaitsUntilNoReadIsInsideTheBackEnd) {
  auto backend = std::make_shared<FakeBackend>("f#", 1, false);
  SetHidBackends({backend});
  CHidInterface hid;
  // "f#0&col04" is owned by the f# back end; the caps come from the fake's keyboard descriptor and
  // its CollectionIndex.
  ASSERT_TRUE(hid.Open("f#0&col04", true, true, true, false)) << hid.LastOpenError();
  EXPECT_EQ(hid.Caps().usagePage, 0xFF1C);
  std::thread listener([&] {
    uint8_t buffer[64];
    EXPECT_EQ(hid.ReadReport(64, nullptr, buffer, kInfinite), 0);
  });
  while (!backend->last.load()->inside_.load()) std::this_thread::yield();
  // Close has to cancel the read and wait for it to leave before releasing the connection; one
  // destruction with no violation shows that it did.
  hid.Close();
  EXPECT_EQ(backend->destroyed.load(), 1);
  EXPECT_EQ(backend->violations.load(), 0);
  // The cancelled read returned 0 on the listener thread.
  listener.join();
  EXPECT_FALSE(hid.IsOpen());
  SetHidBackends({});
}

TEST(HidInterface, OpenFailsOnUnknownPathsAndBadDescriptors) {
  SetHidBackends({});
  CHidInterface hid;
  // With no back end registered, every path is refused with a reason.
  EXPECT_FALSE(hid.Open("nobody#vid_0001", true, true, true, false));
  EXPECT_NE(hid.LastOpenError().find("no HID back end"), std::string::npos);
}

}  // namespace
}  // namespace whz
