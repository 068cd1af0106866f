#include "app/script/script_local.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <memory>

#include "app/demo.h"
#include "app/main_window.h"
#include "app/script/script_service.h"
#include "app/skin_loading.h"
#include "common/log.h"
#include "devices/orvane_usb_device.h"

namespace whz {
namespace {

// The devices read themselves 500 ms after they are found; a slow link takes longer.
constexpr int kReadyTimeoutMs = 10000;
constexpr int kReadyPollMs = 10;

// Every connected device has read itself (a device that is not connected is not waited for).
bool AllReady(const CMainWnd& window) {
  for (const DeviceEntry& e : window.Devices()) {
    if (e.device->CommandChannel().IsOpen() && !IsScriptReady(e)) return false;
  }
  return true;
}

// Qt's own warnings (the offscreen platform's) are diagnostics here, not output.
void QtMessagesToDebugLog(QtMsgType, const QMessageLogContext&, const QString& text) {
  DebugLog("qt: %s", text.toUtf8().constData());
}

}  // namespace

ScriptResult RunHeadlessScript(int& argc, char** argv, const ScriptCommand& command) {
  LoadDeviceTableOverrideAtStart();
  if (command.demo) AttachDemoDevices();
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler(QtMessagesToDebugLog);
  QApplication app(argc, argv);
  QApplication::setApplicationName("whz04");
  QApplication::setQuitOnLastWindowClosed(false);
  if (!LoadSkinAndControls()) return ScriptResult::Error(ScriptStatus::Failed, "the skin cannot be loaded");

  bool firstPass = false;
  MainWindowOptions options;
  options.startHidden = true;
  options.runUpdateCheck = false;
  options.useTray = false;
  options.onFirstPass = [&firstPass] { firstPass = true; };
  auto window = std::make_unique<CMainWnd>(options);
  if (!window->CreateMainWindow())
    return ScriptResult::Error(ScriptStatus::Failed, "the main window could not be built from its skin");

  QEventLoop loop;
  QTimer poll;
  QElapsedTimer waited;
  waited.start();
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if ((firstPass && AllReady(*window)) || waited.elapsed() > kReadyTimeoutMs) loop.quit();
  });
  poll.start(kReadyPollMs);
  loop.exec();
  poll.stop();

  ScriptService service(*window);
  ScriptResult result = RunScriptCommand(service, command);
  window.reset();  // threads and timers stopped, devices closed
  return result;
}

}  // namespace whz
