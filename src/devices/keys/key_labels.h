#pragma once
// Key labels: the text that says what a key does now, made from its function by the key tables
// and the language. The mouse and keyboard pages put it in their key buttons' tool tips (and the
// mouse in its key information list).
//
// No Qt: the language is reached through a translate function.

#include <functional>
#include <string>
#include <vector>

#include "profile/records.h"

namespace whz::keys {

struct LabelContext {
  // Display text of a language key.
  std::function<std::string(const std::string&)> translate;
  // The device's macro names in list order, shown as stored (not translated).
  std::vector<std::string> macroNames;
  // The keyboard shows device macros (0xD0) like device functions and has no gun-key names.
  bool keyboard = false;
};

// The function text of a key; "" when the key is not labelled (its tool tip stays as it was).
//  - keyboard keys: the key table's name, "close_text" for no key, else the names of the rows of
//    the same type that share the modifier mask or the key, joined by "+" ("Ctrl+C");
//  - mouse buttons, DPI, media, system keys, shortcuts: their table's name;
//  - macros: the macro's name ("" for an index past the list);
//  - types without a label (0x15, 0x21, 0x50, 0x60, 0xB0, 0xC0): "";
//  - unknown types: the display text of "close_text".
std::string FunctionText(const KeyFunction& function, const LabelContext& context);

// The keyboard key table's name of function (type, p1 and p2 compared) as display text; "" when
// no row has it.
std::string KeyboardKeyName(const KeyFunction& function, const LabelContext& context);

}  // namespace whz::keys
