#include "hid/report_descriptor.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "hid/usage_items.h"
#include "test_descriptors.h"

namespace whz {
namespace {

using test::Headset;
using test::KeyboardInterface1;
using test::PlainMouse;
using test::ValueRanges;

HidDescriptor Parse(const std::vector<uint8_t>& bytes) {
  HidDescriptor d;
  std::string error;
  EXPECT_TRUE(ParseReportDescriptor(bytes.data(), bytes.size(), d, &error)) << error;
  return d;
}

constexpr auto kIn = HidReportType::Input;
constexpr auto kOut = HidReportType::Output;
constexpr auto kFeature = HidReportType::Feature;

TEST(ReportDescriptor, KeyboardCollectionsAndReportLengths) {
  const HidDescriptor d = Parse(KeyboardInterface1());
  ASSERT_EQ(d.collections.size(), 4u);
  EXPECT_TRUE(d.usesReportIds);
  const std::pair<uint16_t, uint16_t> usages[] = {{1, 6}, {1, 0x80}, {0x0C, 1}, {0xFF1C, 0x92}};
  for (size_t c = 0; c < 4; ++c) {
    EXPECT_EQ(d.collections[c].usagePage, usages[c].first) << c;
    EXPECT_EQ(d.collections[c].usage, usages[c].second) << c;
  }
  EXPECT_EQ(d.ReportLength(kIn, 1), 17);  // 8 + 120 bits, ID byte
  EXPECT_EQ(d.ReportLength(kOut, 1), 2);
  EXPECT_EQ(d.ReportLength(kIn, 2), 2);
  EXPECT_EQ(d.ReportLength(kIn, 3), 3);
  EXPECT_EQ(d.ReportLength(kIn, 4), 64);
  EXPECT_EQ(d.ReportLength(kOut, 4), 64);
  EXPECT_EQ(d.CollectionOfReport(kIn, 3), 2);
  EXPECT_EQ(d.CollectionOfReport(kIn, 4), 3);
  EXPECT_EQ(d.CollectionOfReport(kIn, 5), -1);
  EXPECT_EQ(d.MaxReportLength(kOut, 3), 64);
  EXPECT_EQ(d.MaxReportLength(kOut, 2), 0);
  EXPECT_EQ(d.MaxReportLength(kFeature, 0), 0);
}

TEST(ReportDescriptor, MouseWithoutReportIdsCountsTheZeroByte) {
  const HidDescriptor d = Parse(PlainMouse());
  ASSERT_EQ(d.collections.size(), 1u);
  EXPECT_FALSE(d.usesReportIds);
  EXPECT_EQ(d.MaxReportLength(kIn, 0), 5);
  EXPECT_EQ(d.CollectionOfReport(kIn, 0), 0);
}

TEST(ReportDescriptor, HeadsetOutputLengthsPerReportId) {
  const HidDescriptor d = Parse(Headset());
  ASSERT_EQ(d.collections.size(), 2u);
  EXPECT_EQ(d.ReportLength(kOut, 0xFF), 17);
  EXPECT_EQ(d.ReportLength(kOut, 2), 64);
  EXPECT_EQ(d.MaxReportLength(kOut, 1), 64);
  EXPECT_EQ(d.MaxReportLength(kIn, 1), 64);
  EXPECT_EQ(d.MaxReportLength(kIn, 0), 2);
}

TEST(UsageItems, ButtonsArraysAndValuesFollowThePlatform) {
  const HidDescriptor kb = Parse(KeyboardInterface1());
  // Consumer control: one array, one button item over its whole usage range.
  auto consumer = BuildUsageItems(kb, 2, kIn);
  ASSERT_EQ(consumer.size(), 1u);
  EXPECT_TRUE(consumer[0].isButton);
  EXPECT_EQ(consumer[0].usagePage, 0x0C);
  EXPECT_EQ(consumer[0].reportId, 3u);
  EXPECT_EQ(consumer[0].usageMin, 0);
  EXPECT_EQ(consumer[0].usageMax, 0x7FF);
  EXPECT_EQ(consumer[0].maxUsageCount, 1u);
  // Vendor collection: one value item per direction.
  auto vendorIn = BuildUsageItems(kb, 3, kIn);
  ASSERT_EQ(vendorIn.size(), 1u);
  EXPECT_FALSE(vendorIn[0].isButton);
  EXPECT_EQ(vendorIn[0].usagePage, 0xFF1C);
  EXPECT_EQ(vendorIn[0].usage, 1);
  // Keyboard: modifiers and bitmap share the key page: both items may hold all 128 usages.
  auto keys = BuildUsageItems(kb, 0, kIn);
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].maxUsageCount, 128u);
  EXPECT_EQ(BuildUsageItems(kb, 0, kOut).size(), 1u);  // LEDs; padding carries no item

