// Configuration commands racing a stream of LED frames on one channel: every command gets its
// own reply and result, and no LED frame takes a command's reply. Run under ThreadSanitizer too.

#include <gtest/gtest.h>

#include <atomic>
#include <numeric>
#include <thread>
#include <vector>

#include "channel_fixture.h"

namespace whz {
namespace {

TEST_F(ChannelTest, CommandsRacingLedFramesKeepTheirReplies) {
  constexpr int kRounds = 200;
  std::atomic<bool> done{false};
  std::atomic<int> badLedResults{0};
  std::thread lights([&] {
    std::vector<uint8_t> frame(45);
    for (uint8_t step = 0; !done.load(); ++step) {
      std::fill(frame.begin(), frame.end(), step);
      if (channel_.SendLedFrame(frame.data(), frame.size()) != 1) ++badLedResults;
    }
  });

  int badCommands = 0;
  for (int round = 0; round < kRounds; ++round) {
    std::vector<uint8_t> block(46);
    std::iota(block.begin(), block.end(), static_cast<uint8_t>(round));
    std::vector<uint8_t> back(block.size());
    uint8_t status[6];
    const bool ok = channel_.BeginSession() == 1 &&
                    channel_.WriteSettings(block.data(), block.size(), 44) == 1 &&
                    channel_.ReadSettings(back.data(), back.size(), 44) == 1 && back == block &&
                    channel_.ReadMemory(status, sizeof status, 0) == 1 && channel_.CheckLink() &&
                    channel_.EndSession() == 1;
    if (!ok) ++badCommands;
  }
  done = true;
  lights.join();

  EXPECT_EQ(badCommands, 0);
  EXPECT_EQ(badLedResults.load(), 0);
  EXPECT_EQ(Violations(), 0u);
}

}  // namespace
}  // namespace whz
