// The main window's input hook over simulated devices, on Qt's offscreen platform (where the
// hook reads the window's own events): key capture from the key edit's message, recording
// from the macro panel, the routing of events to the selected keyboard or mouse only, a
// recording that key capture must leave alone, and a recording that ends when its device is
// no longer selected or goes away.

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include "../sim/gate_backend.h"
#include "../ui/ui_test_main.h"
#include "app/main_window.h"
#include "app/main_window_defs.h"
#include "controls/custom_controls.h"
#include "devices/device_registration.h"
#include "devices/keyboard/orvane_keyboard_device.h"
#include "devices/mouse/orvane_mouse_device.h"
#include "panels/device_option/device_option.h"
#include "panels/device_profile/device_profile.h"
#include "platform/hook/device_hook.h"
#include "sim/sim_backend.h"
#include "sim/sim_devices.h"
#include "ui/dialog_builder.h"
#include "ui/resource_manager.h"
#include "test_window.h"

#define WAIT_TRUE(cond) ASSERT_TRUE(QTest::qWaitFor([&] { return static_cast<bool>(cond); }, 10000)) << #cond

namespace whz {
namespace {

// What a device page is handed by the main window's hook routing.
struct HookLog {
  std::vector<HookKeyRecord> captured;
  std::vector<std::pair<HookMode, HookKeyRecord>> keys;
  std::vector<std::pair<HookMode, HookMouseRecord>> buttons;
  int aborted = 0;
  size_t Total() const { return captured.size() + keys.size() + buttons.size(); }
};

template <class Page>
class SpyPage : public Page {
 public:
  HookLog log;
  void OnCaptureKey(const HookKeyRecord& r) override { log.captured.push_back(r); }
  void OnRecordedKey(HookMode m, const HookKeyRecord& r) override { log.keys.emplace_back(m, r); }
  void OnRecordedMouse(HookMode m, const HookMouseRecord& r) override { log.buttons.emplace_back(m, r); }
  void OnRecordingAborted() override { ++log.aborted; }
};

class HookRoutesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    test::App();
    RegisterCustomControls();
    RegisterDeviceControls();
    RegisterSelectorControls();
    RegisterDeviceProfileControl();
    CDialogBuilder::RegisterControl(COrvaneMouseDevice::kClassName,
                                    std::function<CControlUI*()>([] { return new SpyPage<COrvaneMouseDevice>; }));
    CDialogBuilder::RegisterControl(COrvaneKeyboardDevice::kClassName,
                                    std::function<CControlUI*()>([] { return new SpyPage<COrvaneKeyboardDevice>; }));
  }
  static void TearDownTestSuite() { RegisterDeviceControls(); }
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    ASSERT_TRUE(test::UseTestFolders(home_));
    sim_ = std::make_shared<SimBackend>();
    SetHidBackends({std::make_shared<test::GateBackend>(sim_)});
    window_ = test::MakeTestWindow(&firstPass_);
    ASSERT_NE(window_, nullptr);
    WAIT_TRUE(firstPass_);
    mouse_ = sim_->Attach(MouseModel(), "MS1");
    keyboard_ = sim_->Attach(KeyboardModel(), "KB1");
    pad_ = sim_->Attach(MousePadModel(), "PAD1");
    window_->WakeDiscovery();
    WAIT_TRUE(window_->CountVisibleDevices() == 3);
  }
  void TearDown() override {
    window_.reset();
    SetHidBackends({});
  }

  COrvaneUSBDevice* DeviceOfKind(uint16_t kind) const {
    for (const DeviceEntry& e : window_->Devices())
      if (e.device->GetKind() == kind) return e.device;
    return nullptr;
  }
  HookLog& Log(uint16_t kind) {
    COrvaneUSBDevice* d = DeviceOfKind(kind);
    if (auto* m = dynamic_cast<SpyPage<COrvaneMouseDevice>*>(d)) return m->log;
    return dynamic_cast<SpyPage<COrvaneKeyboardDevice>&>(*d).log;
  }
  void Select(uint16_t kind) { ASSERT_TRUE(window_->ShowDevicePage(kind, "")); }
  intptr_t HookMessage(UiWParam wParam) { return window_->SendMessage(mainwnd::kMsgHook, wParam, 0); }
  // A key as the window system hands it to the main window (XKB key code = evdev + 8).
  void PressKey(int xkbCode) {
    QWindow* w = window_->GetHWND()->windowHandle();
    ASSERT_NE(w, nullptr);
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
      QKeyEvent e(type, Qt::Key_unknown, Qt::NoModifier, static_cast<quint32>(xkbCode), 0, 0);
      QCoreApplication::sendEvent(w, &e);
    }
    QCoreApplication::processEvents();
  }
  void ClickWindow() {
    QTest::mouseClick(window_->GetHWND()->windowHandle(), Qt::BackButton, {}, QPoint(30, 40));
    QCoreApplication::processEvents();
  }
  bool SelectorEnabled() { return window_->GetPaintManager().FindControl(mainwnd::kSelectLayout)->IsEnabled(); }
  bool ProfilePanelEnabled(uint16_t kind) { return ProfilePanelOf(*DeviceOfKind(kind))->IsEnabled(); }

  QTemporaryDir home_;
  std::shared_ptr<SimBackend> sim_;
  std::shared_ptr<SimDevice> mouse_, keyboard_, pad_;
  std::unique_ptr<CMainWnd> window_;
  bool firstPass_ = false;
};

