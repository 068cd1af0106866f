/*
 * Turns the LED bank into the live frame, each colour byte scaled by its LED's level.
 */
#include "devices/engine/light_frame.h"

namespace whz {

LightFrame BuildLightFrame(const LedBank& leds) {
  LightFrame frame;
  const int count = leds.Count();  // at most kMaxLeds: 3 * 170 bytes fit the buffer
  for (int i = 0; i < count; ++i) {
    // LED 126 keeps the zeros of the value-initialised buffer.
    if (i == kUnfilledLed) continue;
    const LedColour v = UnpackLed(leds.Get(i));
    uint8_t* out = frame.bytes.data() + 3 * i;
    out[0] = light::Scale(v.r, v.level);
    out[1] = light::Scale(v.g, v.level);
    out[2] = light::Scale(v.b, v.level);
  }
  frame.length = static_cast<size_t>(count) * 3;
  return frame;
}

}  // namespace whz
