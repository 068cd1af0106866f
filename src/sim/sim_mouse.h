#pragma once
// What a user does on the simulated mouse itself.

#include <cstdint>

#include "sim/sim_backend.h"

namespace whz {

// Presses the mouse's DPI button: the active slot's DPI stage moves to the next enabled
// stage (after the last, the first), then the mouse notifies the change (0x401) on its event
// interface. The new stage; -1 when the mouse is unplugged or no stage is enabled.
int PressSimMouseDpiButton(SimDevice& mouse);

// The active slot's DPI stage as the mouse holds it.
uint8_t SimMouseActiveStage(SimDevice& mouse);

}  // namespace whz