TEST_F(HookRoutesTest, KeyCaptureReachesOnlyTheSelectedKeyboardOrMouse) {
  struct Case {
    uint16_t selected;
    int xkbCode;
    uint32_t scan;
  };
  // A on the mouse, right Ctrl on the keyboard, then the mouse pad, which takes no keys.
  const Case cases[] = {{kKindMouse, 38, 0x1E}, {kKindKeyboard, 105, 0x1D}, {kKindMousePad, 38, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selected);
    Select(c.selected);
    const size_t before = Log(kKindMouse).Total() + Log(kKindKeyboard).Total();
    EXPECT_EQ(HookMessage(1), 1);
    EXPECT_EQ(window_->Hook().CurrentMode(), HookMode::SingleKey);
    PressKey(c.xkbCode);
    ClickWindow();  // key capture takes no buttons
    HookMessage(0);
    EXPECT_EQ(window_->Hook().CurrentMode(), HookMode::None);
    PressKey(c.xkbCode);  // not captured any more
    if (c.selected == kKindMousePad) {
      EXPECT_EQ(Log(kKindMouse).Total() + Log(kKindKeyboard).Total(), before);
      continue;
    }
    const HookLog& mine = Log(c.selected);
    const HookLog& other = Log(c.selected == kKindMouse ? kKindKeyboard : kKindMouse);
    ASSERT_EQ(mine.captured.size(), 2u);  // press and release; the page keeps the press
    EXPECT_EQ(mine.captured[0].scanCode, c.scan);
    EXPECT_TRUE(mine.captured[0].IsPress());
    EXPECT_FALSE(mine.captured[1].IsPress());
    EXPECT_TRUE(mine.keys.empty());
    EXPECT_TRUE(mine.buttons.empty());
    EXPECT_EQ(other.Total(), c.selected == kKindMouse ? 0u : 2u);
  }
}

TEST_F(HookRoutesTest, KeyCaptureEndsWhenTheSelectionMoves) {
  Select(kKindMouse);
  ASSERT_EQ(HookMessage(1), 1);
  window_->SelectNextDevice();
  EXPECT_EQ(window_->Hook().CurrentMode(), HookMode::None);
  PressKey(38);
  EXPECT_EQ(Log(kKindMouse).Total() + Log(kKindKeyboard).Total(), 0u);
  EXPECT_EQ(Log(kKindMouse).aborted, 0);
}

