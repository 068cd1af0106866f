/*
 * Converts between the profile's three zone light records plus system flags and the keyboard's
 * settings block. EncodeKeyboardSettings fills a zeroed block through PutZone, limiting modes,
 * speeds, rate indexes and the custom group to what the block can carry. DecodeKeyboardSettings
 * reads a block back through ReadZone. ApplyDecodedKeyboard and ApplyDecodedFlags then copy that
 * result into the records and system settings, and WriteZone keeps a record's own mode where the
 * block can only report 0.
 */
#include "devices/keyboard/protocol/keyboard_settings.h"

#include <algorithm>

namespace whz {
namespace {

namespace km = keyboard_memory;
namespace lb = light_byte;

// A mode above the limit goes out as 0, and WriteZone relies on this on the way back.
uint8_t DeviceMode(uint8_t mode) { return mode > km::kMaxDeviceLightMode ? 0 : mode; }

uint8_t RateIndex(uint16_t index) {
  // The range check comes before the narrowing cast, so an index of 260 is sent as 0 rather than
  // truncated to 4.
  return index <= km::kMaxRateIndex ? static_cast<uint8_t>(index) : 0;
}

// Speed is stored inverted: with kMaxLightSpeed at 4, record speed 1 goes out as 3, and any speed
// above 4 goes out as 0. The colour loop assumes green and blue follow red in both layouts.
void PutZone(KeyboardSettingsBlock& block, size_t at, const LightSetting& record, size_t base) {
  block[at + km::kZoneMode] = DeviceMode(record[base + lb::kMode]);
  block[at + km::kZoneBrightness] = record[base + lb::kBrightness];
  block[at + km::kZoneSpeed] = static_cast<uint8_t>(
      km::kMaxLightSpeed - std::min(record[base + lb::kSpeed], km::kMaxLightSpeed));
  block[at + km::kZoneDirection] = record[base + lb::kDirection];
  block[at + km::kZoneMultiColour] = record[base + lb::kMultiColour];
  for (size_t c = 0; c < 3; ++c) block[at + km::kZoneRed + c] = record[base + lb::kRed + c];
}

// Undoes PutZone's inversion, so byte 3 reads back as speed 1. A byte above kMaxLightSpeed would
// underflow, so it reads as 0. The mode and the other bytes are taken unchecked.
KeyboardZone ReadZone(const KeyboardSettingsBlock& block, size_t at) {
  const uint8_t rawSpeed = block[at + km::kZoneSpeed];
  return {block[at + km::kZoneMode],
          block[at + km::kZoneBrightness],
          rawSpeed > km::kMaxLightSpeed ? uint8_t{0}
                                        : static_cast<uint8_t>(km::kMaxLightSpeed - rawSpeed),
          block[at + km::kZoneDirection],
          block[at + km::kZoneMultiColour],
          block[at + km::kZoneRed],
          block[at + km::kZoneRed + 1],
          block[at + km::kZoneRed + 2]};
}

// A record mode above kMaxDeviceLightMode was sent as 0, so a reported 0 leaves it in place. Any
// other reported value overwrites it, and so does a reported 0 when the record holds a device
// mode.
void WriteZone(const KeyboardZone& zone, LightSetting& record, size_t base) {
  const bool programMode = record[base + lb::kMode] > km::kMaxDeviceLightMode;
  if (!(programMode && zone.mode == 0)) record[base + lb::kMode] = zone.mode;
  record[base + lb::kBrightness] = zone.brightness;
  record[base + lb::kSpeed] = zone.speed;
  record[base + lb::kDirection] = zone.direction;
  record[base + lb::kMultiColour] = zone.multiColour;
  record[base + lb::kRed] = zone.red;
  record[base + lb::kGreen] = zone.green;
  record[base + lb::kBlue] = zone.blue;
}

}  // namespace

KeyboardSettingsBlock EncodeKeyboardSettings(const KeyboardSettingsSource& source,
                                             uint8_t first) {
  // Starts zeroed, so bytes no field sets, such as the repeat rate and delay, go out as 0.
  KeyboardSettingsBlock block{};
  const LightSetting& main = source.records[kMainRecord];
  block[km::kActiveSlotAt] = first;
  PutZone(block, km::kMainZoneAt, main, lb::kMainZone);
  block[km::kZoneModeAt] = main[lb::kZoneMode];
  block[km::kWFlagAt] = static_cast<uint8_t>(source.system.wFlag);
  block[km::kKey6FlagAt] = static_cast<uint8_t>(source.system.key6Flag);
  block[km::kWinLockAt] = static_cast<uint8_t>(source.system.winFlag);
  block[km::kPollingRateAt] = RateIndex(source.system.pollingRate);
  block[km::kScanDelayAt] = RateIndex(source.system.scanDelay);
  // A negative or too large group goes out as 0, for example -1 becomes 0.
  block[km::kCustomGroupAt] =
      source.customGroup >= 0 && source.customGroup <= km::kMaxCustomGroup
          ? static_cast<uint8_t>(source.customGroup)
          : 0;
  // The logo and strip zones come from their own records here, although ApplyDecodedKeyboard also
  // copies them into the main record.
  const LightSetting& logo = source.records[kLogoRecord];
  PutZone(block, km::kLogoZoneAt, logo, lb::kLogoZone);
  block[km::kLogoOnAt] = logo[lb::kLogoRgbOn];
  PutZone(block, km::kStripZoneAt, source.records[kStripRecord], lb::kStripZone);
  return block;
}

// Only the speed is range-checked on the way in. The mode, custom group and flags are copied as
// the keyboard reports them.
DecodedKeyboardSettings DecodeKeyboardSettings(const KeyboardSettingsBlock& block) {
  DecodedKeyboardSettings out;
  out.main = ReadZone(block, km::kMainZoneAt);
  out.logo = ReadZone(block, km::kLogoZoneAt);
  out.strip = ReadZone(block, km::kStripZoneAt);
  out.logoOn = block[km::kLogoOnAt];
  out.customGroup = block[km::kCustomGroupAt];
  out.wFlag = block[km::kWFlagAt];
  out.key6Flag = block[km::kKey6FlagAt];
  out.winLock = block[km::kWinLockAt];
  return out;
}

// Reads a record as it is stored, with no speed inversion and no mode limit, unlike ReadZone on a
// block.
KeyboardZone ZoneOf(const LightSetting& r, size_t base) {
  return {r[base + lb::kMode],        r[base + lb::kBrightness], r[base + lb::kSpeed],
          r[base + lb::kDirection],   r[base + lb::kMultiColour], r[base + lb::kRed],
          r[base + lb::kGreen],       r[base + lb::kBlue]};
}

void ApplyDecodedKeyboard(const DecodedKeyboardSettings& decoded, KeyboardLightRecords& records) {
  LightSetting& main = records[kMainRecord];
  WriteZone(decoded.main, main, lb::kMainZone);
  main[lb::kCustomGroup] = decoded.customGroup;
  for (LightSetting* r : {&main, &records[kLogoRecord]}) {
    WriteZone(decoded.logo, *r, lb::kLogoZone);
    (*r)[lb::kLogoRgbOn] = decoded.logoOn;
  }
  for (LightSetting* r : {&main, &records[kStripRecord]}) {
    WriteZone(decoded.strip, *r, lb::kStripZone);
  }
}

// Polling rate and scan delay are left alone because DecodeKeyboardSettings does not read them.
void ApplyDecodedFlags(const DecodedKeyboardSettings& decoded, KeyboardSystemSettings& system) {
  system.wFlag = decoded.wFlag;
  system.key6Flag = decoded.key6Flag;
  system.winFlag = decoded.winLock;
}

}  // namespace whz
