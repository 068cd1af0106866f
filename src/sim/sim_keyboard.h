#pragma once
// What a user does on the simulated keyboard itself.

#include <cstdint>

#include "sim/sim_backend.h"

namespace whz {

// The lighting key combination of the keyboard: the active slot's main zone moves to the
// next mode the keyboard runs (after 24, mode 0), then the keyboard notifies the change
// (0x402). The new mode; -1 when the keyboard is unplugged or its slot byte names no slot.
int CycleSimKeyboardMode(SimDevice& keyboard);

// Presses and releases physical key k: the keyboard reports 0x500 + k, then 0x600 + k. False
// when unplugged or k is not one of its keys.
bool TapSimKeyboardKey(SimDevice& keyboard, int physicalKey);

}  // namespace whz
