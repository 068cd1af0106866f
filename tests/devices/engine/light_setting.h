#pragma once
// A light setting record from its fields, for the engine tests.

#include "devices/engine/light_tables.h"
#include "profile/records.h"

namespace whz::test {

inline LightSetting Light(uint8_t mode, uint8_t brightness, uint8_t speed, uint8_t direction,
                          uint8_t multi, light::Rgb colour = {10, 200, 30}) {
  LightSetting s;
  s[light_byte::kMode] = mode;
  s[light_byte::kBrightness] = brightness;
  s[light_byte::kSpeed] = speed;
  s[light_byte::kDirection] = direction;
  s[light_byte::kMultiColour] = multi;
  s[light_byte::kRed] = colour.r;
  s[light_byte::kGreen] = colour.g;
  s[light_byte::kBlue] = colour.b;
  return s;
}

}  // namespace whz::test
