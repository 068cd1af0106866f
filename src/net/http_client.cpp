/*
 * Runs HttpClient's calls on libcurl's easy and multi interfaces. Request and DownloadToFile check
 * the URL, pick a sink (BufferSink into the caller's span, FileSink into a temporary file) and
 * call Follow, which builds a fresh easy handle per hop, runs it through RunTransfer and decides
 * itself whether to take a redirect. WriteBody passes only non-redirect bodies to the sink; a
 * sink's false makes curl end with a write error, and the sink's own error is then reported
 * instead of the curl code. Each call resets exchange_ and records failures in lastError_ through
 * Fail.
 */
#include "net/http_client.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cstring>
#include <memory>
#include <mutex>

#include "common/log.h"

namespace whz {
namespace {

constexpr char kFormContentType[] = "Content-Type: application/x-www-form-urlencoded";
constexpr char kApiAccept[] = "Accept: application/prs.Qorin.v1+json";
// Longest single wait in RunTransfer's loop before it checks the stop token and calls
// curl_multi_perform again.
constexpr long kPollSliceMs = 1000;  // a stop request wakes the poll at once

void EnsureCurlInitialised() {
  static std::once_flag once;
  // call_once keeps the global init to one run per process even when clients are built on several
  // threads.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The deleters let every early return in Follow and RunTransfer free handles and header lists.
struct EasyDeleter {
  void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct MultiDeleter {
  void operator()(CURLM* h) const { curl_multi_cleanup(h); }
};
struct ListDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using EasyPtr = std::unique_ptr<CURL, EasyDeleter>;
using MultiPtr = std::unique_ptr<CURLM, MultiDeleter>;
using ListPtr = std::unique_ptr<curl_slist, ListDeleter>;

std::string ToLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The URL's scheme in lower case, parsed by curl; empty when the URL does not parse.
std::string SchemeOf(const std::string& url) {
  CURLU* u = curl_url();
  std::string scheme;
  char* part = nullptr;
  if (u != nullptr && curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
      curl_url_get(u, CURLUPART_SCHEME, &part, 0) == CURLUE_OK) {
    scheme = ToLower(part);
  }
  // Both calls run whether or not parsing succeeded; libcurl accepts null for each.
  curl_free(part);
  curl_url_cleanup(u);
  return scheme;
}

bool IsWebScheme(const std::string& scheme) { return scheme == "http" || scheme == "https"; }

// Only these statuses are followed; other 3xx answers reach the sink like any final answer.
bool IsRedirectStatus(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool IsSuccessStatus(long status) { return status >= 200 && status < 300; }

ListPtr MakeHeaders(std::initializer_list<const char*> lines) {
  curl_slist* list = nullptr;
  for (const char* line : lines) {
    curl_slist* next = curl_slist_append(list, line);
    // A failed append leaves the list as it was, so the lines added before it are kept.
    if (next == nullptr) break;
    list = next;
  }
  return ListPtr(list);
}

void WriteMarker(std::span<char> response) {
  // Copies at most the buffer's size and no terminating zero; an empty span gets nothing.
  std::memcpy(response.data(), kNoLinkServer.data(), std::min(response.size(), kNoLinkServer.size()));
}

}  // namespace

// Receives the body of the final answer (redirect bodies never reach it).
struct detail::HttpSink {
  virtual ~HttpSink() = default;
  // False ends the transfer; error() then says why.
  virtual bool Accept(CURL* easy, long status, const char* data, size_t count) = 0;
  // Set by a sink when it refuses data; the callers report it ahead of the curl code.
  uint32_t error = 0;
};

// Outcome of Follow's last hop.
struct HttpClient::Hop {
  CURLcode code = CURLE_OK;
  long status = 0;
  bool sent = false;
  bool aborted = false;
  bool refused = false;
  bool noHandle = false;
  std::string redirectUrl;
};

namespace {

struct WriteContext {
  CURL* easy;
  detail::HttpSink* sink;
};

// Curl passes size 1 here, so count is the byte count; returning anything but count ends the
// transfer with a write error.
size_t WriteBody(char* data, size_t, size_t count, void* user) {
  auto* ctx = static_cast<WriteContext*>(user);
  long status = 0;
  curl_easy_getinfo(ctx->easy, CURLINFO_RESPONSE_CODE, &status);
  if (IsRedirectStatus(status)) return count;  // the answer is at the next hop
  return ctx->sink->Accept(ctx->easy, status, data, count) ? count : 0;
}

// Runs one transfer through a multi handle, whose poll a stop request wakes at once.
// Returns the transfer's code; aborted is set when the stop request ended it.
CURLcode RunTransfer(CURL* easy, const std::stop_token& stop, bool& aborted) {
  // On a failed add the easy handle is left alone and the caller sees CURLE_OUT_OF_MEMORY.
  MultiPtr multi(curl_multi_init());
  if (!multi || curl_multi_add_handle(multi.get(), easy) != CURLM_OK) return CURLE_OUT_OF_MEMORY;
  CURLcode result = CURLE_OK;
  {
    // If stop was already requested, std::stop_callback runs at construction, and the check at the
    // loop's top ends the transfer.
    std::stop_callback wake(stop, [m = multi.get()] { curl_multi_wakeup(m); });
    int running = 1;
    while (true) {
      if (stop.stop_requested()) {
        aborted = true;
        result = CURLE_ABORTED_BY_CALLBACK;
        break;
      }
      if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
        result = CURLE_FAILED_INIT;
        break;
      }
      if (running == 0) {
        int queued = 0;
        // Drains every queued message; the single easy handle yields at most one DONE, whose
        // result is the transfer's code.
        while (CURLMsg* msg = curl_multi_info_read(multi.get(), &queued)) {
          if (msg->msg == CURLMSG_DONE) result = msg->data.result;
        }
        break;
      }
      curl_multi_poll(multi.get(), nullptr, 0, kPollSliceMs, nullptr);
    }
  }
  // Detached before the multi handle is freed, so Follow can still query the easy handle and clean
  // it up.
  curl_multi_remove_handle(multi.get(), easy);
  return result;
}

// Collects the answer into the caller's buffer, never past its end.
struct BufferSink : detail::HttpSink {
  explicit BufferSink(std::span<char> buffer) : out(buffer) {}
  bool Accept(CURL*, long, const char* data, size_t count) override {
    // Example: an 8-byte buffer and two 5-byte chunks: the first takes 5, the second takes 3 and
    // ends the transfer as truncated.
    size_t room = out.size() - used;
    size_t take = std::min(room, count);
    std::memcpy(out.data() + used, data, take);
    used += take;
    if (take < count) {
      truncated = true;
      error = kHttpErrorTooLarge;
      return false;
    }
    return true;
  }
  std::span<char> out;
  size_t used = 0;
  bool truncated = false;
};

// Writes a download into a private temporary file beside its final path.
class FileSink : public detail::HttpSink {
 public:
  FileSink(const std::string& path, uint64_t cap, const DownloadProgress& progress, int itemId)
      : temp_(path + ".part-XXXXXX"), cap_(cap), progress_(progress), itemId_(itemId) {
    // mkostemp fills the X's in temp_ in place, so temp_ holds the real name; the file sits beside
    // path so that Commit's rename stays within one directory.
    fd_ = mkostemp(temp_.data(), O_CLOEXEC);  // O_EXCL, mode 0600
    if (fd_ < 0) {
      error = kHttpErrorFile;
      temp_.clear();
    }
  }
  // Any path that never reaches Commit removes the partial file here.
  ~FileSink() override { Discard(); }

  bool Open() const { return fd_ >= 0; }
  uint64_t Received() const { return received_; }
  int64_t Total() const { return total_; }

  bool Accept(CURL* easy, long status, const char* data, size_t count) override {
    // Start runs on the first chunk only, checking status and type before anything is written.
    if (!started_ && !Start(easy, status)) return false;
    if (received_ + count > cap_) {
      error = kHttpErrorTooLarge;
      return false;
    }
    if (!WriteAll(data, count)) {
      error = kHttpErrorFile;
      return false;
    }
    received_ += count;
    // Only while received stays below an announced total; the final (size, size) call is left to
    // DownloadToFile.
    if (progress_ && total_ > 0 && received_ < static_cast<uint64_t>(total_)) {
      progress_(static_cast<double>(total_), static_cast<double>(received_), itemId_);
    }
    return true;
  }

  // Makes the complete file visible under its final name.
  bool Commit(const std::string& path) {
    // Flushed before close and rename so the data is on disk before the final name exists; fd_ is
    // dropped whatever the results.
    bool ok = fsync(fd_) == 0;
    ok = close(fd_) == 0 && ok;
    fd_ = -1;
    if (ok && rename(temp_.c_str(), path.c_str()) == 0) {
      temp_.clear();
      return true;
    }
    error = kHttpErrorFile;
    Discard();
    return false;
  }

  // Repeatable: later calls find fd_ -1 and temp_ empty.
  void Discard() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (!temp_.empty()) unlink(temp_.c_str());
    temp_.clear();
  }

 private:
  bool Start(CURL* easy, long status) {
    started_ = true;
    const char* type = nullptr;
    curl_easy_getinfo(easy, CURLINFO_CONTENT_TYPE, &type);
    // A prefix test on the lower-cased type, so "Text/HTML; charset=utf-8" is refused; a missing
    // type is accepted.
    if (!IsSuccessStatus(status) || (type != nullptr && ToLower(type).starts_with("text/html"))) {
      error = kHttpErrorBadAnswer;
      return false;
    }
    curl_off_t length = -1;
    curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    // -1 when the server sends no length; progress and the completeness check then skip the total.
    total_ = length;
    if (total_ > 0 && static_cast<uint64_t>(total_) > cap_) {
      error = kHttpErrorTooLarge;
      return false;
    }
    return true;
  }

  bool WriteAll(const char* data, size_t count) {
    while (count > 0) {
      ssize_t n = write(fd_, data, count);
      // Interrupted writes are retried; a zero-byte write counts as a failure so the loop cannot
      // spin.
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      data += n;
      count -= static_cast<size_t>(n);
    }
    return true;
  }

  std::string temp_;
  uint64_t cap_;
  const DownloadProgress& progress_;
  int itemId_;
  int fd_ = -1;
  bool started_ = false;
  uint64_t received_ = 0;
  int64_t total_ = -1;
};

}  // namespace

HttpClient::HttpClient(std::stop_token stop, HttpSettings defaults)
    : stop_(std::move(stop)), defaults_(std::move(defaults)), settings_(defaults_) {
  EnsureCurlInitialised();
}

void HttpClient::ResetSettings() {
  settings_ = defaults_;
  lastError_ = 0;
}

// Returns false so callers can write "return Fail(x), -1".
bool HttpClient::Fail(uint32_t error) {
  lastError_ = error;
  return false;
}

void HttpClient::Configure(void* handle, const std::string& url, void* headers,
                           long timeoutMs) const {
  CURL* easy = static_cast<CURL*>(handle);
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects stay with Follow so each hop's target scheme can be checked.
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  // Cleanup must never wait for a name lookup that hangs.
  curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!settings_.caFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, settings_.caFile.c_str());
  if (!settings_.userAgent.empty()) curl_easy_setopt(easy, CURLOPT_USERAGENT, settings_.userAgent.c_str());
  if (settings_.connectTimeoutMs > 0) {
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, settings_.connectTimeoutMs);
  }
  // With 30000 ms each, a transfer averaging under 64 B/s over 30 s ends; a 500 ms setting
  // truncates to 0 and is raised to 1 s.
  long idleMs = std::max(settings_.sendTimeoutMs, settings_.receiveTimeoutMs);
  if (idleMs > 0) {
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, std::max(1L, settings_.lowSpeedBytesPerSecond));
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, std::max(1L, idleMs / 1000));
  }
  if (timeoutMs > 0) curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeoutMs);
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, static_cast<curl_slist*>(headers));
}

