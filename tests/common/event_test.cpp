/*
 * Checks the auto-reset and manual-reset modes of Event, waits that end on a stop request or on a
 * Set from another thread, and how SleepFor reports a stop.
 */
#include "common/event.h"

#include <gtest/gtest.h>

#include <thread>

namespace whz {

TEST(Event, AutoResetWakesOneWaitAndClears) {
  Event e(Event::Mode::Auto);
  e.Set();
  EXPECT_TRUE(e.Wait(0));
  EXPECT_FALSE(e.Wait(0));
}

TEST(Event, ManualResetStaysSet) {
  Event e(Event::Mode::Manual);
  e.Set();
  EXPECT_TRUE(e.Wait(0));
  EXPECT_TRUE(e.Wait(0));
  e.Reset();
  EXPECT_FALSE(e.Wait(0));
}

TEST(Event, InfiniteWaitEndsOnStopRequest) {
  Event e;
  std::stop_source stop;
  // The waiter may start before or after request_stop; in either order the wait must end and
  // return false.
  std::jthread waiter([&] { EXPECT_FALSE(e.Wait(stop.get_token())); });
  stop.request_stop();
  waiter.join();
}

TEST(Event, SetFromAnotherThreadWakesWaiter) {
  Event e;
  // The setter may run before Wait starts, so the test relies on Set leaving the event set for a
  // later Wait.
  std::jthread setter([&] { e.Set(); });
  EXPECT_TRUE(e.Wait());
}

TEST(Event, SleepForReportsStop) {
  std::stop_source stop;
  stop.request_stop();
  // The stop was requested beforehand, so the 10000 ms sleep must return false at once instead of
  // running out; a default token cannot be stopped, so the 1 ms sleep returns true.
  EXPECT_FALSE(SleepFor(stop.get_token(), 10000));
  EXPECT_TRUE(SleepFor(std::stop_token{}, 1));
}

}  // namespace whz
