/*
 * Writes and reads the little-endian event image described in the header. Build first sizes the
 * image with ImageSize and refuses anything past the 16-bit limit, then lays down the header, the
 * offset table and the records in one pass. Parse walks the same layout back, checking every
 * declared size and offset against the declared total before copying any events.
 */
#include "hid/event_image.h"

namespace whz::event_image {
namespace {

// Stores the low 16 bits of value, low byte first. Build only passes sizes, counts and offsets
// that are bounded by an image of at most kMaxImageSize bytes.
void PutWord(std::vector<uint8_t>& out, size_t at, size_t value) {
  out[at] = static_cast<uint8_t>(value);
  out[at + 1] = static_cast<uint8_t>(value >> 8);
}

size_t Word(const uint8_t* bytes, size_t at) {
  return static_cast<size_t>(bytes[at] | (bytes[at + 1] << 8));
}

}  // namespace

size_t ImageSize(const std::vector<Record>& records) {
  size_t size = kHeaderSize;
  for (const Record& record : records) {
    size += kOffsetSize + kRecordHeaderSize + kEventSize * record.size();
  }
  return size;
}

std::vector<uint8_t> Build(const std::vector<Record>& records) {
  const size_t size = ImageSize(records);
  if (size > kMaxImageSize) return {};
  std::vector<uint8_t> image(size, 0);
  PutWord(image, 0, kMagic);
  PutWord(image, 2, size);
  PutWord(image, 4, records.size());
  // Records begin after the header and the offset table. With 2 records, the first one starts at
  // 16 + 2 x 2 = 20, and its 4-byte record header comes before its events.
  size_t at = kHeaderSize + kOffsetSize * records.size();
  for (size_t i = 0; i < records.size(); ++i) {
    PutWord(image, kHeaderSize + kOffsetSize * i, at);
    PutWord(image, at, records[i].size());
    at += kRecordHeaderSize;
    for (const PackedEvent& event : records[i]) {
      for (size_t b = 0; b < kEventSize; ++b) image[at + b] = event[b];
      at += kEventSize;
    }
  }
  return image;
}

std::optional<std::vector<Record>> Parse(const uint8_t* bytes, size_t length) {
  if (length < kHeaderSize || Word(bytes, 0) != kMagic) return std::nullopt;
  const size_t size = Word(bytes, 2);
  const size_t count = Word(bytes, 4);
  // The declared size may be smaller than length but never larger, and the offset table must fit
  // inside it. Every check after this one is made against size, not length.
  if (size > length || kHeaderSize + kOffsetSize * count > size) return std::nullopt;
  std::vector<Record> records(count);
  for (size_t i = 0; i < count; ++i) {
    const size_t at = Word(bytes, kHeaderSize + kOffsetSize * i);
    if (at + kRecordHeaderSize > size) return std::nullopt;
    const size_t events = Word(bytes, at);
    // Each record is checked twice: first its header, then all of its events, must end inside the
    // declared size before anything is copied.
    if (at + kRecordHeaderSize + kEventSize * events > size) return std::nullopt;
    for (size_t e = 0; e < events; ++e) {
      const uint8_t* event = bytes + at + kRecordHeaderSize + kEventSize * e;
      records[i].push_back({event[0], event[1], event[2], event[3]});
    }
  }
  return records;
}

}  // namespace whz::event_image
