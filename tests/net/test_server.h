#pragma once
// Starts tests/net/http_test_server.py on 127.0.0.1 (plain or TLS with a self-signed
// certificate made by the openssl CLI) in a private temporary folder, and ends it.

#include <string>

namespace whz::test {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

class TestServer {
 public:
  // tls: serve https with a self-signed certificate for 127.0.0.1 (CertFile()).
  explicit TestServer(bool tls = false);
  ~TestServer();
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  bool Running() const { return port_ > 0; }
  std::string Url(const std::string& path) const;
  const std::string& CertFile() const { return cert_; }

  // What /api/updates answers next.
  void SetAnswer(const std::string& body, int status = 200) const;
  // What /api/updates answers for one application key (before SetAnswer's answer).
  void SetAnswerFor(const std::string& appKey, const std::string& body) const;
  // The raw bytes of the last request to /api/updates.
  std::string LastUpdateRequest() const;
  // Request lines seen so far, one per line.
  std::string Log() const;

 private:
  TempFolder dir_;
  bool tls_;
  std::string cert_;
  int pid_ = -1;
  int stdinFd_ = -1;
  int port_ = 0;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& text);

}  // namespace whz::test
