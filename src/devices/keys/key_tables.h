#pragma once
// The key function tables shared by the key panel, the key labels, key capture and the macro
// recorder: each row is a key function (type, p1, p2 as the device stores it) with the language
// key of its name. The panel's combos show row N as item N, so the order of every table is fixed.
//
// The keyboard key table carries the keyboard keys with their virtual-key code and, for rows
// 0..112 (the capture rows), the set-1 scan code and extended flag the input hook reports. Rows
// 0..7 are the modifiers, left Ctrl, Shift, Alt, Win, then the right ones.
//
// No Qt: plain data and lookups.

#include <cstdint>
#include <optional>
#include <span>

#include "profile/records.h"

namespace whz::keys {

// Key function types.
inline constexpr uint8_t kTypeNone = 0x00;
inline constexpr uint8_t kTypeMouseButton = 0x10;
inline constexpr uint8_t kTypeSwing = 0x11;
inline constexpr uint8_t kTypeWheel = 0x12;
inline constexpr uint8_t kTypeDpi = 0x13;
inline constexpr uint8_t kTypeFire = 0x14;
inline constexpr uint8_t kTypeDpiShift = 0x16;
inline constexpr uint8_t kTypeKeyboard = 0x20;
inline constexpr uint8_t kTypeEditShortcut = 0x22;
inline constexpr uint8_t kTypeShowWindow = 0x23;
inline constexpr uint8_t kTypeConsumer = 0x30;
inline constexpr uint8_t kTypeSystem = 0x40;
inline constexpr uint8_t kTypeMacroMode = 0x70;
inline constexpr uint8_t kTypeMacroRepeat = 0x71;
inline constexpr uint8_t kTypeGun = 0x72;
inline constexpr uint8_t kTypeDeviceFunction = 0xA0;
inline constexpr uint8_t kTypeCombination = 0xB0;
inline constexpr uint8_t kTypeDeviceMacro = 0xD0;

// Modifier bits of a keyboard-key function's p1.
inline constexpr uint8_t kModLeftCtrl = 0x01;

// A key function with the language key of its name.
struct FunctionRow {
  const char* name;
  KeyFunction function;
};

inline constexpr uint8_t kNoScan = 0;

// A row of the keyboard key table.
struct KeyboardRow {
  const char* name;
  uint16_t vk;      // virtual-key code (pseudo codes for consumer and system keys, 0 for none)
  uint8_t scan;     // set-1 make code without E0; kNoScan past the capture rows
  bool extended;    // the scan code has the E0 prefix
  KeyFunction function;
};

inline constexpr int kModifierRows = 8;
inline constexpr int kCaptureRows = 113;  // rows 0..112 can be captured from a key press
inline constexpr int kKeyboardRows = 142;

std::span<const KeyboardRow> KeyboardTable();
std::span<const FunctionRow> MouseButtonTable();  // 5: left, middle, right, forward, back
std::span<const FunctionRow> DpiTable();          // 3: up, down, cycle
std::span<const FunctionRow> SystemTable();       // 3: power, sleep, wake
std::span<const FunctionRow> MediaTable();        // 18 consumer usages
std::span<const FunctionRow> CombinationTable();  // 11 Ctrl shortcuts
// Rows only labels use: DPI shift, show window, smart key, the "close" device function.
std::span<const FunctionRow> FunctionCatalogue();
std::span<const FunctionRow> EditShortcutTable();  // type 0x22, p2 0..8
std::span<const char* const> GunNames();          // p1 0..3 of a gun-key function
// Language keys of the mouse's logical keys 0..9 (the key's own name).
std::span<const char* const> MouseKeyNames();

// The first capture row (0..112) with this scan code and extended flag; -1 when none.
int FindCaptureRow(uint32_t scan, bool extended);
// The first row whose p1 and p2 equal function's, from row `from` on (type compared when
// withType); -1 when none.
int FindKeyboardRow(const KeyFunction& function, bool withType, int from = 0);
// Index of the first row of table whose p1 and p2 equal function's; -1 when none.
int FindRow(std::span<const FunctionRow> table, const KeyFunction& function);

// The modifier option (0 none, 1 Ctrl, 2 Shift, 3 Alt, 4 Win) of modifier row r (0..7): left
// and right modifiers show as the same option.
constexpr int ModifierOptionOfRow(int row) { return ((row + 1) % 5) + (row + 1) / 5; }
// The left-side modifier bit of option 1..4; 0 for 0 and -1.
constexpr uint8_t ModifierBitOfOption(int option) {
  return option >= 1 && option <= 4 ? static_cast<uint8_t>(1u << (option - 1)) : 0;
}

}  // namespace whz::keys
