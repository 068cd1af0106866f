// The thread table: every thread ends on request, none is ever abandoned.

#include "discovery/thread_table.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace whz {
namespace {

// Each thread blocks in a different wait that only a stop request can end: an Event wait, SleepFor
// with kInfinite, and a condition_variable_any wait whose predicate is always false; StopAll
// returning 0 with ended at 3 shows every wait woke on its token and each body ran to its end.
TEST(ThreadTableTest, StopsThreadsBlockedInEveryKindOfWait) {
  ThreadTable table;
  Event never;
  std::mutex m;
  std::condition_variable_any cv;
  std::atomic<int> ended{0};
  ASSERT_TRUE(table.Start(ThreadTable::kDiscovery, [&](std::stop_token s) { never.Wait(s); ++ended; }));
  ASSERT_TRUE(table.Start(ThreadTable::kUpdateCheck, [&](std::stop_token s) { SleepFor(s, kInfinite); ++ended; }));
  ASSERT_TRUE(table.Start(ThreadTable::kLightSync, [&](std::stop_token s) {
    std::unique_lock lock(m);
    cv.wait(lock, s, [] { return false; });
    ++ended;
  }));
  EXPECT_FALSE(table.Start(ThreadTable::kDiscovery, [](std::stop_token) {}));  // still running
  // An index of kSize is refused as well.
  EXPECT_FALSE(table.Start(ThreadTable::kSize, [](std::stop_token) {}));
  EXPECT_EQ(table.StopAll(), 0u);
  EXPECT_EQ(ended.load(), 3);
  EXPECT_FALSE(table.IsRunning(ThreadTable::kDiscovery));
}

// The stop is requested right after Start, possibly before the body reaches never.Wait; fifty
// rounds give that race many chances, and StopAll returning 0 shows the token still ended the
// wait.
TEST(ThreadTableTest, AStopRequestedBeforeTheBodyRunsIsNotLost) {
  for (int round = 0; round < 50; ++round) {
    ThreadTable table;
    Event never;
    ASSERT_TRUE(table.Start(0, [&](std::stop_token s) { never.Wait(s); }));
    table.RequestStopAll();
    EXPECT_EQ(table.StopAll(), 0u);
  }
}

TEST(ThreadTableTest, ALateThreadIsLoggedAndStillJoined) {
  ThreadTable table;
  std::atomic<bool> finished{false};
  ASSERT_TRUE(table.Start(3, [&](std::stop_token) {
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    finished = true;
  }));
  // With a 10 ms limit the 60 ms body overruns, so StopAll counts one late thread, yet it still
  // waits for the join, which is why finished is already true below.
  EXPECT_EQ(table.StopAll(10), 1u);
  EXPECT_TRUE(finished.load());  // joined, not abandoned
  // The entry can be used again.
  EXPECT_TRUE(table.Start(3, [](std::stop_token) {}));
}

}  // namespace
}  // namespace whz
