// The keyboard's notifications: its vocabulary against the other kinds', the change the
// keyboard makes itself reaching the sync handler after 100 ms, key taps reaching the key
// handler as their logical keys, and the macro download really written.

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include <json/value.h>

#include "devices/engine/device_engine.h"
#include "devices/engine/event_listener.h"
#include "devices/keyboard/keyboard_fixture.h"
#include "devices/mouse/protocol/mouse_protocol.h"
#include "hid/event_image.h"
#include "profile/folders.h"
#include "profile/json_file.h"
#include "profile/macro_files.h"
#include "sim/sim_devices.h"
#include "sim/sim_keyboard.h"

namespace whz::test {
namespace {

namespace km = keyboard_memory;

// ClassifyEvent is called with true for the keyboard and false for every other kind. The rows show
// the split: 0x401 and 0x404 mean the same to both. 0x402 is a sync request only for the keyboard.
// The whole 0x500 and 0x600 ranges (both ends tested) are key press and release only for the
// keyboard. 0x403, 0x4FF and 0x700 are ignored by both.
TEST(KeyboardEvents, VocabularyOfTheKeyboardAndTheOthers) {
  struct Case {
    uint32_t value;
    EventAction keyboard, other;
  } cases[] = {
      {0x401, EventAction::SyncRequest, EventAction::SyncRequest},
      {0x402, EventAction::SyncRequest, EventAction::Ignore},
      {0x404, EventAction::Heartbeat, EventAction::Heartbeat},
      {0x500, EventAction::KeyPress, EventAction::Ignore},
      {0x5FF, EventAction::KeyPress, EventAction::Ignore},
      {0x600, EventAction::KeyRelease, EventAction::Ignore},
      {0x6FF, EventAction::KeyRelease, EventAction::Ignore},
      {0x700, EventAction::Ignore, EventAction::Ignore},
      {0x4FF, EventAction::Ignore, EventAction::Ignore},
      {0x403, EventAction::Ignore, EventAction::Ignore},
  };
  for (const Case& c : cases) {
    // The value is streamed in hex into each failure message, so a failing row names its event
    // value.
    EXPECT_EQ(ClassifyEvent(c.value, true), c.keyboard) << std::hex << c.value;
    EXPECT_EQ(ClassifyEvent(c.value, false), c.other) << std::hex << c.value;
  }
}

class KeyboardListenerTest : public KeyboardTest {
 protected:
  void SetUp() override {
    KeyboardTest::SetUp();
    // The handler keeps only the last delay and a count, both atomic, because the test reads them
    // while it polls from its own thread.
    engine_.SetSyncRequestHandler([this](uint32_t delayMs) {
      lastDelay_ = delayMs;
      syncs_.fetch_add(1);
    });
    // keys_ is a plain vector filled by the handler and read by the test, so every access, here
    // and in KeyCount and the test bodies, takes mutex_.
    engine_.SetKeyEventHandler([this](int key, bool press) {
      std::lock_guard lock(mutex_);
      keys_.emplace_back(key, press);
    });
    // Both handlers are set before the channel opens. The assertion stops every listener test when
    // the simulated event path cannot be opened.
    ASSERT_TRUE(engine_.OpenEventChannel(device_->EventPath()));
  }
  void TearDown() override {
    // The engine is shut down before the base teardown clears the HID backends, so the engine
    // stops while its device is still reachable.
    engine_.Shutdown();
    KeyboardTest::TearDown();
  }
  template <class Done>
  static void WaitFor(Done done) {
    // Polls every millisecond, at most 5000 times, so about five seconds. It returns silently on
    // timeout and leaves the failure to the EXPECTs that follow.
    for (int i = 0; i < 5000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  size_t KeyCount() {
    std::lock_guard lock(mutex_);
    return keys_.size();
  }

  DeviceEngine engine_{EngineConfigForKind(kKindKeyboard)};
  std::atomic<int> syncs_{0};
  std::atomic<uint32_t> lastDelay_{0};
  std::mutex mutex_;
  std::vector<std::pair<int, bool>> keys_;
};

TEST_F(KeyboardListenerTest, ChangeOnTheKeyboardAsksForASyncAfter100Ms) {
  KeyboardSettingsReadout before;
  ASSERT_EQ(keyboard_.ReadSettings(before), 1);
  // The mode is changed on the simulated keyboard itself, not through the protocol. The expected
  // new mode is one above the mode read beforehand.
  const int mode = CycleSimKeyboardMode(*device_);
  EXPECT_EQ(mode, before.decoded.main.mode + 1);
  WaitFor([this] { return syncs_.load() > 0; });
  // Exactly one request is expected, and it carries the keyboard's sync delay.
  EXPECT_EQ(syncs_.load(), 1);
  EXPECT_EQ(lastDelay_.load(), device::kKeyboardSyncDelayMs);
  KeyboardSettingsReadout after;
  // A second read confirms the keyboard's memory now holds the cycled mode.
  ASSERT_EQ(keyboard_.ReadSettings(after), 1);
  EXPECT_EQ(after.decoded.main.mode, mode);
}

TEST_F(KeyboardListenerTest, KeyTapsReachTheHandlerAsTheirLogicalKeys) {
  ASSERT_EQ(keyboard_.ReadDeviceState(), 1);
  // Each tap is a press report followed by a release report, so two taps give four handler calls
  // in order.
  ASSERT_TRUE(TapSimKeyboardKey(*device_, 17));
  ASSERT_TRUE(TapSimKeyboardKey(*device_, 125));
  // This tap returns false, and the expected list below holds nothing for key 126.
  EXPECT_FALSE(TapSimKeyboardKey(*device_, 126));
  WaitFor([this] { return KeyCount() >= 4; });
  // The lock is held across the comparison because the handler writes keys_ under the same mutex.
  std::lock_guard lock(mutex_);
  const std::vector<std::pair<int, bool>> expected = {{17, true}, {17, false}, {125, true}, {125, false}};
  EXPECT_EQ(keys_, expected);
  // The maps built by ReadDeviceState must agree with the simulator's own layout for the tapped
  // key.
  EXPECT_EQ(keyboard_.Maps().LogicalKeyOf(17), SimKeyboardLogicalKeyAt(17));
  EXPECT_EQ(syncs_.load(), 0) << "key reports are no sync requests";
}

TEST_F(KeyboardTest, MacroDownloadIsWrittenAndFailuresSaySo) {
  // With no macro list in the folder the download reports done and sends no macro-memory frame.
  EXPECT_EQ(keyboard_.DownloadMacros(folder_), kDownloadDone) << "nothing to send";
  EXPECT_TRUE(Frames(frame::kWriteMacroMemory).empty());

  Json::Value list;
  Json::Value entry;
  // Name and guid are both m0, the same stem the macro file is written under below.
  entry["MacroName"] = entry["Guid"] = "m0";
  list["MacroInfo"].append(entry);
  Json::Value document;
  // Four key events for button 4 alternate down, up, down, up, each with its delay given as the
  // string "20".
  for (int i = 0; i < 4; ++i) {
    Json::Value e;
    e["Action"] = i % 2 == 0 ? "down" : "up";
    e["Button"] = 4;
    e["Type"] = kEventKey;
    e["Delay"] = "20";
    document["Events"].append(e);
  }
  ASSERT_TRUE(WriteJsonFile(folder_ + "m0" + kMacroExtension, document));
  ASSERT_TRUE(WriteJsonFile(folder_ + kMacroListFile, list));

  ASSERT_EQ(keyboard_.DownloadMacros(folder_), kDownloadDone);
  const std::vector<uint8_t> memory = Memory(MemoryRegion::Macro);
  // The written macro memory is parsed back: one macro holding the four events.
  const auto stored = event_image::Parse(memory.data(), memory.size());
  ASSERT_TRUE(stored.has_value());
  ASSERT_EQ(stored->size(), 1u);
  EXPECT_EQ((*stored)[0].size(), 4u);

  // A failed status on the macro-memory write makes the download return kDownloadFailed.
  Inject({SimFault::StatusFailed, frame::kWriteMacroMemory});
  EXPECT_EQ(keyboard_.DownloadMacros(folder_), kDownloadFailed);
  // Zeroing the device's macro-units byte leaves no room, and the download then returns a positive
  // value instead of completing.
  Poke(MemoryRegion::DeviceInfo, km::kInfoMacroUnitsAt, {0});
  EXPECT_GT(keyboard_.DownloadMacros(folder_), 0) << "too large for the keyboard's memory";
}

}  // namespace
}  // namespace whz::test
