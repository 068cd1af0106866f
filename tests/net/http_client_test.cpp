/*
 * Runs HttpClient against a local TestServer, checking request headers and body, argument errors,
 * empty and unreachable answers, truncation to the caller's buffer, redirect rules, stop requests,
 * time-outs, and downloads that leave either the complete file or nothing. Fixtures own a server,
 * a client and a zero-filled buffer. A zero first byte and an empty server log show that nothing
 * was written or sent. The TLS cases pair a self-signed server with a plain one.
 */
#include "net/http_client.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "test_server.h"

namespace whz {
namespace {

using test::TempFolder;
using test::TestServer;

std::string Pattern(size_t n) {
  std::string s(n, '\0');
  // Byte i is i % 251, so a chunk shifted by any power-of-two size no longer matches; downloads of
  // N bytes are compared against Pattern(N).
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i % 251);
  return s;
}

HttpSettings WithCap(uint64_t cap) {
  HttpSettings settings;
  settings.maxDownloadBytes = cap;
  return settings;
}

HttpSettings Trusting(const std::string& caFile) {
  HttpSettings settings;
  settings.caFile = caFile;
  return settings;
}

// Runs call, asks stop to stop 300 ms into it, and returns how long the call went on after
// the request.
template <class Call>
std::chrono::steady_clock::duration TimeAfterStop(std::stop_source& stop, Call call) {
  using Clock = std::chrono::steady_clock;
  // The stopper thread writes this before join returns, and the caller reads it only after the
  // join.
  Clock::time_point stoppedAt;
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    stoppedAt = Clock::now();
    stop.request_stop();
  });
  call();
  Clock::time_point end = Clock::now();
  stopper.join();
  return end - stoppedAt;
}

// A loopback port that nothing listens on.
int ClosedPort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Binding port 0 lets the kernel choose a free loopback port, which getsockname reads back
  // before the socket is closed.
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  close(fd);
  return ntohs(addr.sin_port);
}

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server_.Running()); }

  // A negative count, such as the -1 error return, gives an empty string.
  std::string Text(int count) const { return std::string(buffer_.data(), static_cast<size_t>(std::max(count, 0))); }

  TestServer server_;
  HttpClient client_;
  // The buffer starts zeroed, so buffer_[0] == 0 shows the client wrote nothing.
  std::vector<char> buffer_ = std::vector<char>(102400, 0);
};

TEST_F(HttpClientTest, PostSendsSeparateHeadersAndTheBodyWithItsZero) {
  // The length argument keeps the trailing NUL, which a plain literal constructor would drop, so
  // the body is 43 bytes, as Content-Length must say.
  const std::string body("app_key=QORIN_1_RQ40M22B_LX3_1&version=105\0", 43);
  int n = client_.Request("post", server_.Url("/echo"), body, buffer_);
  std::string echo = Text(n);

  size_t headEnd = echo.find("\r\n\r\n");
  ASSERT_NE(headEnd, std::string::npos);
  // The head keeps the last header's CRLF, so the "\r\nName: value\r\n" searches also match the
  // final header.
  std::string head = echo.substr(0, headEnd + 2);
  EXPECT_TRUE(head.starts_with("POST /echo HTTP/1.1\r\n")) << head;
  EXPECT_NE(head.find("\r\nContent-Type: application/x-www-form-urlencoded\r\n"), std::string::npos);
  EXPECT_NE(head.find("\r\nAccept: application/prs.Qorin.v1+json\r\n"), std::string::npos);
  EXPECT_NE(head.find("\r\nContent-Length: 43\r\n"), std::string::npos);
  EXPECT_NE(head.find("\r\nUser-Agent: WinHTTP Client/1.0\r\n"), std::string::npos);
  EXPECT_EQ(head.find("Expect:"), std::string::npos);
  EXPECT_EQ(echo.substr(headEnd + 4), body);
  EXPECT_EQ(client_.LastExchange().status, 200);
  EXPECT_TRUE(client_.LastExchange().complete);
}

TEST_F(HttpClientTest, GetWithoutBodyStillAnnouncesItsLength) {
  int n = client_.Request("GET", server_.Url("/echo"), {}, buffer_);
  std::string echo = Text(n);
  EXPECT_TRUE(echo.starts_with("GET /echo HTTP/1.1\r\n")) << echo;
  EXPECT_NE(echo.find("\r\nContent-Length: 0\r\n"), std::string::npos);
  EXPECT_NE(echo.find("\r\nAccept: application/prs.Qorin.v1+json\r\n"), std::string::npos);
}

