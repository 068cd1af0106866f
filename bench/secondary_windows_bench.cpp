// The settings window and the language switch on the offscreen platform, with the main window
// built and every device page made (four simulated devices attached):
//   open settings:    the "setbtn" click until the window is shown with its page listed,
//                     painted                                                   target <= 100 ms
//   language switch:  one language to the other with the settings window open  target <= 100 ms

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

#include "app/main_window.h"
#include "app/main_window_defs.h"
#include "controls/custom_controls.h"
#include "devices/device_registration.h"
#include "hid/hid_backend.h"
#include "panels/device_option/device_option.h"
#include "panels/device_profile/device_profile.h"
#include "sim/sim_backend.h"
#include "ui/resource_manager.h"
#include "windows/set_wnd.h"

namespace whz {
namespace {

QApplication& App() {
  static int argc = 1;
  static char name[] = "whz04_secondary_bench";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// The main window over four simulated devices, built once for the whole run.
CMainWnd& Window() {
  static QTemporaryDir home;
  static std::unique_ptr<CMainWnd> window;
  static std::vector<std::shared_ptr<SimDevice>> devices;
  if (window) return *window;
  App();
  qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
  qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
  qputenv("XDG_CACHE_HOME", home.filePath("cache").toUtf8());
  qputenv("WHZ04_DATA_DIR", WHZ04_SOURCE_DIR "/resources/DefaultData/");
  auto& resources = CResourceManager::GetInstance();
  resources.SetSkinFolder(WHZ04_SOURCE_DIR "/resources/skin");
  resources.LoadResourceIndex("res.xml");
  RegisterCustomControls();
  RegisterDeviceControls();
  RegisterSelectorControls();
  RegisterDeviceProfileControl();
  auto sim = std::make_shared<SimBackend>();
  SetHidBackends({sim});
  int serial = 0;
  for (const SimDeviceModel& model : {KeyboardModel(), MouseModel(), MousePadModel(), HeadsetModel()})
    devices.push_back(sim->Attach(model, "B" + std::to_string(++serial)));
  MainWindowOptions options;
  options.runUpdateCheck = false;
  options.useTray = false;
  options.discovery.useUdev = false;
  options.updateConfig = UpdateConfig{};  // no server: nothing leaves the machine
  bool firstPass = false;
  options.onFirstPass = [&firstPass] { firstPass = true; };
  window = std::make_unique<CMainWnd>(options);
  window->CreateMainWindow();
  if (!QTest::qWaitFor([&] { return firstPass && window->CountVisibleDevices() == 4; }, 20000))
    std::fprintf(stderr, "the simulated devices did not all come up\n");
  QTest::qWait(700);  // the devices read themselves and fill their pages
  return *window;
}

void BM_OpenSettingsWindow(benchmark::State& state) {
  CMainWnd& window = Window();
  TNotifyUI click;
  click.sType = notify::kClick;
  click.pSender = window.GetPaintManager().FindControl(mainwnd::kSetButton);
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    window.Notify(click);
    CSetWnd* settings = window.SettingsWindow();
    while (settings->Session() == nullptr) QCoreApplication::processEvents();
    settings->GetHWND()->repaint();
    state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
    settings->Close(0);
    QCoreApplication::processEvents();
  }
}
BENCHMARK(BM_OpenSettingsWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_LanguageSwitch(benchmark::State& state) {
  CMainWnd& window = Window();
  window.OpenSettingsWindow(false);
  while (window.SettingsWindow()->Session() == nullptr) QCoreApplication::processEvents();
  window.ShowDeviceNotice(mainwnd::kNoticeNoPermission);
  int index = 0;
  for (auto _ : state) {
    index = 1 - index;
    QElapsedTimer clock;
    clock.start();
    window.SendMessage(mainwnd::kMsgLanguage, static_cast<UiWParam>(index));
    window.GetHWND()->repaint();
    window.SettingsWindow()->GetHWND()->repaint();
    state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
  }
  window.SettingsWindow()->Close(0);
}
BENCHMARK(BM_LanguageSwitch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace whz
