// Downloading a set of 50 macros (8 events each) into the simulated mouse answering each
// report after 1 ms: the time from the first frame to the last reply, and the frames it takes.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "devices/mouse/protocol/mouse_protocol.h"
#include "profile/folders.h"
#include "profile/json_file.h"
#include "profile/macro_files.h"
#include "sim/sim_backend.h"

namespace whz {
namespace {

constexpr int kMacros = 50;
constexpr int kEventsPerMacro = 8;  // 1916 bytes: within the mouse's 2 KiB

// Builds the macro set in a fixed temporary folder and returns its path with a trailing slash, so
// file names are appended directly; files from an earlier run are overwritten.
std::string WriteMacroSet() {
  const std::string folder = (std::filesystem::temp_directory_path() / "whz04-macro-bench/").string();
  std::filesystem::create_directories(folder);
  Json::Value list;
  for (int m = 0; m < kMacros; ++m) {
    // Suffixes 100 to 149 keep every guid the same length and distinct.
    const std::string guid = "2026_01_01_00_00_00_" + std::to_string(100 + m);
    Json::Value entry;
    entry["MacroName"] = "macro_" + std::to_string(m + 1);
    entry["Guid"] = guid;
    list["MacroInfo"].append(entry);
    Json::Value document;
    for (int e = 0; e < kEventsPerMacro; ++e) {
      Json::Value event;
      // Events alternate down and up, and e / 2 pairs them, so e = 0 and 1 use button 4 and e = 6
      // and 7 use button 7.
      event["Action"] = e % 2 == 0 ? "down" : "up";
      event["Button"] = 4 + e / 2;
      event["Type"] = kEventKey;
      event["Delay"] = std::to_string(20 + e);
      document["Events"].append(event);
    }
    document["Version"] = kMacroVersion;
    // Each macro file takes its guid as its name, which ties it to its entry in the list.
    WriteJsonFile(folder + guid + ".mac", document);
  }
  WriteJsonFile(folder + kMacroListFile, list);
  return folder;
}

void BM_Download50Macros(benchmark::State& state) {
  const std::string folder = WriteMacroSet();
  auto backend = std::make_shared<SimBackend>(SimBackend::Clock::Real);
  SetHidBackends({backend});
  auto device = backend->Attach(MouseModel(), "MS1");
  device->WithFirmware([](SimFirmware& f) { f.SetAnswerDelay(1); });
  CCommandChannel channel;
  channel.Interface().Open(device->CommandPath(), true, true, true, false);
  channel.SetOpen(true);
  MouseProtocol protocol(channel);
  uint64_t frames = 0;
  for (auto _ : state) {
    // Cleared each iteration so the frame count covers a single download.
    device->WithFirmware([](SimFirmware& f) { f.ClearFrames(); });
    const int result = protocol.DownloadMacros(folder);
    if (result != kDownloadDone) state.SkipWithError(("download failed: " + std::to_string(result)).c_str());
    frames = device->WithFirmware([](SimFirmware& f) { return f.Frames().size(); });
  }
  state.counters["frames"] = double(frames);
  // Read back from the written files after the loop, so it does not add to the timed download.
  state.counters["image_bytes"] = double(event_image::ImageSize(ReadMacroRecords(folder)));
  SetHidBackends({});
  std::filesystem::remove_all(folder);
}
// Wall time is used because most of each download is spent waiting on the simulator's 1 ms
// answers.
BENCHMARK(BM_Download50Macros)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace whz