  const HidDescriptor mouse = Parse(PlainMouse());
  auto m = BuildUsageItems(mouse, 0, kIn);
  ASSERT_EQ(m.size(), 4u);  // buttons 1..5, then X, Y, wheel
  EXPECT_TRUE(m[0].isButton);
  EXPECT_EQ(m[0].usageMax, 5);
  EXPECT_EQ(m[1].usage, 0x30);
  EXPECT_EQ(m[3].usage, 0x38);

  const HidDescriptor ranges = Parse(ValueRanges());
  auto r = BuildUsageItems(ranges, 0, kIn);
  ASSERT_EQ(r.size(), 4u);  // the range 0x20..0x22 expands to three value items
  EXPECT_EQ(r[0].usage, 0x20);
  EXPECT_EQ(r[2].usage, 0x22);
  EXPECT_EQ(r[3].usage, 0x30);
  EXPECT_EQ(BuildUsageItems(ranges, 0, kFeature).size(), 1u);
}

TEST(UsageItems, UnpackConsumerArrayAndForeignReports) {
  const HidDescriptor kb = Parse(KeyboardInterface1());
  auto items = BuildUsageItems(kb, 2, kIn);
  const uint8_t press[] = {0x03, 0x01, 0x04};  // usage 0x401
  ASSERT_TRUE(UnpackUsageItems(kb, 2, kIn, items, press, sizeof press));
  EXPECT_TRUE(items[0].isSet);
  EXPECT_EQ(items[0].usages[0], 0x401);
  EXPECT_EQ(items[0].status, kHidStatusSuccess);

  // A report of another ID leaves the items as they were.
  const uint8_t other[] = {0x04, 0x55, 0x55};
  auto before = items;
  ASSERT_TRUE(UnpackUsageItems(kb, 2, kIn, items, other, sizeof other));
  EXPECT_EQ(items[0].usages, before[0].usages);

  const uint8_t release[] = {0x03, 0x00, 0x00};  // usage 0 is no usage
  ASSERT_TRUE(UnpackUsageItems(kb, 2, kIn, items, release, sizeof release));
  EXPECT_EQ(items[0].usages[0], 0);

  // A too short report fails the button read without touching past its end.
  const uint8_t shortReport[] = {0x03, 0x01};
  ASSERT_TRUE(UnpackUsageItems(kb, 2, kIn, items, shortReport, sizeof shortReport));
  EXPECT_EQ(items[0].status, kHidStatusInvalidReportLength);
  EXPECT_EQ(items[0].usages[0], 0);
}

TEST(UsageItems, ButtonUsagesOutsideTheItemRangeAreDropped) {
  // Two button fields on the button page: 1..3 and 9..10; each item keeps only its own.
  const std::vector<uint8_t> desc = {
      0x05, 0x01, 0x09, 0x05, 0xA1, 0x01, 0x05, 0x09, 0x19, 0x01, 0x29, 0x03, 0x15, 0x00,
      0x25, 0x01, 0x75, 0x01, 0x95, 0x03, 0x81, 0x02, 0x19, 0x09, 0x29, 0x0A, 0x95, 0x02,
      0x81, 0x02, 0x95, 0x03, 0x81, 0x01, 0xC0};
  const HidDescriptor d = Parse(desc);
  auto items = BuildUsageItems(d, 0, kIn);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].maxUsageCount, 5u);
  const uint8_t report[] = {0x00, 0b00011010};  // buttons 2, 9 and 10
  ASSERT_TRUE(UnpackUsageItems(d, 0, kIn, items, report, sizeof report));
  EXPECT_EQ(items[0].usages[0], 2);
  EXPECT_EQ(items[0].usages[1], 0);
  EXPECT_EQ(items[1].usages[0], 9);
  EXPECT_EQ(items[1].usages[1], 10);
  EXPECT_EQ(items[1].usages[2], 0);
  const uint8_t onlyHigh[] = {0x00, 0b00011000};
  ASSERT_TRUE(UnpackUsageItems(d, 0, kIn, items, onlyHigh, sizeof onlyHigh));
  EXPECT_EQ(items[0].usages[0], 0);  // nothing of 1..3 is pressed: an empty list
}

