#pragma once
// One opened hidraw node and the logical connections (one per top-level collection user) on
// it. The node's file is opened once; its reader thread drains every input report and hands
// it to the connections of the collection that owns the report's ID, each of which keeps its
// own bounded queue. A vanished node makes every read return -1 at once.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "hid/hid_backend.h"
#include "hid/linux/sysfs_scan.h"

namespace whz {

class HidrawConnection;

// Reports a connection keeps before the oldest is dropped.
inline constexpr size_t kHidrawQueueDepth = 64;

class HidrawNode {
 public:
  // Takes ownership of fd (non-blocking) and starts the reader; null when no wake-up eventfd
  // can be made (fd is then closed).
  static std::shared_ptr<HidrawNode> Start(int fd, std::shared_ptr<const HidrawNodeInfo> info);
  ~HidrawNode();
  HidrawNode(const HidrawNode&) = delete;
  HidrawNode& operator=(const HidrawNode&) = delete;

  const HidrawNodeInfo& Info() const { return *info_; }
  bool Gone() const { return gone_.load(std::memory_order_acquire); }

  void Subscribe(HidrawConnection* connection);
  void Unsubscribe(HidrawConnection* connection);
  // Writes one report; bytes written, 0 on time-out or when cancelFd becomes readable, -1
  // when the node is gone or refused the report.
  int Write(const uint8_t* buf, size_t len, uint32_t timeoutMs, int cancelFd);

 private:
  HidrawNode(int fd, int wakeFd, std::shared_ptr<const HidrawNodeInfo> info);
  void ReaderLoop();
  void Route(const uint8_t* report, size_t length);
  void MarkGone();

  const int fd_;
  const int wakeFd_;
  const std::shared_ptr<const HidrawNodeInfo> info_;
  std::atomic<bool> gone_{false};
  std::mutex subscribersLock_;
  std::vector<HidrawConnection*> subscribers_;
  std::jthread reader_;
};

class HidrawConnection final : public HidConnection {
 public:
  // Null when no cancel eventfd can be made.
  static std::unique_ptr<HidrawConnection> Create(std::shared_ptr<HidrawNode> node,
                                                  int collection, bool forRead);
  ~HidrawConnection() override;

  const HidAttributes& Attributes() const override { return node_->Info().attributes; }
  const std::vector<uint8_t>& ReportDescriptor() const override { return node_->Info().descriptor; }
  int CollectionIndex() const override { return collection_; }
  int Read(uint8_t* buf, size_t len, uint32_t timeoutMs) override;
  int Write(const uint8_t* buf, size_t len, uint32_t timeoutMs) override;
  void Abort() override;
  void Cancel() override;
  void Flush() override;

  // Called by the node's reader.
  void Deliver(const uint8_t* report, size_t length);
  void MarkGone();

 private:
  HidrawConnection(std::shared_ptr<HidrawNode> node, int collection, int cancelFd);

  struct Slot {
    std::vector<uint8_t> bytes;
    size_t length = 0;
  };

  const std::shared_ptr<HidrawNode> node_;
  const int collection_;
  const int cancelFd_;
  bool subscribed_ = false;
  std::mutex lock_;
  std::condition_variable wake_;
  std::vector<Slot> queue_;  // ring of kHidrawQueueDepth slots
  size_t head_ = 0, count_ = 0;
  bool aborted_ = false, cancelled_ = false, gone_ = false;
};

}  // namespace whz
