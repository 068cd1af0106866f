// The session-wide back end on a private Xvfb, driven by xdotool (XTest events, as a real
// keyboard and mouse would send): keys and buttons through CDeviceHook to the receiver, the
// single-key mode without buttons, and nothing delivered after Uninstall.

#include <gtest/gtest.h>

#include <cstdio>

#include "../../common/x_server.h"
#include "hook_test_support.h"
#include "platform/hook/device_hook.h"
#include "platform/hook/x11_input_source.h"

namespace whz {
namespace {

using test::RecordingReceiver;
using test::RunXDoTool;
using test::UiQueue;

class X11HookTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!test::HaveProgram("Xvfb") || !test::HaveProgram("xdotool")) return;
    server_ = new test::XServer;
    display_ = server_->Start().value_or("");
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override {
    if (server_ == nullptr) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    ASSERT_FALSE(display_.empty()) << "Xvfb did not start";
    hook_ = std::make_unique<CDeviceHook>(ui_.Platform({[] { return std::make_unique<X11InputSource>(display_); }}));
  }
  void TearDown() override { hook_.reset(); }

  bool XDo(const std::vector<std::string>& args) { return RunXDoTool(display_, args); }
  bool WaitKeys(size_t n) { return ui_.RunUntil([&] { return receiver_.keys.size() >= n; }); }

  static inline test::XServer* server_ = nullptr;
  static inline std::string display_;
  UiQueue ui_;
  RecordingReceiver receiver_;
  std::unique_ptr<CDeviceHook> hook_;
};

// "1E+ 1E-" for a press and a release of A; "E0" marks the extended flag.
std::string Describe(const std::vector<HookKeyRecord>& keys) {
  std::string out;
  char item[16];
  for (const HookKeyRecord& k : keys) {
    snprintf(item, sizeof item, "%s%02X%s ", k.IsExtended() ? "E0" : "", k.scanCode, k.IsPress() ? "+" : "-");
    out += item;
  }
  return out;
}

struct KeyCase {
  const char* keysym;
  uint32_t scan;
  bool extended;
  uint32_t vk;
};

TEST_F(X11HookTest, KeysArriveAsPressThenReleaseWithTheirScanCodeAndExtendedFlag) {
  const KeyCase cases[] = {
      {"a", 0x1E, false, 0x41},         {"Control_R", 0x1D, true, 0xA3}, {"Shift_R", 0x36, true, 0xA1},
      {"KP_Enter", 0x1C, true, 0x101},  {"Num_Lock", 0x45, true, 0x90},  {"Pause", 0x45, false, 0x13},
      {"Super_L", 0x5B, true, 0x5B},
  };
  ASSERT_TRUE(hook_->Install(HookMode::RecordAppend, &receiver_));
  EXPECT_TRUE(hook_->CaptureIsSessionWide());
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.keysym);
    receiver_.Clear();
    ASSERT_TRUE(XDo({"key", c.keysym}));
    // xdotool may press a plain modifier around a modifier key and release modifiers twice;
    // the key's own records are a press followed by a release.
    std::vector<HookKeyRecord> mine;
    ASSERT_TRUE(ui_.RunUntil([&] {
      mine.clear();
      for (const HookKeyRecord& k : receiver_.keys)
        if (k.scanCode == c.scan && k.IsExtended() == c.extended) mine.push_back(k);
      return mine.size() >= 2 && !mine.back().IsPress();
    })) << Describe(receiver_.keys);
    EXPECT_EQ(mine.front().message, kHookKeyDown);
    EXPECT_EQ(mine.front().flags & kHookFlagKeyUp, 0u);
    EXPECT_EQ(mine.back().message, kHookKeyUp);
    EXPECT_NE(mine.back().flags & kHookFlagKeyUp, 0u);
    for (const HookKeyRecord& r : mine) EXPECT_EQ(r.vkCode, c.vk);
    EXPECT_TRUE(receiver_.buttons.empty());
    for (HookMode m : receiver_.modes) EXPECT_EQ(m, HookMode::RecordAppend);
  }
}

struct ButtonCase {
  std::vector<std::string> xdotool;
  uint32_t down;
  uint32_t up;
  uint32_t xbutton;
  int x;  // -1: any position
  int y;
};

