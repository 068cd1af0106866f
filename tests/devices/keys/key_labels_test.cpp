// Key labels as one table: what each kind of key function shows, with the edge cases of
// keyboard keys with modifiers, macros past the list, types without labels and unknown types.

#include <gtest/gtest.h>

#include <map>

#include "devices/keys/key_labels.h"

namespace whz::keys {
namespace {

// A few display texts; every other language key shows as itself.
std::string Translate(const std::string& key) {
  static const std::map<std::string, std::string> texts = {
      {"keyboard_key_LCtrl", "Ctrl"}, {"keyboard_key_C", "C"}, {"keyboard_key_A", "A"}, {"close_text", "Off"}};
  const auto it = texts.find(key);
  return it == texts.end() ? key : it->second;
}

struct Case {
  KeyFunction function;
  bool keyboard;
  std::string text;
};

TEST(KeyLabelsTest, FunctionTextOfEveryKind) {
  const Case cases[] = {
      {{0x20, 0x00, 0x04}, false, "A"},
      {{0x00, 0x00, 0x04}, false, "A"},                 // the type is not compared for the exact row
      {{0x20, 0x00, 0x00}, false, "Off"},               // no key at all
      {{0x20, 0x03, 0x06}, false, "C"},                 // no row carries the mask 0x03
      {{0x20, 0x01, 0x06}, false, "Ctrl+C"},            // modifier row and key row joined
      {{0x20, 0x01, 0x00}, false, "Ctrl"},
      {{0x20, 0x10, 0x00}, true, "keyboard_key_RCtrl"},
      {{0x10, 0x02, 0x00}, false, "mouse_key_right"},
      {{0x10, 0x40, 0x00}, false, ""},                  // no such button
      {{0x11, 0x12, 0x85}, false, "mouse_key_right_Swing"},
      {{0x11, 0x12, 0x05}, false, "mouse_key_left_Swing"},
      {{0x12, 0x12, 0xFD}, false, "mouse_key_down_Swing"},
      {{0x12, 0x12, 0x03}, false, "mouse_key_up_Swing"},
      {{0x13, 0x03, 0x00}, false, "mouse_key_DPI_loop"},
      {{0x14, 0x20, 0x05}, false, "mouse_key_fire_key"},
      {{0x16, 0x00, 0x00}, false, "mouse_key_DPI_shift"},
      {{0x22, 0x00, 0x01}, false, "custem_copy"},
      {{0x23, 0x00, 0x00}, false, "show_window"},
      {{0x30, 0xE9, 0x00}, false, "media_vol_add"},
      {{0x40, 0x02, 0x00}, false, "system_sleep"},
      {{0x70, 0x01, 0x02}, false, "second macro"},      // as stored, not translated
      {{0x71, 0x00, 0x05}, true, "first macro"},
      {{0x70, 0x02, 0x00}, false, ""},                  // past the list: not labelled
      {{0x72, 0x02, 0x00}, false, "gun_3_txt"},
      {{0x72, 0x07, 0x00}, false, ""},                  // no fifth pattern
      {{0x72, 0x02, 0x00}, true, "Off"},                // the keyboard has no gun keys
      {{0xA0, 0x02, 0x00}, false, "mouse_key_smart_key"},
      {{0xA0, 0x1B, 0x00}, true, "keyboard_key_GM"},    // not in the catalogue: the key table
      {{0xD0, 0xA2, 0x03}, true, "keyboard_key_M3"},
      {{0xD0, 0xA2, 0x03}, false, "Off"},
      {{0x15, 0x00, 0x00}, false, ""},
      {{0xB0, 0x00, 0x00}, false, ""},
      {{0x99, 0x01, 0x02}, false, "Off"},               // unknown type
  };
  for (const Case& c : cases) {
    const LabelContext context{Translate, {"first macro", "second macro"}, c.keyboard};
    EXPECT_EQ(FunctionText(c.function, context), c.text)
        << std::hex << int{c.function.type} << " " << int{c.function.p1} << " " << int{c.function.p2}
        << (c.keyboard ? " keyboard" : " mouse");
  }
}

TEST(KeyLabelsTest, KeyboardKeyNamesCompareTheType) {
  const LabelContext context{Translate, {}, true};
  EXPECT_EQ(KeyboardKeyName({0x20, 0x00, 0x04}, context), "A");
  EXPECT_EQ(KeyboardKeyName({0x30, 0xCD, 0x00}, context), "keyboard_key_Media Play Pause");
  EXPECT_EQ(KeyboardKeyName({0x00, 0x00, 0x04}, context), "");
  EXPECT_EQ(KeyboardKeyName({0x20, 0x00, 0x00}, context), "");
}

}  // namespace
}  // namespace whz::keys
