/*
 * Parses HID report descriptors in the short item encoding into top-level collections and fields,
 * and reads bit fields out of reports. Parser walks the bytes item by item, splitting each prefix
 * into data size, type and tag. Global items update a state that Push and Pop save and restore.
 * Local items collect usages until the next main item consumes and clears them. Main items open or
 * close collections or emit a field, whose bit offset comes from a running total per report type
 * and report ID; that total also yields the report lengths and the collection owning each report.
 * On any failure the output is reset to an empty descriptor.
 */
#include "hid/report_descriptor.h"

#include <algorithm>
#include <array>

namespace whz {
namespace {

// Item types and tags of the short item encoding.
constexpr uint8_t kTypeMain = 0, kTypeGlobal = 1, kTypeLocal = 2;
constexpr uint8_t kLongItemPrefix = 0xFE;

enum MainTag : uint8_t {
  kInput = 0x8, kOutput = 0x9, kCollection = 0xA, kFeature = 0xB, kEndCollection = 0xC
};
enum GlobalTag : uint8_t {
  kUsagePage = 0x0, kLogicalMin = 0x1, kLogicalMax = 0x2, kPhysicalMin = 0x3,
  kPhysicalMax = 0x4, kUnitExponent = 0x5, kUnit = 0x6, kReportSize = 0x7, kReportId = 0x8,
  kReportCount = 0x9, kPush = 0xA, kPop = 0xB
};
enum LocalTag : uint8_t { kUsage = 0x0, kUsageMin = 0x1, kUsageMax = 0x2 };

// Bounds on parser state, so a malformed descriptor fails with a message instead of making the
// stack, usage list or field list grow without limit.
constexpr size_t kMaxGlobalStack = 8;
constexpr size_t kMaxCollectionDepth = 32;
constexpr size_t kMaxLocalUsages = 1024;
constexpr size_t kMaxFields = 4096;

struct GlobalState {
  uint32_t usagePage = 0;
  int32_t logicalMin = 0, logicalMax = 0;
  int32_t physicalMin = 0, physicalMax = 0;
  uint32_t reportSize = 0;
  uint32_t reportCount = 0;
  uint8_t reportId = 0;
  // Raw item data of the maxima: their sign depends on the minima.
  uint32_t logicalMaxRaw = 0, physicalMaxRaw = 0;
  uint8_t logicalMaxSize = 0, physicalMaxSize = 0;
};

struct LocalUsage {
  HidUsageRange range;
  bool extended = false;  // carries its own page; otherwise takes the page of the main item
};

// pendingMin holds a Usage Minimum until its Usage Maximum arrives. The whole state is reset after
// each collection, data item and End Collection.
struct LocalState {
  std::vector<LocalUsage> usages;
  bool pendingMin = false;
  bool minExtended = false;
  uint32_t usageMin = 0;
};

// Sizes 0 and 4 keep the bits as they are: raw 0xFF gives -1 with size 1 and 255 with size 2.
int32_t SignExtend(uint32_t raw, uint8_t size) {
  switch (size) {
    case 1: return int8_t(raw);
    case 2: return int16_t(raw);
    default: return int32_t(raw);
  }
}

// A maximum is signed when its minimum is negative, unsigned otherwise.
int32_t ResolveMax(int32_t min, uint32_t raw, uint8_t size) {
  // A Logical Minimum of 0 and a maximum byte 0xFF give 255; with a minimum of -128, the same byte
  // gives -1.
  return min < 0 ? SignExtend(raw, size) : int32_t(raw);
}

class Parser {
 public:
  explicit Parser(HidDescriptor& out) : out_(out) {}

