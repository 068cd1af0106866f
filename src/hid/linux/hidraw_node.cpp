#include "hid/linux/hidraw_node.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "common/event.h"

namespace whz {
namespace {

// The eventfd counter only has to become nonzero. EINTR retries the write; any other failure ends
// the loop.
void Signal(int eventFd) {
  const uint64_t one = 1;
  while (write(eventFd, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

// kInfinite maps to poll's -1. Other values are clamped to INT32_MAX so the int cast cannot wrap
// negative.
int PollTimeout(uint32_t timeoutMs) {
  return timeoutMs == kInfinite ? -1 : int(std::min<uint32_t>(timeoutMs, INT32_MAX));
}

}  // namespace

std::shared_ptr<HidrawNode> HidrawNode::Start(int fd, std::shared_ptr<const HidrawNodeInfo> info) {
  // Without this eventfd the destructor could not interrupt the reader's endless poll, so a
  // failure closes fd and yields no node.
  const int wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeFd < 0) {
    close(fd);
    return nullptr;
  }
  std::shared_ptr<HidrawNode> node(new HidrawNode(fd, wakeFd, std::move(info)));
  // The thread captures a raw pointer, so it does not keep the node alive; the destructor joins it
  // before any member is destroyed.
  node->reader_ = std::jthread([raw = node.get()] { raw->ReaderLoop(); });
  return node;
}

HidrawNode::HidrawNode(int fd, int wakeFd, std::shared_ptr<const HidrawNodeInfo> info)
    : fd_(fd), wakeFd_(wakeFd), info_(std::move(info)) {}

// Signalling first makes the reader's poll return with the wake descriptor set, so ReaderLoop
// exits. Only after the join are the descriptors closed, so the reader never touches a closed fd.
HidrawNode::~HidrawNode() {
  Signal(wakeFd_);
  if (reader_.joinable()) reader_.join();
  close(fd_);
  close(wakeFd_);
}

void HidrawNode::Subscribe(HidrawConnection* connection) {
  std::lock_guard lock(subscribersLock_);
  subscribers_.push_back(connection);
  // MarkGone only visits connections already subscribed, so a late subscriber to a vanished node
  // is marked here instead.
  if (Gone()) connection->MarkGone();
}

void HidrawNode::Unsubscribe(HidrawConnection* connection) {
  std::lock_guard lock(subscribersLock_);
  std::erase(subscribers_, connection);
}

void HidrawNode::ReaderLoop() {
  // Room for the largest report plus the 0 put in front when the device uses no report IDs.
  std::vector<uint8_t> buffer(kMaxReportBytes + 2);
  // With report IDs, the first byte read is the ID. Without them, a 0 is put in front, so every
  // routed report starts with an ID byte; an 8-byte report becomes 9 bytes starting with 0.
  const bool numbered = info_->parsed.usesReportIds;
  // Reads land one byte in, so the 0 prefix can be written in place without copying the report.
  uint8_t* const target = buffer.data() + 1;
  pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
  for (;;) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      MarkGone();
      return;
    }
    // Activity on the wake eventfd only comes from the destructor; the loop returns without
    // marking the node gone.
    if (fds[1].revents) return;  // the node is being closed
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) {
      for (;;) {  // drain: the kernel keeps only a short queue per open file
        const ssize_t n = read(fd_, target, buffer.size() - 1);
        if (n > 0) {
          if (numbered) {
            Route(target, size_t(n));
          } else {
            buffer[0] = 0;
            Route(buffer.data(), size_t(n) + 1);
          }
          continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // EAGAIN means the non-blocking file is empty, so control goes back to poll.
        if (n < 0 && errno == EAGAIN) break;
        MarkGone();  // end of file or a read error: the device went away
        return;
      }
    }
  }
}

void HidrawNode::Route(const uint8_t* report, size_t length) {
  // Reports whose ID no input collection claims are dropped.
  const int collection = info_->parsed.CollectionOfReport(HidReportType::Input, report[0]);
  if (collection < 0) return;
  // Delivering under the lock keeps a connection's destructor, blocked in Unsubscribe, from
  // freeing it mid-delivery.
  std::lock_guard lock(subscribersLock_);
  for (HidrawConnection* connection : subscribers_) {
    if (connection->CollectionIndex() == collection) connection->Deliver(report, length);
  }
}

void HidrawNode::MarkGone() {
  // The release store pairs with the acquire in Gone, so a writer sees the flag before returning
  // -1.
  gone_.store(true, std::memory_order_release);
  std::lock_guard lock(subscribersLock_);
  for (HidrawConnection* connection : subscribers_) connection->MarkGone();
}

int HidrawNode::Write(const uint8_t* buf, size_t len, uint32_t timeoutMs, int cancelFd) {
  using Clock = std::chrono::steady_clock;
  // The deadline is computed even for kInfinite but only used when a finite time-out was given.
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  pollfd fds[2] = {{fd_, POLLOUT, 0}, {cancelFd, POLLIN, 0}};
  for (;;) {
    if (Gone()) return -1;
    int wait = PollTimeout(timeoutMs);
    if (timeoutMs != kInfinite) {
      // Each retry recomputes the time left, rounded up, so 0.3 ms left still polls for 1 ms. Once
      // past the deadline it clamps to 0, and poll reports a time-out.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
      wait = int(std::max<int64_t>(0, left.count()));
    }
    const int ready = poll(fds, 2, wait);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return -1;
    // Cancellation is checked before writability, so a cancel wins even when the file could take
    // the report.
    if (fds[1].revents) return 0;  // cancelled
    if (ready == 0) return 0;      // time-out
    if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) return -1;
    const ssize_t n = write(fd_, buf, len);
    if (n >= 0) return int(n);
    // EAGAIN despite POLLOUT retries the poll with the remaining time rather than failing.
    if (errno == EINTR || errno == EAGAIN) continue;
    return -1;
  }
}

