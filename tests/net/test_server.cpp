/*
 * Helpers for the network tests: a private temporary folder that is deleted with its contents,
 * whole-file read and write, and a TestServer that runs the Python HTTP test script as a child
 * process. The test steers the server only through files in that folder. SetAnswer and
 * SetAnswerFor write answer files that the script reads, and LastUpdateRequest and Log read files
 * that the script writes. The constructor learns the port from the first line the child prints.
 * The destructor closes the child's stdin, sends SIGTERM and reaps the child.
 */
#include "test_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

extern char** environ;

namespace whz::test {
namespace {

// Limit in milliseconds for each poll while the port line comes in; it applies to every byte, not
// to the whole line.
constexpr int kStartTimeoutMs = 20000;

// Runs argv to its end with its output discarded; true on exit status 0.
bool RunQuietly(std::vector<std::string> args) {
  // The argv pointers point into args, so args is taken by value and lives until the spawn has
  // copied them.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  // posix_spawnp searches PATH for "openssl"; the child's stdout and stderr go to /dev/null.
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  // waitpid runs only if the spawn succeeded; a failed spawn, a signal or a nonzero exit all give
  // false.
  return rc == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

TempFolder::TempFolder() {
  std::string base = std::filesystem::temp_directory_path().string() + "/whz04-net-XXXXXX";
  // mkdtemp replaces the X's in place; on failure path_ stays empty, and the destructor skips the
  // removal.
  if (mkdtemp(base.data()) != nullptr) path_ = base;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

// A missing file gives an empty string, because no bytes are inserted.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

void WriteFile(const std::string& path, const std::string& text) {
  // The temporary stream flushes and closes at the end of the statement, so the file is complete
  // on return.
  std::ofstream(path, std::ios::binary) << text;
}

TestServer::TestServer(bool tls) : tls_(tls) {
  std::vector<std::string> args = {WHZ04_PYTHON3, WHZ04_SOURCE_DIR "/tests/net/http_test_server.py",
                                   "--dir", dir_.Path()};
  if (tls_) {
    cert_ = dir_.File("cert.pem");
    std::string key = dir_.File("key.pem");
    bool made = RunQuietly({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                            "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", key, "-out", cert_,
                            "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                            "subjectAltName=IP:127.0.0.1"});
    // Without a certificate the server is never started; port_ stays 0 and Running() is false.
    if (!made) return;
    args.insert(args.end(), {"--tls", cert_, key});
  }
  int toChild[2], fromChild[2];
  if (pipe2(toChild, O_CLOEXEC) != 0) return;
  if (pipe2(fromChild, O_CLOEXEC) != 0) return;
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
  posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes the child's ends, so a child that exits gives EOF instead of a read that
  // blocks.
  close(toChild[0]);
  close(fromChild[1]);
  stdinFd_ = toChild[1];
  if (rc != 0) {
    close(fromChild[0]);
    return;
  }
  pid_ = pid;
  std::string line;
  pollfd p{fromChild[0], POLLIN, 0};
  char c = 0;
  while (poll(&p, 1, kStartTimeoutMs) == 1 && read(fromChild[0], &c, 1) == 1 && c != '\n') line += c;
  close(fromChild[0]);
  // atoi gives 0 for an empty or non-numeric line, which Running() reports as not started.
  port_ = std::atoi(line.c_str());
}

TestServer::~TestServer() {
  if (stdinFd_ >= 0) close(stdinFd_);
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
}

std::string TestServer::Url(const std::string& path) const {
  return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
}

void TestServer::SetAnswer(const std::string& body, int status) const {
  WriteFile(dir_.File("answer"), body);
  WriteFile(dir_.File("answer_status"), std::to_string(status));
}

void TestServer::SetAnswerFor(const std::string& appKey, const std::string& body) const {
  WriteFile(dir_.File("answer-" + appKey), body);
}

std::string TestServer::LastUpdateRequest() const { return ReadFile(dir_.File("last_request")); }

std::string TestServer::Log() const { return ReadFile(dir_.File("log")); }

}  // namespace whz::test
