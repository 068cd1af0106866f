// From a band slider's release to the gain active in the sound server: HeadsetAudio::SetEqBand
// with the equaliser on (the stage is loaded again with the new gains, and the call returns
// when the server has it). Needs a sound server of its own:
//   tests/platform/audio/with_pulse.sh build/normal/bench/headset_audio_bench
// Reports the median and the 95th percentile of single releases.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "devices/headset/protocol/headset_audio.h"
#include "platform/audio/pulse_client.h"

namespace {

constexpr const char* kProps = "device.bus=usb device.vendor.id=abcd device.product.id=6533";

void BM_BandReleaseToActiveGain(benchmark::State& state) {
  using namespace whz;
  const auto folder = std::filesystem::temp_directory_path() / "whz04-audio-bench";
  std::filesystem::create_directories(folder);
  setenv("WHZ04_AUDIO_STATE", (folder / "state.json").c_str(), 1);
  setenv("WHZ04_HEADSET_USB_IDS", "abcd:6533", 1);
  audio::PulseClient pulse;
  if (!pulse.Connect()) {
    state.SkipWithError("no sound server (run through tests/platform/audio/with_pulse.sh)");
    return;
  }
  std::vector<uint32_t> modules = {
      pulse.LoadModule("module-null-sink", std::string("sink_name=hs_out sink_properties='") + kProps + "'"),
      pulse.LoadModule("module-null-sink", "sink_name=hs_mic_raw"),
      pulse.LoadModule("module-remap-source",
                       std::string("master=hs_mic_raw.monitor source_name=hs_in source_properties='") + kProps + "'")};
  {
    CRi6533Profiledata profile;
    profile.SetDefaultPath(std::string(WHZ04_SOURCE_DIR) + "/resources/DefaultData/HD.Json");
    profile.SetProfilePath((folder / "HD.Json").string());
    profile.LoadSection((folder / "HD.Json").string());
    HeadsetAudio audio(profile, [] {});
    audio.InitAudio(std::string(WHZ04_BINARY_DIR) + "/bin/SDK/libosConfLib.so");
    audio.SetEqPreset(1);
    std::vector<double> ms;
    int gain = 0;
    for (auto _ : state) {
      gain = gain == 5 ? -5 : 5;
      const auto start = std::chrono::steady_clock::now();
      audio.SetEqBand(3, gain);
      ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p95_ms"] = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
  }
  for (auto it = modules.rbegin(); it != modules.rend(); ++it) pulse.UnloadModule(*it);
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_BandReleaseToActiveGain)->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace
