#pragma once
// `whz04 --list` and `whz04 --detect`: one discovery pass over the HID back ends in use,
// without a window.

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "hid/interface_probe.h"

namespace whz {

// One discovery pass: every enumerated path with what probing it gave, and the slots claimed.
struct DiscoveryPass {
  bool listed = false;  // false when the interfaces could not be listed
  std::vector<std::pair<std::string, ProbeResult>> probes;
  SlotList slots;
};
DiscoveryPass RunDiscoveryPass();

// Prints every interface, its identity and the slot it would be claimed into. Returns 0, or 1
// when the interfaces could not be listed.
int RunListCommand(std::ostream& out, std::ostream& err);

// Returns 0 when some supported interface is present and can be claimed, 1 otherwise.
int RunDetectCommand();

}  // namespace whz
