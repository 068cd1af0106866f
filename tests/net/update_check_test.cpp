/*
 * Tests the update check. First it tests, without a server, the app key, the request body and the
 * version parsing for fixed rows. Then it runs CheckForUpdate against a live TestServer whose
 * answer each test sets through the server's files, and checks how each answer or failure maps to
 * an outcome and an item status. Later tests cover the startup check over several rows, its
 * background thread and the command-line report. Over a TempFolder they cover the date file, the
 * configuration lookup and the cache folder. Each UpdateServerTest starts its own server, and
 * SetUp stops the test if that server did not start.
 */
#include "net/update_check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>
#include <sstream>

#include "net/startup_check.h"
#include "net/update_files.h"
#include "test_server.h"

namespace whz {
namespace {

using test::TempFolder;
using test::TestServer;

// The shipped model rows with a keyboard at 0x0105 and the application at 1.0.0.
UpdateRowInput KeyboardRow(uint32_t version = 0x0105) {
  // With the default version 0x0105, the expected body shows the version as lowercase hex without
  // padding ("105"), while the current text shows it as "V0105".
  return {1, 1, version, "QORIN", "RQ40M22B", "LX3", "LX3", ""};
}
UpdateRowInput MouseRow(uint32_t version) { return {1, 1, version, "TVK03", "RQ40M21B", "N-508", "Ember Sentinel", ""}; }
UpdateRowInput PadRow(uint32_t version) { return {2, 1, version, "QORIN", "RQ40M14B_1", "T48", "T48", ""}; }
UpdateRowInput AppRow(uint32_t version = 100) { return {0, 1, version, "TVK03", "ALL", "T48_LX3_LX2", "AP", "V1.0.0"}; }

// Only the version and the name vary; the other members give the check a complete answer.
std::string Answer(const std::string& version, const std::string& name = "pkg") {
  return R"({"path":"http://127.0.0.1/x.exe","name":")" + name + R"(","version_name":"V1.0.6","version":")" +
         version + R"(","device_id":2})";
}

TEST(UpdateRequest, KeysAndBodiesOfTheShippedRows) {
  struct Case {
    UpdateRowInput row;
    const char* key;
    const char* version;
  };
  const Case cases[] = {
      {KeyboardRow(), "QORIN_1_RQ40M22B_LX3_1", "105"},
      {MouseRow(0x2a0), "TVK03_1_RQ40M21B_N-508_1", "2a0"},
      {PadRow(0x1), "QORIN_2_RQ40M14B_1_T48_1", "1"},
      {AppRow(), "TVK03_0_ALL_T48_LX3_LX2_1", "100"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MakeAppKey(c.row), c.key);
    // Appending '\0' to the std::string adds a real NUL byte, so every body must end with a
    // trailing zero byte after the version.
    EXPECT_EQ(MakeUpdateRequestBody(c.row), "app_key=" + std::string(c.key) + "&version=" + c.version + '\0');
  }
  // A version of 0 gives the key "NULL" instead of the joined fields.
  EXPECT_EQ(MakeAppKey(KeyboardRow(0)), "NULL");
}

TEST(UpdateRequest, ApplicationVersionDropsItsDots) {
  const std::pair<const char*, uint32_t> cases[] = {
      {"1.0.3", 103}, {"2.10", 210}, {"1.10.0", 1100}, {"1.0.0-rc1", 100}, {"", 0}, {"v1.0", 0}, {"99999999999", 0xFFFFFFFF}};
  for (const auto& [text, number] : cases) EXPECT_EQ(ParseApplicationVersion(text), number) << text;
  EXPECT_EQ(ReadApplicationVersion(), ParseApplicationVersion(WHZ04_TEST_APP_VERSION));
}

