#pragma once
// Blocking HTTP client on libcurl: one form-encoded GET or POST collected into a caller
// buffer, and one file download with progress. Each HttpClient owns its settings, its last
// error and the stop token it was made with, so clients used by different threads share no
// state. A stop request ends any call within about 100 ms, even while a transfer stalls.
//
// Only http and https are spoken; TLS is always verified. Redirects are followed hop by hop
// by this code: at most Settings().maxRedirects hops, each to http or https, never from
// https to http.

#include <cstdint>
#include <functional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>

namespace whz {

namespace detail {
struct HttpSink;
}

// Written (without a terminating zero) at the start of the response buffer when a request
// could not be sent at all.
inline constexpr std::string_view kNoLinkServer = "NO_LINK_SERVER";

// Last-error codes. A later failure overwrites the code; a success leaves it as it was.
enum HttpError : uint32_t {
  kHttpErrorNone = 0,
  kHttpErrorPathNotFound = 3,         // empty URL
  kHttpErrorInvalidParameter = 87,    // method other than GET or POST
  kHttpErrorCurlBase = 10000,         // + CURLcode of a failed transfer
  kHttpErrorNoSession = 20001,        // curl handle could not be made
  kHttpErrorBadUrl = 20002,           // not an http or https URL
  kHttpErrorRedirectRefused = 20003,  // redirect to another scheme, https to http, or too many
  kHttpErrorAborted = 20004,          // the stop token asked to stop
  kHttpErrorTooLarge = 20005,         // answer beyond the buffer, download beyond the cap
  kHttpErrorBadAnswer = 20006,        // download answered with a non-2xx status or an HTML page
  kHttpErrorFile = 20007,             // the local file could not be written
};

struct HttpSettings {
  std::string userAgent = "WinHTTP Client/1.0";
  long resolveTimeoutMs = 0;  // 0: no limit; curl counts the lookup in the connect time-out
  long connectTimeoutMs = 60000;
  long sendTimeoutMs = 30000;     // the longer of send and receive is the time over which a
  long receiveTimeoutMs = 30000;  // transfer must average lowSpeedBytesPerSecond
  // A transfer slower than this for that long ends (a server that drips bytes to hold it).
  long lowSpeedBytesPerSecond = 64;
  // Longest time of a whole call, every redirect hop included; 0: no limit. A request (the
  // update check) is small; a download may be large but still ends.
  long requestDeadlineMs = 60000;
  long downloadDeadlineMs = 60L * 60 * 1000;
  std::string caFile;             // PEM trust anchors; empty: the system's store
  int maxRedirects = 5;
  uint64_t maxDownloadBytes = uint64_t{1} << 30;
};

// What the most recent call of one client saw; reset at the start of every call.
struct HttpExchange {
  bool sent = false;       // the request went out to a server
  bool complete = false;   // the final answer was received whole
  bool truncated = false;  // the answer did not fit the buffer
  bool aborted = false;    // a stop request ended the call
  long status = 0;         // HTTP status of the final answer; 0 when none came
};

// Progress of a download against the caller's item id: total and received bytes.
using DownloadProgress = std::function<void(double total, double received, int itemId)>;

class HttpClient {
 public:
  explicit HttpClient(std::stop_token stop = {}, HttpSettings defaults = {});

  // Puts the settings back to the defaults given at construction and the last error to 0.
  void ResetSettings();
  HttpSettings& Settings() { return settings_; }
  uint32_t LastError() const { return lastError_; }
  const HttpExchange& LastExchange() const { return exchange_; }

  // Sends GET or POST (compared ignoring case) with the body (its exact bytes, zeros
  // included) and appends the answer to response, cut at response's size. Returns the bytes
  // written; -1 for an empty URL, another method or no curl handle; 0 with kNoLinkServer at
  // the start of response when the request could not be sent at all (a stop request gives
  // 0 without it). The answer's status and completeness are in LastExchange().
  int Request(std::string_view method, const std::string& url, std::string_view body,
              std::span<char> response);

  // Fetches url into path through a temporary file beside it, renamed when complete.
  // Progress comes as (total, received) with received < total while bytes arrive (only
  // when the answer announces its size), then exactly one final call: (size, size) on
  // success, (0, received) on failure, the partial file removed. A non-2xx answer, an HTML
  // page, a short or empty body or one beyond the cap is a failure. Returns true on success.
  bool DownloadToFile(const std::string& url, const std::string& path,
                      const DownloadProgress& progress, int itemId);

 private:
  struct Hop;
  bool Fail(uint32_t error);
  Hop Follow(std::string url, bool post, std::string_view body, detail::HttpSink& sink, bool download);
  // timeoutMs: what is left of the call's deadline (0: none).
  void Configure(void* easy, const std::string& url, void* headers, long timeoutMs) const;

  std::stop_token stop_;
  HttpSettings defaults_;
  HttpSettings settings_;
  uint32_t lastError_ = 0;
  HttpExchange exchange_;
};

}  // namespace whz
