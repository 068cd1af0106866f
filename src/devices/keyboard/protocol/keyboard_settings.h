#pragma once
// The keyboard's 46-byte settings block (hid/keyboard_memory.h): built from the profile's three
// zone records and system settings for a write, decoded after a read.

#include <array>
#include <cstdint>

#include "hid/keyboard_memory.h"
#include "profile/records.h"

namespace whz {

using KeyboardSettingsBlock = std::array<uint8_t, keyboard_memory::kBlockLength>;

// The three zone records a keyboard keeps: the main record (which carries all three zones and
// the custom group), the 15-LED zone's record ("LogoLightInfo") and the 6-LED zone's
// ("StLightInfo").
enum KeyboardRecord : size_t { kMainRecord = 0, kLogoRecord = 1, kStripRecord = 2 };
using KeyboardLightRecords = std::array<LightSetting, 3>;

// What a write is built from.
struct KeyboardSettingsSource {
  KeyboardLightRecords records{};
  KeyboardSystemSettings system;
  int customGroup = 0;  // sent when 0..kMaxCustomGroup, else as 0
};

// The block a write sends. Zone modes above 24 go out as 0, speeds as 4 - speed (speeds above
// 4 count as 4); polling rate and scan delay indexes outside 0..3 go out as 0. The repeat
// rate and delay are not sent.
KeyboardSettingsBlock EncodeKeyboardSettings(const KeyboardSettingsSource& source,
                                             uint8_t first = 0);

struct KeyboardZone {
  uint8_t mode = 0;
  uint8_t brightness = 0;
  uint8_t speed = 0;  // 4 - the block's byte (a byte above 4 reads as speed 0)
  uint8_t direction = 0;
  uint8_t multiColour = 0;
  uint8_t red = 0, green = 0, blue = 0;
  bool operator==(const KeyboardZone&) const = default;
};

// What a read block carries. Polling rate and scan delay are not read back.
struct DecodedKeyboardSettings {
  KeyboardZone main, logo, strip;
  uint8_t logoOn = 0;
  uint8_t customGroup = 0;
  uint8_t wFlag = 0, key6Flag = 0, winLock = 0;
  bool operator==(const DecodedKeyboardSettings&) const = default;
};
DecodedKeyboardSettings DecodeKeyboardSettings(const KeyboardSettingsBlock& block);

// The zone held at zone base (light_byte::kMainZone, kLogoZone or kStripZone) of a record.
KeyboardZone ZoneOf(const LightSetting& record, size_t base);

// The decoded zones into the records: the main zone and the custom group into the main
// record, the 15-LED zone and its on/off flag into the main and the logo record, the 6-LED
// zone into the main and the strip record. A zone running one of the program's own modes
// (sent as 0) keeps it when the keyboard reports 0.
void ApplyDecodedKeyboard(const DecodedKeyboardSettings& decoded, KeyboardLightRecords& records);

// The flags a read reports into system (polling rate, scan delay and repeat values stay).
void ApplyDecodedFlags(const DecodedKeyboardSettings& decoded, KeyboardSystemSettings& system);

}  // namespace whz
