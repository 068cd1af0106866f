/*
 * Links the keyboard's key and LED tables to logical keys, and converts between LED values, custom
 * colour pages and profile colours. LogicalKeyOf inverts keyMap with a linear search.
 */
#include "devices/keyboard/protocol/keyboard_keys.h"

#include <algorithm>

namespace whz {
namespace {

namespace km = keyboard_memory;

}  // namespace

int KeyboardKeyMaps::LogicalKeyOf(int physical) const {
  // Filler entries equal kNoLed, so rejecting indices at or above it stops a search from matching
  // unmapped keys.
  if (physical < 0 || physical >= km::kNoLed) return -1;
  const auto it = std::find(keyMap.begin(), keyMap.end(), static_cast<uint8_t>(physical));
  return it == keyMap.end() ? -1 : static_cast<int>(it - keyMap.begin());
}

KeyboardKeyMaps BuildKeyMaps(const uint8_t* keyTable, const uint8_t* ledTable, int keyCount) {
  KeyboardKeyMaps maps;
  // The clamp bounds the reads from both tables and the taken array; a negative count gives empty
  // maps.
  const int count = std::clamp(keyCount, 0, km::kMaxKeys);
  // Claimed entries can't be reused, so logical keys sharing a function get distinct physical
  // keys, with earlier logical keys chosen first.
  std::array<bool, km::kMaxKeys> taken{};
  for (size_t j = 0; j < km::kLogicalKeys; ++j) {
    for (int k = 0; k < count; ++k) {
      const uint8_t* entry = keyTable + static_cast<size_t>(k) * km::kKeyEntrySize;
      if (taken[static_cast<size_t>(k)] ||
          km::KeyEntry{entry[0], entry[1], entry[2]} != km::kDefaultFunctions[j]) {
        continue;
      }
      taken[static_cast<size_t>(k)] = true;
      maps.keyMap[j] = static_cast<uint8_t>(k);
      maps.ledMap[j] = ledTable[k];
      break;
    }
  }
  return maps;
}

CustomPage BuildCustomPage(const LedBank& leds, const KeyboardKeyMaps::Map& ledMap,
                           bool scaleByLevel) {
  CustomPage page{};
  for (size_t i = 0; i < ledMap.size(); ++i) {
    const size_t position = ledMap[i];
    if (position == km::kNoLed) continue;
    const LedColour c = UnpackLed(leds.Get(static_cast<int>(i)));
    const uint8_t channels[3] = {c.r, c.g, c.b};
    for (size_t n = 0; n < 3; ++n) {
      const size_t at = position * 3 + n;
      // Later channels lie even further out, so the loop stops.
      if (at >= page.size()) break;
      // Scaling example: channel 200 at level 128 gives 200*128>>8 = 100, and level 255 gives 199,
      // never the full value.
      page[at] = scaleByLevel ? static_cast<uint8_t>((channels[n] * c.level) >> 8) : channels[n];
    }
  }
  return page;
}

bool IsCustomGroup(int group, int groupCount) {
  return group >= 0 && group <= km::kMaxCustomGroup && group < groupCount;
}

void LoadCustomColours(LedBank& leds, const std::vector<Rgba>& colours) {
  for (size_t i = 0; i < colours.size(); ++i) {
    const Rgba& c = colours[i];
    leds.Set(static_cast<int>(i), PackLed(c.red, c.green, c.blue, c.alpha));
  }
}

std::vector<Rgba> CustomColoursOf(const LedBank& leds, int count) {
  std::vector<Rgba> out;
  // The count is clamped to the bank, so reads never go past the LED values.
  for (int i = 0; i < std::clamp(count, 0, leds.Count()); ++i) {
    const LedColour c = UnpackLed(leds.Get(i));
    out.push_back({c.r, c.g, c.b, c.level});
  }
  return out;
}

bool PaintLed(LedBank& leds, int key, uint8_t red, uint8_t green, uint8_t blue) {
  if (key < 0 || key >= leds.Count()) return false;
  // Only the colour changes; the existing level is unpacked and kept.
  leds.Set(key, PackLed(red, green, blue, UnpackLed(leds.Get(key)).level));
  return true;
}

}  // namespace whz
