/*
 * Implements the windowless discovery commands. RunDiscoveryPass enumerates the HID paths of one
 * CHidInterface and probes each path in order, handing every probe the same slot list. "--list"
 * prints each path with a line describing its probe outcome, then counts the slots marked present.
 * "--detect" only asks whether any outcome counts as present.
 */
#include "app/list_command.h"

#include <cstdio>
#include <string>
#include <vector>

#include "hid/device_tables.h"
#include "hid/interface_probe.h"

namespace whz {
namespace {

// Masks to 16 bits and pads to four lowercase digits, so 0x1A2B prints as "1a2b" and 0x12345 as
// "2345". Eight bytes hold the four digits and the terminator.
std::string Hex4(unsigned v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04x", v & 0xFFFFu);
  return buf;
}

// index must be a valid position in SupportedInterfaces(). The function is only reached for
// Claimed results, whose slot is that position.
std::string DescribeSlot(int index) {
  const DeviceSlot& row = SupportedInterfaces()[static_cast<size_t>(index)];
  return "slot " + std::to_string(index) + ": " + KindLabel(row.kind) +
         (row.role == kRoleEvent ? " event interface" : " command interface");
}

// Turns one probe outcome into its text. Only NoMatch and Claimed print the identity read from the
// opened interface.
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
  // Reached only for a value outside the enumerators. It yields an empty description.
  return {};
}

// A supported device that cannot be opened counts as present: the program then says why
// instead of falling back to simulated devices.
bool IsPresent(ProbeResult::Outcome o) {
  // AlreadyServed does not count, so a second device of a kind whose slots are already taken gives
  // no presence by itself.
  return o == ProbeResult::Outcome::Claimed || o == ProbeResult::Outcome::CannotOpen;
}

}  // namespace

// Each path is probed as soon as NextPath yields it. An earlier path in the enumeration order is
// therefore probed against the slot list first.
DiscoveryPass RunDiscoveryPass() {
  DiscoveryPass pass;
  CHidInterface probe;
  pass.listed = probe.EnumeratePaths();
  while (const char* path = probe.NextPath())
    pass.probes.emplace_back(path, ProbeInterface(probe, pass.slots, path));
  return pass;
}

int RunListCommand(std::ostream& out, std::ostream& err) {
  const DiscoveryPass pass = RunDiscoveryPass();
  // A listing failure is reported on err with status 1. A listing with zero interfaces still
  // succeeds and prints "0 HID interface(s)".
  if (!pass.listed) {
    err << "whz04: the HID interfaces could not be listed\n";
    return 1;
  }
  out << pass.probes.size() << " HID interface(s), one line per top-level collection:\n";
  for (const auto& [path, result] : pass.probes)
    out << "  " << path << "\n      " << Describe(result) << "\n";
  int claimed = 0;
  // Counts present slots, whatever the probe outcomes were. For example, 2 of 6 means two slots
  // were claimed during this pass.
  for (size_t i = 0; i < pass.slots.Count(); ++i) claimed += pass.slots[i].present ? 1 : 0;
  out << claimed << " of " << pass.slots.Count() << " slots claimed\n";
  return 0;
}

// Prints nothing. When listing fails, probes is empty, so the result is 1 as when no device is
// present.
int RunDetectCommand() {
  const DiscoveryPass pass = RunDiscoveryPass();
  for (const auto& entry : pass.probes)
    if (IsPresent(entry.second.outcome)) return 0;
  return 1;
}

}  // namespace whz
