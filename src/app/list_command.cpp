#include "app/list_command.h"

#include <cstdio>
#include <string>
#include <vector>

#include "hid/device_tables.h"
#include "hid/interface_probe.h"

namespace whz {
namespace {

std::string Hex4(unsigned v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04x", v & 0xFFFFu);
  return buf;
}

std::string DescribeSlot(int index) {
  const DeviceSlot& row = SupportedInterfaces()[static_cast<size_t>(index)];
  return "slot " + std::to_string(index) + ": " + KindLabel(row.kind) +
         (row.role == kRoleEvent ? " event interface" : " command interface");
}

std::string Describe(const ProbeResult& r) {
  using O = ProbeResult::Outcome;
  const DeviceSlot& id = r.identity;
  const std::string usage = "usage page " + Hex4(id.usagePage) + " usage " + Hex4(id.usage);
  switch (r.outcome) {
    case O::NotSupported: return "not supported";
    case O::AlreadyServed: return "supported, its slots are taken (another device of this kind)";
    case O::CannotOpen: return "supported, cannot open: " + r.why;
    case O::NoMatch:
      return "opened (vendor " + Hex4(id.vid) + " product " + Hex4(id.pid) + ", " + usage +
             "), matches no free slot";
    case O::Claimed:
      return DescribeSlot(r.slot) + " (vendor " + Hex4(id.vid) + " product " + Hex4(id.pid) +
             " version " + Hex4(r.attributes.versionNumber) + ", " + usage + ")";
  }
  return {};
}

// A supported device that cannot be opened counts as present: the program then says why
// instead of falling back to simulated devices.
bool IsPresent(ProbeResult::Outcome o) {
  return o == ProbeResult::Outcome::Claimed || o == ProbeResult::Outcome::CannotOpen;
}

}  // namespace

int RunListCommand(std::ostream& out, std::ostream& err) {
  CHidInterface probe;
  if (!probe.EnumeratePaths()) {
    err << "whz04: the HID interfaces could not be listed\n";
    return 1;
  }
  SlotList slots;
  out << probe.PathCount() << " HID interface(s), one line per top-level collection:\n";
  while (const char* path = probe.NextPath()) {
    ProbeResult r = ProbeInterface(probe, slots, path);
    out << "  " << path << "\n      " << Describe(r) << "\n";
  }
  probe.FreePaths();
  int claimed = 0;
  for (size_t i = 0; i < slots.Count(); ++i) claimed += slots[i].present ? 1 : 0;
  out << claimed << " of " << slots.Count() << " slots claimed\n";
  return 0;
}

int RunDetectCommand() {
  CHidInterface probe;
  if (!probe.EnumeratePaths()) return 1;
  SlotList slots;
  bool found = false;
  while (const char* path = probe.NextPath())
    found |= IsPresent(ProbeInterface(probe, slots, path).outcome);
  return found ? 0 : 1;
}

}  // namespace whz
