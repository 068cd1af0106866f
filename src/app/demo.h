#pragma once
// Demo mode: simulated devices of every kind, seen besides the real ones; what they store is
// kept across runs under the user's data folder ("Demo").

namespace whz {

// Adds the simulator's back end with the demo devices attached to the HID back ends in use,
// and the demo headset's sound devices to the sound server (when one answers).
void AttachDemoDevices();

// The device-table override file of the user's configuration folder, when there is one; a
// refused file is reported on stderr and the shipped tables stay as they are.
void LoadDeviceTableOverrideAtStart();

}  // namespace whz
