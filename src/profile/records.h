#pragma once
// Fixed records exchanged between the profile model, the devices and the panels.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace whz {

// The 31-byte lighting record. Three zones share the layout mode, brightness, speed, direction,
// multicolour, red, green, blue at their base offset: main 0, logo 12, strip 22.
struct LightSetting {
  static constexpr size_t kSize = 31;
  std::array<uint8_t, kSize> bytes{};

  uint8_t& operator[](size_t i) { return bytes[i]; }
  uint8_t operator[](size_t i) const { return bytes[i]; }
  bool operator==(const LightSetting&) const = default;
};

namespace light_byte {
inline constexpr size_t kMainZone = 0;
inline constexpr size_t kLogoZone = 12;
inline constexpr size_t kStripZone = 22;
// Offsets within a zone.
inline constexpr size_t kMode = 0;
inline constexpr size_t kBrightness = 1;
inline constexpr size_t kSpeed = 2;
inline constexpr size_t kDirection = 3;
inline constexpr size_t kMultiColour = 4;
inline constexpr size_t kRed = 5;
inline constexpr size_t kGreen = 6;
inline constexpr size_t kBlue = 7;
// Whole-record offsets.
inline constexpr size_t kPresent = 10;      // set by the "LightList" reader
inline constexpr size_t kZoneMode = 11;     // "ZZCCLedMode"
inline constexpr size_t kLogoRgbOn = 21;    // "RGBdengoffon"
inline constexpr size_t kCustomGroup = 30;  // "CustomLightModeGroupIndex"
}  // namespace light_byte

// Brightness and speed levels run 0..4; a larger value read from a file or a device is used as 4.
inline constexpr uint8_t kMaxLevel = 4;
inline uint8_t LevelIndex(uint8_t level) { return level > kMaxLevel ? kMaxLevel : level; }

// A key function as stored on the device: type, parameter 1, parameter 2.
struct KeyFunction {
  uint8_t type = 0;
  uint8_t p1 = 0;
  uint8_t p2 = 0;

  // type << 16 | p1 << 8 | p2, as stored in "Assignment" and "DefaultAssignment".
  int32_t Packed() const { return (type << 16) | (p1 << 8) | p2; }
  static KeyFunction FromPacked(int64_t value) {
    return {static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
            static_cast<uint8_t>(value)};
  }
  bool operator==(const KeyFunction&) const = default;
};

// One "KeyList" entry: the key's current function and its factory function.
struct KeyAssignment {
  uint16_t keyIndex = 0;
  KeyFunction current;
  uint16_t defaultKeyIndex = 0;
  KeyFunction defaults;
  bool operator==(const KeyAssignment&) const = default;
};

// One DPI stage; x and y in the mouse's DPI step units.
struct DpiStage {
  static constexpr size_t kSize = 9;
  uint8_t enabled = 0;
  uint8_t separateXY = 0;
  uint16_t x = 0;
  uint16_t y = 0;
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;

  // The 9 bytes of the mouse's settings block (x and y little-endian).
  std::array<uint8_t, kSize> ToBytes() const {
    return {enabled, separateXY, static_cast<uint8_t>(x), static_cast<uint8_t>(x >> 8),
            static_cast<uint8_t>(y), static_cast<uint8_t>(y >> 8), red, green, blue};
  }
  bool operator==(const DpiStage&) const = default;
};

struct MouseSystemSettings {
  uint16_t doubleClickTime = 0;
  uint16_t pointerSpeed = 0;
  uint16_t pointerPrecision = 0;
  uint16_t scrollPage = 0;
  uint16_t wheelLines = 0;
  uint16_t reportRate = 0;  // polling-rate index
  bool operator==(const MouseSystemSettings&) const = default;
};

struct KeyboardSystemSettings {
  uint16_t repeat = 0;
  uint16_t repeatDelay = 0;
  uint16_t key6Flag = 0;
  uint16_t pollingRate = 0;
  uint16_t wFlag = 0;
  uint16_t winFlag = 0;
  uint16_t scanDelay = 0;
  bool operator==(const KeyboardSystemSettings&) const = default;
};

struct HeadsetSystemSettings {
  int32_t magicEnable = 0;
  int32_t magicType = 0;
  int32_t eqType = 0;
  int32_t customEqSelectIndex = 0;
  int32_t micInSelect = 0;
  int32_t micInValue = 0;
  int32_t micMonitorSelect = 0;
  int32_t micMonitorValue = 0;
  bool operator==(const HeadsetSystemSettings&) const = default;
};

struct CorrectionPreset {
  uint8_t pixThresh = 0;
  uint8_t minSq = 0;
  uint8_t select = 0;
  std::string name;
  bool operator==(const CorrectionPreset&) const = default;
};

struct Rgba {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  uint8_t alpha = 0;
  bool operator==(const Rgba&) const = default;
};

// One step of a custom light effect (".light" file).
struct LedEffectStep {
  uint8_t mode = 0;
  uint8_t brightness = 0;
  uint8_t speed = 0;
  uint8_t direction = 0;
  uint8_t multiColour = 0;
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  int32_t time = 0;    // "Time", ms
  int32_t cycles = 0;  // "Cyle"
  bool operator==(const LedEffectStep&) const = default;
};

// Equaliser band gains of one preset.
inline constexpr size_t kEqBands = 10;
using EqValues = std::vector<int>;

}  // namespace whz
