// Key-event latency through the input hook on a private Xvfb: from the moment a key event is
// sent to the X server (XTest, as xdotool sends it) to the record handled by the receiver on
// the UI thread, through the desktop's own hook (XInput2 reader thread, translation, queued
// delivery on Qt's event loop). One iteration is one event (presses and releases alternate);
// the median and the 99th percentile of the 1000 events are reported as counters.
//                                                                    target p99 <= 2 ms

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <vector>

#include "../tests/common/x_server.h"
#include "platform/hook/desktop_hook.h"

// After Qt and our headers: Xlib's macros (Bool, Status, None) clash with their names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace whz {
namespace {

using Clock = std::chrono::steady_clock;

struct TimedReceiver : IHookReceiver {
  void OnHookKey(HookMode, const HookKeyRecord& record) override {
    handledAt = Clock::now();
    lastWasPress = record.IsPress();
    ++handled;
  }
  void OnHookMouse(HookMode, const HookMouseRecord&) override {}
  Clock::time_point handledAt;
  int handled = 0;
  bool lastWasPress = false;
};

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
  return v[i];
}

void BM_HookKeyLatency(benchmark::State& state) {
  test::XServer server;
  const auto display = server.Start();
  if (!display) {
    state.SkipWithError("Xvfb did not start");
    return;
  }
  qputenv("DISPLAY", display->c_str());
  qputenv("QT_QPA_PLATFORM", "xcb");
  int argc = 1;
  char name[] = "whz04_hook_bench";
  char* argv[] = {name, nullptr};
  QGuiApplication app(argc, argv);
  Display* sender = XOpenDisplay(display->c_str());
  CDeviceHook hook(DesktopHookPlatform());
  TimedReceiver receiver;
  if (sender == nullptr || !hook.Install(HookMode::RecordAppend, &receiver) || !hook.CaptureIsSessionWide()) {
    state.SkipWithError("the XInput2 back end did not start");
    if (sender != nullptr) XCloseDisplay(sender);
    return;
  }
  constexpr unsigned kKeycodeA = 38;
  std::vector<double> latenciesUs;
  bool press = true;
  for (auto _ : state) {
    const int before = receiver.handled;
    const Clock::time_point sent = Clock::now();
    XTestFakeKeyEvent(sender, kKeycodeA, press ? True : False, CurrentTime);
    XFlush(sender);
    while (receiver.handled == before) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (receiver.handled != before + 1 || receiver.lastWasPress != press) {
      state.SkipWithError("a record other than the event sent arrived");
      break;
    }
    const double us = std::chrono::duration<double, std::micro>(receiver.handledAt - sent).count();
    latenciesUs.push_back(us);
    state.SetIterationTime(us / 1e6);
    press = !press;
  }
  hook.Uninstall();
  XCloseDisplay(sender);
  state.counters["median_ms"] = Percentile(latenciesUs, 0.5) / 1000;
  state.counters["p99_ms"] = Percentile(latenciesUs, 0.99) / 1000;
  state.counters["max_ms"] = Percentile(latenciesUs, 1.0) / 1000;
}
BENCHMARK(BM_HookKeyLatency)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(1000);

}  // namespace
}  // namespace whz