TEST_F(HttpClientTest, InvalidArgumentsLeaveTheBufferAlone) {
  struct Case {
    const char* method;
    std::string url;
    uint32_t error;
  };
  // An empty URL and an unsupported method each fail with -1 and their own error code, and neither
  // reaches the server.
  for (const Case& c : {Case{"GET", "", kHttpErrorPathNotFound}, Case{"PUT", server_.Url("/echo"), kHttpErrorInvalidParameter}}) {
    EXPECT_EQ(client_.Request(c.method, c.url, {}, buffer_), -1) << c.method;
    EXPECT_EQ(client_.LastError(), c.error);
    EXPECT_EQ(buffer_[0], 0);
  }
  EXPECT_EQ(server_.Log(), "");
}

TEST_F(HttpClientTest, EmptyAnswerDiffersFromUnreachableServer) {
  EXPECT_EQ(client_.Request("POST", server_.Url("/empty"), "x", buffer_), 0);
  EXPECT_EQ(buffer_[0], 0);
  EXPECT_TRUE(client_.LastExchange().sent);
  EXPECT_TRUE(client_.LastExchange().complete);

  std::string closed = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/api/updates";
  // A closed port also returns 0, but it writes the kNoLinkServer marker and leaves sent false;
  // callers tell this apart from an empty answer by the marker.
  EXPECT_EQ(client_.Request("POST", closed, "x", buffer_), 0);
  EXPECT_EQ(std::string(buffer_.data()), kNoLinkServer);
  EXPECT_FALSE(client_.LastExchange().sent);
  EXPECT_EQ(client_.LastError(), kHttpErrorCurlBase + 7u);  // could not connect
}

TEST_F(HttpClientTest, SentButUnansweredGivesEmptyBufferWithoutMarker) {
  EXPECT_EQ(client_.Request("POST", server_.Url("/no-answer"), "x", buffer_), 0);
  EXPECT_EQ(buffer_[0], 0);
  EXPECT_TRUE(client_.LastExchange().sent);
  EXPECT_FALSE(client_.LastExchange().complete);
}

TEST_F(HttpClientTest, ErrorPageIsReturnedWithItsStatus) {
  int n = client_.Request("GET", server_.Url("/status/404"), {}, buffer_);
  EXPECT_EQ(Text(n), "<html><body>Not here</body></html>");
  EXPECT_EQ(client_.LastExchange().status, 404);
}

TEST_F(HttpClientTest, AnswerLongerThanTheBufferIsCutAtItsEnd) {
  // The client gets a 1000-byte span over 1016 bytes filled with '#'; the last 16 must stay '#',
  // so nothing is written past the span.
  std::vector<char> guarded(1000 + 16, '#');
  int n = client_.Request("GET", server_.Url("/file/200000"), {}, std::span<char>(guarded.data(), 1000));
  EXPECT_EQ(n, 1000);
  EXPECT_TRUE(client_.LastExchange().truncated);
  EXPECT_EQ(client_.LastError(), kHttpErrorTooLarge);
  EXPECT_EQ(std::string(guarded.data(), 1000), Pattern(1000));
  EXPECT_EQ(std::string(guarded.data() + 1000, 16), std::string(16, '#'));
}

TEST_F(HttpClientTest, RedirectsAreFollowedOnlyToWebSchemes) {
  std::string to = server_.Url("/echo");
  int n = client_.Request("POST", server_.Url("/redirect/302?to=" + to), "a=1", buffer_);
  EXPECT_TRUE(Text(n).starts_with("GET /echo ")) << Text(n);  // 302 turns into a plain GET

  n = client_.Request("POST", server_.Url("/redirect/307?to=" + to), "a=1", buffer_);
  EXPECT_TRUE(Text(n).starts_with("POST /echo ")) << Text(n);
  EXPECT_TRUE(Text(n).ends_with("\r\n\r\na=1"));

  // Redirects to non-web schemes are refused and leave the buffer untouched.
  for (const char* target : {"file:///etc/passwd", "ftp://127.0.0.1/x"}) {
    std::fill(buffer_.begin(), buffer_.end(), 0);
    EXPECT_EQ(client_.Request("GET", server_.Url(std::string("/redirect/302?to=") + target), {}, buffer_), 0);
    EXPECT_EQ(client_.LastError(), kHttpErrorRedirectRefused) << target;
    EXPECT_EQ(buffer_[0], 0);
  }

  // This chain needs two hops, one more than the limit of 1 allows.
  std::string loop = server_.Url("/redirect/302?to=/redirect/302?to=/echo");
  client_.Settings().maxRedirects = 1;
  EXPECT_EQ(client_.Request("GET", loop, {}, buffer_), 0);
  EXPECT_EQ(client_.LastError(), kHttpErrorRedirectRefused);
}