TEST(UpdateVersion, ParsesLikeA32BitStrtoul) {
  struct Case {
    const char* text;
    int base;
    uint32_t value;
  };
  // The rules shown are these: leading space and a sign are accepted, base 16 accepts an optional
  // "0x", parsing stops at the first bad character, overflow gives 0xFFFFFFFF, and a negative
  // value wraps modulo 2^32, so "-5" in base 16 gives 0xFFFFFFFB.
  const Case cases[] = {
      {"0106", 16, 0x106},      {"106", 16, 0x106},          {"0x106", 16, 0x106}, {"V106", 16, 0},
      {"ffffffff", 16, 0xFFFFFFFF}, {"100000000", 16, 0xFFFFFFFF}, {" 101", 10, 101},  {"-1", 10, 0xFFFFFFFF},
      {"-5", 16, 0xFFFFFFFB},   {"+7", 10, 7},               {"4294967296", 10, 0xFFFFFFFF},
      {"12ab", 10, 12},         {"0x", 16, 0},               {"", 10, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseVersionNumber(c.text, c.base), c.value) << c.text;
}

class UpdateServerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server_.Running()); }
  std::string Api() const { return server_.Url("/api/"); }

  TestServer server_;
  HttpClient client_;
};

TEST_F(UpdateServerTest, RequestGoesOutByteForByte) {
  CheckForUpdate(client_, Api(), KeyboardRow());
  std::string request = server_.LastUpdateRequest();
  EXPECT_TRUE(request.starts_with("POST /api/updates HTTP/1.1\r\n")) << request;
  // The value 43 is the 42 characters of "app_key=QORIN_1_RQ40M22B_LX3_1&version=105" plus the
  // trailing NUL.
  EXPECT_NE(request.find("\r\nContent-Length: 43\r\n"), std::string::npos);
  EXPECT_NE(request.find("\r\nContent-Type: application/x-www-form-urlencoded\r\n"), std::string::npos);
  // The count 47 (4 for the blank line plus 43) makes the string keep the NUL; without the count,
  // the literal would end at the NUL.
  EXPECT_TRUE(request.ends_with(std::string("\r\n\r\napp_key=QORIN_1_RQ40M22B_LX3_1&version=105\0", 47)));
}

TEST_F(UpdateServerTest, AnswersAgainstTheVersionTable) {
  struct Case {
    UpdateRowInput row;
    std::string version;
    int status;
    const char* latestText;
  };
  // The app row compares in decimal (101 > 100), and the keyboard row in hex ("0106" is 0x106 >
  // 0x105). "V106" parses to 0. "7fffffff" counts as newer, but "ffffffff", the value 0xFFFFFFFF
  // after overflow and "-1" do not. The latest text is "V" plus the raw answer string, so "V106"
  // gives "VV106".
  const Case cases[] = {
      {AppRow(), "101", kItemUpdate, "V1.0.6"},          {AppRow(), "100", kItemCurrent, "V1.0.6"},
      {AppRow(), "99", kItemCurrent, "V1.0.6"},          {KeyboardRow(), "0106", kItemUpdate, "V0106"},
      {KeyboardRow(), "106", kItemUpdate, "V106"},       {KeyboardRow(), "0105", kItemCurrent, "V0105"},
      {KeyboardRow(), "V106", kItemCurrent, "VV106"},    {KeyboardRow(), "ffffffff", kItemCurrent, "Vffffffff"},
      {KeyboardRow(), "100000000", kItemCurrent, "V100000000"}, {KeyboardRow(), "-1", kItemCurrent, "V-1"},
      {KeyboardRow(), "7fffffff", kItemUpdate, "V7fffffff"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    server_.SetAnswer(Answer(c.version));
    UpdateInfo info = CheckForUpdate(client_, Api(), c.row);
    EXPECT_EQ(info.outcome, CheckOutcome::Answered);
    EXPECT_EQ(info.status, c.status);
    EXPECT_EQ(info.latestVersionText, c.latestText);
    // The current text comes from the row and not from the answer: "V100" for the app row and
    // "V0105" for the keyboard row.
    EXPECT_EQ(info.currentVersionText, IsApplicationRow(c.row) ? "V100" : "V0105");
  }
}

// Answers without the members the check reads are "no usable answer", never "up to date";
// an empty name is the server's "nothing for this row".
TEST_F(UpdateServerTest, UnusableAnswersAreNeverUpToDate) {
  // The deep nesting and the body larger than kUpdateAnswerCapacity must both end as Unusable,
  // like the malformed bodies.
  const std::string nested(50000, '[');
  const std::string huge = R"({"name":"pkg","version":"0106","pad":")" + std::string(kUpdateAnswerCapacity, 'x') + "\"}";
  const std::string unusable[] = {
      "",
      " \r\n\t ",
      "null",
      "[]",
      "{}",
      "\"text\"",
      "<html><head><title>502 Bad Gateway</title></head><body>502</body></html>",
      R"({"name":"pkg"})",
      R"({"version":"0106"})",
      R"({"name":"pkg","version":"0106","device_id":"1"})",
      R"({"name":"pkg","version":"0106","path":{}})",
      R"({"name":"pkg","version":262})",
      R"({"name":"pkg","version":"01)",
      R"({"name":["pkg"],"version":"0106"})",
      nested,
      huge,
  };
  for (const std::string& answer : unusable) {
    SCOPED_TRACE(answer.substr(0, 60));
    server_.SetAnswer(answer);
    UpdateInfo info = CheckForUpdate(client_, Api(), KeyboardRow());
    EXPECT_EQ(info.outcome, CheckOutcome::Unusable);
    EXPECT_EQ(info.status, kItemNoInfo);
    EXPECT_EQ(info.latestVersionText, "");
    // rfind with position 0 checks for a prefix: the description must begin with "no usable
    // answer".
    EXPECT_EQ(DescribeOutcome(info).rfind("no usable answer", 0), 0u);
  }
  // An empty name is a usable answer: the row counts as current and there is no latest text.
  for (const std::string answer : {R"({"name":"","version":"0106"})", R"({"name":""})"}) {
    SCOPED_TRACE(answer);
    server_.SetAnswer(answer);
    UpdateInfo info = CheckForUpdate(client_, Api(), KeyboardRow());
    EXPECT_EQ(info.outcome, CheckOutcome::Answered);
    EXPECT_EQ(info.status, kItemCurrent);
    EXPECT_EQ(info.latestVersionText, "");
  }
}

