#pragma once
// The 64-byte request and reply frames of the devices' configuration protocol: layout,
// command codes, status bytes, result codes and the checksum. Shared by the command channel
// and the simulated firmware, so that both speak from one definition.

#include <array>
#include <cstddef>
#include <cstdint>

namespace whz::frame {

inline constexpr size_t kSize = 64;
inline constexpr uint8_t kReportId = 0x04;
inline constexpr size_t kMaxPayload = 56;
inline constexpr uint32_t kDeviceInfoSize = 34;  // bytes read by command 0x03

// Byte positions.
inline constexpr size_t kReportIdAt = 0;
inline constexpr size_t kChecksumLowAt = 1;
inline constexpr size_t kChecksumHighAt = 2;
inline constexpr size_t kCommandAt = 3;
inline constexpr size_t kLengthAt = 4;
inline constexpr size_t kOffsetLowAt = 5;
inline constexpr size_t kOffsetHighAt = 6;
inline constexpr size_t kStatusAt = 7;  // request: always 0; reply: the device's status
inline constexpr size_t kPayloadAt = 8;
inline constexpr size_t kChecksumFirst = kCommandAt;  // the checksum covers bytes 3..63

// Highest offset a frame can carry (16 bits).
inline constexpr uint32_t kMaxOffset = 0xFFFF;

// Reply status bytes that report an error; any other value is success.
inline constexpr uint8_t kStatusFailed = 0xFF;
inline constexpr uint8_t kStatusRefused = 0xFE;
// CheckLink: reply payload byte 0 is this value while the link is up.
inline constexpr uint8_t kLinkUp = 0xFF;

enum Command : uint8_t {
  kBeginSession = 0x01,
  kEndSession = 0x02,
  kReadDeviceInfo = 0x03,
  kReadSettings = 0x05,
  kWriteSettings = 0x06,
  kReadKeyTable = 0x07,
  kWriteKeyTable = 0x09,
  kWriteKeyLightBlock = 0x0B,
  kSendLedFrame = 0x12,
  kWriteMacroMemory = 0x15,
  kWriteShootMemory = 0x17,
  kReadMemory = 0x1A,
  kReadLightTable = 0x1B,
  kNotifyLightControl = 0x1C,
  kCheckLink = 0xAA,
};

// Results of the channel's transactions and primitives.
inline constexpr int kOk = 1;
inline constexpr int kNoReply = 0;        // channel closed, no (matching) reply, or refused
inline constexpr int kWriteFailed = -1;   // the request could not be sent (device gone)
inline constexpr int kDeviceFailed = -102;   // reply status 0xFF
inline constexpr int kDeviceRefused = -103;  // reply status 0xFE
inline constexpr int kBadIndex = -201;       // WriteKeyTable with a table index other than 0

using Bytes = std::array<uint8_t, kSize>;

// The 16-bit sum of bytes 3..63.
constexpr uint16_t Checksum(const uint8_t* frame) {
  uint32_t sum = 0;
  for (size_t i = kChecksumFirst; i < kSize; ++i) sum += frame[i];
  return static_cast<uint16_t>(sum);
}

constexpr uint16_t Offset(const uint8_t* frame) {
  return static_cast<uint16_t>(frame[kOffsetLowAt] | (frame[kOffsetHighAt] << 8));
}

// Fills a request: report ID, command, payload length and offset, payload (none for a read
// request, whose length says how many bytes are wanted), zero fill, and the checksum last.
// length must not exceed kMaxPayload.
inline void BuildRequest(Bytes& out, uint8_t command, uint16_t offset, const uint8_t* payload,
                         size_t length) {
  out.fill(0);
  out[kReportIdAt] = kReportId;
  out[kCommandAt] = command;
  out[kLengthAt] = static_cast<uint8_t>(length);
  out[kOffsetLowAt] = static_cast<uint8_t>(offset);
  out[kOffsetHighAt] = static_cast<uint8_t>(offset >> 8);
  if (payload != nullptr) {
    for (size_t i = 0; i < length; ++i) out[kPayloadAt + i] = payload[i];
  }
  const uint16_t sum = Checksum(out.data());
  out[kChecksumLowAt] = static_cast<uint8_t>(sum);
  out[kChecksumHighAt] = static_cast<uint8_t>(sum >> 8);
}

}  // namespace whz::frame