TEST_F(HttpClientTest, StopRequestEndsAStalledTransferPromptly) {
  std::stop_source stop;
  HttpClient client(stop.get_token());
  int n = -1;
  auto elapsed = TimeAfterStop(stop, [&] { n = client.Request("GET", server_.Url("/stall"), {}, buffer_); });
  EXPECT_EQ(n, 0);
  EXPECT_TRUE(client.LastExchange().aborted);
  EXPECT_EQ(client.LastError(), kHttpErrorAborted);
  // A stopped request must not look like an unreachable server.
  EXPECT_NE(std::string(buffer_.data(), 14), kNoLinkServer);
  EXPECT_LT(elapsed, std::chrono::seconds(2));
}

// A server that drips its answer holds no call for long: below the low-speed limit a transfer
// ends after the idle time, and a faster drip ends at the call's deadline. Both end as a
// transfer error (curl's time-out), never as a complete answer.
TEST_F(HttpClientTest, SlowDripsEndAtTheLowSpeedLimitOrTheDeadline) {
  struct Case {
    const char* what;
    const char* path;
    long requestDeadlineMs;
    long downloadDeadlineMs;
  };
  const Case cases[] = {
      {"one byte every 100 ms, below the low-speed limit", "/drip/100/1", 0, 0},
      {"fast enough, but longer than the deadline", "/drip/20/100", 1500, 1500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HttpSettings settings;
    // Both cases use one-second send and receive time-outs and a 100 bytes/s floor; only the
    // second sets a 1500 ms deadline.
    settings.sendTimeoutMs = settings.receiveTimeoutMs = 1000;
    settings.lowSpeedBytesPerSecond = 100;
    settings.requestDeadlineMs = c.requestDeadlineMs;
    settings.downloadDeadlineMs = c.downloadDeadlineMs;
    HttpClient client({}, settings);
    client.Request("POST", server_.Url(c.path), "a=1", buffer_);
    EXPECT_FALSE(client.LastExchange().complete);
    EXPECT_EQ(client.LastError(), kHttpErrorCurlBase + 28u);  // CURLE_OPERATION_TIMEDOUT

    TempFolder folder;
    // The download hits the same time-out, with no callback and item id 1, and leaves no file
    // behind.
    EXPECT_FALSE(client.DownloadToFile(server_.Url(c.path), folder.File("item.exe"), nullptr, 1));
    EXPECT_EQ(client.LastError(), kHttpErrorCurlBase + 28u);
    EXPECT_FALSE(std::filesystem::exists(folder.File("item.exe")));
  }
}

struct DownloadCase {
  const char* path;
  uint64_t cap;
  size_t size;  // 0: the download must fail
};

class DownloadTest : public HttpClientTest {
 protected:
  struct Calls {
    int finals = 0;
    int progress = 0;
    double finalTotal = -1;
  };

  // Counts the callback's calls: a known total with fewer bytes received counts as progress, and
  // anything else counts as final. Each call must carry item id 7.
  Calls Fetch(HttpClient& client, const std::string& url, bool* ok) {
    Calls calls;
    *ok = client.DownloadToFile(
        url, folder_.File("item.exe"),
        [&](double total, double received, int itemId) {
          EXPECT_EQ(itemId, 7);
          if (total > 0 && received < total) {
            ++calls.progress;
            return;
          }
          ++calls.finals;
          calls.finalTotal = total;
        },
        7);
    return calls;
  }

  TempFolder folder_;
};

TEST_F(DownloadTest, CompleteFilesOnlyAndExactlyOneFinalCall) {
  const std::string me = server_.Url("");
  // Failing cases include an early close, a 404, an HTML answer, an empty body, non-web redirects
  // and a 1000-byte cap, below 5000, for both plain and chunked bodies.
  const DownloadCase cases[] = {
      {"/file/100000", 1 << 20, 100000},
      {"/chunked/50000", 1 << 20, 50000},
      {"/redirect/302?to=/file/10", 1 << 20, 10},
      {"/close-early/10000", 1 << 20, 0},
      {"/status/404", 1 << 20, 0},
      {"/html-file", 1 << 20, 0},
      {"/empty", 1 << 20, 0},
      {"/redirect/302?to=file:///etc/passwd", 1 << 20, 0},
      {"/redirect/301?to=ftp://127.0.0.1/x", 1 << 20, 0},
      {"/file/5000", 1000, 0},
      {"/chunked/5000", 1000, 0},
  };
  for (const DownloadCase& c : cases) {
    SCOPED_TRACE(c.path);
    // Removing the file left by the previous case makes FilesIn report only this case's result.
    std::filesystem::remove(folder_.File("item.exe"));
    HttpClient client({}, WithCap(c.cap));
    bool ok = false;
    Calls calls = Fetch(client, server_.Url(c.path), &ok);
    EXPECT_EQ(calls.finals, 1);
    EXPECT_EQ(ok, c.size > 0);
    if (c.size > 0) {
      EXPECT_EQ(calls.finalTotal, static_cast<double>(c.size));
      EXPECT_EQ(FilesIn(folder_.Path()), std::vector<std::string>{"item.exe"});
      EXPECT_EQ(test::ReadFile(folder_.File("item.exe")), Pattern(c.size));
      struct stat st {};
      stat(folder_.File("item.exe").c_str(), &st);
      EXPECT_EQ(st.st_mode & 0777, 0600u);  // never executable
    } else {
      // A failure reports a total of 0 in its single final call and leaves no partial file.
      EXPECT_EQ(calls.finalTotal, 0.0);
      EXPECT_TRUE(FilesIn(folder_.Path()).empty());
    }
  }
}

TEST_F(DownloadTest, ProgressArrivesWhileALargeFileComes) {
  HttpClient client;
  bool ok = false;
  Calls calls = Fetch(client, server_.Url("/file/300000"), &ok);
  EXPECT_TRUE(ok);
  // A 300000-byte body arrives in several pieces, so at least one progress call comes before the
  // final one.
  EXPECT_GT(calls.progress, 0);
}

TEST_F(DownloadTest, StopRequestEndsAStalledDownloadAndRemovesThePart) {
  std::stop_source stop;
  HttpClient client(stop.get_token());
  bool ok = true;
  Calls calls;
  auto elapsed = TimeAfterStop(stop, [&] { calls = Fetch(client, server_.Url("/stall"), &ok); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(calls.finals, 1);
  EXPECT_TRUE(FilesIn(folder_.Path()).empty());
  EXPECT_LT(elapsed, std::chrono::seconds(2));
}

class TlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tls_.Running());
    ASSERT_TRUE(plain_.Running());
  }
  // true starts the server with TLS and a self-signed certificate.
  TestServer tls_{true};
  TestServer plain_;
  std::vector<char> buffer_ = std::vector<char>(4096, 0);
};

