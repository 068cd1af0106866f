#pragma once
// Keeps what a simulated device was told to store across runs of the demo, as a real device
// keeps its memory when it is unplugged: the writable memories (settings, key table, key
// colour pages, macros, shoot patterns) in one small binary file per device.

#include <string>

#include "sim/sim_backend.h"

namespace whz {

// The file's bytes for the device's writable memories.
std::string SimMemoryBytes(const SimFirmware& firmware);

// Writes the device's writable memories to path (atomically: a crash never leaves half a
// file). False with error set when it cannot be written.
bool SaveSimMemory(const SimFirmware& firmware, const std::string& path, std::string* error);

// Replaces the device's writable memories by those stored at path. A missing file, a file of
// another format, or a memory whose size differs from the device's layout changes nothing
// (false); the factory contents stay.
bool LoadSimMemory(SimFirmware& firmware, const std::string& path);

// Loads device's memory from folder + serial + ".mem", then saves it there after every ended
// session (the moment a configuration change is complete) that changed it.
void KeepSimMemory(SimDevice& device, const std::string& folder);

}  // namespace whz
