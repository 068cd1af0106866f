// The mouse's exchanges through its receiver (the slow link), read from the receiver's frame
// log: a link check before every primitive, and a check that fails stops the exchange before
// its next write and reports the failure.

#include <functional>

#include <json/value.h>

#include "devices/mouse/mouse_fixture.h"
#include "profile/folders.h"
#include "profile/json_file.h"
#include "profile/macro_files.h"

namespace whz::test {
namespace {

class ReceiverLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    receiver_->ServeThroughReceiver(wireless_);
    SetHidBackends({backend_});
    ASSERT_TRUE(channel_.OpenInterface(receiver_->CommandPath(), true));
    std::filesystem::create_directories(folder_);
    // One macro of two events.
    Json::Value list;
    list["MacroInfo"][0]["MacroName"] = "m";
    list["MacroInfo"][0]["Guid"] = "m";
    Json::Value macro;
    for (int i = 0; i < 2; ++i) {
      macro["Events"][i]["Action"] = i == 0 ? "down" : "up";
      macro["Events"][i]["Button"] = 4;
      macro["Events"][i]["Type"] = kEventKey;
      macro["Events"][i]["Delay"] = "10";
    }
    ASSERT_TRUE(WriteJsonFile(folder_ + "m" + kMacroExtension, macro));
    ASSERT_TRUE(WriteJsonFile(folder_ + kMacroListFile, list));
    ASSERT_EQ(mouse_.ReadDeviceState(), 1);  // the key table write needs the first read
    Clear();
  }
  void TearDown() override { SetHidBackends({}); }
  std::vector<SimFrameRecord> Frames() {
    return receiver_->WithFirmware([](SimFirmware& f) { return f.Frames(); });
  }
  void Clear() { receiver_->WithFirmware([](SimFirmware& f) { f.ClearFrames(); }); }

  struct Exchange {
    const char* name;
    std::function<bool(MouseProtocol&, const std::string&)> run;  // true: succeeded
  };
  static std::vector<Exchange> Exchanges() {
    return {
        {"first read", [](MouseProtocol& m, const std::string&) { return m.ReadDeviceState() == 1; }},
        {"settings read",
         [](MouseProtocol& m, const std::string&) {
           MouseSettingsReadout out;
           return m.ReadSettings(out) == 1;
         }},
        {"settings write", [](MouseProtocol& m, const std::string&) { return m.WriteSettings({}, 0) == 1; }},
        {"key table write",
         [](MouseProtocol& m, const std::string&) {
           return m.WriteKeyTable(std::vector<KeyAssignment>(mouse_memory::kLogicalKeys), 0) == 1;
         }},
        {"macro download", [](MouseProtocol& m, const std::string& f) { return m.DownloadMacros(f) == kDownloadDone; }},
        {"shoot download", [](MouseProtocol& m, const std::string& f) { return m.DownloadShootData(f) == kDownloadDone; }},
    };
  }

  TestFolder home_;
  std::string folder_ = home_.Root() + "/mouse/";
  std::shared_ptr<SimBackend> backend_ = std::make_shared<SimBackend>(SimBackend::Clock::Virtual);
  std::shared_ptr<SimDevice> wireless_ = backend_->Attach(WirelessMouseModel(), "WM1");
  std::shared_ptr<SimDevice> receiver_ = backend_->Attach(MouseReceiverModel(), "RX1");
  CCommandChannel channel_;
  MouseProtocol mouse_{channel_};
};

// A frame opens a primitive unless it continues the previous frame's chunked transfer.
bool ContinuesChunks(const SimFrameRecord& prev, const SimFrameRecord& f) {
  return prev.command == f.command && f.offset == prev.offset + prev.length && prev.length == frame::kMaxPayload;
}

TEST_F(ReceiverLinkTest, EveryPrimitiveFollowsALinkCheck) {
  for (const Exchange& e : Exchanges()) {
    SCOPED_TRACE(e.name);
    Clear();
    EXPECT_TRUE(e.run(mouse_, folder_));
    const auto frames = Frames();
    ASSERT_FALSE(frames.empty());
    size_t primitives = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
      if (frames[i].command == frame::kCheckLink) continue;
      ++primitives;
      const bool checked = i > 0 && (frames[i - 1].command == frame::kCheckLink || ContinuesChunks(frames[i - 1], frames[i]));
      EXPECT_TRUE(checked) << "frame " << i << " command " << int{frames[i].command};
    }
    EXPECT_GT(primitives, 0u);
  }
}

// The link drops at each check in turn: nothing is written after the failed check (only the
// session may still be ended), and the exchange reports the failure.
TEST_F(ReceiverLinkTest, FailedCheckStopsBeforeTheNextWrite) {
  for (const Exchange& e : Exchanges()) {
    Clear();
    ASSERT_TRUE(e.run(mouse_, folder_));
    size_t checks = 0;
    for (const SimFrameRecord& f : Frames()) checks += f.command == frame::kCheckLink;
    for (uint32_t k = 0; k < checks; ++k) {
      SCOPED_TRACE(std::string(e.name) + ", check " + std::to_string(k));
      Clear();
      receiver_->WithFirmware([k](SimFirmware& f) { f.InjectFault({SimFault::LinkDown, frame::kCheckLink, k, 1, 0}); });
      const uint32_t failures = mouse_.LinkFailures();
      EXPECT_FALSE(e.run(mouse_, folder_));
      EXPECT_GT(mouse_.LinkFailures(), failures);
      const auto frames = Frames();
      size_t seen = 0, failedAt = frames.size();
      for (size_t i = 0; i < frames.size() && failedAt == frames.size(); ++i)
        if (frames[i].command == frame::kCheckLink && seen++ == k) failedAt = i;
      ASSERT_LT(failedAt, frames.size());
      for (size_t i = failedAt + 1; i < frames.size(); ++i)
        EXPECT_TRUE(frames[i].command == frame::kCheckLink || frames[i].command == frame::kEndSession)
            << "frame " << i << " command " << int{frames[i].command};
    }
  }
}

}  // namespace
}  // namespace whz::test
