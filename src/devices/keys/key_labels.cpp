/*
 * Turns a key's function into display text. FunctionText dispatches on the function type to a
 * lookup in one of the key tables, then passes the row's name through the context's translate
 * function. Macro names are taken from the context untranslated. An empty result means the key
 * gets no label, and unknown types get the translated "close_text".
 */
#include "devices/keys/key_labels.h"

#include "devices/keys/key_tables.h"

namespace whz::keys {
namespace {

constexpr const char* kCloseText = "close_text";

// Every table name goes through translate, so a LabelContext with an empty translate throws
// std::bad_function_call here.
std::string Name(const LabelContext& context, const char* key) { return context.translate(key); }

// The exact search ignores type, but the joining loop requires it. Example: for type 0x20 with p1
// 0x01 and p2 0x06, no row has both values. The loop then takes LCtrl (p1 equal) and C (p2 equal)
// and joins their names with "+".
std::string KeyboardText(const KeyFunction& f, const LabelContext& context) {
  const auto table = KeyboardTable();
  if (const int exact = FindKeyboardRow(f, false); exact >= 0) return Name(context, table[exact].name);
  // No key table row has both p1 and p2 at zero, so the all-zero function only gets here after the
  // exact search fails.
  if (f.p1 == 0 && f.p2 == 0) return Name(context, kCloseText);
  std::string joined;
  for (const KeyboardRow& row : table) {
    if (row.function.type != f.type || (row.function.p1 != f.p1 && row.function.p2 != f.p2)) continue;
    if (!joined.empty()) joined += "+";
    joined += Name(context, row.name);
  }
  return joined;
}

// Takes the first row equal in p1 and p2, with type not compared; returns an empty string when
// there is none.
std::string RowText(std::span<const FunctionRow> table, const KeyFunction& f, const LabelContext& context) {
  const int row = FindRow(table, f);
  return row < 0 ? std::string() : Name(context, table[static_cast<size_t>(row)].name);
}

// The last row whose p1 equals f's (each match would overwrite the one before).
std::string RowTextByP1(std::span<const FunctionRow> table, const KeyFunction& f, const LabelContext& context) {
  std::string text;
  for (const FunctionRow& row : table) {
    if (row.function.p1 == f.p1) text = Name(context, row.name);
  }
  return text;
}

// Returns the first catalogue row of f's type, comparing p1 and p2 only when asked. With neither
// compared, the first row of that type wins.
std::string CatalogueText(const KeyFunction& f, const LabelContext& context, bool compareP1, bool compareP2) {
  for (const FunctionRow& row : FunctionCatalogue()) {
    if (row.function.type != f.type) continue;
    if (compareP1 && row.function.p1 != f.p1) continue;
    if (compareP2 && row.function.p2 != f.p2) continue;
    return Name(context, row.name);
  }
  return {};
}

// p2 is ignored, so {device function, 0x02, any} names the smart key. The catalogue holds only the
// DPI-shift, show-window and device-function types, so every other type falls through to the exact
// key-table lookup.
std::string DeviceFunctionText(const KeyFunction& f, const LabelContext& context) {
  std::string text = CatalogueText(f, context, true, false);
  return text.empty() ? KeyboardKeyName(f, context) : text;
}

// Matches p1 and p2 only; the type is not compared.
std::string EditShortcutText(const KeyFunction& f, const LabelContext& context) {
  for (const FunctionRow& row : EditShortcutTable()) {
    if (row.function.p1 == f.p1 && row.function.p2 == f.p2) return Name(context, row.name);
  }
  return {};
}

}  // namespace

std::string KeyboardKeyName(const KeyFunction& function, const LabelContext& context) {
  const int row = FindKeyboardRow(function, true);
  return row < 0 ? std::string() : Name(context, KeyboardTable()[static_cast<size_t>(row)].name);
}

std::string FunctionText(const KeyFunction& f, const LabelContext& context) {
  switch (f.type) {
    case kTypeNone:
    case kTypeKeyboard:
      return KeyboardText(f, context);
    case kTypeMouseButton:
      return RowTextByP1(MouseButtonTable(), f, context);
    case kTypeSwing:
      // Only bit 0x80 of p2 picks the side; the other bits and p1 are ignored.
      return Name(context, (f.p2 & 0x80) != 0 ? "mouse_key_right_Swing" : "mouse_key_left_Swing");
    case kTypeWheel:
      return Name(context, (f.p2 & 0x80) != 0 ? "mouse_key_down_Swing" : "mouse_key_up_Swing");
    case kTypeDpi:
      return RowTextByP1(DpiTable(), f, context);
    case kTypeFire:
      return Name(context, "mouse_key_fire_key");
    case kTypeDpiShift:
      return CatalogueText(f, context, false, false);
    case kTypeEditShortcut:
      return EditShortcutText(f, context);
    case kTypeShowWindow:
      return CatalogueText(f, context, true, true);
    case kTypeConsumer:
      return RowText(MediaTable(), f, context);
    case kTypeSystem:
      return RowText(SystemTable(), f, context);
    case kTypeMacroMode:
    case kTypeMacroRepeat:
      // p1 indexes the context's macro list, and an index past its end gives an empty string.
      return f.p1 < context.macroNames.size() ? context.macroNames[f.p1] : std::string();
    case kTypeGun:
      // The keyboard has no gun keys; a pattern past the four has no name.
      if (context.keyboard) return Name(context, kCloseText);
      return f.p1 < GunNames().size() ? Name(context, GunNames()[f.p1]) : std::string();
    case kTypeDeviceFunction:
      return DeviceFunctionText(f, context);
    case kTypeDeviceMacro:
      return context.keyboard ? DeviceFunctionText(f, context) : Name(context, kCloseText);
    // These types give an empty string, so the key's tool tip keeps its previous text.
    case 0x15:
    case 0x21:
    case 0x50:
    case 0x60:
    case kTypeCombination:
    case 0xC0:
      return {};
    default:
      return Name(context, kCloseText);
  }
}

}  // namespace whz::keys
