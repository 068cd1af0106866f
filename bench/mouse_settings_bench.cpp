// Latency of one DPI edit on the mouse page: from the slider's "valuechanged" notification
// (routing, profile model, profile file, settings block) to the last reply of the session,
// with the simulated mouse answering each report after a set delay (argument, ms). With a
// delay of 0 the time is the host-side cost alone. The "budget_ms" counter is the sum of the
// report times plus the 10 ms wait before the session ends; the target is within 10 % of it.
// The protocol-only variant leaves out the page, the routing and the profile file.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <memory>

#include "app/routing/device_actions.h"
#include "common/log.h"
#include "controls/custom_controls.h"
#include "devices/device_registration.h"
#include "devices/mouse/orvane_mouse_device.h"
#include "sim/sim_backend.h"
#include "ui/basic_controls.h"
#include "ui/dialog_builder.h"
#include "ui/paint_manager.h"
#include "ui/resource_manager.h"

namespace whz {
namespace {

constexpr int kReportsPerEdit = 4;  // BeginSession, two WriteSettings chunks, EndSession

QApplication& App() {
  static int argc = 1;
  static char name[] = "mouse_settings_bench";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

struct Host : IRouteHost {
  COrvaneUSBDevice* SelectedDevice() override { return device; }
  int ScreenWidth() const override { return 1920; }
  int ScreenHeight() const override { return 1080; }
  int ShowMessage(const std::string&, bool, bool) override { return 0; }
  std::string Translate(const std::string& key) const override { return key; }
  std::string AskProfileOpenPath() override { return {}; }
  std::string AskProfileSavePath() override { return {}; }
  void StartProfileSwitchTimer() override {}
  void SetEditingState(int) override {}
  LaunchResult OpenSettingsPage(SettingsPage) override { return {}; }
  void ShowNotice(const std::string&) override {}
  void ClearNotice(const std::string&) override {}
  std::vector<COrvaneUSBDevice*> AllDevices() override { return {device}; }
  void StartLightSync(const SyncState&) override {}
  void ShowSyncedDevices() override {}
  COrvaneUSBDevice* device = nullptr;
};

// A ready mouse page over a simulated mouse answering after delayMs per report.
struct MousePage {
  explicit MousePage(uint32_t delayMs) {
    SetDebugLogEnabled(false);
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    qputenv("WHZ04_DATA_DIR", WHZ04_SOURCE_DIR "/resources/DefaultData/");
    RegisterCustomControls();
    RegisterDeviceControls();
    CResourceManager::GetInstance().SetSkinFolder(WHZ04_SOURCE_DIR "/resources/skin");
    SetHidBackends({backend});
    device->SetRecording(false);
    pm.Init(&window);
    CDialogBuilder builder;
    CControlUI* root = builder.Create("XML\\DeviceXml\\mousedevice.xml", nullptr, &pm);
    root->GetWidget()->setParent(&window);
    page = static_cast<COrvaneMouseDevice*>(root->GetInterface(COrvaneMouseDevice::kClassName));
    page->SetModelName("mouse");
    page->SetFolderName("mouse");
    page->SetProfileId("bench");
    DeviceSlot slot;
    slot.kind = kKindMouse;
    page->SetIdentity(slot);
    page->InitDeviceView();
    page->OpenCommandChannel(device->CommandPath());
    page->ReadDeviceState();
    page->LoadProfile();
    page->RefreshView();
    device->WithFirmware([delayMs](SimFirmware& f) { f.SetAnswerDelay(delayMs); });
    host.device = page;
    slider = static_cast<CSliderUI*>(page->FindSubControl("DPI_slider_2")->GetInterface("Slider"));
  }
  ~MousePage() {
    page->Shutdown();
    SetHidBackends({});
  }

  QApplication& app = App();  // before any widget
  QTemporaryDir home;
  std::shared_ptr<SimBackend> backend = std::make_shared<SimBackend>(SimBackend::Clock::Real);
  std::shared_ptr<SimDevice> device = backend->Attach(MouseModel(), "BENCH2");
  QWidget window;
  CPaintManagerUI pm;
  COrvaneMouseDevice* page = nullptr;
  CSliderUI* slider = nullptr;
  Host host;
  DeviceRouteActions actions{host};
};

void SetBudget(benchmark::State& state, uint32_t delayMs) {
  state.counters["budget_ms"] =
      kReportsPerEdit * delayMs + static_cast<double>(CCommandChannel::kEndSessionDelayMs);
}

// The iteration time ends with the last reply: the firmware's handling of EndSession plus the
// reply's delay. "whole_ms" is the whole handler, with the profile file written after.
void BM_DpiEditFromNotification(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const auto delayMs = static_cast<uint32_t>(state.range(0));
  MousePage mouse(delayMs);
  std::atomic<int64_t> endHandledNs{0};
  mouse.device->SetFrameObserver([&endHandledNs](const SimFrameRecord& frame) {
    if (frame.command == frame::kEndSession) {
      endHandledNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         Clock::now().time_since_epoch()).count();
    }
  });
  int value = 20;
  double wholeSeconds = 0;
  for (auto _ : state) {
    value = value == 20 ? 40 : 20;
    mouse.slider->SetValue(value);
    const auto start = Clock::now();
    mouse.actions.Route("valuechanged", "DPI_slider_2");
    const auto end = Clock::now();
    const int64_t startNs =
        std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count();
    state.SetIterationTime(static_cast<double>(endHandledNs - startNs) * 1e-9 + delayMs * 1e-3);
    wholeSeconds += std::chrono::duration<double>(end - start).count();
  }
  mouse.device->SetFrameObserver(nullptr);
  if (mouse.page->Profile().GetDpiStages()[2].x != value) state.SkipWithError("not stored");
  SetBudget(state, delayMs);
  state.counters["whole_ms"] = 1e3 * wholeSeconds / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DpiEditFromNotification)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_SettingsWriteProtocolOnly(benchmark::State& state) {
  const auto delayMs = static_cast<uint32_t>(state.range(0));
  MousePage mouse(delayMs);
  MouseSettingsSource source;
  source.stages.resize(5);
  for (auto _ : state) {
    const MouseSettingsBlock block = EncodeMouseSettings(source, {0, 1, 1920, 1080});
    if (mouse.page->Protocol().WriteSettings(block, 0) != 1) state.SkipWithError("write failed");
  }
  SetBudget(state, delayMs);
}
BENCHMARK(BM_SettingsWriteProtocolOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace whz
