/*
 * Turns a descriptor's parsed fields into button and value items for one collection and report
 * type, and fills those items from a report buffer. BuildUsageItems makes one button item per
 * usage range of each button field, sized by MaxUsageListLength for its page, then one value item
 * per distinct usage of each other field. UnpackUsageItems takes the report ID from report[0],
 * reads each page's active button usages once through GetUsages, and reads each value through
 * GetUsageValue and GetScaledUsageValue. Every lookup filters fields by collection, report type
 * and CarriesItems, so the fields that items were built from are the same fields later read.
 */
#include "hid/usage_items.h"

#include <algorithm>
#include <map>

namespace whz {
namespace {

// A field belongs to a query only when both its collection index and its report type match;
// callers that hold a report check the report ID separately.
bool InScope(const HidField& f, int collection, HidReportType type) {
  return f.collection == collection && f.type == type;
}

// Constant fields without usages are padding, and elements wider than 32 bits cannot be read
// as a value or an array index: neither carries an item.
bool CarriesItems(const HidField& f) {
  // The item builders, FindValue and GetUsages all apply this filter, so no item is built for a
  // field that the readers would then skip.
  return !(f.IsConstant() && f.usages.empty()) && f.bitSize <= kMaxValueBits;
}

// An extended usage keeps the page in the high 16 bits and the usage ID in the low 16: 0x00090003
// gives page 9 and ID 3.
uint16_t PageOf(uint32_t extendedUsage) { return uint16_t(extendedUsage >> 16); }
uint16_t IdOf(uint32_t extendedUsage) { return uint16_t(extendedUsage & 0xFFFF); }

// Sign-extends only when the logical minimum is negative, and a 32-bit element is already a full
// int32. With bitSize 8 and raw 0xFE, sign is 0x80 and (0xFE ^ 0x80) - 0x80 = 0x7E - 0x80 wraps to
// -2.
int32_t SignedElement(const HidField& f, uint32_t raw) {
  if (f.logicalMin >= 0 || f.bitSize >= 32) return int32_t(raw);
  const uint32_t sign = uint32_t(1) << (f.bitSize - 1);
  return int32_t((raw ^ sign) - sign);
}

// Visits the distinct usages of a value field's elements, in element order.
template <typename Visit>
void ForEachValueUsage(const HidField& f, Visit visit) {
  // The i > 0 test means element 0 is always visited, even when its usage is 0. Only consecutive
  // repeats are skipped, so a usage that comes back after a different one is visited again.
  uint32_t last = 0;
  for (uint32_t i = 0; i < f.count; ++i) {
    const uint32_t usage = f.UsageAt(i);
    if (i > 0 && usage == last) continue;
    last = usage;
    // The visitor returns false to stop the walk early.
    if (!visit(usage, i)) return;
  }
}

// The first element of a value field in the report that carries the usage, or null.
const HidField* FindValue(const HidDescriptor& d, int collection, HidReportType type,
                          uint8_t reportId, uint32_t extendedUsage, uint32_t& element) {
  // Fields are tried in descriptor order and the first match wins, so when two fields of one
  // report carry the same usage, only the earlier one is read.
  for (const HidField& f : d.fields) {
    if (!InScope(f, collection, type) || f.reportId != reportId || f.IsButton() || !CarriesItems(f))
      continue;
    const HidField* found = nullptr;
    // element receives the index of the first element in the run that carries the usage; the
    // caller turns it into a bit position.
    ForEachValueUsage(f, [&](uint32_t usage, uint32_t i) {
      if (usage != extendedUsage) return true;
      found = &f;
      element = i;
      return false;
    });
    if (found) return found;
  }
  return nullptr;
}

bool ReportLongEnough(const HidDescriptor& d, HidReportType type, const uint8_t* report,
                      size_t length) {
  // report[0] is read only once length >= 1 holds. The buffer must then be at least as long as
  // ReportLength gives for that report ID.
  return length >= 1 && length >= d.ReportLength(type, report[0]);
}

// The raw value of one usage in the report and the field it was read from. Returns a status
// code, as GetUsageValue.
uint32_t ReadValue(const HidDescriptor& d, int collection, HidReportType type,
                   uint16_t usagePage, uint16_t usage, const uint8_t* report, size_t length,
                   const HidField*& field, uint32_t& value) {
  // A null or short report returns the length status and leaves field and value untouched.
  if (!report || !ReportLongEnough(d, type, report, length)) return kHidStatusInvalidReportLength;
  uint32_t element = 0;
  // Page and ID are packed the same way PageOf and IdOf unpack them.
  field = FindValue(d, collection, type, report[0], uint32_t(usagePage) << 16 | usage, element);
  if (!field) return kHidStatusUsageNotFound;
  // Element i starts i * bitSize bits past the field's offset: element 2 of an 8-bit field at
  // offset 16 starts at bit 32. A failed extraction returns the length status with field already
  // set.
  if (!ExtractBits(report, length, field->bitOffset + element * field->bitSize, field->bitSize,
                   value))
    return kHidStatusInvalidReportLength;
  return kHidStatusSuccess;
}

}  // namespace

// Once any range of a button array field starts on the page, all of its elements count, because
// each element can then hold a usage of that page. A bitmap field counts one slot per element
// whose usage is on the page. A 6-element array plus an 8-element bitmap on the page gives 14.
uint32_t MaxUsageListLength(const HidDescriptor& d, int collection, HidReportType type,
                            uint16_t usagePage) {
  uint32_t total = 0;
  for (const HidField& f : d.fields) {
    if (!InScope(f, collection, type) || !f.IsButton() || !CarriesItems(f)) continue;
    if (f.IsArray()) {
      bool onPage = false;
      // Only the page of each range's min is compared.
      for (const HidUsageRange& r : f.usages) onPage |= PageOf(r.min) == usagePage;
      if (onPage) total += f.count;
    } else {
      for (uint32_t i = 0; i < f.count; ++i) total += PageOf(f.UsageAt(i)) == usagePage;
    }
  }
  return total;
}

std::vector<UsageItem> BuildUsageItems(const HidDescriptor& d, int collection,
                                       HidReportType type) {
  std::vector<UsageItem> items;
  std::map<uint16_t, uint32_t> listLength;  // per usage page, computed once
  for (const HidField& f : d.fields) {
    if (!InScope(f, collection, type) || !f.IsButton() || !CarriesItems(f)) continue;
    for (const HidUsageRange& r : f.usages) {
      // The cap ends the whole build, so once kMaxUsageItems button items exist, no value items
      // are added either.
      if (items.size() >= kMaxUsageItems) return items;
      UsageItem item;
      item.isButton = true;
      item.usagePage = PageOf(r.min);
      item.reportId = f.reportId;
      item.usageMin = IdOf(r.min);
      item.usageMax = IdOf(r.max);
      auto known = listLength.find(item.usagePage);
      if (known == listLength.end())
        known = listLength.emplace(item.usagePage, MaxUsageListLength(d, collection, type, item.usagePage)).first;
      // Every button item of a page gets the same capacity: the page's total across all button
      // fields of the collection and type, clamped to kMaxUsageListLength.
      item.maxUsageCount = std::min(known->second, kMaxUsageListLength);
      // usages is pre-filled with zeros up to its capacity; UnpackUsageItems writes into these
      // slots and never grows the vector.
      item.usages.assign(item.maxUsageCount, 0);
      items.push_back(std::move(item));
    }
  }
  // Value items follow all button items.
  for (const HidField& f : d.fields) {
    if (!InScope(f, collection, type) || f.IsButton() || !CarriesItems(f)) continue;
    // There is one item per run of equal usages. A 3-element field whose elements all resolve to
    // one usage gives a single item, which FindValue reads from the first element.
    ForEachValueUsage(f, [&](uint32_t usage, uint32_t) {
      if (items.size() >= kMaxUsageItems) return false;
      UsageItem item;
      item.usagePage = PageOf(usage);
      item.usage = IdOf(usage);
      item.reportId = f.reportId;
      items.push_back(std::move(item));
      return true;
    });
  }
  return items;
}

uint32_t GetUsages(const HidDescriptor& d, int collection, HidReportType type,
                   uint16_t usagePage, const uint8_t* report, size_t length, uint32_t maxCount,
                   std::vector<uint16_t>& usages) {
  // usages is cleared first, so a failed length check leaves it empty.
  usages.clear();
  if (!report || !ReportLongEnough(d, type, report, length)) return kHidStatusInvalidReportLength;
  auto add = [&](uint32_t usage) {
    // Usage ID 0 is never reported, and reaching maxCount drops further usages silently while the
    // status stays success.
    if (PageOf(usage) == usagePage && IdOf(usage) != 0 && usages.size() < maxCount)
      usages.push_back(IdOf(usage));
  };
  for (const HidField& f : d.fields) {
    if (!InScope(f, collection, type) || f.reportId != report[0] || !f.IsButton() ||
        !CarriesItems(f))
      continue;
    for (uint32_t i = 0; i < f.count; ++i) {
      uint32_t raw = 0;
      // A failed extraction stops only this field; later fields are still read.
      if (!ExtractBits(report, length, f.bitOffset + i * f.bitSize, f.bitSize, raw)) break;
      if (!f.IsArray()) {
        // A bitmap element is active when any of its bits is set.
        if (raw) add(f.UsageAt(i));
        continue;
      }
      const int32_t v = SignedElement(f, raw);
      // An array element holds an index offset by logicalMin: with logicalMin 1 and value 4,
      // UsageAt(3) gives the usage. Values outside the logical range mean no usage. The 64-bit
      // subtraction keeps the index from overflowing when logicalMin is negative.
      if (v >= f.logicalMin && v <= f.logicalMax) add(f.UsageAt(uint32_t(int64_t(v) - f.logicalMin)));
    }
  }
  return kHidStatusSuccess;
}

uint32_t GetUsageValue(const HidDescriptor& d, int collection, HidReportType type,
                       uint16_t usagePage, uint16_t usage, const uint8_t* report, size_t length,
                       uint32_t& value) {
  const HidField* field = nullptr;
  // The field found is discarded here; only GetScaledUsageValue uses it.
  return ReadValue(d, collection, type, usagePage, usage, report, length, field, value);
}

uint32_t GetScaledUsageValue(const HidDescriptor& d, int collection, HidReportType type,
                             uint16_t usagePage, uint16_t usage, const uint8_t* report,
                             size_t length, int32_t& scaled) {
  // scaled is zeroed first, so every failing return leaves it at 0.
  scaled = 0;
  uint32_t raw = 0;
  const HidField* field = nullptr;
  const uint32_t status =
      ReadValue(d, collection, type, usagePage, usage, report, length, field, raw);
  if (status != kHidStatusSuccess) return status;
  const HidField& f = *field;
  const int64_t v = SignedElement(f, raw);
  int64_t pmin = f.physicalMin, pmax = f.physicalMax;
  // A physical range of 0..0 falls back to the logical range, which makes the result equal to the
  // signed value.
  if (pmin == 0 && pmax == 0) pmin = f.logicalMin, pmax = f.logicalMax;
  if (f.logicalMin >= f.logicalMax || pmin >= pmax) return kHidStatusBadLogPhyValues;
  if (v < f.logicalMin || v > f.logicalMax) return kHidStatusValueOutOfRange;
  // Both spans reach 2^32 - 1 for 32-bit ranges: their product needs the full unsigned 64
  // bits (as signed numbers it overflowed), and the quotient lies within the physical span.
  const auto offset = static_cast<uint64_t>(v - f.logicalMin);
  const auto physicalSpan = static_cast<uint64_t>(pmax - pmin);
  const auto logicalSpan = static_cast<uint64_t>(int64_t(f.logicalMax) - f.logicalMin);
  // Logical 0..255, physical -100..100 and raw 128 give 128 * 200 / 255 = 100 after truncation, so
  // scaled is -100 + 100 = 0.
  scaled = int32_t(pmin + static_cast<int64_t>(offset * physicalSpan / logicalSpan));
  return kHidStatusSuccess;
}

bool UnpackUsageItems(const HidDescriptor& d, int collection, HidReportType type,
                      std::vector<UsageItem>& items, const uint8_t* report, size_t length) {
  // A null or empty report counts as success and leaves every item untouched.
  if (!report || length == 0) return true;
  const uint8_t reportId = report[0];
  // The active usages of a page, read once for all button items of that page.
  struct PageUsages {
    uint32_t status = 0;
    std::vector<uint16_t> usages;
  };
  std::map<uint16_t, PageUsages> pages;
  for (UsageItem& item : items) {
    // Items of other report IDs keep their previous contents, isSet included.
    if (item.reportId != reportId) continue;
    if (item.isButton) {
      auto page = pages.find(item.usagePage);
      if (page == pages.end()) {
        page = pages.emplace(item.usagePage, PageUsages{}).first;
        // The first item of a page sets maxCount for the shared list. Items from BuildUsageItems
        // all share their page's capacity, so the list fits each of them.
        page->second.status = GetUsages(d, collection, type, item.usagePage, report, length,
                                        item.maxUsageCount, page->second.usages);
      }
      item.status = page->second.status;
      const std::vector<uint16_t>& found = page->second.usages;
      size_t kept = 0;
      for (uint16_t usage : found) {
        // Each item keeps only the active usages inside its own range, in the order found, up to
        // its slot count.
        if (usage >= item.usageMin && usage <= item.usageMax && kept < item.usages.size())
          item.usages[kept++] = usage;
      }
      // A zero after the last kept usage ends a list shorter than its slots; entries after that
      // zero are not cleared.
      if (kept < item.usages.size()) item.usages[kept] = 0;
    } else {
      item.status = GetUsageValue(d, collection, type, item.usagePage, item.usage, report,
                                  length, item.value);
      // This item keeps the failing status but is not marked set, and no later item is visited.
      if (item.status != kHidStatusSuccess) return false;
      // The scaled read repeats the field lookup. Its failure, such as a bad range, is stored in
      // status without stopping the unpack, and value keeps the raw read.
      item.status = GetScaledUsageValue(d, collection, type, item.usagePage, item.usage, report,
                                        length, item.scaledValue);
    }
    item.isSet = true;
  }
  return true;
}

}  // namespace whz
