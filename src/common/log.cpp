/*
 * Writes debug lines to stderr under one lock so lines from several threads do not interleave. The
 * enabled flag comes from WHZ04_DEBUG once, on first use, and SetDebugLogEnabled can change it
 * afterwards.
 */
#include "common/log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace whz {
namespace {

bool EnvironmentAsksForLog() {
  const char* v = std::getenv("WHZ04_DEBUG");
  // Unset, empty or "0" leaves logging off; any other value turns it on.
  return v != nullptr && *v != '\0' && std::strcmp(v, "0") != 0;
}

std::atomic<bool>& Enabled() {
  static std::atomic<bool> enabled{EnvironmentAsksForLog()};
  return enabled;
}

std::mutex& OutputLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

bool DebugLogEnabled() { return Enabled().load(std::memory_order_relaxed); }

void SetDebugLogEnabled(bool enabled) { Enabled().store(enabled, std::memory_order_relaxed); }

void DebugLog(const char* format, ...) {
  if (!DebugLogEnabled()) return;
  char line[1024];
  va_list args;
  va_start(args, format);
  // Longer messages are cut to 1023 characters.
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  std::lock_guard lock(OutputLock());
  std::fprintf(stderr, "whz04: %s\n", line);
}

void DebugHexDump(const char* title, const uint8_t* bytes, size_t count) {
  if (!DebugLogEnabled()) return;
  std::lock_guard lock(OutputLock());
  std::fprintf(stderr, "whz04: %s\n", title);
  for (size_t row = 0; row < count; row += 32) {
    char line[160];
    size_t used = 0;
    for (size_t i = row; i < count && i < row + 32; ++i) {
      // No gap before a row's first byte, three spaces before offsets 4, 8 and 12, two before 16,
      // 20, 24 and 28, one elsewhere: five bytes print as "01 02 03 04   05".
      const char* gap = (i == row) ? "" : ((i - row) % 4 == 0 ? (i - row < 16 ? "   " : "  ") : " ");
      used += std::snprintf(line + used, sizeof line - used, "%s%02x", gap, bytes[i]);
    }
    std::fprintf(stderr, "whz04: %s\n", line);
  }
}

}  // namespace whz
