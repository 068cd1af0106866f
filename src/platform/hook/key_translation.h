#pragma once
// Translation of Linux input key codes to the key records of the hook: the set-1 scan code
// with its E0 (extended) flag as a low-level keyboard hook on the other platform reports it,
// and the virtual-key code of the key tables. The capture rows of the key tables are looked up
// by (scan, extended), so the table below reproduces that platform's quirks exactly: right
// Shift is 0x36 with the extended flag, Num Lock 0x45 extended, Pause 0x45 without it.
#include <cstdint>
#include <optional>
#include <span>

#include "platform/hook/hook_records.h"
#include "platform/hook/input_source.h"

namespace whz {

struct EvdevKeyRow {
  int evdevCode;     // KEY_* of linux/input-event-codes.h
  uint8_t scanCode;  // set-1 make code without the E0 prefix
  bool extended;     // the E0 prefix
  uint16_t vkCode;   // virtual-key code as the key tables give it
  const char* name;  // the evdev name, for messages
};

// Every key the hook can name, one row per evdev code, in evdev order.
std::span<const EvdevKeyRow> HookTranslationTable();

// The row of an evdev code; nothing for keys without one (media keys, power, ...).
std::optional<EvdevKeyRow> TranslateEvdevKey(int evdevCode);

// Builds key records from a stream of raw keys. It keeps which Alt and Ctrl keys are down, so
// that keys pressed with Alt held and Ctrl not are reported as the "system key" messages, as
// the other platform's hook does. Keys without a row come with scan code 0 and VK 0.
class KeyRecordBuilder {
 public:
  HookKeyRecord Build(const RawKey& key);

 private:
  bool altDown_[2] = {false, false};   // left, right
  bool ctrlDown_[2] = {false, false};
};

// The record of a mouse button, or nothing for buttons the hook does not report (the wheel
// and anything past button 9).
std::optional<HookMouseRecord> TranslateButton(const RawButton& button);

}  // namespace whz