  bool Run(const uint8_t* data, size_t size) {
    if (size > kMaxDescriptorBytes) return Fail("descriptor longer than 4096 bytes");
    size_t pos = 0;
    while (pos < size) {
      itemPos_ = pos;
      const uint8_t prefix = data[pos];
      // Checked before the long-item and truncation tests, so trailing zeros end the walk instead
      // of failing.
      if (IsZeroPadding(data + pos, size - pos)) break;
      if (prefix == kLongItemPrefix) return Fail("long items are not supported");
      // The low two bits give the data size, where code 3 means 4 bytes. Prefix 0x05 is 1 byte,
      // global, tag 0 (Usage Page); 0xA1 is 1 byte, main, tag 0xA (Collection).
      const uint8_t dataSize = std::array<uint8_t, 4>{0, 1, 2, 4}[prefix & 3];
      if (pos + 1 + dataSize > size) return Fail("item truncated at the end");
      uint32_t raw = 0;
      for (uint8_t i = 0; i < dataSize; ++i) raw |= uint32_t(data[pos + 1 + i]) << (8 * i);
      if (!Item((prefix >> 2) & 3, prefix >> 4, raw, dataSize)) return false;
      pos += 1 + dataSize;
    }
    // Errors found after the walk report the byte just past the descriptor.
    itemPos_ = size;
    if (depth_ != 0) return Fail("collection not closed at the end");
    if (out_.collections.empty()) return Fail("no top-level collection");
    return true;
  }

  std::string error;

 private:
  // Zero bytes from here to the end, after the last collection closed: padding that some
  // devices send after their descriptor (a zero byte would read as an undefined main item).
  bool IsZeroPadding(const uint8_t* rest, size_t length) const {
    return depth_ == 0 && !out_.collections.empty() &&
           std::all_of(rest, rest + length, [](uint8_t b) { return b == 0; });
  }

  bool Fail(const std::string& why) {
    error = why + " (byte " + std::to_string(itemPos_) + ")";
    return false;
  }

  bool Item(uint8_t type, uint8_t tag, uint32_t raw, uint8_t size) {
    switch (type) {
      case kTypeMain: return Main(tag, raw);
      case kTypeGlobal: return Global(tag, raw, size);
      case kTypeLocal: return Local(tag, raw, size);
      default: return Fail("reserved item type");
    }
  }

  bool Global(uint8_t tag, uint32_t raw, uint8_t size) {
    GlobalState& g = global_;
    switch (tag) {
      case kUsagePage: g.usagePage = raw & 0xFFFF; break;
      // The minimum is sign-extended at once. The maximum is kept raw because its sign depends on
      // the minimum in force when a field is emitted, which a later item may still set.
      case kLogicalMin: g.logicalMin = SignExtend(raw, size); break;
      case kLogicalMax: g.logicalMaxRaw = raw; g.logicalMaxSize = size; break;
      case kPhysicalMin: g.physicalMin = SignExtend(raw, size); break;
      case kPhysicalMax: g.physicalMaxRaw = raw; g.physicalMaxSize = size; break;
      case kUnitExponent: case kUnit: break;
      case kReportSize:
        if (raw > kMaxReportSizeBits) return Fail("report size above 256 bits");
        g.reportSize = raw;
        break;
      case kReportCount:
        if (raw > kMaxReportCount) return Fail("report count above 4096");
        g.reportCount = raw;
        break;
      case kReportId:
        // ID 0 stands for "no report ID" in the normalised byte 0, so it cannot be declared.
        if (raw == 0 || raw > 255) return Fail("report ID out of 1..255");
        // The first Report ID must come before any field, so every field of a descriptor that uses
        // IDs has a nonzero ID. Later Report IDs pass because usesReportIds is already set.
        if (!out_.usesReportIds && anyField_) return Fail("data declared before the first report ID");
        out_.usesReportIds = true;
        g.reportId = uint8_t(raw);
        break;
      case kPush:
        if (stack_.size() >= kMaxGlobalStack) return Fail("global item stack too deep");
        // Push saves the whole global state, report ID included, and Pop restores all of it.
        stack_.push_back(g);
        break;
      case kPop:
        if (stack_.empty()) return Fail("pop without push");
        g = stack_.back();
        stack_.pop_back();
        break;
      default: break;  // reserved globals carry nothing we use
    }
    return true;
  }

