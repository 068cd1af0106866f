/*
 * Decides whether this process is the first of its id by taking a non-blocking flock on a lock
 * file in the run-time folder. The first process then listens on a local socket, and later ones
 * ask it to activate. Acquire must come first: Listen works only in the First role, while
 * RequestActivation needs only the folder. A request is one line, "activate" with an optional
 * token word, answered with "ok\n"; any other line drops the peer. If the lock file cannot be
 * opened or locked, the role is Unguarded and the program runs on.
 */
#include "platform/os/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <cerrno>
#include <cstdlib>

#include "common/log.h"
#include "platform/os/paths.h"

namespace whz {
namespace {

constexpr const char* kActivateRequest = "activate";
constexpr const char* kAcknowledge = "ok\n";
constexpr int kRetryPauseMs = 50;
constexpr qint64 kMaxRequestBytes = 4096;

}  // namespace

SingleInstance::SingleInstance(std::string id, std::string folder)
    : id_(std::move(id)), folder_(folder.empty() ? RuntimeFolder() : std::move(folder)) {
  // LockPath and SocketPath append file names directly, so the folder is given a trailing slash
  // here.
  if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
}

SingleInstance::~SingleInstance() {
  // This happens before the lock descriptor is closed, so no new first instance can take the lock
  // while the old socket is still being torn down.
  server_.reset();  // closes and removes the socket file
  if (lockFd_ >= 0) ::close(lockFd_);
}

std::string SingleInstance::LockPath() const { return folder_.empty() ? "" : folder_ + id_ + ".lock"; }
std::string SingleInstance::SocketPath() const { return folder_.empty() ? "" : folder_ + id_ + ".sock"; }

SingleInstance::Role SingleInstance::Acquire() {
  if (acquired_) return role_;
  acquired_ = true;
  if (folder_.empty()) {
    DebugLog("single instance: no run-time folder, running unguarded");
    return role_ = Role::Unguarded;
  }
  // O_NOFOLLOW refuses a symbolic link at the lock path. The descriptor stays open for the life of
  // the object, because closing it releases the flock.
  lockFd_ = ::open(LockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lockFd_ < 0) {
    DebugLog("single instance: cannot open %s (errno %d), running unguarded", LockPath().c_str(), errno);
    return role_ = Role::Unguarded;
  }
  if (::flock(lockFd_, LOCK_EX | LOCK_NB) == 0) return role_ = Role::First;
  const int error = errno;
  ::close(lockFd_);
  lockFd_ = -1;
  // EWOULDBLOCK means another process holds the lock; the descriptor was closed above because this
  // process does not own the lock.
  if (error == EWOULDBLOCK) return role_ = Role::Second;
  DebugLog("single instance: flock failed (errno %d), running unguarded", error);
  return role_ = Role::Unguarded;
}

bool SingleInstance::Listen(std::function<void(const std::string&)> onActivate) {
  if (role_ != Role::First || server_) return false;
  server_ = std::make_unique<QLocalServer>();
  // UserAccessOption limits who may connect to the socket to this user.
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  // Holding the lock, any socket file left there belongs to a process that is gone.
  const QString path = QString::fromStdString(SocketPath());
  QLocalServer::removeServer(path);
  if (!server_->listen(path)) {
    DebugLog("single instance: cannot listen on %s: %s", SocketPath().c_str(),
             server_->errorString().toUtf8().constData());
    server_.reset();
    return false;
  }
  QLocalServer* server = server_.get();
  QObject::connect(server, &QLocalServer::newConnection, server, [server, onActivate] {
    while (QLocalSocket* peer = server->nextPendingConnection()) {
      QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
      QObject::connect(peer, &QLocalSocket::readyRead, peer, [peer, onActivate] {
        if (!peer->canReadLine()) {
          // A peer that sends more than kMaxRequestBytes without a newline is cut off rather than
          // buffered further.
          if (peer->bytesAvailable() > kMaxRequestBytes) peer->abort();
          return;
        }
        const QByteArray line = peer->readLine(kMaxRequestBytes).trimmed();
        const QList<QByteArray> words = line.split(' ');
        // QList::value gives an empty array past the end, so a bare "activate" gives the token "".
        if (words.value(0) != kActivateRequest) {
          peer->abort();
          return;
        }
        peer->write(kAcknowledge);
        peer->flush();
        peer->disconnectFromServer();
        // onActivate runs after the acknowledgement is written, so the waiting process gets its
        // answer even if the handler is slow.
        if (onActivate) onActivate(words.value(1).toStdString());
      });
    }
  });
  return true;
}

bool SingleInstance::RequestActivation(int timeoutMs) {
  if (folder_.empty()) return false;
  QByteArray request = kActivateRequest;
  if (const char* token = std::getenv("XDG_ACTIVATION_TOKEN"); token != nullptr && token[0] != '\0') {
    request += ' ';
    // Newlines and spaces are removed from the token, because the server reads one line and splits
    // it at spaces.
    request += QByteArray(token).replace('\n', "").replace(' ', "");
  }
  request += '\n';
  const QDeadlineTimer deadline(timeoutMs);
  const QString path = QString::fromStdString(SocketPath());
  while (!deadline.hasExpired()) {
    QLocalSocket socket;
    socket.connectToServer(path);
    // Each wait uses what is left of one deadline, so the whole call, retries included, stays
    // within timeoutMs.
    if (socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) {
      socket.write(request);
      if (socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) {
        while (!socket.canReadLine() && socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
        }
        // Only the exact line "ok\n" counts; a server that closes or stays silent leads to another
        // attempt after the pause.
        if (socket.canReadLine() && socket.readLine() == kAcknowledge) return true;
      }
    }
    // The first instance may hold the lock but not listen yet: try again shortly.
    QThread::msleep(kRetryPauseMs);
  }
  DebugLog("single instance: the running instance did not answer on %s", SocketPath().c_str());
  return false;
}

}  // namespace whz