HttpClient::Hop HttpClient::Follow(std::string url, bool post, std::string_view body, detail::HttpSink& sink,
                                   bool download) {
  using Clock = std::chrono::steady_clock;
  const long deadlineMs = download ? settings_.downloadDeadlineMs : settings_.requestDeadlineMs;
  const Clock::time_point start = Clock::now();
  for (int hop = 0;; ++hop) {
    Hop h;
    long leftMs = 0;
    // Example: a 60000 ms deadline with 59000 ms spent on earlier hops gives this hop a 1000 ms
    // time-out.
    if (deadlineMs > 0) {
      const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
      leftMs = deadlineMs - static_cast<long>(spent.count());
      if (leftMs <= 0) {  // the redirects used the whole deadline
        h.code = CURLE_OPERATION_TIMEDOUT;
        return h;
      }
    }
    EasyPtr easy(curl_easy_init());
    if (!easy) {
      h.noHandle = true;
      return h;
    }
    // A body or POST gets an empty "Expect:" so curl sends no 100-continue wait; a bodyless GET
    // states length 0.
    ListPtr headers = download ? MakeHeaders({"Cache-Control: no-cache", "Pragma: no-cache"})
                      : post || !body.empty()
                          ? MakeHeaders({kFormContentType, kApiAccept, "Expect:"})
                          : MakeHeaders({kFormContentType, kApiAccept, "Content-Length: 0"});
    Configure(easy.get(), url, headers.get(), leftMs);
    if (!body.empty() || post) {
      // The exact bytes with their explicit length, so a terminating zero goes out too.
      curl_easy_setopt(easy.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
      curl_easy_setopt(easy.get(), CURLOPT_POSTFIELDS, body.data());
      // POSTFIELDS alone would switch the method to POST; the custom request keeps GET while the
      // body still goes out.
      if (!post) curl_easy_setopt(easy.get(), CURLOPT_CUSTOMREQUEST, "GET");
    }
    WriteContext ctx{easy.get(), &sink};
    curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(easy.get(), CURLOPT_WRITEDATA, &ctx);

    h.code = RunTransfer(easy.get(), stop_, h.aborted);
    long requestSize = 0;
    curl_easy_getinfo(easy.get(), CURLINFO_REQUEST_SIZE, &requestSize);
    curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &h.status);
    // Any request bytes mean this hop reached a server; exchange_.sent keeps that across hops.
    h.sent = requestSize > 0;
    exchange_.sent = exchange_.sent || h.sent;
    const char* next = nullptr;
    if (h.code == CURLE_OK && IsRedirectStatus(h.status) &&
        curl_easy_getinfo(easy.get(), CURLINFO_REDIRECT_URL, &next) == CURLE_OK && next != nullptr) {
      h.redirectUrl = next;
    }
    if (h.aborted || h.code != CURLE_OK || h.redirectUrl.empty()) return h;

    std::string nextScheme = SchemeOf(h.redirectUrl);
    bool downgrade = SchemeOf(url) == "https" && nextScheme == "http";
    // hop counts from 0, so maxRedirects 5 follows five redirects and refuses a sixth; 0 refuses
    // the first.
    if (hop >= settings_.maxRedirects || !IsWebScheme(nextScheme) || downgrade) {
      DebugLog("http: redirect to %s refused", h.redirectUrl.c_str());
      h.refused = true;
      return h;
    }
    // 307 and 308 keep method and body; 301, 302 and 303 carry on as a bodyless GET.
    if (h.status != 307 && h.status != 308) {  // the others turn into a plain GET
      post = false;
      body = {};
    }
    url = h.redirectUrl;
  }
}

