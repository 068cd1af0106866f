/*
 * Implements CHidInterface on top of the registered back ends. Open stores the path and flags, and
 * Reopen does the work: it finds the owning back end, opens a connection, and parses its
 * descriptor into capabilities and usage items. Only after that does it publish the connection
 * under connectionLock_. Each ReadReport and WriteReport holds the connection through a Transfer
 * for its whole duration. Close cancels the connection and waits on transfersDone_ until the
 * in-flight count reaches zero.
 */
#include "hid/hid_interface.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace whz {

// Held through a shared_ptr so that UnpackInputReport keeps decoding with its own copy while
// Reopen replaces parsed_.
struct CHidInterface::Parsed {
  HidDescriptor descriptor;
  int collection = 0;
};

// A transfer in flight: holds the connection so that Close cannot release it meanwhile, and
// lets Close wait until the transfer has left the back end. pending (when given) is set
// while the transfer runs.
class CHidInterface::Transfer {
 public:
  // On a closed interface the Transfer neither holds nor counts anything. connection() then
  // returns null, and the destructor does nothing.
  Transfer(CHidInterface& owner, std::atomic<bool>* pending) : owner_(owner), pending_(pending) {
    std::lock_guard lock(owner_.connectionLock_);
    if (!owner_.connection_) return;
    connection_ = owner_.connection_;
    ++owner_.transfersInFlight_;
    counted_ = true;
    // readPending_ is set only once a connection is held, so Abort forwards to the back end only
    // while a read can actually be waiting.
    if (pending_) pending_->store(true, std::memory_order_relaxed);
  }
  ~Transfer() {
    if (!counted_) return;
    if (pending_) pending_->store(false, std::memory_order_relaxed);
    // Let go first, so that Close releases the connection on its own thread.
    connection_.reset();
    std::lock_guard lock(owner_.connectionLock_);
    // The count drops under the same lock Close waits with. A last notify therefore cannot fall
    // between Close's check and its wait.
    if (--owner_.transfersInFlight_ == 0) owner_.transfersDone_.notify_all();
  }
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  HidConnection* connection() const { return connection_.get(); }

 private:
  CHidInterface& owner_;
  std::atomic<bool>* pending_;
  std::shared_ptr<HidConnection> connection_;
  bool counted_ = false;
};

CHidInterface::CHidInterface() {
  // The input buffer never reallocates, so its address stays valid for a listener.
  inputReport_.reserve(kMaxReportBytes + 1);
}

// Close waits for transfers still running on other threads before the members they use are
// destroyed.
CHidInterface::~CHidInterface() {
  Close();
  FreePaths();
}

bool CHidInterface::EnumeratePaths() {
  paths_.clear();
  pathCursor_ = 0;
  bool whole = true;
  // Every back end is asked, even after one fails, because Enumerate is evaluated before `&&
  // whole`. A single failure then clears the list, so a partial list is never handed out.
  for (const auto& backend : HidBackends()) whole = backend->Enumerate(paths_) && whole;
  if (!whole) paths_.clear();
  return whole;
}

// The returned pointers point into paths_ and stay valid until EnumeratePaths or FreePaths clears
// the list.
const char* CHidInterface::NextPath() {
  if (pathCursor_ >= paths_.size()) return nullptr;
  return paths_[pathCursor_++].c_str();
}

void CHidInterface::FreePaths() {
  paths_.clear();
  paths_.shrink_to_fit();
  pathCursor_ = 0;
}

// Only records the request; the overlapped and exclusive flags are ignored. Reopen does the
// opening and can later repeat it from these stored values.
bool CHidInterface::Open(const std::string& path, bool forRead, bool forWrite,
                         bool /*overlapped*/, bool /*exclusive*/) {
  openForRead_ = forRead;
  openForWrite_ = forWrite;
  devicePath_ = path;
  return Reopen();
}

