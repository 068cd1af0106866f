#pragma once
// Which pages of the page's two function tab layouts a function state selects.

#include <cstdint>

#include "hid/device_tables.h"

namespace whz {

struct FunctionPages {
  static constexpr int kUnchanged = -1;
  int functionPage = kUnchanged;     // "device_function_switch"
  int keyFunctionPage = kUnchanged;  // "device_key_function_switch"
  bool operator==(const FunctionPages&) const = default;
};

// The function page of the Macros tab (function states 3 and 8).
inline constexpr int kMacroFunctionPage = 1;

constexpr FunctionPages PagesForFunctionState(int state, uint16_t kind) {
  constexpr int kSame = FunctionPages::kUnchanged;
  const bool keyed = kind == kKindKeyboard || kind == kKindMouse;
  switch (state) {
    case 1: return {0, 0};
    case 2: return {0, 1};
    case 3: return {1, kSame};
    case 4: return keyed ? FunctionPages{3, kSame} : FunctionPages{0, 2};
    case 5: return {2, kSame};
    case 6: return {0, 1};
    case 7: return {0, 2};
    case 8: return {1, kSame};
    default: return {0, 0};
  }
}

}  // namespace whz