  bool Local(uint8_t tag, uint32_t raw, uint8_t size) {
    LocalState& l = local_;
    // A short usage takes the usage page in force when the main item is reached.
    const bool extended = size == 4;
    switch (tag) {
      case kUsage:
        return AddUsage({raw, raw}, extended);
      case kUsageMin:
        l.pendingMin = true;
        // A short minimum is masked to 16 bits; a 4-byte minimum keeps its own page in the high
        // half.
        l.usageMin = extended ? raw : raw & 0xFFFF;
        l.minExtended = extended;
        return true;
      case kUsageMax: {
        if (!l.pendingMin) return Fail("usage maximum without minimum");
        l.pendingMin = false;
        const uint32_t max = extended ? raw : raw & 0xFFFF;
        // Both ends must have the same form, and extended ends must share a page. Minimum
        // 0x00090001 with maximum 0x00090008 is accepted; with maximum 0x000A0001 it is refused.
        if (extended != l.minExtended || (extended && (max >> 16) != (l.usageMin >> 16)))
          return Fail("usage range spans usage pages");
        if (max < l.usageMin) return Fail("usage maximum below minimum");
        return AddUsage({l.usageMin, max}, extended);
      }
      default: return true;  // designators, strings, delimiters: not used
    }
  }

  bool AddUsage(HidUsageRange range, bool extended) {
    if (local_.usages.size() >= kMaxLocalUsages) return Fail("too many usages for one item");
    if (!extended) range = {range.min & 0xFFFF, range.max & 0xFFFF};
    local_.usages.push_back({range, extended});
    return true;
  }

  // The item's usages with their pages, and the local state cleared for the next item.
  std::vector<HidUsageRange> TakeUsages() {
    std::vector<HidUsageRange> usages;
    usages.reserve(local_.usages.size());
    const uint32_t page = global_.usagePage << 16;
    for (const LocalUsage& u : local_.usages)
      usages.push_back(u.extended ? u.range : HidUsageRange{page | u.range.min, page | u.range.max});
    local_ = LocalState{};
    return usages;
  }

  bool Main(uint8_t tag, uint32_t raw) {
    switch (tag) {
      case kCollection: return OpenCollection();
      case kEndCollection:
        if (depth_ == 0) return Fail("end collection without collection");
        --depth_;
        // Usages left before an End Collection are dropped and not passed to the next item.
        local_ = LocalState{};
        return true;
      case kInput: return Field(HidReportType::Input, raw);
      case kOutput: return Field(HidReportType::Output, raw);
      case kFeature: return Field(HidReportType::Feature, raw);
      default: return Fail("unknown main item");
    }
  }

  // Usages are consumed for every collection, but only a top-level one keeps its first usage.
  // Usage Page 0x01, Usage 0x02, Collection records {1, 2}; a collection with no usage records {0,
  // 0}.
  bool OpenCollection() {
    if (depth_ >= kMaxCollectionDepth) return Fail("collections nested too deep");
    std::vector<HidUsageRange> usages = TakeUsages();
    if (depth_ == 0) {
      if (out_.collections.size() >= kMaxTopCollections) return Fail("too many top-level collections");
      const uint32_t usage = usages.empty() ? 0 : usages.front().min;
      out_.collections.push_back({uint16_t(usage >> 16), uint16_t(usage & 0xFFFF)});
    }
    ++depth_;
    return true;
  }

