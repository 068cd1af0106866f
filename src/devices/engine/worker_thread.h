#pragma once
// One long-lived device thread (light thread, event listener) with the stop protocol of the
// devices: the stopper asks the thread to stop, wakes whatever it waits on until it has ended,
// and always joins; a thread is never killed. Waits of the thread body end on the stop token.

#include <functional>
#include <stop_token>
#include <thread>

#include "common/event.h"

namespace whz {

class WorkerThread {
 public:
  WorkerThread() = default;
  ~WorkerThread() { Stop(); }
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  // Runs body on a new thread, stopping a running one first. wake, when given, is called
  // (repeatedly, from the stopping thread) until the body has returned; it must make a blocked
  // call of the body return (for example abort a pending read).
  void Start(std::function<void(std::stop_token)> body, std::function<void()> wake = {});
  // Stops and joins the thread; logs how the stop went. Nothing when no thread runs.
  void Stop();
  bool Running() const { return thread_.joinable(); }

 private:
  std::jthread thread_;
  std::function<void()> wake_;
  Event finished_{Event::Mode::Manual};
};

}  // namespace whz
