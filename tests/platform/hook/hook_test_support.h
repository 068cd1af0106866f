#pragma once
// What the hook tests share: a queue that stands in for the UI thread (the hook posts to it
// from its reader thread; the test thread runs the tasks) and a receiver that keeps what it
// was given.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/hook/device_hook.h"

namespace whz::test {

class UiQueue {
 public:
  void Post(std::function<void()> task) {
    {
      std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
    }
    cv_.notify_all();
  }
  size_t Pending() {
    std::lock_guard lock(mutex_);
    return tasks_.size();
  }
  // Waits until at least n tasks are queued (10 s at most) without running them.
  bool WaitPending(size_t n) {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, std::chrono::seconds(10), [&] { return tasks_.size() >= n; });
  }
  // Runs tasks on this thread until done() holds (10 s at most).
  template <class Done>
  bool RunUntil(Done done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      std::function<void()> task;
      {
        std::unique_lock lock(mutex_);
        if (!cv_.wait_until(lock, end, [&] { return !tasks_.empty(); })) return done();
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
    }
    return true;
  }
  // Runs the tasks queued now (not those they queue).
  void RunPending() {
    for (size_t n = Pending(); n > 0; --n) {
      std::function<void()> task;
      {
        std::lock_guard lock(mutex_);
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
    }
  }
  HookPlatform Platform(std::vector<std::function<std::unique_ptr<InputSource>()>> sources) {
    HookPlatform p;
    p.sources = std::move(sources);
    p.postToUi = [this](std::function<void()> task) { Post(std::move(task)); };
    p.swallowKeys = [this](bool on) { swallowCalls.push_back(on); };
    return p;
  }

  std::vector<bool> swallowCalls;

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> tasks_;
};

struct RecordingReceiver : IHookReceiver {
  void OnHookKey(HookMode mode, const HookKeyRecord& record) override {
    modes.push_back(mode);
    keys.push_back(record);
  }
  void OnHookMouse(HookMode mode, const HookMouseRecord& record) override {
    modes.push_back(mode);
    buttons.push_back(record);
  }
  void Clear() {
    modes.clear();
    keys.clear();
    buttons.clear();
  }
  std::vector<HookMode> modes;
  std::vector<HookKeyRecord> keys;
  std::vector<HookMouseRecord> buttons;
};

}  // namespace whz::test