TEST_F(TlsTest, SelfSignedServerIsRefusedUnlessItsCertificateIsTrusted) {
  HttpClient strict;
  // An untrusted certificate looks like an unreachable server: it returns 0, writes the marker and
  // leaves sent false.
  EXPECT_EQ(strict.Request("GET", tls_.Url("/echo"), {}, buffer_), 0);
  EXPECT_EQ(std::string(buffer_.data()), kNoLinkServer);
  EXPECT_FALSE(strict.LastExchange().sent);

  TempFolder folder;
  bool ok = strict.DownloadToFile(tls_.Url("/file/10"), folder.File("x.exe"), {}, 0);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(FilesIn(folder.Path()).empty());

  // The CA file makes the same server acceptable.
  HttpClient trusting({}, Trusting(tls_.CertFile()));
  int n = trusting.Request("GET", tls_.Url("/echo"), {}, buffer_);
  EXPECT_TRUE(std::string(buffer_.data(), static_cast<size_t>(n)).starts_with("GET /echo "));
}

TEST_F(TlsTest, RedirectFromHttpsToHttpIsRefused) {
  HttpClient trusting({}, Trusting(tls_.CertFile()));
  EXPECT_EQ(trusting.Request("GET", tls_.Url("/redirect/302?to=" + plain_.Url("/echo")), {}, buffer_), 0);
  EXPECT_EQ(trusting.LastError(), kHttpErrorRedirectRefused);
  // An empty log on the plain server shows that the refused hop never reached it.
  EXPECT_EQ(plain_.Log(), "");
}

}  // namespace
}  // namespace whz
