// End to end on a real X server: the showcase window under Xvfb, driven by xdotool.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>
#include <optional>

#include "../common/x_server.h"
#include "showcase.h"

namespace whz {
namespace {

using test::XServer;

// Runs xdotool while the event loop keeps running; its output, or nothing on failure or after 10 s.
std::optional<QString> XDoTool(const QStringList& args) {
  // Runs xdotool and keeps the event loop running while waiting. The window must stay responsive
  // because the --sync commands wait on window state.
  QProcess process;
  QEventLoop loop;
  QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
  QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
  // The loop ends on the first of three events: the process finishes, the process fails to start
  // or run, or 10 s pass.
  QTimer::singleShot(10000, &loop, &QEventLoop::quit);
  process.start(QStringLiteral("xdotool"), args);
  loop.exec();
  // A process still running means the 10 s timer fired. It is killed and reaped before returning
  // nothing.
  if (process.state() != QProcess::NotRunning) {
    process.kill();
    process.waitForFinished();
    return std::nullopt;
  }
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) return std::nullopt;
  // search may print several window ids, one per line.
  return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Keeps the event loop running until pred holds or 5 s have passed.
template <class Pred>
bool WaitFor(Pred pred) {
  QElapsedTimer clock;
  clock.start();
  while (!pred() && clock.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  // pred is checked again, so a state reached on the last pass still counts.
  return pred();
}

TEST(XvfbEndToEnd, ClicksTypingAndFocusReachTheWindowInOrder) {
  if (QStandardPaths::findExecutable("Xvfb").isEmpty() || QStandardPaths::findExecutable("xdotool").isEmpty())
    GTEST_SKIP() << "Xvfb or xdotool is not installed";
  XServer server;
  const auto display = server.Start();
  ASSERT_TRUE(display.has_value()) << "Xvfb did not start";
  // Both variables must be set before the QApplication below exists, so that it connects to this
  // Xvfb display through xcb.
  qputenv("DISPLAY", display->c_str());
  qputenv("QT_QPA_PLATFORM", "xcb");
  {
    int argc = 1;
    char name[] = "whz04_xvfb_test";
    char* argv[] = {name, nullptr};
    // This test makes its own QApplication inside a scope instead of using App(), so the
    // application ends before the server stops.
    QApplication app(argc, argv);
    test::UseProgramSkin();
    {
      test::ShowcaseWindow w;
      // The process id makes the title unique, so the search finds only this window.
      const QString title = QStringLiteral("whz04 showcase %1").arg(getpid());
      ASSERT_TRUE(w.Create(nullptr, title.toStdString(), WindowImplBase::kFrameless, QRect(0, 0, 1360, 1040)));
      w.ShowWindow();
      const auto id = XDoTool({"search", "--sync", "--name", title});
      ASSERT_TRUE(id.has_value() && !id->isEmpty()) << "the window never mapped";
      // Only the first id of the search output is focused.
      ASSERT_TRUE(XDoTool({"windowfocus", "--sync", id->section('\n', 0, 0)}));
      ASSERT_TRUE(WaitFor([&] { return w.GetHWND()->isActiveWindow(); }));

      CPaintManagerUI& pm = w.GetPaintManager();
      auto click = [&](const char* control) {
        QWidget* widget = pm.FindControl(control)->GetWidget();
        // The control's centre in global screen coordinates, as xdotool expects.
        const QPoint at = widget->mapToGlobal(widget->rect().center());
        return XDoTool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())}) &&
               XDoTool({"click", "1"});
      };
      auto has = [&](const std::string& note) {
        return std::find(w.notes.begin(), w.notes.end(), note) != w.notes.end();
      };
      auto position = [&](const std::string& note) {
        // Returns an entry's index in notes, or the size of notes if the entry is missing.
        return std::find(w.notes.begin(), w.notes.end(), note) - w.notes.begin();
      };

      ASSERT_TRUE(click("save_btn"));
      EXPECT_TRUE(WaitFor([&] { return has("click:save_btn"); }));
      ASSERT_TRUE(click("name_edit"));
      ASSERT_TRUE(WaitFor([&] { return pm.FindControl("name_edit")->IsFocused(); }));
      ASSERT_TRUE(XDoTool({"type", "--delay", "20", "xy"}));
      EXPECT_TRUE(WaitFor([&] { return has("textchanged:name_edit"); }));
      // "My profile" is the edit's text in the skin, and the typed "xy" is appended after it.
      EXPECT_EQ(pm.FindControl("name_edit")->GetText(), "My profilexy");
      ASSERT_TRUE(click("cancel_btn"));
      ASSERT_TRUE(WaitFor([&] { return has("click:cancel_btn"); }));
      ASSERT_TRUE(has("killfocus:name_edit"));
      // Focus leaves the edit before the click on Cancel is reported, and after the typing was
      // reported.
      EXPECT_LT(position("killfocus:name_edit"), position("click:cancel_btn"));
      EXPECT_GT(position("killfocus:name_edit"), position("textchanged:name_edit"));
    }
    // The skin folder is reset while the application still exists.
    CResourceManager::GetInstance().SetSkinFolder("");
  }  // the application lets go of the display before the server stops
  // The QApplication is gone by now, so the server stops with no client left.
  server.Stop();
}

}  // namespace
}  // namespace whz
