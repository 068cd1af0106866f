// CPU cost of the device engines: four simulated devices (keyboard, mouse, mouse pad, headset)
// with their light threads running and a frame pump standing in for the selector items' 50 ms
// timers. Reports the process's CPU time (getrusage) as a share of one core over the run.
// WHZ04_BENCH_SECONDS sets the run length (default 10 s).

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "devices/engine/device_engine.h"
#include "devices/engine/device_protocol.h"
#include "devices/engine/light_sync.h"
#include "sim/sim_backend.h"

namespace whz {
namespace {

double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

int RunSeconds() {
  const char* text = std::getenv("WHZ04_BENCH_SECONDS");
  const int seconds = text != nullptr ? std::atoi(text) : 10;
  return seconds > 0 ? seconds : 10;
}

struct Kind {
  SimDeviceModel (*model)();
  uint16_t kind;
  int leds;
  uint8_t animatedMode;  // a software effect of the kind's mode table
  uint8_t staticMode;
};

const Kind kKinds[] = {
    {KeyboardModel, kKindKeyboard, 126, 2, 3},  // breathing / static
    {MouseModel, kKindMouse, 6, 1, 3},          // spectrum
    {MousePadModel, kKindMousePad, 15, 2, 3},   // breathing, plus per-LED breathing
    {HeadsetModel, kKindHeadset, 13, 4, 3},     // flash
};

struct Rig {
  std::shared_ptr<SimBackend> backend = std::make_shared<SimBackend>(SimBackend::Clock::Real);
  std::vector<std::shared_ptr<SimDevice>> devices;
  std::vector<std::unique_ptr<DeviceEngine>> engines;

  explicit Rig(bool animated) {
    SetHidBackends({backend});
    int serial = 0;
    for (const Kind& k : kKinds) {
      auto device = backend->Attach(k.model(), "B" + std::to_string(++serial));
      device->SetRecording(false);
      auto engine = std::make_unique<DeviceEngine>(EngineConfigForKind(k.kind));
      DeviceSlot slot;
      slot.kind = k.kind;
      engine->SetIdentity(slot);
      engine->SetLedCount(k.leds);
      engine->OpenCommandChannel(device->CommandPath());
      LightSetting s;
      s[light_byte::kMode] = animated ? k.animatedMode : k.staticMode;
      s[light_byte::kBrightness] = 4;
      s[light_byte::kSpeed] = 4;
      s[light_byte::kMultiColour] = 1;
      engine->SetLightSetting(0, s);
      if (animated && k.kind == kKindMousePad) {
        LightSetting led;
        led[light_byte::kPresent] = 1;
        led[light_byte::kBrightness] = 4;
        engine->LoadLedLightSettings(std::vector<LightSetting>(5, led));
      }
      engine->StartLightThread();
      devices.push_back(device);
      engines.push_back(std::move(engine));
    }
  }
  ~Rig() {
    for (auto& e : engines) e->Shutdown();
    engines.clear();
    SetHidBackends({});
  }
};

// Runs the rig for the configured time; with frames, one frame per device every 50 ms.
void Measure(benchmark::State& state, bool animated, bool frames) {
  for (auto _ : state) {
    Rig rig(animated);
    const double cpuStart = ProcessCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::seconds(RunSeconds());
    auto next = start;
    uint64_t sent = 0;
    while (next < end) {
      next += std::chrono::milliseconds(device::kLightFrameMs);
      std::this_thread::sleep_until(next);
      if (!frames) continue;
      for (auto& engine : rig.engines) sent += engine->SendLightFrame() == FrameResult::Sent;
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["cpu_pct_of_one_core"] = 100.0 * (ProcessCpuSeconds() - cpuStart) / wall;
    state.counters["frames_per_s"] = double(sent) / wall;
  }
}

// The same-mode sync engine driving the mouse, the pad and the headset (a breathing effect at
// speed 4, the busiest of its types); their light threads stand aside.
void MeasureSync(benchmark::State& state, bool frames) {
  for (auto _ : state) {
    Rig rig(true);
    LightSyncEngine sync;
    std::vector<DeviceEngine*> driven;
    for (auto& engine : rig.engines) {
      if (engine->Kind() == kKindKeyboard) continue;
      engine->SetLightSynced(true);
      driven.push_back(engine.get());
    }
    sync.SetDevices(driven);
    LightSetting source;
    source[light_byte::kBrightness] = 4;
    source[light_byte::kSpeed] = 4;
    source[light_byte::kMultiColour] = 1;
    sync.SetState(SyncStateOf(SyncType::Breathe, source));
    std::jthread thread([&sync](std::stop_token stop) { sync.Run(stop); });
    const double cpuStart = ProcessCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    auto next = start;
    uint64_t sent = 0;
    while (next < start + std::chrono::seconds(RunSeconds())) {
      next += std::chrono::milliseconds(device::kLightFrameMs);
      std::this_thread::sleep_until(next);
      if (!frames) continue;
      for (DeviceEngine* engine : driven) sent += engine->SendLightFrame() == FrameResult::Sent;
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["cpu_pct_of_one_core"] = 100.0 * (ProcessCpuSeconds() - cpuStart) / wall;
    state.counters["frames_per_s"] = double(sent) / wall;
    thread.request_stop();
  }
}

void BM_AnimatedEffectsWithFrames(benchmark::State& s) { Measure(s, true, true); }
void BM_SyncEngineOnly(benchmark::State& s) { MeasureSync(s, false); }
void BM_SyncEngineWithFrames(benchmark::State& s) { MeasureSync(s, true); }
void BM_AnimatedEffectsEngineOnly(benchmark::State& s) { Measure(s, true, false); }
void BM_StaticColoursWithFrames(benchmark::State& s) { Measure(s, false, true); }
void BM_StaticColoursEngineOnly(benchmark::State& s) { Measure(s, false, false); }

BENCHMARK(BM_AnimatedEffectsWithFrames)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_AnimatedEffectsEngineOnly)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_StaticColoursWithFrames)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_StaticColoursEngineOnly)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_SyncEngineOnly)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_SyncEngineWithFrames)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace whz