TEST(UsageItems, UnpackValuesRawAndScaled) {
  const HidDescriptor mouse = Parse(PlainMouse());
  auto m = BuildUsageItems(mouse, 0, kIn);
  const uint8_t move[] = {0x00, 0x05, 0xFF, 0x02, 0x81};  // buttons 1 and 3, X -1, Y 2, wheel -127
  ASSERT_TRUE(UnpackUsageItems(mouse, 0, kIn, m, move, sizeof move));
  EXPECT_EQ(m[0].usages[0], 1);
  EXPECT_EQ(m[0].usages[1], 3);
  EXPECT_EQ(m[1].value, 0xFFu);
  EXPECT_EQ(m[1].scaledValue, -1);
  EXPECT_EQ(m[2].scaledValue, 2);
  EXPECT_EQ(m[3].scaledValue, -127);

  const HidDescriptor ranges = Parse(ValueRanges());
  auto r = BuildUsageItems(ranges, 0, kIn);
  const uint8_t report[] = {0x05, 10, 20, 30, 0xFF, 0x00};
  ASSERT_TRUE(UnpackUsageItems(ranges, 0, kIn, r, report, sizeof report));
  EXPECT_EQ(r[0].value, 10u);
  EXPECT_EQ(r[1].value, 20u);
  EXPECT_EQ(r[2].value, 30u);
  EXPECT_EQ(r[3].value, 0xFFu);
  EXPECT_EQ(r[3].scaledValue, 1020);  // logical 255 of -256..255 -> physical -1024..1020
  // A value out of its logical range still reads raw; its scaled status says so.
  const uint8_t outOfRange[] = {0x05, 0, 0, 0, 0x00, 0x01};
  ASSERT_TRUE(UnpackUsageItems(ranges, 0, kIn, r, outOfRange, sizeof outOfRange));
  EXPECT_EQ(r[3].status, kHidStatusValueOutOfRange);
  // A report too short for a value: the unpack fails.
  const uint8_t tooShort[] = {0x05, 1, 2};
  EXPECT_FALSE(UnpackUsageItems(ranges, 0, kIn, r, tooShort, sizeof tooShort));
}

TEST(ReportDescriptor, MalformedDescriptorsFailWithAReason) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* reason;
  };
  const Case cases[] = {
      {"truncated item", {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x26, 0xFF}, "truncated"},
      {"long item", {0x05, 0x01, 0xA1, 0x01, 0xFE, 0x02, 0x10, 0x00, 0x00, 0xC0}, "long item"},
      {"unclosed", {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01}, "not closed"},
      {"extra end", {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0xC0, 0xC0}, "end collection"},
      {"report size of 257 bits", {0xA1, 0x01, 0x76, 0x01, 0x01, 0x95, 0x01, 0x81, 0x02, 0xC0}, "report size"},
      {"data of 0 bits", {0xA1, 0x01, 0x09, 0x01, 0x75, 0x00, 0x95, 0x01, 0x81, 0x02, 0xC0}, "0 bits"},
      {"zero byte between collections", {0xA1, 0x01, 0xC0, 0x00, 0xA1, 0x01, 0xC0}, "main item"},
      {"zero byte in an open collection", {0xA1, 0x01, 0x00}, "main item"},
      {"huge count", {0xA1, 0x01, 0x75, 0x08, 0x96, 0xFF, 0xFF, 0x81, 0x02, 0xC0}, "report count"},
      {"report too long", {0xA1, 0x01, 0x75, 0x20, 0x96, 0x00, 0x10, 0x81, 0x02, 0xC0}, "longer than"},
      {"report ID 0", {0xA1, 0x01, 0x85, 0x00, 0xC0}, "report ID"},
      {"data outside", {0x75, 0x08, 0x95, 0x01, 0x81, 0x02}, "outside"},
      {"pop without push", {0xB4}, "pop"},
      {"shared report ID", {0xA1, 0x01, 0x85, 0x01, 0x75, 0x08, 0x95, 0x01, 0x81, 0x02, 0xC0,
                            0xA1, 0x01, 0x85, 0x01, 0x81, 0x02, 0xC0}, "two collections"},
      {"no collection", {0x05, 0x01}, "no top-level"},
      {"empty", {}, "no top-level"},
  };
  for (const Case& c : cases) {
    HidDescriptor d;
    std::string error;
    EXPECT_FALSE(ParseReportDescriptor(c.bytes.data(), c.bytes.size(), d, &error)) << c.name;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    EXPECT_TRUE(d.collections.empty() && d.fields.empty()) << c.name;
  }
}

