// SaveProfile of the largest profile (the keyboard's) while the user drags a slider: every
// step changes the brightness and saves the whole profile through the atomic write.
// Run: build/normal/bench/bench_profile_save --benchmark_repetitions=1
//      (reports p50/p95/p99 of one save in ms as counters)

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include <benchmark/benchmark.h>

#include "profile/folders.h"
#include "profile/json_file.h"
#include "profile/profile_data.h"

namespace {

struct BenchFolder {
  BenchFolder() {
    // A folder on the same disk as the build (not a tmpfs), so fsync costs what it costs.
    std::string pattern = std::string(WHZ04_SOURCE_DIR) + "/build/bench-profile-XXXXXX";
    root = ::mkdtemp(pattern.data());
    ::setenv("XDG_DATA_HOME", root.c_str(), 1);
    ::setenv("WHZ04_DATA_DIR", (std::string(WHZ04_SOURCE_DIR) + "/resources/DefaultData").c_str(), 1);
  }
  ~BenchFolder() { std::filesystem::remove_all(root); }
  std::string root;
};

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(p * static_cast<double>(v.size() - 1))];
}

void BM_SaveKeyboardProfile(benchmark::State& state) {
  BenchFolder folder;
  whz::CKeyboardProfiledata profile;
  profile.SetDefaultPath(whz::DefaultProfilePath("keyboard"));
  profile.SetProfilePath(whz::UserDeviceFolder("keyboard") + "bench.Json");
  profile.LoadSection(profile.GetProfilePath());
  whz::LightSetting light = profile.GetLightSetting();
  std::vector<double> ms;
  uint8_t step = 0;
  for (auto _ : state) {
    light[whz::light_byte::kBrightness] = static_cast<uint8_t>(step++ % 5);
    const auto start = std::chrono::steady_clock::now();
    profile.SetLightSetting(light);
    const bool saved = profile.Save();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    if (!saved) state.SkipWithError("save failed");
  }
  state.counters["p50_ms"] = Percentile(ms, 0.50);
  state.counters["p95_ms"] = Percentile(ms, 0.95);
  state.counters["p99_ms"] = Percentile(ms, 0.99);
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(profile.GetProfilePath()));
}
BENCHMARK(BM_SaveKeyboardProfile)->Unit(benchmark::kMillisecond)->Iterations(300);

// The parts of one save without the disk: re-read and parse, styled text.
void BM_KeyboardProfileParseAndFormat(benchmark::State& state) {
  const std::string path = std::string(WHZ04_SOURCE_DIR) + "/resources/DefaultData/keyboard.Json";
  for (auto _ : state) {
    const Json::Value root = whz::ReadJsonFile(path);
    benchmark::DoNotOptimize(whz::StyledJsonText(root).size());
  }
}
BENCHMARK(BM_KeyboardProfileParseAndFormat)->Unit(benchmark::kMillisecond);

}  // namespace
