#include "app/startup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <string>

#include "app/fonts.h"
#include "app/main_window.h"
#include "app/main_window_defs.h"
#include "windows/about_wnd.h"
#include "windows/set_wnd.h"
#include "windows/skin_frame.h"
#include "common/log.h"
#include "controls/custom_controls.h"
#include "devices/device_registration.h"
#include "panels/device_option/device_option.h"
#include "panels/device_profile/device_profile.h"
#include "platform/os/app_bus.h"
#include "platform/os/power_events.h"
#include "platform/os/single_instance.h"
#include "profile/folders.h"
#include "ui/resource_manager.h"

namespace whz {
namespace {

// After the first pass the devices read themselves (500 ms) and fill their pages; the
// screenshot waits for that.
constexpr int kScreenshotDelayMs = 900;
constexpr int kKeyClickRetryMs = 50;
constexpr int kKeyClickTries = 16;
// --open waits for the fit to the screen (timer 1011), so the window takes the final DPI.
constexpr int kOpenDelayMs = 300;

void Fail(const std::string& why) { std::fprintf(stderr, "whz04: %s\n", why.c_str()); }

bool LoadSkin() {
  const std::string folder = ResourceFolder("skin");
  CResourceManager& resources = CResourceManager::GetInstance();
  resources.SetSkinFolder(folder);
  if (!resources.LoadResourceIndex("res.xml")) {
    Fail("cannot read the skin index res.xml in '" + folder + "' (is the skin folder installed?)");
    return false;
  }
  if (resources.FindSkinUiFile(mainwnd::kMainSkin).empty()) {
    Fail(std::string("the skin folder '") + folder + "' has no main window skin " + mainwnd::kMainSkin);
    return false;
  }
  RegisterCustomControls();
  RegisterDeviceControls();
  RegisterSelectorControls();
  RegisterDeviceProfileControl();
  return true;
}

// Opens the window --open names once the main window has been fitted to its screen.
void OpenNamedWindow(CMainWnd& window, const std::string& name) {
  QTimer::singleShot(kOpenDelayMs, window.GetHWND(), [&window, name] {
    if (name == "settings") window.OpenSettingsWindow(true);
    else if (name == "about") window.OpenAboutWindow();
    else if (name == "skin") window.OpenSkinPicker();
  });
}

// The window --open names, else the main window.
QWidget* ShownWindow(CMainWnd& window, const std::string& name) {
  WindowImplBase* shown = nullptr;
  if (name == "settings") shown = window.SettingsWindow();
  else if (name == "about") shown = window.AboutWindow();
  else if (name == "skin") shown = window.SkinPicker();
  return shown != nullptr && shown->GetHWND() != nullptr ? shown->GetHWND() : window.GetHWND();
}

// Renders the window to path once the devices had time to fill their pages (and the
// settings window its check), then ends.
// The device reads its keys shortly after it appeared: the click is tried until it takes.
void ClickKeyWhenReady(CMainWnd& window, int key, int tries) {
  if (window.ClickDeviceKey(key) || tries <= 1) return;
  QTimer::singleShot(kKeyClickRetryMs, window.GetHWND(), [&window, key, tries] { ClickKeyWhenReady(window, key, tries - 1); });
}

void ScheduleScreenshot(CMainWnd& window, const std::string& path, const std::string& open, int& exitCode) {
  QTimer::singleShot(kScreenshotDelayMs, window.GetHWND(), [&window, path, open, &exitCode] {
    const QPixmap shot = ShownWindow(window, open)->grab();
    if (shot.isNull() || !shot.save(QString::fromStdString(path), "PNG")) {
      Fail("cannot write the screenshot to '" + path + "'");
      exitCode = 1;
    }
    window.Exit();
  });
}

}  // namespace

int RunWindowedProgram(int& argc, char** argv, const CommandLine& commandLine) {
  QElapsedTimer clock;
  clock.start();
  QApplication app(argc, argv);
  DebugLog("start: application %lld ms", static_cast<long long>(clock.elapsed()));
  QApplication::setApplicationName("whz04");
  QApplication::setQuitOnLastWindowClosed(false);

  // A screenshot run is a report: it neither takes nor asks the running instance.
  SingleInstance instance;
  if (commandLine.screenshot.empty() && instance.Acquire() == SingleInstance::Role::Second) {
    if (!instance.RequestActivation()) Fail("another instance runs but did not answer");
    return 0;
  }

  PrivateFonts fonts;
  // The font table names its files relative to the folder that holds "Font/".
  const std::string fontFolder = ResourceFolder("Font");
  fonts.Load(fontFolder.substr(0, fontFolder.size() - std::string("Font/").size()));
  MapSkinFontFaces(fonts);
  DebugLog("start: fonts %lld ms", static_cast<long long>(clock.elapsed()));
  if (!LoadSkin()) return 1;
  DebugLog("start: skin %lld ms", static_cast<long long>(clock.elapsed()));

  int exitCode = 0;
  MainWindowOptions options;
  options.startHidden = commandLine.hidden && commandLine.screenshot.empty();
  options.runUpdateCheck = commandLine.screenshot.empty();
  CMainWnd* windowPtr = nullptr;
  if (!commandLine.screenshot.empty() || !commandLine.open.empty() || commandLine.selectKind != 0) {
    options.onFirstPass = [&] {
      if (commandLine.selectKind != 0 &&
          !windowPtr->ShowDevicePage(commandLine.selectKind, commandLine.selectTab))
        Fail("--select: no such device is connected");
      if (commandLine.selectKey >= 0) ClickKeyWhenReady(*windowPtr, commandLine.selectKey, kKeyClickTries);
      if (!commandLine.open.empty()) OpenNamedWindow(*windowPtr, commandLine.open);
      if (!commandLine.screenshot.empty())
        ScheduleScreenshot(*windowPtr, commandLine.screenshot, commandLine.open, exitCode);
    };
  }
  auto window = std::make_unique<CMainWnd>(options);
  windowPtr = window.get();
  if (!window->CreateMainWindow()) {
    Fail("the main window could not be built from its skin (run with WHZ04_DEBUG=1 for details)");
    return 1;
  }
  window->CenterWindow();
  DebugLog("start: window built %lld ms", static_cast<long long>(clock.elapsed()));
  instance.Listen([&](const std::string&) { window->BringToFront(); });

  AppBusBridge::Handlers bus;
  bus.lightControl = [&](int w, int l) { window->OnLightControlHandOver(w, l); };
  bus.deviceTable = [&] {
    const std::vector<uint8_t> report = window->DeviceTableReport();
    return QByteArray(reinterpret_cast<const char*>(report.data()), static_cast<qsizetype>(report.size()));
  };
  bus.updaterEvent = [&](int w, int l) {
    window->PostMessage(RegisterWindowMessage(mainwnd::kUpdaterMessageName), static_cast<UiWParam>(w), l);
  };
  AppBusBridge bridge(bus);
  if (commandLine.screenshot.empty() && bridge.Start()) {
    window->SetLightControlAnnouncer([&](int w, int l) { bridge.AnnounceLightControl(w, l); });
    bridge.AnnounceLightControl(1, 1);
  }
  PowerMonitor power([&] { window->OnSystemSuspend(); }, [&] { window->OnSystemResume(); });
  if (commandLine.screenshot.empty()) power.Start();

  const int loopResult = QApplication::exec();
  window.reset();  // threads and timers stopped before the widget tree goes
  DebugLog("program ends (%d)", loopResult);
  return exitCode != 0 ? exitCode : loopResult;
}

}  // namespace whz
