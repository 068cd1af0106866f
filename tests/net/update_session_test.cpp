/*
 * Tests UpdateSession end to end against a TestServer. The session checks the listed rows, records
 * the check date, downloads the updates the user picked into a cache folder and hands each file to
 * UpdateHandOver. It never runs those files. Recorder is both the listener and the hand-over
 * target. One mutex guards all its members, and WaitFor blocks on a condition variable until a
 * predicate holds or kPatience runs out. The tests call Start, Confirm, SetChecked and Stop, then
 * wait for the window status or item states the session reports.
 */
#include "net/update_session.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>

#include "test_server.h"

namespace whz {
namespace {

using test::TempFolder;
using test::TestServer;

constexpr auto kPatience = std::chrono::seconds(20);

UpdateRowInput KeyboardRow() { return {1, 1, 0x0105, "QORIN", "RQ40M22B", "LX3", "LX3", ""}; }
UpdateRowInput AppRow() { return {0, 1, 100, "TVK03", "ALL", "T48_LX3_LX2", "AP", "V1.0.0"}; }

std::string Answer(const std::string& version, const std::string& url) {
  return R"({"path":")" + url + R"(","name":"pkg","version_name":"V1.0.6","version":")" + version +
         R"(","device_id":1})";
}

// Records what the session reports and lets the test wait for a condition.
class Recorder : public UpdateListener, public UpdateHandOver {
 public:
  void OnItemChanged(const UpdateItem& item) override {
    std::lock_guard lock(mutex_);
    // Only a change into Downloading counts, so a retry of the same item raises its count to 2.
    if (item.info.status == kItemDownloading && items_[item.id].info.status != kItemDownloading) {
      ++downloadStarts_[item.id];
    }
    items_[item.id] = item;
    changed_.notify_all();
  }
  void OnWindowStatus(int status) override {
    std::lock_guard lock(mutex_);
    statuses_.push_back(status);
    changed_.notify_all();
  }
  bool HandOver(const std::string& file, const UpdateInfo&) override {
    std::lock_guard lock(mutex_);
    handedOver_.push_back(file);
    return true;
  }

  // The predicate runs with the lock held and is checked again after each notify; the result is
  // false once kPatience has passed.
  bool WaitFor(const std::function<bool()>& done) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kPatience, done);
  }
  int LastStatus() const { return statuses_.empty() ? -1 : statuses_.back(); }
  // operator[] adds a default item for an unseen id, and reading without the lock is allowed only
  // inside a WaitFor predicate.
  int StateOf(int id) { return items_[id].info.status; }  // inside WaitFor only
  UpdateItem ItemOf(int id) {
    std::lock_guard lock(mutex_);
    return items_[id];
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<int, UpdateItem> items_;
  std::map<int, int> downloadStarts_;
  std::vector<int> statuses_;
  std::vector<std::string> handedOver_;
};

class UpdateSessionTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server_.Running()); }

  std::unique_ptr<UpdateSession> MakeSession(std::string api = {}) {
    if (api.empty()) api = server_.Url("/api/");
    return std::make_unique<UpdateSession>(UpdateConfig{api, ""}, rows_, recorder_, recorder_,
                                           UpdateSessionPaths{cache_.Path(), dates_.File("updatetime.config")});
  }
  bool WaitForStatus(int status) {
    return recorder_.WaitFor([&] { return recorder_.LastStatus() == status; });
  }

  TestServer server_;
  TempFolder cache_;
  TempFolder dates_;
  Recorder recorder_;
  // The first row has version 0, so the session lists two items: item 0 is the keyboard and item 1
  // is the app.
  std::vector<UpdateRowInput> rows_ = {UpdateRowInput{1, 1, 0, "TVK03", "RQ40M21B", "N-508", "Ember Sentinel", ""},
                                       KeyboardRow(), AppRow()};
};

TEST_F(UpdateSessionTest, PickedUpdatesAreDownloadedAndHandedOverNeverRun) {
  // Both rows get this answer and are therefore updates; the test expects each downloaded file to
  // be 3000 bytes.
  server_.SetAnswer(Answer("0106", server_.Url("/file/3000")));
  auto session = MakeSession();
  ASSERT_EQ(session->Items().size(), 2u);  // the row without a version is not listed
  EXPECT_EQ(session->Items()[1].info.currentVersionText, "V1.0.0");
  session->Start();
  ASSERT_TRUE(WaitForStatus(kWindowUpdates));
  for (const UpdateItem& item : session->Items()) {
    EXPECT_EQ(item.info.status, kItemUpdate);
    EXPECT_TRUE(item.checked);
  }
  // Before the check, the app item shows the row's text "V1.0.0"; after the check it shows "V100".
  EXPECT_EQ(session->Items()[1].info.currentVersionText, "V100");
  EXPECT_EQ(ReadLastCheckDate(dates_.File("updatetime.config")), TodayCheckDate());

  session->Confirm();
  ASSERT_TRUE(WaitForStatus(kWindowHandedOver));
  EXPECT_TRUE(session->CanClose());
  std::vector<std::string> expected = {cache_.Path() + "/LX3.exe", cache_.Path() + "/AP.exe"};
  EXPECT_EQ(recorder_.handedOver_, expected);
  for (const std::string& file : expected) {
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 3000);
    // The handed-over files must have no execute bits.
    EXPECT_EQ(st.st_mode & 0111, 0u);
  }
  for (const UpdateItem& item : session->Items()) {
    EXPECT_EQ(item.info.status, kItemHandedOver);  // not "updated": nothing was installed
    EXPECT_FALSE(item.checked);
  }
}

