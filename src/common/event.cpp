/*
 * A condition-variable event: Set wakes one waiter in auto mode and all waiters in manual mode.
 * Wait clears the flag in auto mode through TakeLocked.
 */
#include "common/event.h"

namespace whz {

Event::Event(Mode mode, bool initiallySet) : mode_(mode), set_(initiallySet) {}

void Event::Set() {
  {
    std::lock_guard lock(mutex_);
    set_ = true;
  }
  if (mode_ == Mode::Auto) {
    cv_.notify_one();
  } else {
    cv_.notify_all();
  }
}

void Event::Reset() {
  std::lock_guard lock(mutex_);
  set_ = false;
}

bool Event::IsSet() const {
  std::lock_guard lock(mutex_);
  return set_;
}

bool Event::TakeLocked() {
  if (!set_) return false;
  if (mode_ == Mode::Auto) set_ = false;
  return true;
}

// A default stop token never asks to stop, so this wait ends only on Set or on the time-out.
bool Event::Wait(uint32_t timeoutMs) { return Wait(std::stop_token{}, timeoutMs); }

bool Event::Wait(std::stop_token stop, uint32_t timeoutMs) {
  std::unique_lock lock(mutex_);
  auto ready = [this] { return set_; };
  if (timeoutMs == kInfinite) {
    cv_.wait(lock, stop, ready);
  } else {
    cv_.wait_for(lock, stop, std::chrono::milliseconds(timeoutMs), ready);
  }
  return TakeLocked();
}

bool SleepFor(std::stop_token stop, uint32_t ms) {
  std::mutex m;
  std::condition_variable_any cv;
  std::unique_lock lock(m);
  // The predicate is never true, so only the time-out or a stop request ends the wait; true means
  // the whole time passed.
  cv.wait_for(lock, stop, std::chrono::milliseconds(ms), [] { return false; });
  return !stop.stop_requested();
}

}  // namespace whz
