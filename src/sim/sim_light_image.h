#pragma once
// What a user does on the simulated mouse pad or headset itself: changes its light with the
// device's own buttons.

#include <cstdint>

#include "sim/sim_backend.h"

namespace whz {

// A light the device's buttons choose; speed as the program counts it (stored as 4 - speed).
struct SimLightChange {
  uint8_t mode = 0;
  uint8_t brightness = 4;
  uint8_t speed = 0;
  uint8_t direction = 0;
  uint8_t multiColour = 0;
  uint8_t red = 0, green = 0, blue = 0;
};

// Writes change into bytes 1..8 of the settings image of the slot in use, then notifies the
// change (0x401) on the event interface. False when the device is unplugged, the slot byte
// names no slot, or it has no event interface (the headset: the image changes, nobody is told).
bool ChangeSimLightOnDevice(SimDevice& device, const SimLightChange& change);

}  // namespace whz
