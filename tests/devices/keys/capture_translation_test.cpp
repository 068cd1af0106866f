// The hook's key translation against the capture rows of the key table: each row a key press
// can be captured as is reached from exactly one Linux key code, and every code the hook names
// lands on a capture row with the same virtual-key code, or on none.

#include <gtest/gtest.h>

#include <map>

#include "devices/keys/key_tables.h"
#include "platform/hook/key_translation.h"

namespace whz::keys {
namespace {

TEST(CaptureTranslationTest, EveryCaptureRowIsReachedFromExactlyOneKeyCode) {
  std::map<int, std::vector<int>> codesOfRow;
  for (const EvdevKeyRow& key : HookTranslationTable()) {
    const int row = FindCaptureRow(key.scanCode, key.extended);
    if (row < 0) continue;
    codesOfRow[row].push_back(key.evdevCode);
    // Keys whose virtual-key code the table leaves open (0xFF) only need the scan code.
    const uint16_t vk = KeyboardTable()[static_cast<size_t>(row)].vk;
    if (vk != 0xFF) {
      EXPECT_EQ(key.vkCode, vk) << key.name << " -> row " << row;
    }
  }
  for (int row = 0; row < kCaptureRows; ++row) {
    EXPECT_EQ(codesOfRow[row].size(), 1u) << "row " << row << " " << KeyboardTable()[static_cast<size_t>(row)].name;
  }
}

}  // namespace
}  // namespace whz::keys
