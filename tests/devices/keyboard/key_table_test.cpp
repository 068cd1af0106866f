// Key maps against the simulated keyboard's shuffled table, a table that lacks a function and
// smaller key counts; the start-up read that fails half-way; the key table write.

#include "devices/keyboard/protocol/keyboard_keys.h"

#include "devices/keyboard/keyboard_fixture.h"
#include "sim/sim_devices.h"

namespace whz::test {
namespace {

namespace km = keyboard_memory;

km::KeyEntry EntryAt(const std::vector<uint8_t>& table, size_t physical) {
  return {table[physical * 3], table[physical * 3 + 1], table[physical * 3 + 2]};
}

// Physical keys no logical key takes are not used twice.
void ExpectDistinct(const KeyboardKeyMaps::Map& map) {
  std::vector<int> seen(256, 0);
  for (uint8_t k : map) {
    if (k == km::kNoLed) continue;
    EXPECT_EQ(++seen[k], 1) << "physical key " << int{k} << " taken twice";
  }
}

TEST_F(KeyboardTest, MapsFindEveryKeyInTheShuffledTable) {
  ASSERT_EQ(keyboard_.ReadDeviceState(), 1);
  const std::vector<uint8_t> table = Memory(MemoryRegion::KeyTable);
  const KeyboardKeyMaps& maps = keyboard_.Maps();
  for (size_t j = 0; j < km::kLogicalKeys; ++j) {
    const uint8_t k = maps.keyMap[j];
    ASSERT_NE(k, km::kNoLed) << "logical key " << j;
    EXPECT_EQ(EntryAt(table, k), km::kDefaultFunctions[j]) << "logical key " << j;
    EXPECT_EQ(maps.ledMap[j], SimKeyboardLedAt(k)) << "logical key " << j;
    EXPECT_EQ(maps.LogicalKeyOf(k), static_cast<int>(j));
  }
  ExpectDistinct(maps.keyMap);
  EXPECT_EQ(maps.keyMap[km::kFnKey], [] {
    for (int k = 0; k < kKeyboardKeyCount; ++k) {
      if (SimKeyboardLogicalKeyAt(k) == km::kFnKey) return k;
    }
    return -1;
  }());
  // Begin, information, 7 key-table chunks, 3 LED-table chunks (126 bytes), end.
  size_t ledBytes = 0;
  for (const SimFrameRecord& f : Frames(frame::kReadLightTable)) ledBytes += f.length;
  EXPECT_EQ(ledBytes, 126u);
  EXPECT_EQ(Frames().size(), 13u);
}

TEST(KeyboardKeyMaps, MissingFunctionsAndSmallTables) {
  // A factory table in logical order at physical k = j, LED position j + 1.
  std::vector<uint8_t> keys;
  std::vector<uint8_t> leds;
  for (size_t j = 0; j < km::kLogicalKeys; ++j) {
    const km::KeyEntry& f = km::kDefaultFunctions[j];
    keys.insert(keys.end(), {f.type, f.p1, f.p2});
    leds.push_back(static_cast<uint8_t>(j + 1));
  }
  keys.resize(km::kMaxKeys * 3, 0xEE);
  leds.resize(km::kMaxKeys, 0);

  std::vector<uint8_t> lacking = keys;
  lacking[5 * 3 + 2] = 0x99;  // F5 replaced by another function
  const KeyboardKeyMaps missing = BuildKeyMaps(lacking.data(), leds.data(), 126);
  EXPECT_EQ(missing.keyMap[5], km::kNoLed);
  EXPECT_EQ(missing.ledMap[5], km::kNoLed);
  EXPECT_EQ(missing.keyMap[6], 6);
  EXPECT_EQ(missing.LogicalKeyOf(5), -1);

  // Keys 20 and 104 share "no function": each takes a physical key of its own.
  const KeyboardKeyMaps whole = BuildKeyMaps(keys.data(), leds.data(), 126);
  EXPECT_EQ(whole.keyMap[20], 20);
  EXPECT_EQ(whole.keyMap[104], 104);
  ExpectDistinct(whole.keyMap);

  // 100 physical keys: logical keys found past them have no key and no LED (nothing
  // uninitialised, nothing written past the maps); 170 keys are the table's limit.
  const KeyboardKeyMaps small = BuildKeyMaps(keys.data(), leds.data(), 100);
  for (size_t j = 0; j < km::kLogicalKeys; ++j) {
    const bool inside = j < 100;
    EXPECT_EQ(small.keyMap[j], inside ? j : km::kNoLed) << j;
    EXPECT_EQ(small.ledMap[j], inside ? j + 1 : km::kNoLed) << j;
  }
  EXPECT_EQ(BuildKeyMaps(keys.data(), leds.data(), 400).keyMap, whole.keyMap);
  EXPECT_EQ(BuildKeyMaps(keys.data(), leds.data(), -3).keyMap, KeyboardKeyMaps().keyMap);
}

TEST_F(KeyboardTest, KeyCount100ReadsA100ByteLedTable) {
  Poke(MemoryRegion::DeviceInfo, km::kInfoKeyCountAt, {100});
  ASSERT_EQ(keyboard_.ReadDeviceState(), 1);
  size_t ledBytes = 0;
  for (const SimFrameRecord& f : Frames(frame::kReadLightTable)) ledBytes += f.length;
  EXPECT_EQ(ledBytes, 100u);
  EXPECT_EQ(keyboard_.KeyCount(), 100);
}

TEST_F(KeyboardTest, HalfReadTablesAreNeverWrittenBack) {
  // No good read yet: the key table is not written at all.
  Inject({SimFault::StatusFailed, frame::kReadKeyTable, 3});
  EXPECT_EQ(keyboard_.ReadDeviceState(), 0);
  EXPECT_FALSE(keyboard_.KeyTableValid());
  EXPECT_EQ(keyboard_.WriteKeyTable(std::vector<KeyAssignment>(126), 0), 0);
  EXPECT_TRUE(Frames(frame::kWriteKeyTable).empty());
  EXPECT_FALSE(device_->WithFirmware([](SimFirmware& f) { return f.InSession(); }))
      << "the session is ended after the failure";

  // A good read, then a re-read whose LED table fails: the good images and maps stay.
  ASSERT_EQ(keyboard_.ReadDeviceState(), 1);
  const KeyboardKeyMaps good = keyboard_.Maps();
  Poke(MemoryRegion::KeyTable, 0, std::vector<uint8_t>(60, 0x77));
  Inject({SimFault::StatusFailed, frame::kReadLightTable, 1});
  EXPECT_EQ(keyboard_.ReadDeviceState(), 0);
  EXPECT_EQ(keyboard_.Maps().keyMap, good.keyMap);
  const SimDeviceModel model = KeyboardModel();
  const std::vector<uint8_t>& factory =
      model.firmware.factory[static_cast<size_t>(MemoryRegion::KeyTable)];
  EXPECT_TRUE(std::equal(factory.begin(), factory.end(), keyboard_.KeyTableImage().begin()))
      << "the key table read before the LED table failed is not taken";
}

TEST_F(KeyboardTest, KeyTableWritePutsAssignmentsAtTheirPhysicalKeys) {
  Poke(MemoryRegion::KeyTable, 7 * 3, {0x55, 0x55, 0x55});  // this function is now lacking
  const int lacking = SimKeyboardLogicalKeyAt(7);
  ASSERT_EQ(keyboard_.ReadDeviceState(), 1);
  std::vector<KeyAssignment> list(km::kLogicalKeys);
  for (size_t j = 0; j < list.size(); ++j) {
    list[j].current = {0x20, 0x00, static_cast<uint8_t>(j)};
  }
  list.resize(120);  // a short list: keys past it keep their function
  ClearFrames();
  ASSERT_EQ(keyboard_.WriteKeyTable(list, 0), 1);
  const std::vector<uint8_t> table = Memory(MemoryRegion::KeyTable);
  EXPECT_EQ(keyboard_.Maps().keyMap[static_cast<size_t>(lacking)], km::kNoLed);
  for (int k = 0; k < kKeyboardKeyCount; ++k) {
    // The logical key at k (keys 20 and 104 share their function: whichever took k).
    const int j = keyboard_.Maps().LogicalKeyOf(k);
    km::KeyEntry expected{0x55, 0x55, 0x55};  // unmapped: as the table held it
    if (j >= 0) {
      expected = j < 120 ? km::KeyEntry{0x20, 0x00, static_cast<uint8_t>(j)}
                         : km::kDefaultFunctions[static_cast<size_t>(j)];
    }
    EXPECT_EQ(EntryAt(table, static_cast<size_t>(k)), expected) << "physical " << k;
  }
  // Information, then one session with the 378 bytes.
  size_t written = 0;
  for (const SimFrameRecord& f : Frames(frame::kWriteKeyTable)) written += f.length;
  EXPECT_EQ(written, 126u * 3);
  EXPECT_EQ(Frames().front().command, frame::kReadDeviceInfo);
}

TEST_F(KeyboardTest, FailedKeyTableWritesAreReported) {
  ASSERT_EQ(keyboard_.ReadDeviceState(), 1);
  const std::vector<KeyAssignment> list(km::kLogicalKeys);
  EXPECT_EQ(keyboard_.WriteKeyTable(list, 1), 0) << "only page 0";
  Inject({SimFault::StatusFailed, frame::kReadDeviceInfo});
  EXPECT_EQ(keyboard_.WriteKeyTable(list, 0), 0) << "information unreadable";
  Inject({SimFault::StatusFailed, frame::kWriteKeyTable, 2});
  EXPECT_EQ(keyboard_.WriteKeyTable(list, 0), 0) << "a chunk refused";
  Poke(MemoryRegion::DeviceInfo, km::kInfoKeyCountAt, {110});
  EXPECT_EQ(keyboard_.WriteKeyTable(list, 0), 0) << "the key count changed";
}

}  // namespace
}  // namespace whz::test
