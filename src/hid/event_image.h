#pragma once
// The memory image in which macros and shoot (recoil) patterns travel to a device: a 16-byte
// header (magic 0x55AA, total size, record count, 10 zero bytes), one 16-bit offset per record,
// then the records, each a 16-bit event count, 2 zero bytes and 4 bytes per event. All 16-bit
// values little-endian. Built by the device code, parsed by the simulated firmware.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace whz::event_image {

inline constexpr uint16_t kMagic = 0x55AA;
inline constexpr size_t kHeaderSize = 16;
inline constexpr size_t kOffsetSize = 2;
inline constexpr size_t kRecordHeaderSize = 4;
inline constexpr size_t kEventSize = 4;
// Sizes, counts and offsets are 16-bit fields: a larger image cannot be described.
inline constexpr size_t kMaxImageSize = 0xFFFF;

using PackedEvent = std::array<uint8_t, kEventSize>;
using Record = std::vector<PackedEvent>;

// 16 + 6 x records + 4 x all events, computed without overflow.
size_t ImageSize(const std::vector<Record>& records);

// The whole image; empty when ImageSize exceeds kMaxImageSize.
std::vector<uint8_t> Build(const std::vector<Record>& records);

// The records of an image; nullopt when the magic, the sizes or an offset do not fit.
std::optional<std::vector<Record>> Parse(const uint8_t* bytes, size_t length);

}  // namespace whz::event_image
