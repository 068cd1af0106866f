#pragma once
// CCommandChannel: the request/reply channel of one device interface. Each request is one
// 64-byte frame (command_frame.h) answered by one 64-byte reply; payloads longer than 56
// bytes travel in chunks, each with its byte offset. Several threads may share a channel:
// a command holds the device from its write to its reply, and live LED frames give way to
// commands instead of waiting for them.
//
// Results (command_frame.h): 1 success; 0 channel closed, no matching reply in time, or a
// request refused before sending; -1 write failed; -102 / -103 device status 0xFF / 0xFE;
// -201 bad key-table index.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include "hid/command_frame.h"
#include "hid/hid_interface.h"

namespace whz {

// The 34-byte device information: bytes 0..31 as read, bytes 32..33 as one little-endian word.
struct DeviceInfoRecord {
  std::array<uint8_t, 32> bytes{};
  uint16_t word32 = 0;
};

class CCommandChannel {
 public:
  static constexpr uint32_t kTimeoutMs = 1000;       // per report
  static constexpr uint32_t kSlowTimeoutMs = 5000;   // per report while slowMode is set
  static constexpr uint16_t kMaxBlockSize = 512;     // key table length limit
  static constexpr uint32_t kReadAttempts = 2;       // reads per Transact when replies mismatch
  static constexpr uint32_t kEndSessionDelayMs = 10;

  CCommandChannel();
  ~CCommandChannel();
  CCommandChannel(const CCommandChannel&) = delete;
  CCommandChannel& operator=(const CCommandChannel&) = delete;

  // The interface the frames travel on; its owner opens it and then calls SetOpen(true).
  CHidInterface& Interface() { return iface_; }

  // Opens the interface on path under ioLock (read, write, overlapped, shared) and marks the
  // channel open with the given slow mode, so that no thread transmits on a half-opened
  // channel. False (channel closed) when it cannot be opened: see Interface().LastOpenError().
  bool OpenInterface(const std::string& path, bool slowMode);
  // Marks the channel closed, then closes the interface (waking transfers in flight).
  void CloseInterface();
  void SetOpen(bool open) { open_.store(open, std::memory_order_relaxed); }
  bool IsOpen() const { return open_.load(std::memory_order_relaxed); }
  void SetSlowMode(bool slow) { slowMode_.store(slow, std::memory_order_relaxed); }
  bool SlowMode() const { return slowMode_.load(std::memory_order_relaxed); }
  // Owned by the device and the main window; the channel only clears it at construction.
  void SetLightSynced(bool synced) { lightSynced_.store(synced, std::memory_order_relaxed); }
  bool LightSynced() const { return lightSynced_.load(std::memory_order_relaxed); }
  // True while any Transact runs on this channel.
  bool IsBusy() const { return busyCount_.load(std::memory_order_relaxed) > 0; }

  // False, and the length stays, when length exceeds 512.
  bool SetBlockSize(uint32_t length);
  uint16_t BlockSize() const { return blockSize_.load(std::memory_order_relaxed); }

  // One request and its reply, logged. reply must hold replyLength bytes (64 in all uses).
  // 1 when a reply with report ID 4 and the request's command arrived (within two reads);
  // 0 when closed or no matching reply in time; -1 when the request could not be written.
  int Transact(const uint8_t* request, size_t requestLength, uint8_t* reply, size_t replyLength,
               uint32_t* bytesRead);

  // Command primitives: results as listed at the top of this file.
  int BeginSession();
  int EndSession();  // waits 10 ms first
  int ReadDeviceInfo(DeviceInfoRecord& out);
  int ReadSettings(uint8_t* buffer, size_t length, uint32_t baseOffset);
  int WriteSettings(const uint8_t* bytes, size_t length, uint32_t baseOffset);
  int ReadKeyTable(uint8_t* buffer);  // BlockSize() bytes
  int WriteKeyTable(const uint8_t* bytes, int tableIndex);  // BlockSize() bytes; -201 unless 0
  int WriteKeyLightBlock(const uint8_t* bytes, size_t length, uint32_t page, uint32_t pageSize);
  // Live LED data: chunks are dropped (and count as sent) while a command holds the device
  // and skipped in slow mode.
  int SendLedFrame(const uint8_t* bytes, size_t length);
  // One output report of the interface's own (the headset's LED reports, report ID in byte
  // 0), written as it is with no reply. Live data like SendLedFrame: dropped (counted as
  // sent) while a command holds the device. 1 sent or dropped; 0 closed; -1 write failed.
  int SendOutputReport(const uint8_t* report, size_t length);
  int WriteMacroMemory(const uint8_t* bytes, size_t length);
  int WriteShootMemory(const uint8_t* bytes, size_t length);
  // 0 and nothing sent when length exceeds 56 or the range passes offset 0xFFFF.
  int ReadMemory(uint8_t* buffer, size_t length, uint32_t offset);
  int ReadLightTable(uint8_t* buffer);  // BlockSize() / 3 bytes
  int NotifyLightControl();
  // True only when the reply came, its status is not an error and payload byte 0 is 0xFF.
  bool CheckLink();
  // How many link checks have failed on this channel (a device behind its receiver that was
  // asleep or out of range); callers compare it before and after an exchange.
  uint32_t LinkFailures() const { return linkFailures_.load(std::memory_order_relaxed); }

 private:
  enum class Lane { Command, Stream };

  // One frame of a primitive under the lane's lock: status checked, payload copied to readInto.
  int SendFrame(Lane lane, uint8_t command, uint32_t offset, const uint8_t* payload,
                size_t length, uint8_t* readInto);
  // The chunked transfer of total bytes from (or into) offset base + position.
  int SendChunks(Lane lane, uint8_t command, uint32_t base, const uint8_t* source, uint8_t* target,
                 size_t total);
  // The exchange proper; ioLock_ is held by the caller.
  int Exchange(const frame::Bytes& request, uint8_t* reply, size_t replyLength,
               uint32_t* bytesRead, uint32_t timeoutMs, uint32_t attempts);
  std::mutex& LaneLock(Lane lane) { return lane == Lane::Command ? commandLock_ : streamLock_; }
  uint32_t TimeoutMs() const { return SlowMode() ? kSlowTimeoutMs : kTimeoutMs; }

  std::atomic<uint16_t> blockSize_{kMaxBlockSize};
  std::atomic<int> busyCount_{0};
  std::atomic<bool> open_{false};
  std::atomic<bool> lightSynced_{false};
  std::atomic<bool> slowMode_{false};
  std::atomic<uint32_t> linkFailures_{0};
  CHidInterface iface_;
  std::mutex ioLock_;       // held from a request's write to the end of its reply reads
  std::mutex commandLock_;  // one frame of a command primitive
  std::mutex streamLock_;   // one frame of the light primitives
};

}  // namespace whz
