// The hook as the program uses it on an X11 desktop, on a private Xvfb: Qt on the xcb
// platform, so the desktop's hook reads the session's raw events; a focused edit of ours does
// not take the keys while the hook is installed, and does again after Uninstall.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QVBoxLayout>

#include "../../common/x_server.h"
#include "hook_test_support.h"
#include "platform/hook/desktop_hook.h"

namespace whz {
namespace {

// Keeps the event loop running until pred holds or 10 s have passed.
template <class Pred>
bool WaitFor(Pred pred) {
  QElapsedTimer clock;
  clock.start();
  while (!pred() && clock.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return pred();
}

// xdotool with the event loop running (our window must answer the X server meanwhile).
bool XDo(const QStringList& args) {
  QProcess process;
  process.start(QStringLiteral("xdotool"), args);
  if (!WaitFor([&] { return process.state() == QProcess::NotRunning; })) {
    process.kill();
    process.waitForFinished();
    return false;
  }
  return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

TEST(XcbHook, SessionEventsReachTheReceiverAndOurEditTakesNoKeysMeanwhile) {
  if (!test::HaveProgram("Xvfb") || !test::HaveProgram("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
  test::XServer server;
  const auto display = server.Start();
  ASSERT_TRUE(display.has_value()) << "Xvfb did not start";
  qputenv("DISPLAY", display->c_str());
  qputenv("QT_QPA_PLATFORM", "xcb");
  int argc = 1;
  char name[] = "whz04_xcb_hook_test";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  {
    QWidget window;
    auto* edit = new QLineEdit(&window);
    (new QVBoxLayout(&window))->addWidget(edit);
    const QString title = QStringLiteral("whz04 hook %1").arg(getpid());
    window.setWindowTitle(title);
    window.resize(300, 80);
    window.show();
    ASSERT_TRUE(XDo({"search", "--sync", "--name", title, "windowfocus", "--sync"}));
    ASSERT_TRUE(WaitFor([&] { return window.isActiveWindow(); }));
    edit->setFocus();

    test::RecordingReceiver receiver;
    CDeviceHook hook(DesktopHookPlatform());
    ASSERT_TRUE(hook.Install(HookMode::RecordAppend, &receiver));
    EXPECT_TRUE(hook.CaptureIsSessionWide());
    EXPECT_STREQ(hook.BackEndName(), "XInput2");

    ASSERT_TRUE(XDo({"key", "a", "mousemove", "--sync", "20", "30", "click", "9", "key", "Caps_Lock", "key", "b"}));
    ASSERT_TRUE(WaitFor([&] { return receiver.keys.size() >= 6; }));
    std::vector<uint32_t> scans;
    for (const HookKeyRecord& k : receiver.keys)
      if (k.IsPress()) scans.push_back(k.scanCode);
    EXPECT_EQ(scans, (std::vector<uint32_t>{0x1E, 0x3A, 0x30}));
    ASSERT_EQ(receiver.buttons.size(), 2u);
    EXPECT_EQ(receiver.buttons[0].xbutton, 2u);
    EXPECT_EQ(receiver.buttons[0].x, 20);
    EXPECT_EQ(receiver.buttons[0].y, 30);
    EXPECT_EQ(edit->text(), "");

    const size_t atUninstall = receiver.keys.size();
    hook.Uninstall();
    ASSERT_TRUE(XDo({"key", "Caps_Lock", "key", "c"}));
    EXPECT_TRUE(WaitFor([&] { return edit->text() == "c"; })) << edit->text().toStdString();
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.keys.size(), atUninstall);
  }
}

}  // namespace
}  // namespace whz