TEST_F(HookRoutesTest, ARecordingLocksTheSelectorAndKeyCaptureLeavesItAlone) {
  Select(kKindKeyboard);
  ASSERT_TRUE(window_->InstallRecordingHook(HookMode::RecordBefore));
  EXPECT_EQ(window_->EditingState(), 0);
  EXPECT_FALSE(SelectorEnabled());
  EXPECT_FALSE(ProfilePanelEnabled(kKindKeyboard));

  // The key edit gaining and losing the focus neither replaces nor removes the recording.
  EXPECT_EQ(HookMessage(1), 0);
  EXPECT_EQ(window_->Hook().CurrentMode(), HookMode::RecordBefore);
  HookMessage(0);
  EXPECT_EQ(window_->Hook().CurrentMode(), HookMode::RecordBefore);

  PressKey(56 + 8);  // left Alt
  ClickWindow();
  const HookLog& log = Log(kKindKeyboard);
  ASSERT_EQ(log.keys.size(), 2u);
  EXPECT_EQ(log.keys[0].first, HookMode::RecordBefore);
  EXPECT_EQ(log.keys[0].second.scanCode, 0x38u);
  ASSERT_EQ(log.buttons.size(), 2u);
  EXPECT_EQ(log.buttons[0].first, HookMode::RecordBefore);
  EXPECT_EQ(log.buttons[0].second.message, kHookXDown);
  EXPECT_EQ(log.buttons[0].second.xbutton, 1u);
  EXPECT_TRUE(log.captured.empty());
  EXPECT_EQ(Log(kKindMouse).Total(), 0u);

  // A recording mode is needed to install from the macro panel.
  EXPECT_FALSE(window_->InstallRecordingHook(HookMode::SingleKey));
  EXPECT_EQ(window_->Hook().CurrentMode(), HookMode::RecordBefore);

  window_->RemoveRecordingHook();
  EXPECT_EQ(window_->Hook().CurrentMode(), HookMode::None);
  EXPECT_EQ(window_->EditingState(), 1);
  EXPECT_TRUE(SelectorEnabled());
  EXPECT_TRUE(ProfilePanelEnabled(kKindKeyboard));
  PressKey(56 + 8);
  EXPECT_EQ(log.keys.size(), 2u);
  EXPECT_EQ(log.aborted, 0);
  // Key capture works again once the recording is over.
  EXPECT_EQ(HookMessage(1), 1);
  HookMessage(0);
}

TEST_F(HookRoutesTest, ARecordingEndsWhenItsDeviceIsNoLongerSelectedOrIsLost) {
  // The selection moves away (through the window's own stepping: the selector is disabled).
  Select(kKindMouse);
  ASSERT_TRUE(window_->InstallRecordingHook(HookMode::RecordAppend));
  window_->SelectNextDevice();
  ASSERT_NE(window_->GetSelectedDevice(), DeviceOfKind(kKindMouse));
  EXPECT_EQ(window_->Hook().CurrentMode(), HookMode::None);
  EXPECT_EQ(Log(kKindMouse).aborted, 1);
  EXPECT_EQ(window_->EditingState(), 1);
  EXPECT_TRUE(SelectorEnabled());
  EXPECT_TRUE(ProfilePanelEnabled(kKindMouse));
  PressKey(30 + 8);
  EXPECT_EQ(Log(kKindMouse).Total() + Log(kKindKeyboard).Total(), 0u);

  // The selected keyboard is unplugged: another device takes the selection.
  Select(kKindKeyboard);
  ASSERT_TRUE(window_->InstallRecordingHook(HookMode::RecordReplace));
  keyboard_->Unplug();
  window_->WakeDiscovery();
  WAIT_TRUE(window_->CountVisibleDevices() == 2);
  EXPECT_EQ(window_->Hook().CurrentMode(), HookMode::None);
  EXPECT_EQ(Log(kKindKeyboard).aborted, 1);
  EXPECT_TRUE(SelectorEnabled());

  // The last device goes away while it records: nothing is left to select.
  pad_->Unplug();
  window_->WakeDiscovery();
  WAIT_TRUE(window_->CountVisibleDevices() == 1);
  ASSERT_EQ(window_->GetSelectedDevice(), DeviceOfKind(kKindMouse));
  ASSERT_TRUE(window_->InstallRecordingHook(HookMode::RecordAfter));
  mouse_->Unplug();
  window_->WakeDiscovery();
  WAIT_TRUE(window_->CountVisibleDevices() == 0);
  EXPECT_EQ(window_->Hook().CurrentMode(), HookMode::None);
  EXPECT_EQ(Log(kKindMouse).aborted, 2);
  EXPECT_EQ(window_->EditingState(), 1);
}

}  // namespace
}  // namespace whz
