#pragma once
// One running instance per user. The first process holds an flock on "<id>.lock" in the
// run-time folder for its whole life and listens on the local socket "<id>.sock"; a later
// process finds the lock taken, asks the first one through the socket to come to the front,
// and ends. The lock goes with the process that held it, so a crash leaves nothing stale.

#include <functional>
#include <memory>
#include <string>

class QLocalServer;

namespace whz {

inline constexpr const char* kInstanceId = "WHZ04";

class SingleInstance {
 public:
  enum class Role {
    First,      // this process holds the lock
    Second,     // another process holds it
    Unguarded,  // the lock file cannot be used; the program runs without a guard
  };

  // folder: where the lock and the socket live (default: RuntimeFolder()).
  explicit SingleInstance(std::string id = kInstanceId, std::string folder = {});
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Takes the lock without waiting. Calling it again returns the role found the first time.
  Role Acquire();
  Role GetRole() const { return role_; }

  // First instance: listens for activation requests; onActivate runs in the thread of the
  // Qt event loop (the UI thread) once per request, with the desktop's activation token ("" if
  // none was passed). False when this process is not the first or the socket cannot be set up.
  bool Listen(std::function<void(const std::string& token)> onActivate);

  // Second instance: asks the first to come to the front (passing $XDG_ACTIVATION_TOKEN) and
  // waits for its acknowledgement. Retries while the first is still starting. False when no
  // acknowledgement came within timeoutMs.
  bool RequestActivation(int timeoutMs = 3000);

  std::string LockPath() const;
  std::string SocketPath() const;

 private:
  std::string id_;
  std::string folder_;
  int lockFd_ = -1;
  Role role_ = Role::Unguarded;
  bool acquired_ = false;
  std::unique_ptr<QLocalServer> server_;
};

}  // namespace whz
