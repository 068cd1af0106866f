#pragma once
// Recognising one enumerated path: is it ours, can it be opened, which slot does it take.
// Used by the discovery loop and by `whz04 --list`.

#include <string>

#include "hid/hid_interface.h"
#include "hid/slot_list.h"

namespace whz {

struct ProbeResult {
  enum class Outcome {
    NotSupported,   // no table row has this vendor, product, interface and collection
    AlreadyServed,  // supported, but every slot for it is taken
    CannotOpen,     // supported, free slot, but the interface could not be opened (see why)
    NoMatch,        // opened, but its vendor, product, usage page or usage matches no free slot
    Claimed,        // slot claimed
  };
  Outcome outcome = Outcome::NotSupported;
  int slot = -1;
  std::string why;           // reason the interface could not be opened
  DeviceSlot identity;       // the scratch record as far as it was filled
  HidAttributes attributes;  // valid from NoMatch on
};

// Probes path against slots: opens it with probe (read access, shared) when it is a candidate,
// claims a slot when it matches, and closes the probe again.
ProbeResult ProbeInterface(CHidInterface& probe, SlotList& slots, const std::string& path);

}  // namespace whz
