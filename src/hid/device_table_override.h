#pragma once
// The device-table override file: rows added after the shipped device tables, for devices
// whose rows the program does not ship yet (a wireless mouse with its receiver) and for tests.
// Read once at start from $XDG_CONFIG_HOME/WHZ04/device_table.json; a file that does not pass
// the checks is refused as a whole and the shipped tables stay as they are. The format is
// described in docs/device_table.md.

#include <string>

#include "hid/device_tables.h"

namespace whz {

inline constexpr const char* kDeviceTableOverrideFile = "device_table.json";

// Parses and checks an override document. Slot indexes in the result ("linkedTo") are
// absolute: they count the rows already in use (SupportedInterfaces()). False with a one-line
// reason naming the offending entry when the text is not a valid override.
bool ParseDeviceTableOverride(const std::string& text, DeviceTableRows& rows, std::string* why);

// Reads, checks and adds the rows of the file at path. False with the reason when the file
// cannot be read or is refused; nothing is added then.
bool LoadDeviceTableOverride(const std::string& path, std::string* why);

// At start: the file in the configuration folder, when there is one. A refused file is
// reported on stderr (and the debug log); the program goes on with the shipped tables.
void LoadDeviceTableOverrideAtStart();

}  // namespace whz
