// The key tables: sizes fixed by the panel's combos, capture rows that a key press finds
// unambiguously, and the modifier option mapping.

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "devices/keys/key_tables.h"

namespace whz::keys {
namespace {

// The counts are compared exactly, so adding or removing a row in any table fails here before a
// combo index can come to select a different row.
TEST(KeyTablesTest, TablesHaveTheRowsTheCombosShow) {
  EXPECT_EQ(KeyboardTable().size(), 142u);
  EXPECT_EQ(MouseButtonTable().size(), 5u);
  EXPECT_EQ(DpiTable().size(), 3u);
  EXPECT_EQ(SystemTable().size(), 3u);
  EXPECT_EQ(MediaTable().size(), 18u);
  EXPECT_EQ(CombinationTable().size(), 11u);
  // Consumer usages are split low byte / high byte.
  EXPECT_EQ(MediaTable()[0].function, (KeyFunction{kTypeConsumer, 0x83, 0x01}));
  // Row 4 of the combinations is a keyboard key with the left Ctrl mask in p1 and the key in p2,
  // so a combination is stored as one modifier mask plus one key.
  EXPECT_EQ(CombinationTable()[4].function, (KeyFunction{kTypeKeyboard, kModLeftCtrl, 0x06}));
}

TEST(KeyTablesTest, EveryCaptureRowIsFoundByItsOwnScanCode) {
  // A set of (scan, extended) pairs: insert returns false on a repeat, so two capture rows sharing
  // a pair would fail here.
  std::set<std::pair<uint8_t, bool>> seen;
  for (int r = 0; r < kCaptureRows; ++r) {
    const KeyboardRow& row = KeyboardTable()[static_cast<size_t>(r)];
    EXPECT_TRUE(seen.insert({row.scan, row.extended}).second) << "row " << r << " shares its scan code";
    // Together with the uniqueness check, this makes FindCaptureRow a one-to-one lookup over rows
    // 0 to kCaptureRows - 1.
    EXPECT_EQ(FindCaptureRow(row.scan, row.extended), r);
    EXPECT_EQ(row.function.type, kTypeKeyboard) << r;
  }
  // Rows past the capture rows carry kNoScan, so no key press can resolve to them.
  for (int r = kCaptureRows; r < kKeyboardRows; ++r) EXPECT_EQ(KeyboardTable()[static_cast<size_t>(r)].scan, kNoScan);
  struct Case {
    uint32_t scan;
    bool extended;
    int row;
  };
  // The extended flag selects the row: 0x1D gives row 0 plain and row 4 extended. Pairs with no
  // row, a zero scan code and 0x1FF all give -1.
  for (const Case& c : {Case{0x1D, false, 0}, Case{0x1D, true, 4}, Case{0x2E, false, 10}, Case{0x1C, true, 91},
                        Case{0x4F, false, 92}, Case{0x4F, true, 80}, Case{0x45, false, 75}, Case{0x45, true, 86},
                        Case{0x2E, true, -1}, Case{0x00, false, -1}, Case{0x1FF, false, -1}}) {
    EXPECT_EQ(FindCaptureRow(c.scan, c.extended), c.row) << std::hex << c.scan << " " << c.extended;
  }
}

TEST(KeyTablesTest, RightModifiersShowAsTheLeftOnes) {
  const int options[kModifierRows] = {1, 2, 3, 4, 1, 2, 3, 4};
  for (int r = 0; r < kModifierRows; ++r) {
    // Options 1 to 4 repeat for rows 4 to 7, so each of those rows gets the same option as row r %
    // 4.
    EXPECT_EQ(ModifierOptionOfRow(r), options[r]) << r;
    // The option's bit is the left modifier's mask.
    EXPECT_EQ(ModifierBitOfOption(options[r]), KeyboardTable()[static_cast<size_t>(r % 4)].function.p1);
  }
  // Options outside 1 to 4 give no bit, so they add no modifier mask.
  EXPECT_EQ(ModifierBitOfOption(0), 0);
  EXPECT_EQ(ModifierBitOfOption(-1), 0);
  EXPECT_EQ(ModifierBitOfOption(5), 0);
}

}  // namespace
}  // namespace whz::keys