int HttpClient::Request(std::string_view method, const std::string& url, std::string_view body,
                        std::span<char> response) {
  // Cleared first so a call that fails early leaves no fields from the previous one.
  exchange_ = {};
  if (url.empty()) return Fail(kHttpErrorPathNotFound), -1;
  std::string verb = ToLower(method);
  if (verb != "get" && verb != "post") return Fail(kHttpErrorInvalidParameter), -1;
  // Same shape as a request that could not go out: the marker and 0.
  if (!IsWebScheme(SchemeOf(url))) {
    Fail(kHttpErrorBadUrl);
    WriteMarker(response);
    return 0;
  }

  BufferSink sink(response);
  Hop h = Follow(url, verb == "post", body, sink, false);
  if (h.noHandle) return Fail(kHttpErrorNoSession), -1;
  exchange_.status = h.status;
  exchange_.truncated = sink.truncated;
  exchange_.aborted = h.aborted;
  exchange_.complete = h.code == CURLE_OK && !h.refused;
  if (h.aborted) {
    Fail(kHttpErrorAborted);
  } else if (h.refused) {
    Fail(kHttpErrorRedirectRefused);
  } else if (h.code != CURLE_OK) {
    // A refusing sink outranks curl's write error, so an overflowing buffer reports
    // kHttpErrorTooLarge.
    Fail(sink.error != 0 ? sink.error : kHttpErrorCurlBase + static_cast<uint32_t>(h.code));
  }
  // A stop request skips the marker even when nothing was sent.
  if (!exchange_.sent && !h.aborted) {
    WriteMarker(response);
    return 0;
  }
  // The refused redirect's body never reached the sink, so there is nothing to count.
  if (h.refused) return 0;
  return static_cast<int>(sink.used);
}

