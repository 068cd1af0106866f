#pragma once
// Demo mode: simulated devices of every kind, seen besides the real ones.

namespace whz {

// Adds the simulator's back end with the demo devices attached to the HID back ends in use.
void AttachDemoDevices();

}  // namespace whz
