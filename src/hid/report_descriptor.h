#pragma once
// Our own HID report-descriptor parser. It yields the top-level collections of a USB
// interface and every main item (field) with its report ID, bit position and usages, which is
// what the capabilities, report routing and report decoding are built from.
//
// Reports are seen in their normalised form: byte 0 is the report ID (0 when the device uses
// none), the fields follow from bit 8.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace whz {

enum class HidReportType { Input = 0, Output = 1, Feature = 2 };
inline constexpr int kHidReportTypeCount = 3;

// Limits past which a descriptor is refused as malformed.
inline constexpr size_t kMaxDescriptorBytes = 4096;
inline constexpr uint32_t kMaxReportBytes = 4096;  // without the report ID byte
inline constexpr uint32_t kMaxReportSizeBits = 256;  // Report Size of one field element
inline constexpr uint32_t kMaxValueBits = 32;        // widest element whose value is decoded
inline constexpr uint32_t kMaxReportCount = 4096;
inline constexpr size_t kMaxTopCollections = 255;

// A usage or a usage range; usages are extended (page << 16 | usage).
struct HidUsageRange {
  uint32_t min = 0;
  uint32_t max = 0;
};

// One Input, Output or Feature main item.
struct HidField {
  HidReportType type = HidReportType::Input;
  uint8_t reportId = 0;
  uint16_t collection = 0;  // top-level collection, 0-based in descriptor order
  uint32_t bitOffset = 0;   // within the normalised report (the ID byte is bits 0..7)
  uint16_t bitSize = 0;
  uint16_t count = 0;
  uint32_t flags = 0;  // main item data bits (constant, variable, relative...)
  int32_t logicalMin = 0, logicalMax = 0;
  int32_t physicalMin = 0, physicalMax = 0;
  std::vector<HidUsageRange> usages;  // local usages in declaration order

  bool IsConstant() const { return flags & 0x01; }
  bool IsArray() const { return !(flags & 0x02); }
  // Buttons in the platform's sense: array fields and one-bit variable fields.
  bool IsButton() const { return IsArray() || bitSize == 1; }
  uint16_t UsagePage() const { return usages.empty() ? 0 : uint16_t(usages.front().min >> 16); }
  // Extended usage of a variable field's element, or of an array's index; 0 when none.
  uint32_t UsageAt(uint32_t index) const;
};

struct HidTopCollection {
  uint16_t usagePage = 0;
  uint16_t usage = 0;
};

struct HidDescriptor {
  std::vector<HidTopCollection> collections;
  std::vector<HidField> fields;  // descriptor order
  bool usesReportIds = false;

  // Byte length of the normalised report (ID byte included), 0 when the report is not
  // declared.
  uint16_t ReportLength(HidReportType type, uint8_t reportId) const;
  // Top-level collection that owns the report, or -1.
  int CollectionOfReport(HidReportType type, uint8_t reportId) const;
  // Largest report of the type in the collection, ID byte included; 0 when it has none.
  uint16_t MaxReportLength(HidReportType type, int collection) const;

  // Computed by the parser, by [type][reportId]: the length, and the owning collection + 1
  // (0: not declared).
  uint16_t reportLength[kHidReportTypeCount][256] = {};
  uint16_t reportOwner[kHidReportTypeCount][256] = {};
};

// Parses a report descriptor. False, with a reason in *error (when not null), for a malformed
// one: truncated or long items, unbalanced collections, absurd sizes or counts, report IDs
// shared between collections, data outside any collection. Fields of any Report Size up to 256
// bits are accepted and laid out; zero bytes after the last closed collection are padding.
bool ParseReportDescriptor(const uint8_t* data, size_t size, HidDescriptor& out,
                           std::string* error);

// Reads count bits (1..32) at bitOffset of the report as an unsigned number; false when the
// bits lie past length.
bool ExtractBits(const uint8_t* report, size_t length, uint32_t bitOffset, uint32_t count,
                 uint32_t& value);

}  // namespace whz
