#pragma once
// The button and value items of a top-level collection, and their decoding from a report
// buffer, with the platform's semantics: array fields and one-bit fields are buttons (one item
// per usage or usage range), every other field gives one value item per usage. Fields whose
// elements are wider than 32 bits keep their place in the report but give no items.

#include <cstdint>
#include <vector>

#include "hid/report_descriptor.h"

namespace whz {

// One button or value usage of a report, as the event listeners read it.
struct UsageItem {
  bool isButton = false;
  uint16_t usagePage = 0;
  uint32_t status = 0;
  uint32_t reportId = 0;
  bool isSet = false;
  // Button items: usage range and the active usages (0 after the last one).
  uint16_t usageMin = 0;
  uint16_t usageMax = 0;
  uint32_t maxUsageCount = 0;
  std::vector<uint16_t> usages;
  // Value items.
  uint16_t usage = 0;
  uint32_t value = 0;
  int32_t scaledValue = 0;
};

// Status codes stored in UsageItem::status, with the platform's values.
inline constexpr uint32_t kHidStatusSuccess = 0x00110000;
inline constexpr uint32_t kHidStatusInvalidReportLength = 0xC0110003;
inline constexpr uint32_t kHidStatusUsageNotFound = 0xC0110004;
inline constexpr uint32_t kHidStatusValueOutOfRange = 0xC0110005;
inline constexpr uint32_t kHidStatusBadLogPhyValues = 0xC0110006;

// Bounds that keep a hostile descriptor (4 KB can declare millions of array elements) from
// costing gigabytes or minutes: items per collection and type, and the usage list an item
// keeps. Real devices stay far below both.
inline constexpr size_t kMaxUsageItems = 1024;
inline constexpr uint32_t kMaxUsageListLength = 4096;

// Button items first, then value items, in descriptor order; at most kMaxUsageItems, each
// keeping at most kMaxUsageListLength active usages.
std::vector<UsageItem> BuildUsageItems(const HidDescriptor& descriptor, int collection,
                                       HidReportType type);

// Most usages of the page that the collection's reports of the type can carry at once.
uint32_t MaxUsageListLength(const HidDescriptor& descriptor, int collection, HidReportType type,
                            uint16_t usagePage);

// Active button usages of the page in the normalised report (its ID is report[0]), in field
// order, at most maxCount. Returns a status code.
uint32_t GetUsages(const HidDescriptor& descriptor, int collection, HidReportType type,
                   uint16_t usagePage, const uint8_t* report, size_t length, uint32_t maxCount,
                   std::vector<uint16_t>& usages);

// The value of one usage in the report, raw and scaled to the physical range. Returns a status
// code; kHidStatusUsageNotFound when no field of that report carries the usage.
uint32_t GetUsageValue(const HidDescriptor& descriptor, int collection, HidReportType type,
                       uint16_t usagePage, uint16_t usage, const uint8_t* report, size_t length,
                       uint32_t& value);
uint32_t GetScaledUsageValue(const HidDescriptor& descriptor, int collection, HidReportType type,
                             uint16_t usagePage, uint16_t usage, const uint8_t* report,
                             size_t length, int32_t& scaled);

// Decodes the report into the items of its report ID; false only when a value usage cannot
// be read.
bool UnpackUsageItems(const HidDescriptor& descriptor, int collection, HidReportType type,
                      std::vector<UsageItem>& items, const uint8_t* report, size_t length);

}  // namespace whz