TEST_F(UpdateServerTest, FailedChecksAreNeverUpToDate) {
  // A body that would be usable still counts as no answer when the HTTP status is 500; httpStatus
  // keeps that 500.
  server_.SetAnswer(Answer("0100"), 500);
  UpdateInfo serverError = CheckForUpdate(client_, Api(), KeyboardRow());
  EXPECT_EQ(serverError.outcome, CheckOutcome::NoAnswer);
  EXPECT_EQ(serverError.httpStatus, 500);

  UpdateInfo unanswered = CheckForUpdate(client_, server_.Url("/no-answer/"), KeyboardRow());
  EXPECT_EQ(unanswered.outcome, CheckOutcome::NoAnswer);

  // Port 1 on the loopback address is expected to refuse the connection, which gives Unreachable
  // and the name "NO_LINK_SERVER".
  UpdateInfo unreachable = CheckForUpdate(client_, "http://127.0.0.1:1/api/", KeyboardRow());
  EXPECT_EQ(unreachable.outcome, CheckOutcome::Unreachable);
  EXPECT_EQ(unreachable.name, "NO_LINK_SERVER");

  // An empty API base is NotConfigured.
  UpdateInfo unset = CheckForUpdate(client_, "", KeyboardRow());
  EXPECT_EQ(unset.outcome, CheckOutcome::NotConfigured);

  for (const UpdateInfo& info : {serverError, unanswered, unreachable, unset}) {
    EXPECT_EQ(info.status, kItemNoInfo);
    EXPECT_EQ(info.currentVersionText, "V0105");
  }
}

// An update server that answers one byte every 100 ms cannot hold a check: it ends at the
// low-speed limit as a check without an answer.
TEST_F(UpdateServerTest, ADrippingServerEndsTheCheckWithoutAnAnswer) {
  HttpSettings settings;
  settings.sendTimeoutMs = settings.receiveTimeoutMs = 1000;
  HttpClient client({}, settings);
  UpdateInfo info = CheckForUpdate(client, server_.Url("/drip/100/1/"), KeyboardRow());
  EXPECT_EQ(info.outcome, CheckOutcome::NoAnswer);
  EXPECT_EQ(info.status, kItemNoInfo);
  // The error code is kHttpErrorCurlBase plus the curl code, so a low-speed abort shows up as base
  // + 28.
  EXPECT_EQ(info.httpError, kHttpErrorCurlBase + 28u);  // CURLE_OPERATION_TIMEDOUT
}

