#pragma once
// Messages between the main window and its secondary windows.

#include <cstdint>

#include "ui/window.h"

namespace whz {

// To the owner: the user chose language index wParam. To a secondary window: the language
// changed (wParam 0); its texts are rebuilt.
inline constexpr uint32_t kMsgLanguageChanged = kWmUser + 0x811;
// To the owner: nothing needs an update any more; the badge of "setbtn" goes.
inline constexpr uint32_t kMsgUpdateBadgeOff = kWmUser + 0x816;

}  // namespace whz
