// The hook without an X server: the evdev translation table with its quirks, the key record
// builder, the button table, and CDeviceHook's installations over fake back ends (one of them
// feeds events from a thread of its own, as the X11 reader does).

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <set>
#include <thread>

#include "hook_test_support.h"
#include "platform/hook/device_hook.h"
#include "platform/hook/key_translation.h"

namespace whz {
namespace {

using test::RecordingReceiver;
using test::UiQueue;

// --- Translation ---------------------------------------------------------------------------

struct TranslationCase {
  int evdev;
  uint8_t scan;
  bool extended;
  uint16_t vk;
};

TEST(KeyTranslation, TheQuirksOfTheCaptureTable) {
  const TranslationCase cases[] = {
      {30, 0x1E, false, 0x41},   // A
      {1, 0x01, false, 0x1B},    // Esc
      {29, 0x1D, false, 0xA2},   // left Ctrl
      {97, 0x1D, true, 0xA3},    // right Ctrl
      {42, 0x2A, false, 0xA0},   // left Shift
      {54, 0x36, true, 0xA1},    // right Shift: extended, unlike a real set-1 keyboard
      {56, 0x38, false, 0xA4},   // left Alt
      {100, 0x38, true, 0xA5},   // right Alt / AltGr
      {125, 0x5B, true, 0x5B},   // left Meta
      {126, 0x5C, true, 0x5C},   // right Meta
      {127, 0x5D, true, 0x5D},   // Menu
      {69, 0x45, true, 0x90},    // Num Lock: extended
      {119, 0x45, false, 0x13},  // Pause: the same scan code without the flag
      {58, 0x3A, false, 0x14},   // Caps Lock
      {70, 0x46, false, 0x91},   // Scroll Lock
      {99, 0x37, true, 0x2C},    // Print Screen
      {55, 0x37, false, 0x6A},   // keypad *
      {96, 0x1C, true, 0x101},   // keypad Enter
      {28, 0x1C, false, 0x0D},   // Enter
      {98, 0x35, true, 0x6F},    // keypad /
      {53, 0x35, false, 0xBF},   // slash
      {102, 0x47, true, 0x24},   // Home
      {71, 0x47, false, 0x67},   // keypad 7
      {111, 0x53, true, 0x2E},   // Delete
      {83, 0x53, false, 0x6E},   // keypad .
      {87, 0x57, false, 0x7A},   // F11
      {88, 0x58, false, 0x7B},   // F12
      {86, 0x56, false, 0xE2},   // the key left of Z on ISO keyboards
      {89, 0x73, false, 0xC1},   // Ro
      {92, 0x79, false, 0xFF},   // Henkan
      {93, 0x70, false, 0xFF},   // Katakana/Hiragana
      {94, 0x7B, false, 0xEB},   // Muhenkan
      {121, 0x7E, false, 0xC2},  // keypad comma
      {122, 0x72, false, 0xFF},  // Hangeul
      {123, 0x71, false, 0xE9},  // Hanja
      {124, 0x7D, false, 0xFF},  // Yen
  };
  for (const TranslationCase& c : cases) {
    SCOPED_TRACE(c.evdev);
    const auto row = TranslateEvdevKey(c.evdev);
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->scanCode, c.scan);
    EXPECT_EQ(row->extended, c.extended);
    EXPECT_EQ(row->vkCode, c.vk);
  }
}

TEST(KeyTranslation, EveryCaptureRowComesFromExactlyOneKey) {
  const auto table = HookTranslationTable();
  EXPECT_EQ(table.size(), 113u);  // the capture rows of the key table
  std::map<std::pair<int, bool>, int> byScan;
  std::set<int> codes;
  for (const EvdevKeyRow& row : table) {
    SCOPED_TRACE(row.name);
    EXPECT_TRUE(codes.insert(row.evdevCode).second);
    const auto [it, fresh] = byScan.emplace(std::make_pair(row.scanCode, row.extended), row.evdevCode);
    EXPECT_TRUE(fresh) << "also code " << it->second;
    ASSERT_TRUE(TranslateEvdevKey(row.evdevCode).has_value());
    EXPECT_EQ(TranslateEvdevKey(row.evdevCode)->scanCode, row.scanCode);
    EXPECT_NE(row.scanCode, 0);
    EXPECT_NE(row.vkCode, 0);
  }
  // The main block of a keyboard: evdev codes 1..83 are the set-1 scan codes themselves.
  for (int code = 1; code <= 83; ++code) {
    SCOPED_TRACE(code);
    ASSERT_TRUE(TranslateEvdevKey(code).has_value());
    EXPECT_EQ(TranslateEvdevKey(code)->scanCode, code);
    EXPECT_EQ(TranslateEvdevKey(code)->extended, code == 54 || code == 69);
  }
}

TEST(KeyTranslation, KeysWithoutARowComeWithScanAndVkZero) {
  KeyRecordBuilder builder;
  // Mute, volume down, power, F13, a code past every table, a negative code (no key code).
  for (int code : {0, 113, 114, 116, 183, 0x2FF, -8}) {
    SCOPED_TRACE(code);
    EXPECT_FALSE(TranslateEvdevKey(code).has_value());
    const HookKeyRecord r = builder.Build({code, true, false, 7});
    EXPECT_EQ(r.scanCode, 0u);
    EXPECT_EQ(r.vkCode, 0u);
    EXPECT_EQ(r.flags, 0u);
    EXPECT_EQ(r.message, kHookKeyDown);
  }
}

TEST(KeyTranslation, RecordsCarryPressReleaseFlagsTimeAndSystemKeys) {
  KeyRecordBuilder b;
  struct Step {
    int code;
    bool pressed;
    uint32_t message;
    uint32_t flags;
  };
  // Alt alone makes the keys pressed with it system keys, Ctrl cancels that, and releasing
  // Alt is an ordinary release; right Alt counts as Alt too.
  const Step steps[] = {
      {30, true, kHookKeyDown, 0},                           // A
      {30, false, kHookKeyUp, kHookFlagKeyUp},               //
      {56, true, kHookSysKeyDown, 0},                        // left Alt
      {33, true, kHookSysKeyDown, 0},                        // F
      {33, true, kHookSysKeyDown, 0},                        // F repeated
      {33, false, kHookSysKeyUp, kHookFlagKeyUp},            //
      {97, true, kHookKeyDown, kHookFlagExtended},           // right Ctrl with Alt held
      {34, true, kHookKeyDown, 0},                           // G
      {97, false, kHookSysKeyUp, kHookFlagExtended | kHookFlagKeyUp},  // Alt still held
      {56, false, kHookKeyUp, kHookFlagKeyUp},               // Alt released
      {100, true, kHookSysKeyDown, kHookFlagExtended},       // right Alt
      {103, true, kHookSysKeyDown, kHookFlagExtended},       // Up
      {100, false, kHookKeyUp, kHookFlagExtended | kHookFlagKeyUp},
      {103, false, kHookKeyUp, kHookFlagExtended | kHookFlagKeyUp},
  };
  uint32_t time = 100;
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << s.code << (s.pressed ? " down" : " up") << " at " << time);
    const HookKeyRecord r = b.Build({s.code, s.pressed, false, time});
    EXPECT_EQ(r.message, s.message);
    EXPECT_EQ(r.flags, s.flags);
    EXPECT_EQ(r.time, time);
    EXPECT_EQ(r.IsPress(), s.pressed);
    time += 5;
  }
}

