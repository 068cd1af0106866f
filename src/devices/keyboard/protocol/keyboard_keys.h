#pragma once
// The keyboard's key maps and custom colour pages. Logical keys are the 126 keys of the
// keyboard's picture and of the profile's key list; physical keys are the entries of the
// keyboard's own key table, and LED positions the places of the keys' colours in its light
// memory.

#include <array>
#include <cstdint>
#include <vector>

#include "devices/engine/led_bank.h"
#include "hid/keyboard_memory.h"
#include "profile/records.h"

namespace whz {

struct KeyboardKeyMaps {
  using Map = std::array<uint8_t, keyboard_memory::kLogicalKeys>;
  Map keyMap;  // logical key -> physical key; kNoLed when none
  Map ledMap;  // logical key -> LED position; kNoLed when none

  KeyboardKeyMaps() {
    keyMap.fill(keyboard_memory::kNoLed);
    ledMap.fill(keyboard_memory::kNoLed);
  }
  // The logical key whose physical key is physical; -1 when none.
  int LogicalKeyOf(int physical) const;
};

// For each logical key j the first physical key (below keyCount, limited to kMaxKeys) whose
// key-table entry holds the key's factory function and that no earlier logical key took (two
// logical keys share the factory function "no function"); its LED position from ledTable
// (keyCount bytes). A logical key whose function the table lacks has neither.
KeyboardKeyMaps BuildKeyMaps(const uint8_t* keyTable, const uint8_t* ledTable, int keyCount);

using CustomPage = std::array<uint8_t, keyboard_memory::kLightPageSize>;

// The custom colour page of the LED values of the logical keys (ledValues are indexed by
// logical key): red, green, blue of key i at 3 x ledMap[i], each multiplied by the LED's
// level >> 8 when scaleByLevel. Keys without LED position keep 0, and bytes whose place lies
// past the page are not set.
CustomPage BuildCustomPage(const LedBank& leds, const KeyboardKeyMaps::Map& ledMap,
                           bool scaleByLevel);

// A custom group the keyboard and the profile can hold: 0..kMaxCustomGroup and below
// groupCount.
bool IsCustomGroup(int group, int groupCount);

// The profile's colours (alpha as the level) into the LED values, one value at a time: the
// values are never reallocated while a light thread reads them. Keys past colours stay.
void LoadCustomColours(LedBank& leds, const std::vector<Rgba>& colours);
// The first count LED values as the profile stores them.
std::vector<Rgba> CustomColoursOf(const LedBank& leds, int count);
// Sets the colour of key (level kept); false when key is not below the LED count.
bool PaintLed(LedBank& leds, int key, uint8_t red, uint8_t green, uint8_t blue);

}  // namespace whz
