#pragma once
// Diagnostic lines on stderr, off unless the environment variable WHZ04_DEBUG is set
// (to anything but "0"). There is no log file and no level.

#include <cstddef>
#include <cstdint>

namespace whz {

bool DebugLogEnabled();

// Writes one line (a line end is added). Cheap when logging is off.
void DebugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes a title line, then the bytes as hex, 32 to a line, grouped by four.
void DebugHexDump(const char* title, const uint8_t* bytes, size_t count);

// For tests: turns logging on or off regardless of the environment.
void SetDebugLogEnabled(bool enabled);

}  // namespace whz