TEST_F(UpdateSessionTest, FailedCheckIsNotUpToDateAndKeepsTheDateFile) {
  auto session = MakeSession("http://127.0.0.1:1/api/");
  session->Start();
  ASSERT_TRUE(WaitForStatus(kWindowUnreachable));
  for (const UpdateItem& item : session->Items()) EXPECT_EQ(item.info.status, kItemNoInfo);
  // A failed check does not write the date file.
  EXPECT_FALSE(std::filesystem::exists(dates_.File("updatetime.config")));
  EXPECT_TRUE(session->CanClose());
  EXPECT_FALSE(session->AnyChecked());
}

// A row whose answer the check cannot read shows "no information" with its outcome (for the
// window's text), and the window never says "everything current".
TEST_F(UpdateSessionTest, AnUnusableAnswerIsNotUpToDate) {
  // The keyboard gets an HTML answer (unusable) and the app gets "99" (current); one unusable row
  // makes the window report unreachable.
  server_.SetAnswerFor(MakeAppKey(KeyboardRow()), "<html><body>502</body></html>");
  server_.SetAnswer(Answer("99", server_.Url("/file/10")));
  auto session = MakeSession();
  session->Start();
  ASSERT_TRUE(WaitForStatus(kWindowUnreachable));
  EXPECT_EQ(session->Items()[0].info.status, kItemNoInfo);
  EXPECT_EQ(session->Items()[0].info.outcome, CheckOutcome::Unusable);
  EXPECT_EQ(session->Items()[1].info.status, kItemCurrent);
  EXPECT_EQ(session->Items()[1].info.outcome, CheckOutcome::Answered);
  EXPECT_FALSE(std::filesystem::exists(dates_.File("updatetime.config")));
}

TEST_F(UpdateSessionTest, AnsweredRowsWithoutUpdateShowEverythingCurrent) {
  // The earlier date is read when the session is built and replaced after a check that succeeds.
  test::WriteFile(dates_.File("updatetime.config"), R"({"updatelasttime":{"value":"2020-1-2"}})");
  server_.SetAnswer(Answer("0100", server_.Url("/file/10")));
  auto session = MakeSession();
  EXPECT_EQ(session->LastCheckDate(), "2020-1-2");
  session->Start();
  ASSERT_TRUE(WaitForStatus(kWindowCurrent));
  EXPECT_EQ(session->LastCheckDate(), TodayCheckDate());
  for (const UpdateItem& item : session->Items()) EXPECT_FALSE(item.checkBoxEnabled);
}

TEST_F(UpdateSessionTest, ConfirmingWithNothingPickedDisablesTheChoiceAndDownloadsNothing) {
  server_.SetAnswer(Answer("0106", server_.Url("/file/10")));
  auto session = MakeSession();
  session->Start();
  ASSERT_TRUE(WaitForStatus(kWindowUpdates));
  EXPECT_TRUE(session->SetChecked(0, false));
  EXPECT_TRUE(session->SetChecked(1, false));
  session->Confirm();
  // Item 1 is read through the listener; a Confirm with nothing picked must disable its check box.
  ASSERT_TRUE(recorder_.WaitFor([&] { return !recorder_.items_[1].checkBoxEnabled; }));
  EXPECT_FALSE(session->SetChecked(0, true));
  session->Stop();
  // No GET in the log means no download was attempted.
  EXPECT_EQ(server_.Log().find("GET"), std::string::npos);
}

TEST_F(UpdateSessionTest, ConfirmationDuringADownloadIsNotLost) {
  // The keyboard's download gets 404 and fails; the app's download arrives slowly, so it is still
  // running during the second Confirm.
  server_.SetAnswerFor(MakeAppKey(KeyboardRow()), Answer("0106", server_.Url("/status/404")));
  server_.SetAnswer(Answer("101", server_.Url("/trickle/20000/100")));
  auto session = MakeSession();
  session->Start();
  ASSERT_TRUE(WaitForStatus(kWindowUpdates));
  session->Confirm();
  // The first item failed and stays picked; the second is still coming in.
  ASSERT_TRUE(recorder_.WaitFor([&] {
    return recorder_.StateOf(0) == kItemFailed && recorder_.StateOf(1) == kItemDownloading;
  }));
  EXPECT_TRUE(recorder_.ItemOf(0).checked);
  EXPECT_FALSE(session->CanClose());
  session->Confirm();  // retry the failed one while the other downloads
  // A second download start for item 0 shows that the retry really ran and failed again.
  ASSERT_TRUE(recorder_.WaitFor([&] { return recorder_.downloadStarts_[0] == 2 && recorder_.StateOf(0) == kItemFailed; }));
  ASSERT_TRUE(recorder_.WaitFor([&] { return recorder_.StateOf(1) == kItemHandedOver; }));
  // The window goes back to the updates state because the failed item is still picked.
  ASSERT_TRUE(WaitForStatus(kWindowUpdates));  // the failed item still waits for the user
  EXPECT_TRUE(session->CanClose());
}

TEST_F(UpdateSessionTest, StopDuringAStalledDownloadLeavesNoPartialFile) {
  server_.SetAnswer(Answer("0106", server_.Url("/stall")));
  auto session = MakeSession();
  session->Start();
  ASSERT_TRUE(WaitForStatus(kWindowUpdates));
  session->Confirm();
  ASSERT_TRUE(recorder_.WaitFor([&] { return recorder_.StateOf(0) == kItemDownloading; }));
  session->Stop();
  // After Stop, the cache folder must hold no partial download.
  EXPECT_TRUE(std::filesystem::is_empty(cache_.Path()));
  EXPECT_TRUE(recorder_.handedOver_.empty());
}

}  // namespace
}  // namespace whz