std::unique_ptr<HidrawConnection> HidrawConnection::Create(std::shared_ptr<HidrawNode> node,
                                                           int collection, bool forRead) {
  const int cancelFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (cancelFd < 0) return nullptr;
  std::unique_ptr<HidrawConnection> connection(
      new HidrawConnection(std::move(node), collection, cancelFd));
  if (forRead) {
    // Only readers subscribe, so write-only connections never receive reports into their queues.
    connection->node_->Subscribe(connection.get());
    connection->subscribed_ = true;
  }
  return connection;
}

HidrawConnection::HidrawConnection(std::shared_ptr<HidrawNode> node, int collection, int cancelFd)
    : node_(std::move(node)), collection_(collection), cancelFd_(cancelFd) {
  // Each slot holds this collection's longest input report, with a minimum of 1 byte. Longer
  // deliveries are cut to that size in Deliver.
  const size_t slotSize =
      std::max<size_t>(1, node_->Info().parsed.MaxReportLength(HidReportType::Input, collection));
  queue_.resize(kHidrawQueueDepth);
  for (Slot& slot : queue_) slot.bytes.resize(slotSize);
}

HidrawConnection::~HidrawConnection() {
  // Unsubscribing before node_ is released ensures the reader no longer holds this pointer.
  if (subscribed_) node_->Unsubscribe(this);
  close(cancelFd_);
}

int HidrawConnection::Read(uint8_t* buf, size_t len, uint32_t timeoutMs) {
  std::unique_lock lock(lock_);
  auto ready = [this] { return count_ > 0 || aborted_ || cancelled_ || gone_; };
  if (timeoutMs == kInfinite) {
    wake_.wait(lock, ready);
  } else if (!wake_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready)) {
    return 0;
  }
  // Cancel is sticky, so every later Read returns 0. Abort ends one waiting Read and is then
  // cleared.
  if (cancelled_) return 0;
  if (aborted_) {
    aborted_ = false;
    return 0;
  }
  // Reached only when the connection is gone with an empty queue; reports delivered before the
  // device vanished are still returned first.
  if (count_ == 0) return -1;  // gone, nothing left to read
  const Slot& slot = queue_[head_];
  // A short buffer truncates the report and the rest is discarded. For example, len 4 against a
  // 9-byte slot returns 4 and consumes the slot.
  const size_t n = std::min(len, slot.length);
  std::memcpy(buf, slot.bytes.data(), n);
  head_ = (head_ + 1) % queue_.size();
  --count_;
  return int(n);
}

int HidrawConnection::Write(const uint8_t* buf, size_t len, uint32_t timeoutMs) {
  {
    std::lock_guard lock(lock_);
    if (cancelled_) return 0;
  }
  // The node write runs outside lock_, so Read and Deliver continue while it waits; cancelFd_ lets
  // Cancel break that wait.
  return node_->Write(buf, len, timeoutMs, cancelFd_);
}

void HidrawConnection::Abort() {
  std::lock_guard lock(lock_);
  aborted_ = true;
  wake_.notify_all();
}

void HidrawConnection::Cancel() {
  {
    std::lock_guard lock(lock_);
    cancelled_ = true;
    wake_.notify_all();
  }
  // Signalled after the lock is released; this ends a Write blocked in the node's poll.
  Signal(cancelFd_);
}

void HidrawConnection::Flush() {
  std::lock_guard lock(lock_);
  // Only count_ is reset. Slot positions derive from head_ plus count_, so the ring stays
  // consistent.
  count_ = 0;
}

void HidrawConnection::Deliver(const uint8_t* report, size_t length) {
  std::lock_guard lock(lock_);
  // With all 64 slots full, advancing head_ discards the oldest report, and the new one takes the
  // freed position.
  if (count_ == queue_.size()) {  // full: the oldest report makes room
    head_ = (head_ + 1) % queue_.size();
    --count_;
  }
  Slot& slot = queue_[(head_ + count_) % queue_.size()];
  slot.length = std::min(length, slot.bytes.size());
  std::memcpy(slot.bytes.data(), report, slot.length);
  ++count_;
  wake_.notify_all();
}

void HidrawConnection::MarkGone() {
  std::lock_guard lock(lock_);
  gone_ = true;
  wake_.notify_all();
}

}  // namespace whz