// A pen digitizer's report: tip switch, X, a 64-bit transducer serial number, then Y. The wide
// field keeps its place (Y after it, the report length with it) and gives no item; the other
// usages decode as usual.
std::vector<uint8_t> PenWithSerial() {
  return {0x05, 0x0D, 0x09, 0x02, 0xA1, 0x01, 0x85, 0x01, 0x09, 0x20, 0xA1, 0x00,
          0x09, 0x42, 0x15, 0x00, 0x25, 0x01, 0x75, 0x01, 0x95, 0x01, 0x81, 0x02,  // tip
          0x75, 0x07, 0x81, 0x03,                                                  // padding
          0x05, 0x01, 0x09, 0x30, 0x26, 0xFF, 0x7F, 0x75, 0x10, 0x81, 0x02,        // X
          0x05, 0x0D, 0x09, 0x5B, 0x17, 0x00, 0x00, 0x00, 0x80, 0x27, 0xFF, 0xFF, 0xFF, 0x7F,
          0x75, 0x40, 0x81, 0x02,                                                  // serial
          0x05, 0x01, 0x09, 0x31, 0x15, 0x00, 0x26, 0xFF, 0x7F, 0x75, 0x10, 0x81, 0x02,  // Y
          0xC0, 0xC0};
}

TEST(ReportDescriptor, WideFieldsKeepTheirLayoutAndGiveNoItems) {
  const HidDescriptor pen = Parse(PenWithSerial());
  ASSERT_EQ(pen.collections.size(), 1u);
  EXPECT_EQ(pen.ReportLength(kIn, 1), 1 + 1 + 2 + 8 + 2);
  ASSERT_EQ(pen.fields.size(), 5u);
  EXPECT_EQ(pen.fields[3].bitSize, 64);
  EXPECT_EQ(pen.fields[3].bitOffset, 8u + 8 + 16);
  EXPECT_EQ(pen.fields[4].bitOffset, 8u + 8 + 16 + 64);

  auto items = BuildUsageItems(pen, 0, kIn);
  for (const UsageItem& item : items) EXPECT_NE(item.usage, 0x5B) << "the serial gives no item";
  const uint8_t report[] = {0x01, 0x01, 0x34, 0x12, 1, 2, 3, 4, 5, 6, 7, 8, 0x78, 0x56};
  ASSERT_TRUE(UnpackUsageItems(pen, 0, kIn, items, report, sizeof report));
  uint32_t x = 0, y = 0, serial = 0;
  EXPECT_EQ(GetUsageValue(pen, 0, kIn, 0x01, 0x30, report, sizeof report, x), kHidStatusSuccess);
  EXPECT_EQ(GetUsageValue(pen, 0, kIn, 0x01, 0x31, report, sizeof report, y), kHidStatusSuccess);
  EXPECT_EQ(x, 0x1234u);
  EXPECT_EQ(y, 0x5678u);
  EXPECT_EQ(GetUsageValue(pen, 0, kIn, 0x0D, 0x5B, report, sizeof report, serial),
            kHidStatusUsageNotFound);
  std::vector<uint16_t> tips;
  GetUsages(pen, 0, kIn, 0x0D, report, sizeof report, 4, tips);
  EXPECT_EQ(tips, std::vector<uint16_t>{0x42});

  // A wide array field (an index of 40 bits) is laid out too, and names no usage.
  const HidDescriptor wideArray = Parse({0x05, 0x09, 0xA1, 0x01, 0x19, 0x01, 0x29, 0x08, 0x75, 0x28,
                                         0x95, 0x02, 0x81, 0x00, 0x75, 0x08, 0x95, 0x01, 0x81, 0x02, 0xC0});
  EXPECT_EQ(wideArray.ReportLength(kIn, 0), 1 + 10 + 1);
  EXPECT_EQ(MaxUsageListLength(wideArray, 0, kIn, 0x09), 0u);
}

