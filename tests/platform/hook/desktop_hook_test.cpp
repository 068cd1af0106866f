// The desktop layer of the hook on Qt's offscreen platform: there the session-wide back end is
// not used, so the program's own window events serve; keys do not type into our controls
// while a hook is installed (the lock keys excepted) and shortcuts do not fire; after
// Uninstall everything is as before.

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include "../../ui/ui_test_main.h"
#include "hook_test_support.h"
#include "platform/hook/desktop_hook.h"

namespace whz {
namespace {

using test::RecordingReceiver;

class KeyLogEdit : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;
  std::vector<int> pressed;

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    pressed.push_back(e->key());
    QLineEdit::keyPressEvent(e);
  }
};

class DesktopHookTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test::App(); }
  void SetUp() override {
    auto* layout = new QVBoxLayout(&window_);
    edit_ = new KeyLogEdit(&window_);
    layout->addWidget(edit_);
    shortcut_ = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), &window_);
    QObject::connect(shortcut_, &QShortcut::activated, [this] { ++shortcuts_; });
    window_.resize(300, 100);
    window_.show();
    window_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    edit_->setFocus();
  }

  // A key as the window system hands it to our window: with its XKB key code (evdev + 8).
  void WindowKey(QEvent::Type type, int key, quint32 xkbCode, bool autoRepeat = false) {
    QKeyEvent e(type, key, Qt::NoModifier, xkbCode, 0, 0, QString(), autoRepeat);
    QCoreApplication::sendEvent(window_.windowHandle(), &e);
  }
  void Deliver() { QCoreApplication::processEvents(); }
  // A click as the window system hands it to our window, on the edit.
  void Click(Qt::MouseButton button) {
    QTest::mouseClick(window_.windowHandle(), button, {}, edit_->mapTo(&window_, QPoint(5, 6)));
  }

  QWidget window_;
  KeyLogEdit* edit_ = nullptr;
  QShortcut* shortcut_ = nullptr;
  int shortcuts_ = 0;
  RecordingReceiver receiver_;
};

TEST_F(DesktopHookTest, WindowKeysBecomeRecordsAndDoNotTypeWhileInstalled) {
  CDeviceHook hook(DesktopHookPlatform());
  ASSERT_TRUE(hook.Install(HookMode::SingleKey, &receiver_));
  EXPECT_FALSE(hook.CaptureIsSessionWide());
  EXPECT_STREQ(hook.BackEndName(), "window events");

  WindowKey(QEvent::KeyPress, Qt::Key_A, 38);
  WindowKey(QEvent::KeyPress, Qt::Key_A, 38, true);    // held: a repeated press
  WindowKey(QEvent::KeyRelease, Qt::Key_A, 38, true);  // the release between repeats
  WindowKey(QEvent::KeyRelease, Qt::Key_A, 38);
  WindowKey(QEvent::KeyPress, Qt::Key_Control, 105);   // right Ctrl
  QTest::keyClick(edit_, Qt::Key_X);
  QTest::keyClick(edit_, Qt::Key_Q, Qt::ControlModifier);
  EXPECT_TRUE(receiver_.keys.empty());  // delivered from the event loop, not from the filter
  Deliver();

  ASSERT_EQ(receiver_.keys.size(), 4u);
  const std::vector<std::pair<uint32_t, uint32_t>> expected = {
      {0x1E, kHookKeyDown}, {0x1E, kHookKeyDown}, {0x1E, kHookKeyUp}, {0x1D, kHookKeyDown}};
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(receiver_.keys[i].scanCode, expected[i].first) << i;
    EXPECT_EQ(receiver_.keys[i].message, expected[i].second) << i;
  }
  EXPECT_TRUE(receiver_.keys[3].IsExtended());
  EXPECT_EQ(edit_->text(), "");
  EXPECT_TRUE(edit_->pressed.empty());
  EXPECT_EQ(shortcuts_, 0);

  // The lock keys still reach the edit.
  for (Qt::Key lock : {Qt::Key_CapsLock, Qt::Key_NumLock, Qt::Key_ScrollLock}) QTest::keyClick(edit_, lock);
  EXPECT_EQ(edit_->pressed, (std::vector<int>{Qt::Key_CapsLock, Qt::Key_NumLock, Qt::Key_ScrollLock}));

  hook.Uninstall();
  edit_->pressed.clear();
  QTest::keyClick(edit_, Qt::Key_X);
  QTest::keyClick(edit_, Qt::Key_Q, Qt::ControlModifier);
  WindowKey(QEvent::KeyPress, Qt::Key_B, 56);
  Deliver();
  EXPECT_EQ(edit_->text(), "x");
  EXPECT_EQ(shortcuts_, 1);
  EXPECT_EQ(receiver_.keys.size(), 4u);
}

TEST_F(DesktopHookTest, ButtonsOfOurWindowInRecordingModesOnly) {
  CDeviceHook hook(DesktopHookPlatform());
  ASSERT_TRUE(hook.Install(HookMode::SingleKey, &receiver_));
  Click(Qt::LeftButton);
  Deliver();
  EXPECT_TRUE(receiver_.buttons.empty());

  ASSERT_TRUE(hook.Install(HookMode::RecordAppend, &receiver_));
  const QPoint at = edit_->mapToGlobal(QPoint(5, 6)) * window_.devicePixelRatio();
  Click(Qt::LeftButton);
  Click(Qt::BackButton);
  Click(Qt::ForwardButton);
  Deliver();
  const std::vector<std::pair<uint32_t, uint32_t>> expected = {
      {kHookLeftDown, 0}, {kHookLeftUp, 0}, {kHookXDown, 1}, {kHookXUp, 1}, {kHookXDown, 2}, {kHookXUp, 2}};
  ASSERT_EQ(receiver_.buttons.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(receiver_.buttons[i].message, expected[i].first) << i;
    EXPECT_EQ(receiver_.buttons[i].xbutton, expected[i].second) << i;
    EXPECT_EQ(receiver_.buttons[i].x, at.x()) << i;
    EXPECT_EQ(receiver_.buttons[i].y, at.y()) << i;
  }
  hook.Uninstall();
  Click(Qt::LeftButton);
  Deliver();
  EXPECT_EQ(receiver_.buttons.size(), expected.size());
}

}  // namespace
}  // namespace whz