TEST(KeyTranslation, ButtonsOfTheHookAndThoseItLeavesOut) {
  struct Case {
    int button;
    bool pressed;
    std::optional<uint32_t> message;
    uint32_t xbutton;
  };
  const Case cases[] = {
      {1, true, kHookLeftDown, 0},  {1, false, kHookLeftUp, 0},   {2, true, kHookMiddleDown, 0},
      {2, false, kHookMiddleUp, 0}, {3, true, kHookRightDown, 0}, {3, false, kHookRightUp, 0},
      {8, true, kHookXDown, 1},     {8, false, kHookXUp, 1},      {9, true, kHookXDown, 2},
      {9, false, kHookXUp, 2},      {4, true, std::nullopt, 0},   {5, true, std::nullopt, 0},
      {6, true, std::nullopt, 0},   {7, false, std::nullopt, 0},  {10, true, std::nullopt, 0},
      {0, true, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    const auto r = TranslateButton({c.button, c.pressed, -20, 1300, 42});
    ASSERT_EQ(r.has_value(), c.message.has_value());
    if (!r) continue;
    EXPECT_EQ(r->message, *c.message);
    EXPECT_EQ(r->xbutton, c.xbutton);
    EXPECT_EQ(r->x, -20);
    EXPECT_EQ(r->y, 1300);
    EXPECT_EQ(r->time, 42u);
  }
}

// --- CDeviceHook over fake back ends --------------------------------------------------------

// A back end that either refuses to start or feeds what the test gives it, from the test's
// thread (Feed*) or from a thread of its own (Flood).
class FakeSource : public InputSource {
 public:
  struct Log {
    int starts = 0;
    int stops = 0;
    FakeSource* running = nullptr;
  };
  FakeSource(Log& log, bool canStart, bool sessionWide) : log_(log), canStart_(canStart), sessionWide_(sessionWide) {}
  ~FakeSource() override { Stop(); }
  bool Start(InputSink& sink) override {
    ++log_.starts;
    if (!canStart_) return false;
    sink_ = &sink;
    log_.running = this;
    return true;
  }
  void Stop() override {
    if (sink_ == nullptr) return;
    flooding_.request_stop();
    if (flooding_.joinable()) flooding_.join();
    sink_ = nullptr;
    log_.running = nullptr;
    ++log_.stops;
  }
  bool SessionWide() const override { return sessionWide_; }
  const char* Name() const override { return sessionWide_ ? "fake session" : "fake window"; }

  void FeedKey(int code, bool pressed) { sink_->OnRawKey({code, pressed, false, 0}); }
  void FeedButton(int button, bool pressed) { sink_->OnRawButton({button, pressed, 10, 20, 0}); }
  // Presses and releases A and clicks the left button until stopped.
  void Flood() {
    flooding_ = std::jthread([sink = sink_](std::stop_token stop) {
      for (uint32_t t = 0; !stop.stop_requested(); ++t) {
        sink->OnRawKey({30, t % 2 == 0, false, t});
        sink->OnRawButton({1, t % 2 == 0, 1, 2, t});
        if (t % 64 == 0) std::this_thread::yield();
      }
    });
  }

 private:
  Log& log_;
  bool canStart_;
  bool sessionWide_;
  InputSink* sink_ = nullptr;
  std::jthread flooding_;
};

class DeviceHookTest : public ::testing::Test {
 protected:
  // A session-wide back end that cannot start here, then one of our windows that can.
  std::unique_ptr<CDeviceHook> MakeHook(bool sessionStarts = false, bool windowStarts = true) {
    return std::make_unique<CDeviceHook>(ui_.Platform({
        [this, sessionStarts] { return std::make_unique<FakeSource>(session_, sessionStarts, true); },
        [] { return std::unique_ptr<InputSource>(); },  // not available on this desktop
        [this, windowStarts] { return std::make_unique<FakeSource>(window_, windowStarts, false); },
    }));
  }

  UiQueue ui_;
  FakeSource::Log session_;
  FakeSource::Log window_;
  RecordingReceiver receiver_;
};

TEST_F(DeviceHookTest, TheFirstBackEndThatStartsServesAndTheHookSaysWhichKind) {
  {
    auto hook = MakeHook(true);
    ASSERT_TRUE(hook->Install(HookMode::RecordAppend, &receiver_));
    EXPECT_TRUE(hook->CaptureIsSessionWide());
    EXPECT_STREQ(hook->BackEndName(), "fake session");
    EXPECT_EQ(window_.starts, 0);
  }
  EXPECT_EQ(session_.stops, 1);  // the destructor uninstalls
  auto hook = MakeHook(false);
  ASSERT_TRUE(hook->Install(HookMode::RecordAppend, &receiver_));
  EXPECT_FALSE(hook->CaptureIsSessionWide());
  EXPECT_STREQ(hook->BackEndName(), "fake window");
  hook->Uninstall();
  EXPECT_FALSE(hook->CaptureIsSessionWide());
  EXPECT_STREQ(hook->BackEndName(), "");
}

TEST_F(DeviceHookTest, InstallFailsCleanlyWhenNothingCanCapture) {
  auto hook = MakeHook(false, false);
  EXPECT_FALSE(hook->Install(HookMode::SingleKey, &receiver_));
  EXPECT_EQ(hook->CurrentMode(), HookMode::None);
  EXPECT_EQ(session_.starts + window_.starts, 2);
  // Key swallowing was turned on for the attempt and off again.
  EXPECT_EQ(ui_.swallowCalls, (std::vector<bool>{true, false}));
  // Modes that capture nothing and a missing receiver are refused without trying.
  auto working = MakeHook();
  EXPECT_FALSE(working->Install(HookMode::None, &receiver_));
  EXPECT_FALSE(working->Install(HookMode::RecordAppend, nullptr));
  EXPECT_EQ(window_.starts, 1);
  EXPECT_EQ(working->CurrentMode(), HookMode::None);
}

TEST_F(DeviceHookTest, OneInstallationAtATimeInEventOrderOnTheUiQueue) {
  auto hook = MakeHook();
  ASSERT_TRUE(hook->Install(HookMode::SingleKey, &receiver_));
  window_.running->FeedKey(30, true);
  window_.running->FeedButton(1, true);  // single-key mode takes no buttons
  window_.running->FeedKey(30, false);
  EXPECT_TRUE(receiver_.keys.empty());  // nothing is delivered outside the UI queue
  ui_.RunPending();
  ASSERT_EQ(receiver_.keys.size(), 2u);
  EXPECT_TRUE(receiver_.keys[0].IsPress());
  EXPECT_FALSE(receiver_.keys[1].IsPress());
  EXPECT_TRUE(receiver_.buttons.empty());

  // Installing again replaces the installation: the old back end stops first.
  RecordingReceiver recorder;
  ASSERT_TRUE(hook->Install(HookMode::RecordReplace, &recorder));
  EXPECT_EQ(window_.starts, 2);
  EXPECT_EQ(window_.stops, 1);
  EXPECT_EQ(hook->CurrentMode(), HookMode::RecordReplace);
  window_.running->FeedButton(8, true);
  window_.running->FeedKey(48, true);
  window_.running->FeedButton(8, false);
  ui_.RunPending();
  ASSERT_EQ(recorder.buttons.size(), 2u);
  EXPECT_EQ(recorder.buttons[0].xbutton, 1u);
  EXPECT_EQ(recorder.buttons[0].message, kHookXDown);
  EXPECT_EQ(recorder.keys.size(), 1u);
  for (HookMode m : recorder.modes) EXPECT_EQ(m, HookMode::RecordReplace);
  EXPECT_EQ(receiver_.keys.size(), 2u);
}

TEST_F(DeviceHookTest, EventsInFlightAreDroppedByUninstallAndReinstall) {
  auto hook = MakeHook();
  ASSERT_TRUE(hook->Install(HookMode::RecordAppend, &receiver_));
  window_.running->FeedKey(30, true);
  hook->Uninstall();
  ui_.RunPending();
  EXPECT_TRUE(receiver_.keys.empty());

  // The same receiver and mode again: a task of the old installation still finds nothing.
  ASSERT_TRUE(hook->Install(HookMode::RecordAppend, &receiver_));
  window_.running->FeedKey(31, true);
  ASSERT_TRUE(hook->Install(HookMode::RecordAppend, &receiver_));
  window_.running->FeedKey(32, true);
  ui_.RunPending();
  ASSERT_EQ(receiver_.keys.size(), 1u);
  EXPECT_EQ(receiver_.keys[0].scanCode, 0x20u);
}

TEST_F(DeviceHookTest, TasksThatOutliveTheHookDoNothing) {
  auto hook = MakeHook();
  ASSERT_TRUE(hook->Install(HookMode::RecordAppend, &receiver_));
  window_.running->FeedKey(30, true);
  hook.reset();
  ui_.RunPending();
  EXPECT_TRUE(receiver_.keys.empty());
}

// A reader thread floods events while the UI thread installs, delivers and uninstalls: each
// record reaches the receiver of the installation that read it, and none after Uninstall.
TEST_F(DeviceHookTest, AReaderThreadRacingInstallAndUninstallNeverReachesAStaleReceiver) {
  struct Checked : IHookReceiver {
    void OnHookKey(HookMode mode, const HookKeyRecord&) override { Check(mode); }
    void OnHookMouse(HookMode mode, const HookMouseRecord&) override { Check(mode); }
    void Check(HookMode mode) {
      ++events;
      if (!current || mode != expected) ++stale;
    }
    bool current = false;
    HookMode expected = HookMode::None;
    int events = 0;
    int stale = 0;
  };
  Checked receivers[2];
  const HookMode modes[2] = {HookMode::RecordAppend, HookMode::RecordAfter};
  auto hook = MakeHook();
  for (int round = 0; round < 40; ++round) {
    Checked& r = receivers[round % 2];
    ASSERT_TRUE(hook->Install(modes[round % 2], &r));
    receivers[(round + 1) % 2].current = false;
    r.current = true;
    r.expected = modes[round % 2];
    window_.running->Flood();
    const int before = r.events;
    ASSERT_TRUE(ui_.RunUntil([&] { return r.events >= before + 50; }));
    if (round % 3 == 0) {
      hook->Uninstall();
      r.current = false;
    }
    ui_.RunPending();
  }
  hook->Uninstall();
  ui_.RunPending();
  EXPECT_EQ(receivers[0].stale + receivers[1].stale, 0);
  EXPECT_GT(receivers[0].events, 0);
  EXPECT_GT(receivers[1].events, 0);
}

}  // namespace
}  // namespace whz