// 4 KB of descriptor can declare about a thousand array fields of 4096 one-bit elements, each
// with its own button usage, or value fields of 4096 distinct usages: the items built from
// them stay within their bounds (unbounded, the button buffers alone took gigabytes), and a
// report still decodes.
TEST(UsageItems, AHostileDescriptorCostsBoundedItems) {
  std::vector<uint8_t> buttons = {0x05, 0x09, 0xA1, 0x01, 0x75, 0x01, 0x96, 0x00, 0x10};
  for (uint8_t id = 1; buttons.size() < kMaxDescriptorBytes - 40; ++id) {
    buttons.insert(buttons.end(), {0x85, id});
    for (int f = 0; f < 8; ++f) buttons.insert(buttons.end(), {0x09, 0x01, 0x81, 0x00});
  }
  buttons.push_back(0xC0);
  std::vector<uint8_t> values = {0x05, 0x01, 0xA1, 0x01, 0x75, 0x08, 0x96, 0x00, 0x10};
  for (uint8_t id = 1; id < 255 && values.size() < kMaxDescriptorBytes - 40; ++id)
    values.insert(values.end(), {0x85, id, 0x19, 0x00, 0x2A, 0xFF, 0xFF, 0x81, 0x02});
  values.push_back(0xC0);

  for (const std::vector<uint8_t>& bytes : {buttons, values}) {
    const HidDescriptor d = Parse(bytes);
    auto items = BuildUsageItems(d, 0, kIn);
    ASSERT_FALSE(items.empty());
    EXPECT_LE(items.size(), kMaxUsageItems);
    for (const UsageItem& item : items) EXPECT_LE(item.usages.size(), kMaxUsageListLength);
    std::vector<uint8_t> report(d.ReportLength(kIn, 1), 0xFF);
    report[0] = 1;
    EXPECT_TRUE(UnpackUsageItems(d, 0, kIn, items, report.data(), report.size()));
    EXPECT_TRUE(items.front().isSet);
  }
}

// Scaling a 32-bit value whose logical and physical ranges both span 2^32 - 1: the product of
// the spans needs 64 unsigned bits (as signed numbers it overflowed: UBSan stops the run).
TEST(UsageItems, ScalingFullThirtyTwoBitRanges) {
  const HidDescriptor d = Parse({0x05, 0x01, 0x09, 0x01, 0xA1, 0x01, 0x09, 0x30,
                                 0x17, 0x00, 0x00, 0x00, 0x80, 0x27, 0xFF, 0xFF, 0xFF, 0x7F,  // logical
                                 0x37, 0x00, 0x00, 0x00, 0x80, 0x47, 0xFF, 0xFF, 0xFF, 0x7F,  // physical
                                 0x75, 0x20, 0x95, 0x01, 0x81, 0x02, 0xC0});
  struct Case {
    uint32_t raw;
    int32_t scaled;
  };
  const Case cases[] = {{0x80000000u, INT32_MIN}, {0x7FFFFFFFu, INT32_MAX}, {0, 0}, {0xFFFFFFFFu, -1}};
  for (const Case& c : cases) {
    const uint8_t report[] = {0x00, uint8_t(c.raw), uint8_t(c.raw >> 8), uint8_t(c.raw >> 16),
                              uint8_t(c.raw >> 24)};
    int32_t scaled = 1;
    EXPECT_EQ(GetScaledUsageValue(d, 0, kIn, 0x01, 0x30, report, sizeof report, scaled), kHidStatusSuccess);
    EXPECT_EQ(scaled, c.scaled) << c.raw;
  }
}