bool HttpClient::DownloadToFile(const std::string& url, const std::string& path,
                                const DownloadProgress& progress, int itemId) {
  exchange_ = {};
  // Every exit goes through finish, giving progress exactly one final call.
  auto finish = [&](bool ok, double received) {
    if (progress) progress(ok ? received : 0.0, received, itemId);
    return ok;
  };
  if (url.empty()) return Fail(kHttpErrorPathNotFound), finish(false, 0);
  if (!IsWebScheme(SchemeOf(url))) return Fail(kHttpErrorBadUrl), finish(false, 0);

  // Built before Follow so any early return removes the temporary file through its destructor.
  FileSink sink(path, settings_.maxDownloadBytes, progress, itemId);
  if (!sink.Open()) return Fail(kHttpErrorFile), finish(false, 0);
  Hop h = Follow(url, false, {}, sink, true);
  if (h.noHandle) return Fail(kHttpErrorNoSession), finish(false, 0);
  exchange_.status = h.status;
  exchange_.aborted = h.aborted;

  auto received = static_cast<double>(sink.Received());
  // An unknown length counts as whole; otherwise received must match it exactly.
  bool whole = sink.Total() < 0 || sink.Received() == static_cast<uint64_t>(sink.Total());
  if (h.aborted) return Fail(kHttpErrorAborted), finish(false, received);
  if (h.refused) return Fail(kHttpErrorRedirectRefused), finish(false, received);
  if (h.code != CURLE_OK) {
    return Fail(sink.error != 0 ? sink.error : kHttpErrorCurlBase + static_cast<uint32_t>(h.code)), finish(false, received);
  }
  // Needed beside Start's check: an answer without a body never calls Accept, so its status and
  // emptiness are checked here.
  if (!IsSuccessStatus(h.status) || sink.Received() == 0 || !whole) {
    return Fail(kHttpErrorBadAnswer), finish(false, received);
  }
  if (!sink.Commit(path)) return Fail(kHttpErrorFile), finish(false, received);
  exchange_.complete = true;
  return finish(true, received);
}

}  // namespace whz
