/*
 * Implements the channel's frame traffic. Transact pads the request to one frame, holds ioLock_
 * and lets Exchange flush stale input, write, and read replies until one matches. SendFrame adds
 * the lane lock and the status check, and SendChunks splits a transfer into kMaxPayload pieces at
 * growing offsets. The LED senders take streamLock_ but only try ioLock_, dropping data instead of
 * waiting. Locks are taken lane first, then ioLock_.
 */
#include "hid/command_channel.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "common/log.h"

namespace whz {
namespace {

// Titles of the request and reply hex dumps, and the line logged for each dropped LED chunk or
// report.
constexpr char kRequestTitle[] = "命令";
constexpr char kReplyTitle[] = "返回";
constexpr char kDroppedLedLine[] = "放弃灯光数据";

// Counts the transactions running, so that busy ends only when the last of them ends.
class BusyMark {
 public:
  explicit BusyMark(std::atomic<int>& count) : count_(count) {
    count_.fetch_add(1, std::memory_order_relaxed);
  }
  ~BusyMark() { count_.fetch_sub(1, std::memory_order_relaxed); }
  BusyMark(const BusyMark&) = delete;
  BusyMark& operator=(const BusyMark&) = delete;

 private:
  std::atomic<int>& count_;
};

// A read shorter than the command byte, or with another report ID or command, is not this
// request's reply.
bool IsReplyTo(const frame::Bytes& request, const uint8_t* reply, uint32_t got) {
  return got > frame::kCommandAt && reply[frame::kReportIdAt] == frame::kReportId &&
         reply[frame::kCommandAt] == request[frame::kCommandAt];
}

// The result of a received reply: its status, then (for reads) the length payload bytes
// copied to readInto. A reply too short to carry them counts as no reply.
int ReplyResult(const uint8_t* reply, uint32_t got, uint8_t* readInto, size_t length) {
  if (got <= frame::kStatusAt) return frame::kNoReply;
  if (reply[frame::kStatusAt] == frame::kStatusFailed) return frame::kDeviceFailed;
  if (reply[frame::kStatusAt] == frame::kStatusRefused) return frame::kDeviceRefused;
  if (readInto != nullptr) {
    // A read of length bytes needs got of at least kPayloadAt + length, else it counts as no
    // reply.
    if (got < frame::kPayloadAt + length) return frame::kNoReply;
    std::memcpy(readInto, reply + frame::kPayloadAt, length);
  }
  return frame::kOk;
}

// True when the bytes [base, base + total) all have a 16-bit frame offset.
bool FitsOffsets(uint64_t base, uint64_t total) {
  // Computed in 64 bits so it cannot wrap: base 0xFFF0 with total 0x10 ends at 0xFFFF and fits,
  // total 0x11 does not; total 0 fits any base.
  return total == 0 || base + total - 1 <= frame::kMaxOffset;
}

void CopyRequest(frame::Bytes& out, const uint8_t* request, size_t length) {
  // A shorter request is zero-padded, a longer one cut to kSize.
  out.fill(0);
  std::memcpy(out.data(), request, std::min(length, frame::kSize));
}

}  // namespace

CCommandChannel::CCommandChannel() = default;

CCommandChannel::~CCommandChannel() { SetOpen(false); }

bool CCommandChannel::SetBlockSize(uint32_t length) {
  if (length > kMaxBlockSize) return false;
  blockSize_.store(static_cast<uint16_t>(length), std::memory_order_relaxed);
  return true;
}

int CCommandChannel::Exchange(const frame::Bytes& request, uint8_t* reply, size_t replyLength,
                              uint32_t* bytesRead, uint32_t timeoutMs, uint32_t attempts) {
  // A reply that came after its transaction gave up must not answer this request.
  iface_.FlushInput();
  if (iface_.WriteReport(frame::kSize, nullptr, request.data(), timeoutMs) <= 0) {
    return frame::kWriteFailed;
  }
  // A report that does not match uses up an attempt: with two attempts, one stale report and then
  // the reply succeeds, two stale reports give 0. A failed read ends at once.
  for (uint32_t attempt = 0; attempt < attempts; ++attempt) {
    uint32_t got = 0;
    if (iface_.ReadReport(static_cast<uint32_t>(replyLength), &got, reply, timeoutMs) <= 0) {
      return frame::kNoReply;
    }
    if (IsReplyTo(request, reply, got)) {
      if (bytesRead != nullptr) *bytesRead = got;
      return frame::kOk;
    }
  }
  return frame::kNoReply;
}

int CCommandChannel::Transact(const uint8_t* request, size_t requestLength, uint8_t* reply,
                              size_t replyLength, uint32_t* bytesRead) {
  // Counted before the open check and while waiting for ioLock_, so LED senders give way even to a
  // command still queued.
  BusyMark busy(busyCount_);
  // Zeroed first so every early return reports 0 bytes.
  if (bytesRead != nullptr) *bytesRead = 0;
  if (!IsOpen()) return frame::kNoReply;
  frame::Bytes out;
  CopyRequest(out, request, requestLength);
  DebugHexDump(kRequestTitle, out.data(), out.size());
  uint32_t got = 0;
  int result;
  {
    std::lock_guard io(ioLock_);
    result = Exchange(out, reply, replyLength, &got, TimeoutMs(), kReadAttempts);
  }
  if (bytesRead != nullptr) *bytesRead = got;
  // The dump zero-pads the reply to frame size, showing only the got bytes read.
  if (result != frame::kWriteFailed && DebugLogEnabled()) {
    frame::Bytes shown{};
    std::memcpy(shown.data(), reply, std::min<size_t>(got, shown.size()));
    DebugHexDump(kReplyTitle, shown.data(), shown.size());
  }
  return result;
}

int CCommandChannel::SendFrame(Lane lane, uint8_t command, uint32_t offset,
                               const uint8_t* payload, size_t length, uint8_t* readInto) {
  frame::Bytes request;
  // The offset is cut to 16 bits; SendChunks and ReadMemory check the range beforehand.
  frame::BuildRequest(request, command, static_cast<uint16_t>(offset), payload, length);
  frame::Bytes reply;
  uint32_t got = 0;
  int result;
  {
    // The lane lock spans the whole Transact, so frames on one lane never interleave.
    std::lock_guard laneLock(LaneLock(lane));
    result = Transact(request.data(), request.size(), reply.data(), reply.size(), &got);
  }
  if (result != frame::kOk) return result;
  // Transact's 1 only means a matching reply came; its status byte decides here.
  return ReplyResult(reply.data(), got, readInto, length);
}

int CCommandChannel::SendChunks(Lane lane, uint8_t command, uint32_t base, const uint8_t* source,
                                uint8_t* target, size_t total) {
  if (!FitsOffsets(base, total)) return frame::kNoReply;
  // E.g. 120 bytes go as 56, 56 and 8 at base, base + 56 and base + 112; total 0 sends nothing and
  // gives 1.
  for (size_t position = 0; position < total; position += frame::kMaxPayload) {
    const size_t length = std::min(frame::kMaxPayload, total - position);
    const int result =
        SendFrame(lane, command, static_cast<uint32_t>(base + position),
                  source ? source + position : nullptr, length, target ? target + position : nullptr);
    // Chunks already sent stay sent.
    if (result != frame::kOk) return result;
  }
  return frame::kOk;
}

int CCommandChannel::BeginSession() {
  return SendFrame(Lane::Command, frame::kBeginSession, 0, nullptr, 0, nullptr);
}

int CCommandChannel::EndSession() {
  std::this_thread::sleep_for(std::chrono::milliseconds(kEndSessionDelayMs));
  return SendFrame(Lane::Command, frame::kEndSession, 0, nullptr, 0, nullptr);
}

int CCommandChannel::ReadDeviceInfo(DeviceInfoRecord& out) {
  std::array<uint8_t, frame::kDeviceInfoSize> info{};
  const int result =
      SendChunks(Lane::Command, frame::kReadDeviceInfo, 0, nullptr, info.data(), info.size());
  if (result != frame::kOk) return result;
  std::copy_n(info.begin(), out.bytes.size(), out.bytes.begin());
  // E.g. bytes 0x34 and 0x12 give 0x1234.
  out.word32 = static_cast<uint16_t>(info[32] | (info[33] << 8));
  return result;
}

int CCommandChannel::ReadSettings(uint8_t* buffer, size_t length, uint32_t baseOffset) {
  return SendChunks(Lane::Command, frame::kReadSettings, baseOffset, nullptr, buffer, length);
}

int CCommandChannel::WriteSettings(const uint8_t* bytes, size_t length, uint32_t baseOffset) {
  return SendChunks(Lane::Command, frame::kWriteSettings, baseOffset, bytes, nullptr, length);
}

int CCommandChannel::ReadKeyTable(uint8_t* buffer) {
  return SendChunks(Lane::Command, frame::kReadKeyTable, 0, nullptr, buffer, BlockSize());
}

int CCommandChannel::WriteKeyTable(const uint8_t* bytes, int tableIndex) {
  // Only table 0 is accepted.
  if (tableIndex != 0) return frame::kBadIndex;
  return SendChunks(Lane::Command, frame::kWriteKeyTable, 0, bytes, nullptr, BlockSize());
}

int CCommandChannel::WriteKeyLightBlock(const uint8_t* bytes, size_t length, uint32_t page,
                                        uint32_t pageSize) {
  // The product is taken in 64 bits before the range check: page 2 of 0x8000 bytes starts at
  // 0x10000 and is refused.
  const uint64_t base = uint64_t{page} * pageSize;
  // At least one byte, so even an empty block needs a base within range.
  if (!FitsOffsets(base, std::max<size_t>(length, 1))) return frame::kNoReply;
  return SendChunks(Lane::Stream, frame::kWriteKeyLightBlock, static_cast<uint32_t>(base), bytes,
                    nullptr, length);
}

int CCommandChannel::SendLedFrame(const uint8_t* bytes, size_t length) {
  if (!FitsOffsets(0, length)) return frame::kNoReply;
  for (size_t position = 0; position < length; position += frame::kMaxPayload) {
    // A dropped chunk is skipped and the loop goes on, so the call still returns 1.
    if (IsBusy()) {
      DebugLog("%s", kDroppedLedLine);
      continue;
    }
    // In slow mode every chunk is skipped and the call returns 1.
    if (SlowMode()) continue;
    const size_t chunk = std::min(frame::kMaxPayload, length - position);
    frame::Bytes request;
    frame::BuildRequest(request, frame::kSendLedFrame, static_cast<uint16_t>(position),
                        bytes + position, chunk);

    // Held for one chunk only; continue and the loop's end release it.
    std::lock_guard stream(streamLock_);
    if (!IsOpen()) return frame::kNoReply;
    // A command that holds the device has priority: the chunk is dropped, never queued.
    std::unique_lock io(ioLock_, std::try_to_lock);
    if (!io.owns_lock()) {
      DebugLog("%s", kDroppedLedLine);
      continue;
    }
    frame::Bytes reply;
    uint32_t got = 0;
    // One read with the normal timeout: a late LED reply is not waited for.
    int result = Exchange(request, reply.data(), reply.size(), &got, kTimeoutMs, 1);
    // Released before the status check so a waiting command gets the device sooner.
    io.unlock();
    if (result == frame::kOk) result = ReplyResult(reply.data(), got, nullptr, 0);
    if (result != frame::kOk) return result;
  }
  return frame::kOk;
}

int CCommandChannel::SendOutputReport(const uint8_t* report, size_t length) {
  if (IsBusy()) {
    DebugLog("%s", kDroppedLedLine);
    return frame::kOk;
  }
  std::lock_guard stream(streamLock_);
  if (!IsOpen()) return frame::kNoReply;
  std::unique_lock io(ioLock_, std::try_to_lock);
  if (!io.owns_lock()) {
    DebugLog("%s", kDroppedLedLine);
    return frame::kOk;
  }
  const int sent = iface_.WriteReport(static_cast<uint32_t>(length), nullptr, report, kTimeoutMs);
  // Only a return of exactly 1 counts as sent.
  return sent == 1 ? frame::kOk : frame::kWriteFailed;
}

int CCommandChannel::WriteMacroMemory(const uint8_t* bytes, size_t length) {
  return SendChunks(Lane::Command, frame::kWriteMacroMemory, 0, bytes, nullptr, length);
}

int CCommandChannel::WriteShootMemory(const uint8_t* bytes, size_t length) {
  return SendChunks(Lane::Command, frame::kWriteShootMemory, 0, bytes, nullptr, length);
}

int CCommandChannel::ReadMemory(uint8_t* buffer, size_t length, uint32_t offset) {
  // One frame only: at most kMaxPayload bytes.
  if (length > frame::kMaxPayload || !FitsOffsets(offset, std::max<size_t>(length, 1))) {
    return frame::kNoReply;
  }
  return SendFrame(Lane::Command, frame::kReadMemory, offset, nullptr, length, buffer);
}

int CCommandChannel::ReadLightTable(uint8_t* buffer) {
  // E.g. a block size of 512 reads 170 bytes.
  return SendChunks(Lane::Command, frame::kReadLightTable, 0, nullptr, buffer, BlockSize() / 3);
}

int CCommandChannel::NotifyLightControl() {
  return SendFrame(Lane::Command, frame::kNotifyLightControl, 0, nullptr, 0, nullptr);
}

bool CCommandChannel::CheckLink() {
  uint8_t linkByte = 0;
  frame::Bytes request;
  frame::BuildRequest(request, frame::kCheckLink, 0, nullptr, 0);
  frame::Bytes reply;
  uint32_t got = 0;
  int result;
  {
    // The same lock as Lane::Command, so a link check never interleaves with a command frame.
    std::lock_guard command(commandLock_);
    result = Transact(request.data(), request.size(), reply.data(), reply.size(), &got);
  }
  const bool up = result == frame::kOk && ReplyResult(reply.data(), got, &linkByte, 1) == frame::kOk &&
                  linkByte == frame::kLinkUp;
  // Any failure counts, a closed channel or a refused status included.
  if (!up) linkFailures_.fetch_add(1, std::memory_order_relaxed);
  return up;
}

bool CCommandChannel::OpenInterface(const std::string& path, bool slowMode) {
  // Under ioLock_ no exchange runs while the interface is being opened.
  std::lock_guard io(ioLock_);
  if (!iface_.Open(path, true, true, true, false)) {
    SetOpen(false);
    return false;
  }
  // Set before the channel is marked open, so the first frames already use the right timeout and
  // skipping.
  SetSlowMode(slowMode);
  SetOpen(true);
  return true;
}

void CCommandChannel::CloseInterface() {
  // Marked closed first, so new transmissions stop at IsOpen before the interface goes.
  SetOpen(false);
  iface_.Close();
}

}  // namespace whz
