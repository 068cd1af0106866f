// Protocol pauses (the 10 ms before a session ends) take no time in the fuzz targets that
// drive the command channel: the scripted device answers at once, and a pause per input would
// cap a target at a hundred inputs a second. Linked into those targets only.

#include <ctime>

extern "C" int nanosleep(const struct timespec*, struct timespec* remaining) {
  if (remaining != nullptr) *remaining = {};
  return 0;
}
