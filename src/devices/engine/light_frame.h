#pragma once
// The live LED frame: 3 bytes per LED (red, green, blue, each scaled by the LED's level),
// in a 512-byte buffer. LED 126 is never filled: its bytes always go out as 0.

#include <array>
#include <cstddef>
#include <cstdint>

#include "devices/engine/led_bank.h"

namespace whz {

inline constexpr size_t kLightFrameBytes = 512;
inline constexpr int kUnfilledLed = 126;

struct LightFrame {
  std::array<uint8_t, kLightFrameBytes> bytes{};
  size_t length = 0;  // 3 * the LED count (at most kMaxLeds LEDs)
};

LightFrame BuildLightFrame(const LedBank& leds);

}  // namespace whz