TEST_F(UpdateServerTest, StartupCheckStopsAtTheFirstUpdateOrUnreachableServer) {
  // The zero-version row is never requested; the log shows three POSTs for the four rows.
  const std::vector<UpdateRowInput> rows = {KeyboardRow(0), MouseRow(0x0100), PadRow(0x0200), AppRow()};
  UpdateConfig config{Api(), ""};
  server_.SetAnswer(Answer("0100"));
  EXPECT_EQ(RunStartupCheck(client_, config, rows), StartupCheckResult::NoUpdate);
  EXPECT_EQ(server_.Log(), "POST /api/updates\nPOST /api/updates\nPOST /api/updates\n");

  // The key comes from MouseRow(1) only to build the mouse's key, which holds no version. The
  // mouse's 0x0100 is older than "0101", so the check stops there.
  server_.SetAnswerFor(MakeAppKey(MouseRow(1)), Answer("0101"));
  EXPECT_EQ(RunStartupCheck(client_, config, rows), StartupCheckResult::UpdateFound);
  // The pad row's body would contain "version=200"; its absence from the last request shows that
  // the pad row was never sent.
  EXPECT_EQ(server_.LastUpdateRequest().find("version=200"), std::string::npos);  // stopped after the mouse

  config.apiBase = "http://127.0.0.1:1/api/";
  EXPECT_EQ(RunStartupCheck(client_, config, rows), StartupCheckResult::CheckFailed);
  config.apiBase = "";
  EXPECT_EQ(RunStartupCheck(client_, config, rows), StartupCheckResult::CheckFailed);
}