// Zero bytes after the last item (sent by some devices) are padding: the descriptor reads as
// without them. A zero byte anywhere else is an undefined main item (see the malformed table).
TEST(ReportDescriptor, TrailingZeroBytesArePadding) {
  for (const std::vector<uint8_t>& base : {PlainMouse(), KeyboardInterface1(), PenWithSerial()}) {
    const HidDescriptor plain = Parse(base);
    for (size_t zeros : {1, 2, 7}) {
      std::vector<uint8_t> padded = base;
      padded.insert(padded.end(), zeros, 0x00);
      const HidDescriptor d = Parse(padded);
      EXPECT_EQ(d.collections.size(), plain.collections.size());
      ASSERT_EQ(d.fields.size(), plain.fields.size());
      for (int id = 0; id < 256; ++id)
        EXPECT_EQ(d.ReportLength(kIn, uint8_t(id)), plain.ReportLength(kIn, uint8_t(id)));
    }
  }
}

// Truncations and random mutations of real descriptors: the parser and the decoder either
// succeed or fail cleanly; the sanitizer builds catch any overread.
TEST(ReportDescriptor, SurvivesTruncationsAndMutations) {
  std::mt19937 random(20240611);
  const std::vector<uint8_t> seeds[] = {KeyboardInterface1(), PlainMouse(), Headset(), ValueRanges()};
  std::vector<uint8_t> report(kMaxReportBytes + 1);
  int parsed = 0;
  auto exercise = [&](const std::vector<uint8_t>& bytes) {
    HidDescriptor d;
    // Exact-size copy, so that an overread lands outside the allocation.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size() + 1]);
    std::copy(bytes.begin(), bytes.end(), exact.get());
    if (!ParseReportDescriptor(exact.get(), bytes.size(), d, nullptr)) return;
    ++parsed;
    for (size_t c = 0; c < d.collections.size(); ++c) {
      for (HidReportType t : {kIn, kOut, kFeature}) {
        auto items = BuildUsageItems(d, int(c), t);
        for (int id : {0, 1, 2, 3, 4, 5, 0xFF}) {
          const size_t length = std::max<size_t>(1, d.ReportLength(t, uint8_t(id)));
          for (size_t i = 0; i < length; ++i) report[i] = uint8_t(random());
          report[0] = uint8_t(id);
          std::unique_ptr<uint8_t[]> buffer(new uint8_t[length]);
          std::copy_n(report.begin(), length, buffer.get());
          UnpackUsageItems(d, int(c), t, items, buffer.get(), length);
        }
      }
    }
  };
  for (const auto& seed : seeds) {
    for (size_t cut = 0; cut <= seed.size(); ++cut)
      exercise(std::vector<uint8_t>(seed.begin(), seed.begin() + long(cut)));
    for (int round = 0; round < 1500; ++round) {
      std::vector<uint8_t> bytes = seed;
      const int edits = 1 + int(random() % 4);
      for (int e = 0; e < edits; ++e) {
        const size_t at = random() % bytes.size();
        switch (random() % 3) {
          case 0: bytes[at] = uint8_t(random()); break;
          case 1: bytes.erase(bytes.begin() + long(at)); break;
          default: bytes.insert(bytes.begin() + long(at), uint8_t(random())); break;
        }
        if (bytes.empty()) bytes.push_back(0);
      }
      exercise(bytes);
    }
  }
  EXPECT_GT(parsed, 100);  // the mutations reach the decoder, not only the error paths
}

TEST(ReportDescriptor, ExtractBitsStaysInsideTheReport) {
  const uint8_t r[] = {0xF0, 0x0F, 0xAA};
  uint32_t v = 0;
  ASSERT_TRUE(ExtractBits(r, 3, 4, 8, v));
  EXPECT_EQ(v, 0xFFu);
  ASSERT_TRUE(ExtractBits(r, 3, 8, 16, v));
  EXPECT_EQ(v, 0xAA0Fu);
  EXPECT_FALSE(ExtractBits(r, 3, 17, 8, v));
  EXPECT_FALSE(ExtractBits(r, 3, 0, 33, v));
}

}  // namespace
}  // namespace whz
