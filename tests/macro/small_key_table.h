/*
 * Serves the recorder a fixed four-row key table looked up by scan code and extended flag, and
 * builds hook key and mouse records, so tests can feed the recorder without a live hook.
 */
#pragma once
// A few rows of the keyboard key table for recording tests: A, B, left shift and the
// extended right control.

#include <map>

#include "macro/model/macro_recorder.h"

namespace whz::test {

class SmallKeyTable : public IRecordKeyTable {
 public:
  std::optional<RecordKey> FindByScanCode(uint32_t scan, bool extended) const override {
    auto it = rows_.find({scan, extended});
    return it == rows_.end() ? std::nullopt : std::optional<RecordKey>(it->second);
  }
  std::string UsageName(int usage) const override { return usage == 4 ? "key_a" : usage == 5 ? "key_b" : ""; }
  std::string ModifierName(int bit) const override { return bit == 2 ? "key_lshift" : ""; }

 private:
  // The key pairs scan code with the extended flag, so 0x1D matches only when extended is set.
  std::map<std::pair<uint32_t, bool>, RecordKey> rows_ = {
      {{0x1E, false}, {4, 0, "key_a"}},
      {{0x30, false}, {5, 0, "key_b"}},
      {{0x2A, false}, {0, 2, "key_lshift"}},
      {{0x1D, true}, {0, 0x10, "key_rctrl"}},
  };
};

inline HookKeyRecord KeyRecord(uint32_t scan, bool press, bool extended = false) {
  HookKeyRecord r;
  r.scanCode = scan;
  r.message = press ? kHookKeyDown : kHookKeyUp;
  // A key that is not extended carries no flags at all.
  r.flags = extended ? kHookFlagExtended : 0;
  return r;
}

inline HookMouseRecord MouseRecord(uint32_t message, int x = 0, int y = 0, uint32_t xbutton = 0) {
  HookMouseRecord r;
  r.message = message;
  r.x = x;
  r.y = y;
  r.xbutton = xbutton;
  return r;
}

}  // namespace whz::test
