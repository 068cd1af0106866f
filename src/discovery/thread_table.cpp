/*
 * Runs each entry's body on a jthread that sets the entry's shared done event once the body
 * returns. IsRunning reads that event, and StopAll requests stop on all entries, then waits on
 * each done event before joining.
 */
#include "discovery/thread_table.h"

#include "common/log.h"

namespace whz {

ThreadTable::~ThreadTable() { StopAll(); }

bool ThreadTable::Start(size_t entry, std::function<void(std::stop_token)> body) {
  if (entry >= kSize || !body || IsRunning(entry)) return false;
  Entry& e = entries_[entry];
  // IsRunning was false here, so an old thread has left its body and this join ends promptly.
  if (e.thread.joinable()) e.thread.join();
  e.done = std::make_shared<Event>(Event::Mode::Manual);
  e.thread = std::jthread([body = std::move(body), done = e.done](std::stop_token stop) {
    body(stop);
    done->Set();
  });
  return true;
}

bool ThreadTable::IsRunning(size_t entry) const {
  if (entry >= kSize) return false;
  const Entry& e = entries_[entry];
  return e.thread.joinable() && e.done && !e.done->IsSet();
}

void ThreadTable::RequestStopAll() {
  for (Entry& e : entries_)
    if (e.thread.joinable()) e.thread.request_stop();
}

size_t ThreadTable::StopAll(uint32_t patienceMs) {
  RequestStopAll();
  size_t late = 0;
  for (size_t i = 0; i < kSize; ++i) {
    Entry& e = entries_[i];
    if (!e.thread.joinable()) continue;
    // The wait only decides which line is logged; join below waits regardless.
    if (e.done->Wait(patienceMs)) {
      DebugLog("所有对象处于激发状态");
    } else {
      ++late;
      DebugLog("所有对象处于非激发状态，超时 (thread %zu still running, waiting for it)", i);
    }
    e.thread.join();
  }
  return late;
}

}  // namespace whz
