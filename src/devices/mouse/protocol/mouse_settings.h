#pragma once
// The mouse's settings block (hid/device_memory.h, mouse_memory): built from the profile's
// values for a write, decoded after a read.

#include <array>
#include <cstdint>
#include <vector>

#include "hid/device_memory.h"
#include "profile/records.h"

namespace whz {

using MouseSettingsBlock = std::array<uint8_t, mouse_memory::kReadLength>;

// What the block is built from.
struct MouseSettingsSource {
  LightSetting light;
  MouseSystemSettings system;
  int activeDpiStage = 0;
  std::vector<DpiStage> stages;  // the first kDpiStageCount are sent; missing ones stay 0
  std::vector<CorrectionPreset> presets;
};

// The extra values of a write: the first byte, the flag byte and the screen size in pixels.
struct MouseSettingsFrame {
  uint8_t first = 0;
  uint8_t flag = 1;
  int screenWidth = 0;   // limited to 0..65535
  int screenHeight = 0;  // limited to 0..65535
};

// The block a write sends (its first kWriteLength bytes). Light modes above 8 go out as 0,
// speed as 4 - speed (speeds above 4 count as 4); an active stage or polling index outside
// 0..4 goes out as 0.
MouseSettingsBlock EncodeMouseSettings(const MouseSettingsSource& source,
                                       const MouseSettingsFrame& frame);

// The lighting and stage a read block carries. Direction is not among them.
struct DecodedMouseSettings {
  uint8_t mode = 0;
  uint8_t brightness = 0;
  uint8_t speed = 0;  // 4 - the block's byte (a byte above 4 reads as speed 0)
  uint8_t multiColour = 0;
  uint8_t red = 0, green = 0, blue = 0;
  uint8_t activeDpiStage = 0;  // a stage outside 0..4 reads as 0
  bool operator==(const DecodedMouseSettings&) const = default;
};
DecodedMouseSettings DecodeMouseSettings(const MouseSettingsBlock& block);

// The lighting fields of a light setting's main zone (the stage stays 0).
DecodedMouseSettings DecodedOfLight(const LightSetting& setting);
// Mode, brightness, speed, multicolour and colour of decoded into the main zone of setting.
void ApplyDecodedLight(const DecodedMouseSettings& decoded, LightSetting& setting);

}  // namespace whz
