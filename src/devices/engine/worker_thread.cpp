#include "devices/engine/worker_thread.h"

#include <chrono>

#include "common/log.h"
#include "devices/engine/device_protocol.h"

namespace whz {
namespace {

constexpr uint32_t kWakeRepeatMs = 2;      // a wake may come before the body blocks again
constexpr uint32_t kSlowStopLogMs = 1000;  // a stop taking longer than this is logged

}  // namespace

void WorkerThread::Start(std::function<void(std::stop_token)> body, std::function<void()> wake) {
  Stop();
  // Cleared before the thread exists, so that a stop asked right after Start is never lost.
  finished_.Reset();
  wake_ = std::move(wake);
  thread_ = std::jthread([this, run = std::move(body)](std::stop_token stop) {
    run(stop);
    finished_.Set();
  });
}

void WorkerThread::Stop() {
  if (!thread_.joinable()) return;
  thread_.request_stop();
  const auto start = std::chrono::steady_clock::now();
  bool slowLogged = false;
  while (!finished_.Wait(kWakeRepeatMs)) {
    if (wake_) wake_();
    const auto waited = std::chrono::steady_clock::now() - start;
    if (!slowLogged && waited > std::chrono::milliseconds(kSlowStopLogMs)) {
      DebugLog("%s", device::kLogThreadSlow);
      slowLogged = true;
    }
  }
  thread_.join();
  if (!slowLogged) DebugLog("%s", device::kLogThreadEnded);
}

}  // namespace whz