TEST_F(UpdateServerTest, StartupThreadReportsItsResultAndStopsWhileStalled) {
  StartupUpdateCheck check;
  std::promise<StartupCheckResult> result;
  server_.SetAnswer(Answer("101"));
  // The callback may run on the check's thread; the promise passes the result to the test thread,
  // which waits at most 20 s.
  check.Start({Api(), ""}, {AppRow()}, [&](StartupCheckResult r) { result.set_value(r); });
  auto future = result.get_future();
  ASSERT_EQ(future.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_EQ(future.get(), StartupCheckResult::UpdateFound);
  check.Stop();

  std::atomic<int> calls{0};
  // The stall path never answers, so Stop must interrupt the check, and the callback must never
  // run.
  check.Start({server_.Url("/stall/"), ""}, {AppRow()}, [&](StartupCheckResult) { ++calls; });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  check.Stop();  // returns although the server never answers
  EXPECT_EQ(calls.load(), 0);
}

TEST_F(UpdateServerTest, CommandLinePrintsEveryRowAndFailsWhenNotAnswered) {
  const std::vector<UpdateRowInput> rows = {KeyboardRow(), MouseRow(0), PadRow(0), AppRow()};
  // The flags mark which device rows are connected; rows marked false print "not connected" and
  // are not checked.
  const std::vector<bool> present = {true, false, false};
  server_.SetAnswerFor(MakeAppKey(KeyboardRow()), Answer("0106"));
  server_.SetAnswer(Answer("100"));
  std::ostringstream out, err;
  // The return codes are 0 when every checked row was answered, 1 when a row was unreachable or
  // unusable, and 2 when no server is configured.
  EXPECT_EQ(RunUpdateCheckCommand({Api(), ""}, client_, rows, present, out, err), 0);
  EXPECT_EQ(out.str(),
            "LX3: current V0105, update available: V0106\n"
            "Ember Sentinel: not connected\n"
            "T48: not connected\n"
            "AP: current V100, up to date\n");

  std::ostringstream out2, err2;
  EXPECT_EQ(RunUpdateCheckCommand({"http://127.0.0.1:1/api/", ""}, client_, rows, present, out2, err2), 1);
  EXPECT_NE(out2.str().find("LX3: current V0105, server not reachable"), std::string::npos) << out2.str();

  // An answer the check cannot read: that row says so and the command fails.
  server_.SetAnswerFor(MakeAppKey(KeyboardRow()), "{}");
  std::ostringstream out4, err4;
  EXPECT_EQ(RunUpdateCheckCommand({Api(), ""}, client_, rows, present, out4, err4), 1);
  EXPECT_NE(out4.str().find("LX3: current V0105, no usable answer"), std::string::npos) << out4.str();
  EXPECT_NE(out4.str().find("AP: current V100, up to date"), std::string::npos) << out4.str();

  std::ostringstream out3, err3;
  EXPECT_EQ(RunUpdateCheckCommand({"", ""}, client_, rows, present, out3, err3), 2);
  EXPECT_NE(err3.str().find("No update server is configured"), std::string::npos);
}

class UpdateFilesTest : public ::testing::Test {
 protected:
  TempFolder folder_;
};

TEST_F(UpdateFilesTest, DateFileMissingBrokenAndPresent) {
  const std::string path = folder_.File("updatetime.config");
  EXPECT_FALSE(ReadLastCheckDate(path).has_value());
  // Each broken form, whether bad JSON, the wrong top-level type or the wrong value type, reads as
  // no date.
  for (const char* broken : {"{", "[]", R"({"updatelasttime":"x"})", R"({"updatelasttime":{"value":5}})", "\"x\""}) {
    test::WriteFile(path, broken);
    EXPECT_FALSE(ReadLastCheckDate(path).has_value()) << broken;
  }
  // The date has no zero padding: 2024, 5, 7 gives "2024-5-7".
  ASSERT_TRUE(WriteLastCheckDate(path, FormatCheckDate(2024, 5, 7)));
  EXPECT_EQ(ReadLastCheckDate(path), "2024-5-7");
  std::string text = test::ReadFile(path);
  // The value sits at depth two and is indented by six spaces.
  EXPECT_NE(text.find("\n      \"value\" : \"2024-5-7\"\n"), std::string::npos) << text;  // indent 3
}

TEST_F(UpdateFilesTest, ConfigurationFileAndEnvironment) {
  const std::string file = folder_.File("update.conf");
  // The environment variable is cleared so that the file decides; it is cleared again at the end
  // for later tests.
  unsetenv(kUpdateApiEnvironment);
  EXPECT_EQ(LoadUpdateConfig({file}).apiBase, "");  // missing: the build's default (none)

  test::WriteFile(file, R"({"api_base":"http://updates.example/api","vendor_page":"https://example/dl"})");
  // Missing files in the list are skipped; the trailing slash is added to the api base read from
  // the file.
  UpdateConfig config = LoadUpdateConfig({folder_.File("none.conf"), file});
  EXPECT_EQ(config.apiBase, "http://updates.example/api/");
  EXPECT_EQ(config.vendorPage, "https://example/dl");

  setenv(kUpdateApiEnvironment, "http://127.0.0.1:9/api/", 1);
  // The environment variable overrides the file.
  EXPECT_EQ(LoadUpdateConfig({file}).apiBase, "http://127.0.0.1:9/api/");
  unsetenv(kUpdateApiEnvironment);
}

TEST_F(UpdateFilesTest, DownloadFolderIsPrivateAndNamesComeFromOurTable) {
  setenv("XDG_CACHE_HOME", folder_.Path().c_str(), 1);
  chmod(folder_.Path().c_str(), 0755);
  std::string cache = UpdateCacheFolder();
  EXPECT_EQ(cache, folder_.Path() + "/WHZ04/UpdateData");
  struct stat st {};
  ASSERT_EQ(stat(cache.c_str(), &st), 0);
  // The cache folder must end up with mode 0700, whatever the mode of the folder it is made in.
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  EXPECT_EQ(LocalUpdateFile("/c", "Ember Sentinel"), "/c/Ember Sentinel.exe");
  // Separators and the newline are replaced, so the name cannot leave "/c"; an empty name becomes
  // "update".
  EXPECT_EQ(LocalUpdateFile("/c", "../x/y\n"), "/c/_._x_y_.exe");
  EXPECT_EQ(LocalUpdateFile("/c", ""), "/c/update.exe");
}

}  // namespace
}  // namespace whz
