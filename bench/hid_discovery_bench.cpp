// One discovery pass (list every HID path, walk the list, free it) over 64 hidraw interfaces
// of a sysfs tree laid out in a temporary folder. Target: at most 1 ms of CPU per pass.
#include <benchmark/benchmark.h>

#include "fake_sysfs.h"
#include "hid/hid_interface.h"
#include "test_descriptors.h"

namespace {

void BM_DiscoveryPass64Interfaces(benchmark::State& state) {
  whz::test::FakeSysfs sysfs;
  whz::test::FakeDevices devices;
  for (int k = 0; k < 16; ++k) {  // 16 keyboards of two interfaces, 32 mice
    const std::string usb = sysfs.AddUsbDevice({});
    sysfs.AddInterface(usb, 0, whz::test::PlainMouse());
    sysfs.AddInterface(usb, 1, whz::test::KeyboardInterface1());
  }
  for (int m = 0; m < 32; ++m) {
    const std::string usb = sysfs.AddUsbDevice({0x1234, 0x0002, 0x0100, 1});
    sysfs.AddInterface(usb, 0, whz::test::PlainMouse());
  }
  whz::SetHidBackends({whz::MakeHidrawBackend({sysfs.Root(), devices.Opener()})});
  whz::CHidInterface hid;
  hid.EnumeratePaths();  // the first pass reads every node; later passes use what was learnt
  size_t paths = 0;
  for (auto _ : state) {
    hid.EnumeratePaths();
    paths = 0;
    while (const char* p = hid.NextPath()) {
      benchmark::DoNotOptimize(p);
      ++paths;
    }
    hid.FreePaths();
  }
  state.counters["paths"] = double(paths);
  whz::SetHidBackends({});
}
BENCHMARK(BM_DiscoveryPass64Interfaces)->Unit(benchmark::kMicrosecond);

// The first pass, which reads and parses every node.
void BM_FirstPass64Interfaces(benchmark::State& state) {
  whz::test::FakeSysfs sysfs;
  whz::test::FakeDevices devices;
  for (int k = 0; k < 32; ++k) {
    const std::string usb = sysfs.AddUsbDevice({});
    sysfs.AddInterface(usb, 0, whz::test::PlainMouse());
    sysfs.AddInterface(usb, 1, whz::test::KeyboardInterface1());
  }
  for (auto _ : state) {
    whz::SetHidBackends({whz::MakeHidrawBackend({sysfs.Root(), devices.Opener()})});
    whz::CHidInterface hid;
    hid.EnumeratePaths();
    benchmark::DoNotOptimize(hid.PathCount());
  }
  whz::SetHidBackends({});
}
BENCHMARK(BM_FirstPass64Interfaces)->Unit(benchmark::kMicrosecond);

}  // namespace
