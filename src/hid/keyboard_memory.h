#pragma once
// What the keyboard's memories hold: read by the keyboard's protocol code and by its simulated
// firmware alike (the sizes of the memories are kKeyboardMemory in device_memory.h).

#include <array>
#include <cstddef>
#include <cstdint>

#include "hid/device_memory.h"

namespace whz::keyboard_memory {

// Settings memory: one block per slot at slot x kSlotSize; byte 0 of the memory is the slot
// the keyboard uses. Reads and writes move kBlockLength bytes, so a block overlaps the first
// two bytes of the next slot.
inline constexpr uint32_t kSlotSize = 44;
inline constexpr uint32_t kSlotCount = 4;
inline constexpr size_t kBlockLength = 46;

// Byte positions within a settings block. A zone's eight bytes are mode, brightness,
// 4 - speed, direction, multicolour, red, green, blue from its first byte on.
inline constexpr size_t kActiveSlotAt = 0;
inline constexpr size_t kMainZoneAt = 1;
inline constexpr size_t kClearedOnReadAt = 16;
inline constexpr size_t kZoneModeAt = 18;  // "ZZCCLedMode"
inline constexpr size_t kWFlagAt = 19;
inline constexpr size_t kKey6FlagAt = 20;
inline constexpr size_t kWinLockAt = 21;
inline constexpr size_t kPollingRateAt = 22;
inline constexpr size_t kScanDelayAt = 25;
inline constexpr size_t kCustomGroupAt = 26;
inline constexpr size_t kLogoZoneAt = 27;  // the 15-LED zone
inline constexpr size_t kLogoOnAt = 36;    // the 15-LED zone's on/off flag
inline constexpr size_t kStripZoneAt = 37;  // the 6-LED zone
inline constexpr size_t kZoneBytes = 8;
// Offsets within a zone.
inline constexpr size_t kZoneMode = 0;
inline constexpr size_t kZoneBrightness = 1;
inline constexpr size_t kZoneSpeed = 2;  // 4 - speed
inline constexpr size_t kZoneDirection = 3;
inline constexpr size_t kZoneMultiColour = 4;
inline constexpr size_t kZoneRed = 5;

// Zone modes the keyboard runs itself; higher modes are the program's own and go out as 0.
inline constexpr uint8_t kMaxDeviceLightMode = 24;
inline constexpr uint8_t kMaxLightSpeed = 4;
// Polling rate and scan delay indexes run 0..3.
inline constexpr uint16_t kMaxRateIndex = 3;

// Custom colour pages: one page of 3 bytes (red, green, blue) per LED position for each custom
// group, page g at g x kLightPageSize of the key-light memory. Offsets are 16-bit, so groups
// past kMaxCustomGroup would land on other pages.
inline constexpr size_t kLightPageSize = 512;
inline constexpr int kMaxCustomGroup = 127;
inline constexpr uint8_t kNoLed = 255;  // a key without LED position (or without physical key)

// Device information bytes (as the mouse's).
inline constexpr size_t kInfoKeyCountAt = 5;
inline constexpr size_t kInfoMacroUnitsAt = 6;

// Key table: 3 bytes per physical key (type, parameter 1, parameter 2).
inline constexpr size_t kKeyEntrySize = 3;
inline constexpr int kMaxKeys = 170;
using KeyEntry = mouse_memory::KeyEntry;

inline constexpr size_t kLogicalKeys = 126;
// Logical key of the FN key (function 0xA0 0x01 0x00).
inline constexpr int kFnKey = 110;

namespace detail {
constexpr KeyEntry Usage(uint8_t usage) { return {0x20, 0x00, usage}; }
constexpr KeyEntry Modifier(uint8_t mask) { return {0x20, mask, 0x00}; }
constexpr KeyEntry Consumer(uint8_t usage) { return {0x30, usage, 0x00}; }
}  // namespace detail

// The factory function of each logical key, in logical key order (rows of the keyboard from
// the top left). The firmware's table holds them at physical positions of its own.
inline constexpr std::array<KeyEntry, kLogicalKeys> kDefaultFunctions = [] {
  using detail::Consumer;
  using detail::Modifier;
  using detail::Usage;
  return std::array<KeyEntry, kLogicalKeys>{{
      // 0..15: Escape, F1..F12, Print Screen, Scroll Lock, Pause
      Usage(0x29), Usage(0x3A), Usage(0x3B), Usage(0x3C), Usage(0x3D), Usage(0x3E), Usage(0x3F),
      Usage(0x40), Usage(0x41), Usage(0x42), Usage(0x43), Usage(0x44), Usage(0x45), Usage(0x46),
      Usage(0x47), Usage(0x48),
      // 16..19: media keys
      Consumer(0xCD), Consumer(0xB6), Consumer(0xB5), Consumer(0xE2),
      // 20: no function
      Usage(0x00),
      // 21..34: ` 1..0 - = Backspace
      Usage(0x35), Usage(0x1E), Usage(0x1F), Usage(0x20), Usage(0x21), Usage(0x22), Usage(0x23),
      Usage(0x24), Usage(0x25), Usage(0x26), Usage(0x27), Usage(0x2D), Usage(0x2E), Usage(0x2A),
      // 35..41: Insert Home PageUp, Num Lock, keypad / * -
      Usage(0x49), Usage(0x4A), Usage(0x4B), Usage(0x53), Usage(0x54), Usage(0x55), Usage(0x56),
      // 42..55: Tab Q..P [ ] backslash
      Usage(0x2B), Usage(0x14), Usage(0x1A), Usage(0x08), Usage(0x15), Usage(0x17), Usage(0x1C),
      Usage(0x18), Usage(0x0C), Usage(0x12), Usage(0x13), Usage(0x2F), Usage(0x30), Usage(0x31),
      // 56..62: Delete End PageDown, keypad 7 8 9, non-US #
      Usage(0x4C), Usage(0x4D), Usage(0x4E), Usage(0x5F), Usage(0x60), Usage(0x61), Usage(0x32),
      // 63..75: Caps Lock A..L ; ' Enter
      Usage(0x39), Usage(0x04), Usage(0x16), Usage(0x07), Usage(0x09), Usage(0x0A), Usage(0x0B),
      Usage(0x0D), Usage(0x0E), Usage(0x0F), Usage(0x33), Usage(0x34), Usage(0x28),
      // 76..83: keypad 4 5 6, international and language keys
      Usage(0x5C), Usage(0x5D), Usage(0x5E), Usage(0x8A), Usage(0x8B), Usage(0x90), Usage(0x91),
      Usage(0x88),
      // 84: left Shift
      Modifier(0x02),
      // 85..95: non-US \ Z..M , . /
      Usage(0x64), Usage(0x1D), Usage(0x1B), Usage(0x06), Usage(0x19), Usage(0x05), Usage(0x11),
      Usage(0x10), Usage(0x36), Usage(0x37), Usage(0x38),
      // 96: right Shift
      Modifier(0x20),
      // 97..103: Up, keypad 1 2 3, international keys
      Usage(0x52), Usage(0x59), Usage(0x5A), Usage(0x5B), Usage(0x87), Usage(0x89), Usage(0x85),
      // 104: no function
      Usage(0x00),
      // 105..107: left Ctrl, left GUI, left Alt
      Modifier(0x01), Modifier(0x08), Modifier(0x04),
      // 108: Space
      Usage(0x2C),
      // 109: right Alt
      Modifier(0x40),
      // 110: FN
      KeyEntry{0xA0, 0x01, 0x00},
      // 111: Application
      Usage(0x65),
      // 112: right Ctrl
      Modifier(0x10),
      // 113..119: Left Down Right, keypad 0 . Enter +
      Usage(0x50), Usage(0x51), Usage(0x4F), Usage(0x62), Usage(0x63), Usage(0x58), Usage(0x57),
      // 120..124: the keyboard's own functions
      KeyEntry{0xD0, 0xA2, 0x01}, KeyEntry{0xD0, 0xA2, 0x02}, KeyEntry{0xD0, 0xA2, 0x03},
      KeyEntry{0xD0, 0xA2, 0x04}, KeyEntry{0xD0, 0xA2, 0x05},
      // 125: right GUI
      Modifier(0x80),
  }};
}();

}  // namespace whz::keyboard_memory
