// Host-side cost of one command round trip through the simulated back end (frame build,
// checksum, write, firmware, read, reply match, payload copy), logging off, and the heap
// allocations it makes (counted by the replaced operator new below).

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "common/log.h"
#include "hid/command_channel.h"
#include "sim/sim_backend.h"

namespace {
std::atomic<uint64_t> gAllocations{0};
}  // namespace

// GCC sees malloc and free through inlined new and delete and takes them for a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace whz {
namespace {

struct OpenChannel {
  OpenChannel() {
    SetDebugLogEnabled(false);
    device->SetRecording(false);
    SetHidBackends({backend});
    channel.Interface().Open(device->CommandPath(), true, true, true, false);
    channel.SetOpen(true);
  }
  ~OpenChannel() { SetHidBackends({}); }
  std::shared_ptr<SimBackend> backend = std::make_shared<SimBackend>(SimBackend::Clock::Real);
  std::shared_ptr<SimDevice> device = backend->Attach(KeyboardModel(), "BENCH1");
  CCommandChannel channel;
};

template <class Call>
void RunRoundTrips(benchmark::State& state, Call call) {
  OpenChannel open;
  if (!call(open.channel)) {
    state.SkipWithError("the round trip failed");
    return;
  }
  const uint64_t before = gAllocations.load();
  for (auto _ : state) benchmark::DoNotOptimize(call(open.channel));
  state.counters["allocs/op"] = benchmark::Counter(
      static_cast<double>(gAllocations.load() - before) / static_cast<double>(state.iterations()));
}

void BM_ReadMemoryRoundTrip(benchmark::State& state) {
  RunRoundTrips(state, [](CCommandChannel& c) {
    uint8_t status[6];
    return c.ReadMemory(status, sizeof status, 0) == frame::kOk;
  });
}
BENCHMARK(BM_ReadMemoryRoundTrip);

void BM_WriteSettingsFrame(benchmark::State& state) {
  RunRoundTrips(state, [](CCommandChannel& c) {
    static const uint8_t block[56] = {1, 2, 3};
    return c.WriteSettings(block, sizeof block, 0) == frame::kOk;
  });
}
BENCHMARK(BM_WriteSettingsFrame);

void BM_LedFrame45(benchmark::State& state) {
  RunRoundTrips(state, [](CCommandChannel& c) {
    static const uint8_t leds[45] = {9};
    return c.SendLedFrame(leds, sizeof leds) == frame::kOk;
  });
}
BENCHMARK(BM_LedFrame45);

}  // namespace
}  // namespace whz
