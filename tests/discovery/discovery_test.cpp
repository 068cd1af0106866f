// The discovery loop against simulated devices: what it claims, hands over and releases.

#include "discovery/discovery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <mutex>

#include "common/event.h"
#include "sim/sim_backend.h"
#include "../sim/gate_backend.h"

namespace whz {
namespace {

using test::GateBackend;

struct Record {
  std::vector<std::pair<char, int>> events;  // 'F' found, 'L' lost, with the slot index
  std::vector<std::string> reasons;
  std::atomic<int> firstPass{0};
  std::atomic<int> found{0};  // read while the loop runs on its own thread
  bool attachSucceeds = true;
};

class DiscoveryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sim_ = std::make_shared<SimBackend>();
    gate_ = std::make_shared<GateBackend>(sim_);
    SetHidBackends({gate_});
    DiscoveryClient client;
    client.slotFound = [this](int i, const DeviceSlot&, std::string& why, std::stop_token) {
      rec_.events.emplace_back('F', i);
      ++rec_.found;
      if (!rec_.attachSucceeds) why = "refused by the window";
      return rec_.attachSucceeds;
    };
    client.slotLost = [this](int i, const DeviceSlot&, std::stop_token) { rec_.events.emplace_back('L', i); };
    client.firstPassDone = [this] { ++rec_.firstPass; };
    client.cannotOpen = [this](const std::string&, const std::string& why) { rec_.reasons.push_back(why); };
    discovery_ = std::make_unique<DeviceDiscovery>(client, DiscoveryOptions{false});
  }
  void TearDown() override { SetHidBackends({}); }
  void Pass() { ASSERT_TRUE(discovery_->RunPass({})); }
  std::vector<std::pair<char, int>> TakeEvents() { return std::exchange(rec_.events, {}); }

  std::shared_ptr<SimBackend> sim_;
  std::shared_ptr<GateBackend> gate_;
  std::unique_ptr<DeviceDiscovery> discovery_;
  Record rec_;
};

using Events = std::vector<std::pair<char, int>>;

Events Sorted(Events e) {
  std::sort(e.begin(), e.end());
  return e;
}

TEST_F(DiscoveryTest, PlugUnplugReplugAndASecondKeyboard) {
  Pass();
  EXPECT_EQ(rec_.firstPass, 1);
  EXPECT_TRUE(TakeEvents().empty());

  auto first = sim_->Attach(KeyboardModel(), "KB1");
  Pass();
  EXPECT_EQ(Sorted(TakeEvents()), (Events{{'F', 0}, {'F', 1}}));
  EXPECT_EQ(discovery_->Slots()[0].path, first->CommandPath());
  EXPECT_EQ(discovery_->Slots()[1].path, first->EventPath());

  // A second keyboard finds the keyboard slots taken and is ignored.
  auto second = sim_->Attach(KeyboardModel(), "KB2");
  Pass();
  EXPECT_TRUE(TakeEvents().empty());

  // The first goes: both slots are lost, and the second keyboard takes them in the same pass.
  first->Unplug();
  Pass();
  const Events e = TakeEvents();
  ASSERT_EQ(e.size(), 4u);
  EXPECT_EQ(Sorted({e[0], e[1]}), (Events{{'L', 0}, {'L', 1}}));
  EXPECT_EQ(Sorted({e[2], e[3]}), (Events{{'F', 0}, {'F', 1}}));
  EXPECT_EQ(discovery_->Slots()[0].path, second->CommandPath());

  second->Unplug();
  Pass();
  EXPECT_EQ(Sorted(TakeEvents()), (Events{{'L', 0}, {'L', 1}}));
  EXPECT_EQ(rec_.firstPass, 1);
}

TEST_F(DiscoveryTest, UnopenableInterfaceIsReleasedReportedOnceAndRetriedAfterReplug) {
  auto kb = sim_->Attach(KeyboardModel(), "KB1");
  gate_->refused = "col04";  // the command collection
  Pass();
  Pass();
  EXPECT_EQ(TakeEvents(), (Events{{'F', 1}}));
  ASSERT_EQ(rec_.reasons.size(), 1u);
  EXPECT_NE(rec_.reasons[0].find("no permission"), std::string::npos);
  EXPECT_TRUE(discovery_->Slots()[0].IsFree());

  // Permission granted, then the device is replugged: it is attached without a restart.
  gate_->refused.clear();
  Pass();
  EXPECT_TRUE(TakeEvents().empty());  // not retried while it stays plugged
  kb->Unplug();
  Pass();
  EXPECT_EQ(TakeEvents(), (Events{{'L', 1}}));
  kb->Plug();
  Pass();
  EXPECT_EQ(Sorted(TakeEvents()), (Events{{'F', 0}, {'F', 1}}));
  EXPECT_EQ(rec_.reasons.size(), 1u);
}

TEST_F(DiscoveryTest, AttachRefusedByTheOwnerReleasesTheSlot) {
  rec_.attachSucceeds = false;
  sim_->Attach(KeyboardModel(), "KB1");
  Pass();
  EXPECT_EQ(Sorted(TakeEvents()), (Events{{'F', 0}, {'F', 1}}));
  EXPECT_TRUE(discovery_->Slots()[0].IsFree());
  EXPECT_TRUE(discovery_->Slots()[1].IsFree());
  EXPECT_EQ(rec_.reasons, (std::vector<std::string>{"refused by the window", "refused by the window"}));
  // Retried when asked to (a udev event does that), without a second report.
  rec_.attachSucceeds = true;
  Pass();
  EXPECT_TRUE(TakeEvents().empty());
  discovery_->RetryFailedPaths();
  Pass();
  EXPECT_EQ(Sorted(TakeEvents()), (Events{{'F', 0}, {'F', 1}}));
  EXPECT_EQ(rec_.reasons.size(), 2u);
}

TEST_F(DiscoveryTest, FailedListingNeverEndsTheLoop) {
  gate_->failListing = true;
  std::jthread loop([this](std::stop_token stop) { discovery_->Run(stop); });
  while (discovery_->PassCount() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(rec_.firstPass, 0);
  sim_->Attach(KeyboardModel(), "KB1");
  gate_->failListing = false;
  discovery_->Wake();
  while (rec_.found < 2) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  loop.request_stop();
  loop.join();
  EXPECT_EQ(rec_.firstPass, 1);
  EXPECT_EQ(discovery_->Slots()[0].present, 1);
}

// The owner's handler never returns on its own (a window that no longer pumps): a stop
// request still ends the loop.
TEST(DiscoveryStopTest, StopEndsTheLoopWhileItWaitsForTheOwner) {
  auto sim = std::make_shared<SimBackend>();
  SetHidBackends({sim});
  sim->Attach(KeyboardModel(), "KB1");
  Event entered(Event::Mode::Manual);
  DiscoveryClient client;
  client.slotFound = [&](int, const DeviceSlot&, std::string&, std::stop_token stop) {
    entered.Set();
    Event never;
    never.Wait(stop);  // released only by the stop request
    return false;
  };
  DeviceDiscovery discovery(client, DiscoveryOptions{false});
  std::jthread loop([&](std::stop_token stop) { discovery.Run(stop); });
  ASSERT_TRUE(entered.Wait(5000));
  loop.request_stop();
  loop.join();
  EXPECT_TRUE(discovery.Slots()[0].IsFree());
  SetHidBackends({});
}

}  // namespace
}  // namespace whz
