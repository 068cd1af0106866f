// The key table: the map of the ten factory functions, the table written from the user's
// assignments, and the writes that must not happen.

#include "devices/mouse/mouse_fixture.h"
#include "sim/sim_devices.h"

namespace whz::test {
namespace {

namespace mm = mouse_memory;

using KeyMap = MouseProtocol::KeyMap;
// kNone is the map value for a factory function that no table entry holds.
constexpr int kNone = MouseProtocol::kKeyNotMapped;

// Flattens each entry into three bytes (type, p1, p2), the layout of the key table read from the
// mouse.
std::vector<uint8_t> TableOf(const std::vector<mm::KeyEntry>& entries) {
  std::vector<uint8_t> table;
  for (const mm::KeyEntry& e : entries) table.insert(table.end(), {e.type, e.p1, e.p2});
  return table;
}

// The factory functions in logical order, so entry i holds logical function i.
std::vector<mm::KeyEntry> Defaults() {
  return {mm::kDefaultFunctions.begin(), mm::kDefaultFunctions.end()};
}

// For each of the ten factory functions, BuildKeyMap gives the index of the first of the keyCount
// entries holding it, or kNone.
TEST(MouseKeyMap, FindsEachFactoryFunction) {
  std::vector<mm::KeyEntry> withoutCycle = Defaults();
  // Only logical 7 changes, so only map slot 7 becomes kNone.
  withoutCycle[7] = {0x20, 0x00, 0x04};  // a keyboard key instead of DPI cycle
  std::vector<mm::KeyEntry> twice = Defaults();
  // The front insert shifts every function up by one, so the middle button sits at 0 and 3. First
  // match wins, so slot 2 gets 0.
  twice.insert(twice.begin(), mm::kDefaultFunctions[2]);  // middle button at 0 and 3
  std::vector<mm::KeyEntry> many(mm::kMaxKeys, {0x20, 0, 0});
  // Of 170 entries only 169 holds function 9. The others are keyboard entries that match no
  // factory function.
  many[169] = mm::kDefaultFunctions[9];

  const struct {
    const char* name;
    std::vector<mm::KeyEntry> table;
    int keyCount;
    KeyMap expected;
  } cases[] = {
      {"factory order", Defaults(), 10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"one function missing", withoutCycle, 10, {0, 1, 2, 3, 4, 5, 6, kNone, 8, 9}},
      {"first match wins", twice, 11, {1, 2, 0, 4, 5, 6, 7, 8, 9, 10}},
      {"fewer keys than functions", Defaults(), 3, {0, 1, 2, kNone, kNone, kNone, kNone, kNone,
                                                    kNone, kNone}},
      {"170 keys, index 126 and up are real keys", many, 170,
       {kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, 169}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> table = TableOf(c.table);
    // Padded to a full block. Entries past keyCount are ignored, so in the "fewer keys" case
    // functions 3 to 9 are mapped to kNone even though they sit at 3 to 9.
    table.resize(CCommandChannel::kMaxBlockSize);
    EXPECT_EQ(MouseProtocol::BuildKeyMap(table.data(), c.keyCount), c.expected);
  }
}

std::vector<KeyAssignment> Assignments(uint8_t base) {
  std::vector<KeyAssignment> list(mm::kLogicalKeys);
  for (size_t j = 0; j < list.size(); ++j) {
    list[j].current = {0x20, 0, static_cast<uint8_t>(base + j)};
  }
  return list;
}

TEST_F(MouseTest, WriteOverlaysMappedKeysOnTheTableAsRead) {
  // The firmware's own order, without the DPI cycle function (logical 7).
  const size_t cyclePosition = 5;  // kSimMouseKeyOrder[5] == 7
  ASSERT_EQ(kSimMouseKeyOrder[cyclePosition], 7);
  // Physical position 5 gets another function before the read, so logical 7 has no physical key in
  // the default map.
  Poke(MemoryRegion::KeyTable, cyclePosition * 3, {0x30, 0xE9, 0x00});
  ASSERT_EQ(mouse_.ReadDeviceState(), 1);
  EXPECT_EQ(mouse_.KeyCount(), kMouseKeyCount);
  for (size_t k = 0; k < kSimMouseKeyOrder.size(); ++k) {
    const int logical = kSimMouseKeyOrder[k];
    // Every other logical function maps to the physical position k where the simulated firmware
    // keeps it.
    EXPECT_EQ(mouse_.DefaultKeyMap()[logical], logical == 7 ? kNone : static_cast<int>(k));
  }

  // Logical key j gets keyboard key base + j, so every written entry can be told apart.
  std::vector<KeyAssignment> list = Assignments(0x04);
  list[3].current = {0x70, 0x02, 0x00};  // bound to macro 2
  ClearFrames();
  // Each physical key gets the assignment of the logical function it held. Physical 5, mapped to
  // nothing, keeps the entry read from the mouse.
  ASSERT_EQ(mouse_.WriteKeyTable(list, 0), 1);
  EXPECT_EQ(Commands(), (std::vector<uint8_t>{frame::kReadDeviceInfo, frame::kBeginSession,
                                               frame::kWriteKeyTable, frame::kEndSession}));
  const std::vector<uint8_t> table = Memory(MemoryRegion::KeyTable);
  for (size_t k = 0; k < kSimMouseKeyOrder.size(); ++k) {
    const int logical = kSimMouseKeyOrder[k];
    const std::vector<uint8_t> entry(table.begin() + static_cast<long>(k * 3),
                                     table.begin() + static_cast<long>(k * 3 + 3));
    const KeyFunction& f = list[static_cast<size_t>(logical)].current;
    EXPECT_EQ(entry, (logical == 7 ? std::vector<uint8_t>{0x30, 0xE9, 0x00}
                                   : std::vector<uint8_t>{f.type, f.p1, f.p2}))
        << "physical " << k;
  }

  // After a failed macro download, keys bound to macros keep what the table held.
  ASSERT_EQ(mouse_.WriteKeyTable(list, 0, true), 1);
  // With the third argument true, logical 3, which is bound to macro 2 and sits at physical 0,
  // gets its factory function back. Physical 1 still gets logical 0's entry, whose p2 is byte 1 x
  // 3 + 2 = 5.
  const size_t macroKey = 0;  // kSimMouseKeyOrder[0] == 3
  const std::vector<uint8_t> after = Memory(MemoryRegion::KeyTable);
  const mm::KeyEntry& factory = mm::kDefaultFunctions[3];
  EXPECT_EQ(std::vector<uint8_t>(after.begin(), after.begin() + 3),
            (std::vector<uint8_t>{factory.type, factory.p1, factory.p2}));
  EXPECT_EQ(after[macroKey * 3 + 5], list[0].current.p2);  // physical 1 = logical 0 written
}

TEST_F(MouseTest, ShortListsWriteOnlyTheirKeys) {
  ASSERT_EQ(mouse_.ReadDeviceState(), 1);
  const std::vector<uint8_t> before = Memory(MemoryRegion::KeyTable);
  std::vector<KeyAssignment> list = Assignments(0x10);
  list.resize(2);
  // A list of two writes only logical 0 and 1, changing two entries of three bytes each.
  ASSERT_EQ(mouse_.WriteKeyTable(list, 0), 1);
  const std::vector<uint8_t> after = Memory(MemoryRegion::KeyTable);
  size_t changed = 0;
  for (size_t i = 0; i < after.size(); ++i) changed += after[i] != before[i];
  EXPECT_EQ(changed, 6u);  // the three bytes of two keys
}

TEST_F(MouseTest, NoTableIsWrittenWithoutACompleteRead) {
  const std::vector<uint8_t> factory = Memory(MemoryRegion::KeyTable);
  // With the key-table read unanswered, the read fails and leaves the table marked invalid. The
  // following write then returns 0 and sends nothing.
  Inject({SimFault::NoReply, frame::kReadKeyTable});
  EXPECT_EQ(mouse_.ReadDeviceState(), 0);
  EXPECT_FALSE(mouse_.KeyTableValid());
  ClearFrames();
  EXPECT_EQ(mouse_.WriteKeyTable(Assignments(0), 0), 0);
  EXPECT_TRUE(Frames().empty());
  EXPECT_EQ(Memory(MemoryRegion::KeyTable), factory);

  // A key count above 170 is refused before any table is read.
  Poke(MemoryRegion::DeviceInfo, mm::kInfoKeyCountAt, {171});
  // 171 keys is past the 170 the table can hold, so the read fails.
  EXPECT_EQ(mouse_.ReadDeviceState(), 0);

  // A complete read, then the mouse reports another key count: the image no longer fits.
  Poke(MemoryRegion::DeviceInfo, mm::kInfoKeyCountAt, {kMouseKeyCount});
  ASSERT_EQ(mouse_.ReadDeviceState(), 1);
  // After a complete read, the reported count changes to 12. Writes to page 0 and page 1 are both
  // refused, and the key table stays as the factory table throughout.
  Poke(MemoryRegion::DeviceInfo, mm::kInfoKeyCountAt, {12});
  EXPECT_EQ(mouse_.WriteKeyTable(Assignments(0), 0), 0);
  EXPECT_EQ(mouse_.WriteKeyTable(Assignments(0), 1), 0);  // only page 0 exists
  EXPECT_EQ(Memory(MemoryRegion::KeyTable), factory);
}

}  // namespace
}  // namespace whz::test
