// Recording fidelity: xdotool presses and releases keys on a private Xvfb with known pauses
// between them (one xdotool chain, so the pauses are the server's), the session-wide input
// hook delivers them, and the macro recorder stores each row's delay as the time to the next
// event, as the Macros page does. Prints the median and the worst difference between the pause
// xdotool was told and the delay stored, over 50 events. Run by hand:
//   build/normal/bench/macro_record_fidelity
// (needs Xvfb and xdotool; exits 77 without them).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>

#include "../tests/common/x_server.h"
#include "../tests/platform/hook/hook_test_support.h"
#include "macro/model/macro_action_list.h"
#include "macro/model/macro_recorder.h"
#include "platform/hook/device_hook.h"
#include "platform/hook/x11_input_source.h"

namespace whz {
namespace {

constexpr int kEvents = 50;

uint64_t NowMs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Feeds the recorder on the test's "UI" thread with the hook's time stamps, as the page does.
struct RecorderReceiver : IHookReceiver {
  MacroRecorder recorder;
  MacroActionList list;
  void OnHookKey(HookMode, const HookKeyRecord& record) override {
    if (auto event = recorder.KeyEvent(record, RecordKeyTable())) {
      recorder.Place(list, RecordPlace::Append, std::move(*event), NowMs(), record.time);
    }
  }
  void OnHookMouse(HookMode, const HookMouseRecord& record) override {
    if (auto event = recorder.MouseEvent(record)) {
      recorder.Place(list, RecordPlace::Append, std::move(*event), NowMs(), record.time);
    }
  }
};

int Run() {
  if (!test::HaveProgram("Xvfb") || !test::HaveProgram("xdotool")) {
    std::puts("Xvfb or xdotool is not installed");
    return 77;
  }
  test::XServer server;
  const std::string display = server.Start().value_or("");
  if (display.empty()) return 1;
  test::UiQueue ui;
  RecorderReceiver receiver;
  CDeviceHook hook(ui.Platform({[&] { return std::make_unique<X11InputSource>(display); }}));
  // Pauses of 20 to 200 ms after each event; keys a..y pressed and released in turn.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> pause(20, 200);
  std::vector<int> told;
  std::vector<std::string> args;
  for (int i = 0; i < kEvents; ++i) {
    const std::string key(1, static_cast<char>('a' + i / 2));
    args.push_back(i % 2 == 0 ? "keydown" : "keyup");
    args.push_back("--delay");  // xdotool's own pause after a key (12 ms unless told)
    args.push_back("0");
    args.push_back(key);
    told.push_back(pause(random));
    args.push_back("sleep");
    char seconds[16];
    std::snprintf(seconds, sizeof seconds, "%.3f", told.back() / 1000.0);
    args.push_back(seconds);
  }
  if (!hook.Install(HookMode::RecordAppend, &receiver)) return 1;
  receiver.recorder.Begin(DelayMode::Recorded, 0, NowMs());
  bool sent = false;
  std::thread xdo([&] { sent = test::RunXDoTool(display, args); });
  ui.RunUntil([&] { return receiver.list.Count() >= kEvents; });
  xdo.join();
  hook.Uninstall();
  if (!sent || receiver.list.Count() != kEvents) {
    std::printf("recorded %d of %d events\n", receiver.list.Count(), kEvents);
    return 1;
  }
  // Row i waits until event i + 1: compare with the pause told after event i.
  std::vector<int> error;
  for (int i = 0; i + 1 < kEvents; ++i) error.push_back(std::abs(receiver.list.Delay(i) - told[static_cast<size_t>(i)]));
  std::sort(error.begin(), error.end());
  std::printf("recorded delays vs the pauses xdotool was told, %zu intervals: median %d ms, worst %d ms\n",
              error.size(), error[error.size() / 2], error.back());
  return 0;
}

}  // namespace
}  // namespace whz

int main() { return whz::Run(); }
