// The report-descriptor parser, the usage items built from what it yields with their decoding
// of reports, and the interface probe that opens an interface whose descriptor this is. The
// input is the descriptor; the reports decoded are made from its own bytes.

#include <algorithm>

#include "fuzz_support.h"
#include "hid/hid_interface.h"
#include "hid/interface_probe.h"
#include "hid/report_descriptor.h"
#include "hid/slot_list.h"
#include "hid/usage_items.h"

namespace {

using namespace whz;

constexpr int kCollectionsDecoded = 8;
// Reports decoded per input: enough to reach every decoding path, few enough that a descriptor
// of a thousand wide fields (about 4 ms a report under ASan) stays far from the time-out.
constexpr int kReportsDecoded = 24;

// A report of the given ID and length filled with the input's bytes.
std::vector<uint8_t> MakeReport(const uint8_t* data, size_t size, uint8_t id, size_t length) {
  std::vector<uint8_t> report(std::max<size_t>(length, 1), 0);
  for (size_t i = 1; i < report.size() && size > 0; ++i) report[i] = data[(i * 7) % size];
  report[0] = id;
  return report;
}

void DecodeReports(const HidDescriptor& d, const uint8_t* data, size_t size) {
  int decoded = 0;
  const int collections = std::min<int>(kCollectionsDecoded, static_cast<int>(d.collections.size()));
  for (int c = 0; c < collections; ++c) {
    for (int t = 0; t < kHidReportTypeCount; ++t) {
      const auto type = static_cast<HidReportType>(t);
      std::vector<UsageItem> items = BuildUsageItems(d, c, type);
      // The cost of a hostile descriptor stays bounded (4 KB once asked for gigabytes here).
      if (items.size() > kMaxUsageItems) __builtin_trap();
      for (const UsageItem& item : items) {
        if (item.usages.size() > kMaxUsageListLength) __builtin_trap();
      }
      for (int id = 0; id < 256; ++id) {
        if (d.CollectionOfReport(type, static_cast<uint8_t>(id)) != c) continue;
        if (++decoded > kReportsDecoded) return;
        const size_t length = d.ReportLength(type, static_cast<uint8_t>(id));
        // The whole report, then one a byte short.
        for (size_t cut : {size_t{0}, size_t{1}}) {
          std::vector<uint8_t> report = MakeReport(data, size, static_cast<uint8_t>(id), length);
          report.resize(std::max<size_t>(report.size() - cut, 1));
          UnpackUsageItems(d, c, type, items, report.data(), report.size());
        }
      }
    }
  }
}

// The descriptor served on one of the keyboard's supported paths and probed as discovery does.
void Probe(const uint8_t* data, size_t size) {
  static const char* const kPaths[] = {"fuzz:vid_3a7d&pid_5041&mi_01&col04",
                                       "fuzz:vid_3a7d&pid_5041&mi_01&col03"};
  const int which = size > 0 ? data[0] & 1 : 0;
  fuzz::ScriptedBackend::Install().Configure(kPaths[which], std::vector<uint8_t>(data, data + size),
                                             3 - which, {0x3A7D, 0x5041, 0x0100}, nullptr);
  CHidInterface probe;
  SlotList slots;
  ProbeInterface(probe, slots, kPaths[which]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HidDescriptor descriptor;
  std::string error;
  if (ParseReportDescriptor(data, size, descriptor, &error)) DecodeReports(descriptor, data, size);
  Probe(data, size);
  return 0;
}
