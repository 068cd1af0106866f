// The keyboard: the CPU of its three preview threads (main keys, 15-LED zone, 6-LED zone) in a
// few modes with a pump standing in for the selector item's 50 ms preview timer, and the
// wake-ups while the picture is hidden; painting 20 custom colour keys on the simulated keyboard
// answering after 1 ms per report (frames and time to the last reply); the whole key table
// written at the same answer time.
// WHZ04_BENCH_SECONDS sets each run's length (default 5 s).

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "devices/engine/device_protocol.h"
#include "devices/keyboard/protocol/keyboard_engine.h"
#include "devices/keyboard/protocol/keyboard_protocol.h"
#include "sim/sim_backend.h"

namespace whz {
namespace {

namespace lb = light_byte;

double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

int RunSeconds() {
  const char* text = std::getenv("WHZ04_BENCH_SECONDS");
  const int seconds = text != nullptr ? std::atoi(text) : 5;
  return seconds > 0 ? seconds : 5;
}

struct Rig {
  std::shared_ptr<SimBackend> backend = std::make_shared<SimBackend>(SimBackend::Clock::Real);
  std::shared_ptr<SimDevice> device;
  KeyboardEngine engine;

  Rig(uint8_t mode, uint8_t zoneMode) {
    SetHidBackends({backend});
    device = backend->Attach(KeyboardModel(), "KB1");
    device->SetRecording(false);
    DeviceSlot slot;
    slot.kind = kKindKeyboard;
    engine.SetIdentity(slot);
    engine.SetLedCount(126);
    engine.OpenCommandChannel(device->CommandPath());
    LightSetting main, logo, strip;
    main[lb::kMode] = mode;
    main[lb::kBrightness] = 4;
    main[lb::kSpeed] = 4;
    main[lb::kMultiColour] = 1;
    logo[lb::kLogoZone + lb::kMode] = zoneMode;
    logo[lb::kLogoZone + lb::kBrightness] = 4;
    logo[lb::kLogoZone + lb::kSpeed] = 4;
    strip[lb::kStripZone + lb::kMode] = zoneMode;
    strip[lb::kStripZone + lb::kBrightness] = 4;
    strip[lb::kStripZone + lb::kSpeed] = 4;
    engine.SetLightSetting(0, main);
    engine.SetLightSetting(1, logo);
    engine.SetLightSetting(2, strip);
    engine.ResetEffects(mode);
    engine.StartLightThread();
  }
  ~Rig() {
    engine.Shutdown();
    SetHidBackends({});
  }
};

// Runs the rig with the preview shown or hidden; the pump reads every value as the page does.
void MeasurePreview(benchmark::State& state, uint8_t mode, uint8_t zoneMode, bool shown) {
  for (auto _ : state) {
    Rig rig(mode, zoneMode);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the first draw
    rig.engine.SetPreviewShown(shown);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const uint64_t passesStart = rig.engine.Passes();
    const double cpuStart = ProcessCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    auto next = start;
    uint64_t sum = 0;
    while (next < start + std::chrono::seconds(RunSeconds())) {
      next += std::chrono::milliseconds(device::kLightFrameMs);
      std::this_thread::sleep_until(next);
      if (!shown) continue;
      for (int i = 0; i < 126; ++i) sum += rig.engine.GetLedValue(i);
      for (int i = 0; i < kZoneALeds; ++i) sum += rig.engine.Leds().GetZoneA(i);
      for (int i = 0; i < kZoneBLeds; ++i) sum += rig.engine.Leds().GetZoneB(i);
    }
    benchmark::DoNotOptimize(sum);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["cpu_pct_of_one_core"] = 100.0 * (ProcessCpuSeconds() - cpuStart) / wall;
    state.counters["steps_per_s"] = double(rig.engine.Passes() - passesStart) / wall;
  }
}

// 20 keys painted in one page write, the simulator answering each report after 1 ms.
void BM_Paint20Keys(benchmark::State& state) {
  auto backend = std::make_shared<SimBackend>(SimBackend::Clock::Real);
  SetHidBackends({backend});
  auto device = backend->Attach(KeyboardModel(), "KB1");
  device->WithFirmware([](SimFirmware& f) { f.SetAnswerDelay(1); });
  CCommandChannel channel;
  channel.Interface().Open(device->CommandPath(), true, true, true, false);
  channel.SetOpen(true);
  KeyboardProtocol protocol(channel);
  protocol.ReadDeviceState();
  LedBank leds;
  leds.SetCount(126);
  uint64_t frames = 0;
  for (auto _ : state) {
    device->WithFirmware([](SimFirmware& f) { f.ClearFrames(); });
    for (int key = 30; key < 50; ++key) leds.Set(key, PackLed(200, 100, 50, 255));
    const CustomPage page = BuildCustomPage(leds, protocol.Maps().ledMap, false);
    if (protocol.WriteCustomPage(page, 2, 5) != 1) state.SkipWithError("page not written");
    frames = device->WithFirmware([](SimFirmware& f) { return f.Frames().size(); });
  }
  state.counters["frames"] = double(frames);
  SetHidBackends({});
}

// The whole key table written (the key panel's "save to device"), the simulator answering each
// report after 1 ms.
void BM_WriteKeyTable(benchmark::State& state) {
  auto backend = std::make_shared<SimBackend>(SimBackend::Clock::Real);
  SetHidBackends({backend});
  auto device = backend->Attach(KeyboardModel(), "KB1");
  device->WithFirmware([](SimFirmware& f) { f.SetAnswerDelay(1); });
  CCommandChannel channel;
  channel.Interface().Open(device->CommandPath(), true, true, true, false);
  channel.SetOpen(true);
  KeyboardProtocol protocol(channel);
  if (protocol.ReadDeviceState() != 1) state.SkipWithError("no device state");
  std::vector<KeyAssignment> keys;
  for (size_t k = 0; k < keyboard_memory::kLogicalKeys; ++k) {
    const auto& f = keyboard_memory::kDefaultFunctions[k];
    const KeyFunction factory{f.type, f.p1, f.p2};
    keys.push_back({static_cast<uint16_t>(k), factory, static_cast<uint16_t>(k), factory});
  }
  keys[64].current = {0x20, 0x01, 0x06};  // A sends Ctrl+C
  uint64_t frames = 0;
  for (auto _ : state) {
    device->WithFirmware([](SimFirmware& f) { f.ClearFrames(); });
    if (protocol.WriteKeyTable(keys, 0) != 1) state.SkipWithError("key table not written");
    frames = device->WithFirmware([](SimFirmware& f) { return f.Frames().size(); });
  }
  state.counters["frames"] = double(frames);
  SetHidBackends({});
}

void BM_ColumnWaveAndZoneWaves(benchmark::State& s) { MeasurePreview(s, 1, 0, true); }
void BM_RippleAndZoneTravel(benchmark::State& s) { MeasurePreview(s, 8, 2, true); }
void BM_PerKeyBreathingAndZoneBreathing(benchmark::State& s) { MeasurePreview(s, 15, 1, true); }
void BM_StaticKeysAndZones(benchmark::State& s) { MeasurePreview(s, 6, 4, true); }
void BM_ColumnWaveHidden(benchmark::State& s) { MeasurePreview(s, 1, 0, false); }

BENCHMARK(BM_ColumnWaveAndZoneWaves)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_RippleAndZoneTravel)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_PerKeyBreathingAndZoneBreathing)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_StaticKeysAndZones)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_ColumnWaveHidden)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_Paint20Keys)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteKeyTable)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace whz