bool CHidInterface::Reopen() {
  // Closing first means a failed reopen leaves the interface closed. gone_ is reset so the new
  // connection does not inherit an earlier unplug.
  Close();
  lastOpenError_.clear();
  gone_.store(false, std::memory_order_relaxed);
  std::shared_ptr<HidBackend> owner;
  // The first back end that owns the path wins, so registration order decides when two back ends
  // claim the same path.
  for (const auto& backend : HidBackends()) {
    if (backend->Owns(devicePath_)) {
      owner = backend;
      break;
    }
  }
  if (!owner) {
    lastOpenError_ = "no HID back end knows the path " + devicePath_;
    return false;
  }
  std::string why;
  std::shared_ptr<HidConnection> connection =
      owner->Open(devicePath_, openForRead_, openForWrite_, &why);
  if (!connection) {
    lastOpenError_ = why.empty() ? "cannot open " + devicePath_ : why;
    return false;
  }
  // Capabilities are read before the connection is published, so no transfer ever runs with report
  // lengths still unknown. On failure the connection is cancelled and dropped, and the interface
  // stays closed.
  if (!ReadCapabilities(*connection)) {
    connection->Cancel();
    return false;
  }
  interfaceNumber_ = ParsePathInterface(devicePath_);
  collectionNumber_ = ParsePathCollection(devicePath_);
  std::lock_guard lock(connectionLock_);
  connection_ = std::move(connection);
  return true;
}

bool CHidInterface::ReadCapabilities(const HidConnection& connection) {
  auto parsed = std::make_shared<Parsed>();
  const std::vector<uint8_t>& bytes = connection.ReportDescriptor();
  std::string error;
  if (!ParseReportDescriptor(bytes.data(), bytes.size(), parsed->descriptor, &error)) {
    lastOpenError_ = "unreadable report descriptor: " + error;
    return false;
  }
  const HidDescriptor& d = parsed->descriptor;
  const int collection = connection.CollectionIndex();
  // The message counts collections from 1. For example, index 2 on a descriptor with two
  // collections reports "no collection 3".
  if (collection < 0 || size_t(collection) >= d.collections.size()) {
    lastOpenError_ = "the report descriptor has no collection " + std::to_string(collection + 1);
    return false;
  }
  parsed->collection = collection;

  HidCaps caps;
  caps.usagePage = d.collections[size_t(collection)].usagePage;
  caps.usage = d.collections[size_t(collection)].usage;
  caps.inputReportByteLength = d.MaxReportLength(HidReportType::Input, collection);
  caps.outputReportByteLength = d.MaxReportLength(HidReportType::Output, collection);
  caps.featureReportByteLength = d.MaxReportLength(HidReportType::Feature, collection);
  // Scans all 256 IDs of each report type. IDs belonging to other collections keep length 0, which
  // WriteReport treats as not being a report of this collection.
  for (int t = 0; t < kHidReportTypeCount; ++t) {
    for (int id = 0; id < 256; ++id) {
      if (d.CollectionOfReport(HidReportType(t), uint8_t(id)) == collection)
        caps.reportByteLength[size_t(t)][size_t(id)] = d.ReportLength(HidReportType(t), uint8_t(id));
    }
  }
  caps_ = caps;
  attributes_ = connection.Attributes();
  inputReport_.assign(caps.inputReportByteLength, 0);
  inputItems_ = BuildUsageItems(d, collection, HidReportType::Input);
  outputItems_ = BuildUsageItems(d, collection, HidReportType::Output);
  featureItems_ = BuildUsageItems(d, collection, HidReportType::Feature);
  // Swapped under the lock because UnpackInputReport copies parsed_ under the same lock, possibly
  // from another thread.
  std::lock_guard lock(connectionLock_);
  parsed_ = std::move(parsed);
  return true;
}

void CHidInterface::Close() {
  // Takes the connection out under the lock so no new Transfer can pick it up. It is cancelled
  // with the lock released, because woken transfers need that lock in ~Transfer to count
  // themselves out.
  std::unique_lock lock(connectionLock_);
  std::shared_ptr<HidConnection> connection = std::move(connection_);
  connection_.reset();
  if (connection) {
    lock.unlock();
    connection->Cancel();
    lock.lock();
  }
  transfersDone_.wait(lock, [this] { return transfersInFlight_ == 0; });
  lock.unlock();
  // By now every Transfer has dropped its reference, so the connection is released here, outside
  // the lock.
  connection.reset();
}

bool CHidInterface::IsOpen() const {
  std::lock_guard lock(connectionLock_);
  return connection_ != nullptr;
}