TEST_F(X11HookTest, ButtonsArriveInRecordingModesWithThePointerPosition) {
  const ButtonCase cases[] = {
      {{"mousemove", "--sync", "100", "200", "click", "1"}, kHookLeftDown, kHookLeftUp, 0, 100, 200},
      {{"mousemove", "--sync", "640", "480", "click", "3"}, kHookRightDown, kHookRightUp, 0, 640, 480},
      {{"click", "2"}, kHookMiddleDown, kHookMiddleUp, 0, 640, 480},
      {{"click", "8"}, kHookXDown, kHookXUp, 1, -1, -1},
      {{"click", "9"}, kHookXDown, kHookXUp, 2, -1, -1},
  };
  ASSERT_TRUE(hook_->Install(HookMode::RecordBefore, &receiver_));
  for (const ButtonCase& c : cases) {
    SCOPED_TRACE(c.xdotool.back());
    receiver_.Clear();
    ASSERT_TRUE(XDo(c.xdotool));
    // The wheel is not reported: a wheel step before the marker key adds nothing.
    ASSERT_TRUE(XDo({"click", "4", "key", "x"}));
    ASSERT_TRUE(WaitKeys(2));
    ASSERT_EQ(receiver_.buttons.size(), 2u);
    EXPECT_EQ(receiver_.buttons[0].message, c.down);
    EXPECT_EQ(receiver_.buttons[1].message, c.up);
    for (const HookMouseRecord& b : receiver_.buttons) {
      EXPECT_EQ(b.xbutton, c.xbutton);
      if (c.x >= 0) {
        EXPECT_EQ(b.x, c.x);
        EXPECT_EQ(b.y, c.y);
      }
    }
    EXPECT_EQ(receiver_.modes.front(), HookMode::RecordBefore);
  }
}

TEST_F(X11HookTest, SingleKeyModeDeliversKeysOnly) {
  ASSERT_TRUE(hook_->Install(HookMode::SingleKey, &receiver_));
  ASSERT_TRUE(XDo({"click", "1", "click", "8", "key", "b"}));
  ASSERT_TRUE(WaitKeys(2));
  EXPECT_TRUE(receiver_.buttons.empty());
  EXPECT_EQ(receiver_.keys[0].scanCode, 0x30u);
  EXPECT_EQ(receiver_.modes[0], HookMode::SingleKey);
}

// Events read before Uninstall but not yet delivered are dropped, events after it are never
// read, and a new installation delivers again (to its own receiver and mode).
TEST_F(X11HookTest, NothingArrivesAfterUninstallAndReinstallingWorks) {
  ASSERT_TRUE(hook_->Install(HookMode::RecordAfter, &receiver_));
  ASSERT_TRUE(XDo({"key", "c"}));
  ASSERT_TRUE(ui_.WaitPending(2));  // read and on their way to the UI thread
  hook_->Uninstall();
  EXPECT_EQ(hook_->CurrentMode(), HookMode::None);
  ASSERT_TRUE(XDo({"key", "d", "click", "1"}));

  RecordingReceiver second;
  ASSERT_TRUE(hook_->Install(HookMode::SingleKey, &second));
  ASSERT_TRUE(XDo({"key", "e"}));
  ASSERT_TRUE(ui_.RunUntil([&] { return second.keys.size() >= 2; }));
  EXPECT_TRUE(receiver_.keys.empty());
  EXPECT_TRUE(receiver_.buttons.empty());
  ASSERT_EQ(second.keys.size(), 2u);
  EXPECT_EQ(second.keys[0].scanCode, 0x12u);  // e, not d
  EXPECT_EQ(second.modes[0], HookMode::SingleKey);
  hook_->Uninstall();
  EXPECT_EQ(ui_.swallowCalls, (std::vector<bool>{true, false, true, false}));
}

TEST_F(X11HookTest, AltWithoutCtrlGivesSystemKeyMessages) {
  ASSERT_TRUE(hook_->Install(HookMode::RecordAppend, &receiver_));
  ASSERT_TRUE(XDo({"keydown", "Alt_L", "keydown", "f", "keyup", "f", "keyup", "Alt_L"}));
  ASSERT_TRUE(WaitKeys(4));
  const std::vector<uint32_t> alone = {kHookSysKeyDown, kHookSysKeyDown, kHookSysKeyUp, kHookKeyUp};  // Alt, F, F, Alt
  std::vector<uint32_t> got;
  for (size_t i = 0; i < 4; ++i) got.push_back(receiver_.keys[i].message);
  EXPECT_EQ(got, alone) << Describe(receiver_.keys);

  // With Ctrl held too, G is an ordinary key. (A late second release of Alt from xdotool
  // may come first, so G is looked for.)
  receiver_.Clear();
  ASSERT_TRUE(XDo({"keydown", "Control_L", "keydown", "Alt_L", "key", "g", "keyup", "Alt_L", "keyup", "Control_L"}));
  got.clear();
  ASSERT_TRUE(ui_.RunUntil([&] {
    got.clear();
    for (const HookKeyRecord& k : receiver_.keys)
      if (k.scanCode == 0x22) got.push_back(k.message);
    return got.size() >= 2;
  }));
  EXPECT_EQ(got, (std::vector<uint32_t>{kHookKeyDown, kHookKeyUp})) << Describe(receiver_.keys);
}

TEST(X11InputSourceTest, StartFailsWithoutAnXServer) {
  X11InputSource source(":9999");
  struct NoSink : InputSink {
    void OnRawKey(const RawKey&) override {}
    void OnRawButton(const RawButton&) override {}
  } sink;
  EXPECT_FALSE(source.Start(sink));
  source.Stop();
}

}  // namespace
}  // namespace whz