  bool Field(HidReportType type, uint32_t flags) {
    if (depth_ == 0) return Fail("data item outside any collection");
    if (out_.fields.size() >= kMaxFields) return Fail("too many data items");
    const GlobalState& g = global_;
    HidField f;
    f.type = type;
    f.reportId = g.reportId;
    // Fields in nested collections belong to the enclosing top-level collection, which is always
    // the last one recorded.
    f.collection = uint16_t(out_.collections.size() - 1);
    f.bitSize = uint16_t(g.reportSize);
    f.count = uint16_t(g.reportCount);
    f.flags = flags;
    f.logicalMin = g.logicalMin;
    f.logicalMax = ResolveMax(g.logicalMin, g.logicalMaxRaw, g.logicalMaxSize);
    f.physicalMin = g.physicalMin;
    f.physicalMax = ResolveMax(g.physicalMin, g.physicalMaxRaw, g.physicalMaxSize);
    f.usages = TakeUsages();
    // Fields wider than 32 bits (a pen's 64-bit serial number) are laid out like any other;
    // only their values are not decoded (see usage_items.h).
    if (!f.IsConstant() && f.count > 0 && f.bitSize == 0) return Fail("data item of 0 bits");

    const int t = int(type);
    // Offsets start at bit 8 because byte 0 is the ID byte even when no IDs are used. Under ID 1,
    // a field of 8 bits × 2 gets offset 8 and a total of 16. A field of 1 bit × 4 after it gets
    // offset 24 and a total of 20, so the length is (20+7)/8+1 = 4 bytes.
    uint32_t& bits = reportBits_[t][f.reportId];
    f.bitOffset = 8 + bits;
    bits += uint32_t(f.bitSize) * f.count;
    if (bits > kMaxReportBytes * 8) return Fail("report longer than 4096 bytes");
    // The owner is stored as collection + 1, so 0 means free. The same report type and ID used
    // under two top-level collections is refused.
    uint16_t& owner = out_.reportOwner[t][f.reportId];
    if (owner != 0 && owner != f.collection + 1)
      return Fail("report ID " + std::to_string(f.reportId) + " used by two collections");
    owner = uint16_t(f.collection + 1);
    out_.reportLength[t][f.reportId] = uint16_t((bits + 7) / 8 + 1);
    anyField_ = true;
    out_.fields.push_back(std::move(f));
    return true;
  }

  HidDescriptor& out_;
  GlobalState global_;
  std::vector<GlobalState> stack_;
  LocalState local_;
  size_t depth_ = 0;
  size_t itemPos_ = 0;
  bool anyField_ = false;
  uint32_t reportBits_[kHidReportTypeCount][256] = {};
};

}  // namespace

// Ranges are walked as one concatenated list. With ranges 0x10..0x12 and 0x20, index 3 gives 0x20.
// Index 5 gives 0 for an array and 0x20 for a variable field.
uint32_t HidField::UsageAt(uint32_t index) const {
  if (usages.empty()) return 0;
  for (const HidUsageRange& r : usages) {
    const uint32_t span = r.max - r.min + 1;
    if (index < span) return r.min + index;
    index -= span;
  }
  // A variable field with fewer usages than elements repeats its last usage; an array index
  // past the usages names none.
  return IsArray() ? 0 : usages.back().max;
}

uint16_t HidDescriptor::ReportLength(HidReportType type, uint8_t reportId) const {
  return reportLength[int(type)][reportId];
}

int HidDescriptor::CollectionOfReport(HidReportType type, uint8_t reportId) const {
  return int(reportOwner[int(type)][reportId]) - 1;
}

uint16_t HidDescriptor::MaxReportLength(HidReportType type, int collection) const {
  uint16_t best = 0;
  for (int id = 0; id < 256; ++id) {
    if (int(reportOwner[int(type)][id]) - 1 == collection)
      best = std::max(best, reportLength[int(type)][id]);
  }
  return best;
}

bool ParseReportDescriptor(const uint8_t* data, size_t size, HidDescriptor& out,
                           std::string* error) {
  // The output is reset before and after, so a failed parse leaves an empty descriptor rather than
  // a partial one.
  out = HidDescriptor{};
  Parser parser(out);
  if (parser.Run(data, size)) return true;
  if (error) *error = parser.error;
  out = HidDescriptor{};
  return false;
}

// Bits are little-endian: bytes first..last are gathered into 64 bits, high byte first, then
// shifted and masked. With report {0x00, 0xB4}, bitOffset 10 and count 5, acc is 0xB4; shifted by
// 2 it is 0x2D, and masked to 5 bits it is 13.
bool ExtractBits(const uint8_t* report, size_t length, uint32_t bitOffset, uint32_t count,
                 uint32_t& value) {
  if (count == 0 || count > 32) return false;
  const uint64_t end = uint64_t(bitOffset) + count;
  if (end > uint64_t(length) * 8) return false;
  uint64_t acc = 0;
  const uint32_t first = bitOffset / 8, last = uint32_t((end - 1) / 8);
  for (uint32_t i = last + 1; i-- > first;) acc = (acc << 8) | report[i];
  acc >>= bitOffset % 8;
  value = count == 32 ? uint32_t(acc) : uint32_t(acc & ((uint64_t(1) << count) - 1));
  return true;
}

}  // namespace whz