int CHidInterface::ReadReport(uint32_t length, uint32_t* bytesRead, uint8_t* buffer,
                              uint32_t timeoutMs) {
  if (bytesRead) *bytesRead = 0;
  Transfer transfer(*this, &readPending_);
  if (!transfer.connection() || !buffer || !openForRead_) return 0;
  const uint32_t reportLength = caps_.inputReportByteLength;
  // A buffer shorter than the collection's largest input report is refused before reading, so the
  // back end always has room. A shorter report is then zero-padded; for example, with length 9, a
  // 5-byte report gets bytes 5..8 zeroed and *bytesRead becomes 9.
  if (reportLength == 0 || length < reportLength) return 0;
  const int got = transfer.connection()->Read(buffer, length, timeoutMs);
  // A device that is gone and a time-out both return 0; callers can tell them apart only through
  // IsGone.
  if (got < 0) gone_.store(true, std::memory_order_relaxed);
  if (got <= 0) return 0;
  uint32_t count = uint32_t(got);
  if (count < reportLength) {
    std::memset(buffer + count, 0, reportLength - count);
    count = reportLength;
  }
  if (bytesRead) *bytesRead = count;
  return 1;
}

int CHidInterface::WriteReport(uint32_t length, uint32_t* bytesWritten, const uint8_t* buffer,
                               uint32_t timeoutMs) {
  if (bytesWritten) *bytesWritten = 0;
  Transfer transfer(*this, nullptr);
  if (!transfer.connection() || !buffer || length == 0 || !openForWrite_) return 0;
  // buffer[0] indexes the per-ID length table, and exactly that length is sent. For example, ID 4
  // with length 65 sends 65 bytes even from a 200-byte buffer. A partial send counts as failure.
  const uint16_t reportLength = caps_.reportByteLength[size_t(HidReportType::Output)][buffer[0]];
  if (reportLength == 0 || length < reportLength) return 0;
  const int sent = transfer.connection()->Write(buffer, reportLength, timeoutMs);
  if (sent < 0) gone_.store(true, std::memory_order_relaxed);
  if (sent != int(reportLength)) return 0;
  if (bytesWritten) *bytesWritten = reportLength;
  return 1;
}

void CHidInterface::Abort() {
  std::lock_guard lock(connectionLock_);
  // Forwarded only while a read is pending. The back end's abort is auto-reset, so an idle Abort
  // would otherwise make the next read return 0 at once.
  if (connection_ && readPending_.load(std::memory_order_relaxed)) connection_->Abort();
}

void CHidInterface::FlushInput() {
  std::lock_guard lock(connectionLock_);
  if (connection_) connection_->Flush();
}

bool CHidInterface::UnpackInputReport(std::vector<UsageItem>& items, const uint8_t* report,
                                      uint16_t length, HidReportType type) const {
  std::shared_ptr<const Parsed> parsed;
  {
    std::lock_guard lock(connectionLock_);
    parsed = parsed_;
  }
  // Before any successful open there is no descriptor, so nothing is decoded and the result is
  // true.
  if (!parsed) return true;
  return UnpackUsageItems(parsed->descriptor, parsed->collection, type, items, report, length);
}

namespace {

// Number after the marker, as "%x" reads it: hexadecimal digits, low 16 bits; 0 when the
// marker is absent or no digit follows.
uint16_t HexAfterMarker(const std::string& path, const char* marker) {
  // Only the path side is lowered, so markers must be given in lower case. Digits are read up to
  // the first non-hex character; for example, "VID_046D&PID" gives 0x046D.
  const size_t markerLength = std::strlen(marker);
  auto it = std::search(path.begin(), path.end(), marker, marker + markerLength,
                        [](char a, char b) { return std::tolower(uint8_t(a)) == b; });
  if (it == path.end()) return 0;
  uint32_t value = 0;
  for (it += long(markerLength); it != path.end() && std::isxdigit(uint8_t(*it)); ++it) {
    const int c = std::tolower(uint8_t(*it));
    value = value * 16 + uint32_t(c <= '9' ? c - '0' : c - 'a' + 10);
  }
  return uint16_t(value & 0xFFFF);
}

}  // namespace

uint16_t ParsePathVid(const std::string& path) { return HexAfterMarker(path, "vid_"); }
uint16_t ParsePathPid(const std::string& path) { return HexAfterMarker(path, "pid_"); }
uint16_t ParsePathInterface(const std::string& path) { return HexAfterMarker(path, "&mi_"); }
uint16_t ParsePathCollection(const std::string& path) { return HexAfterMarker(path, "&col"); }

}  // namespace whz
