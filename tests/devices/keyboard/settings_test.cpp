// The settings block: bytes against the layout for a table of profiles, decoding (speeds,
// every zone to its last byte), the simulated keyboard's factory block read back, a write read
// back, and failed reads that change nothing.

#include "devices/keyboard/protocol/keyboard_settings.h"

#include "devices/keyboard/keyboard_fixture.h"
#include "sim/sim_devices.h"

namespace whz::test {
namespace {

namespace km = keyboard_memory;
namespace lb = light_byte;

// A zone's eight bytes at base of a record.
void SetZone(LightSetting& r, size_t base, std::array<uint8_t, 8> zone) {
  // Copies the eight zone bytes into the record starting at base.
  for (size_t i = 0; i < zone.size(); ++i) r[base + i] = zone[i];
}

KeyboardSettingsSource Source(std::array<uint8_t, 8> main, std::array<uint8_t, 8> logo,
                              std::array<uint8_t, 8> strip) {
  // Each zone goes into its own record at that zone's offset; every other byte stays zero.
  KeyboardSettingsSource s;
  SetZone(s.records[kMainRecord], lb::kMainZone, main);
  SetZone(s.records[kLogoRecord], lb::kLogoZone, logo);
  SetZone(s.records[kStripRecord], lb::kStripZone, strip);
  return s;
}

// first is passed as the encoder's second argument and lands in byte 0 of the block, as the second
// case's {0, 2} shows.
struct EncodeCase {
  const char* name;
  KeyboardSettingsSource source;
  uint8_t first;
  // Expected bytes at their positions; every other byte of the 46 must be 0.
  std::vector<std::pair<size_t, uint8_t>> expected;
};

std::vector<EncodeCase> EncodeCases() {
  KeyboardSettingsSource every = Source({7, 3, 1, 1, 1, 10, 20, 30}, {24, 2, 0, 1, 0, 40, 50, 60},
                                        {5, 4, 4, 0, 1, 70, 80, 90});
  every.records[kMainRecord][lb::kZoneMode] = 3;
  every.records[kLogoRecord][lb::kLogoRgbOn] = 1;
  every.records[kMainRecord][lb::kLogoRgbOn] = 0;  // the logo record's flag is sent
  // Sets the seven system values and group 4. From these the case expects bytes 18 to 22, 25 and
  // 26.
  every.system = {33, 2, 1, 2, 1, 1, 3};
  every.customGroup = 4;

  KeyboardSettingsSource programModes = Source({25, 9, 9, 0, 0, 0, 0, 0}, {26, 0, 2, 0, 0, 0, 0, 0},
                                               {27, 0, 3, 0, 0, 0, 0, 0});
  programModes.system.pollingRate = 4;  // not an index: option 0
  programModes.system.scanDelay = 200;
  programModes.customGroup = -1;

  KeyboardSettingsSource highGroup = Source({24, 0, 4, 0, 0, 0, 0, 0}, {}, {1, 0, 0, 0, 0, 0, 0, 0});
  highGroup.customGroup = 128;  // would wrap onto another page
  // Speeds go out as 4 minus the speed: main speed 1 at byte 3 as 3, logo speed 0 at byte 29 as 4,
  // and strip speed 4 at byte 39 as 0. The main zone starts at byte 1, the logo at 27 and the
  // strip at 37.
  return {
      {"every field",
       every,
       0,
       {{1, 7}, {2, 3}, {3, 3}, {4, 1}, {5, 1}, {6, 10}, {7, 20}, {8, 30}, {18, 3}, {19, 1},
        {20, 1}, {21, 1}, {22, 2}, {25, 3}, {26, 4},
        {27, 24}, {28, 2}, {29, 4}, {30, 1}, {32, 40}, {33, 50}, {34, 60}, {36, 1},
        {37, 5}, {38, 4}, {39, 0}, {41, 1}, {42, 70}, {43, 80}, {44, 90}}},
      {"modes 25, 26, 27 go out as 0, speeds above 4 as 0, indexes out of range as 0",
       programModes,
       2,
       {{0, 2}, {2, 9}, {3, 0}, {27, 0}, {29, 2}, {37, 0}, {39, 1}}},
      {"mode 24 stays, speed 0 goes out as 4, group 128 as 0",
       highGroup,
       0,
       {{1, 24}, {3, 0}, {29, 4}, {37, 1}, {39, 4}}},
  };
}

TEST(KeyboardSettingsCodec, BytesFollowTheLayout) {
  for (const EncodeCase& c : EncodeCases()) {
    SCOPED_TRACE(c.name);
    // All 46 bytes are compared, so an unexpected nonzero byte fails as surely as a wrong one.
    const KeyboardSettingsBlock block = EncodeKeyboardSettings(c.source, c.first);
    KeyboardSettingsBlock expected{};
    for (auto [at, value] : c.expected) expected[at] = value;
    for (size_t i = 0; i < block.size(); ++i) EXPECT_EQ(block[i], expected[i]) << "byte " << i;
  }
}

TEST(KeyboardSettingsCodec, DecodeReadsEveryZoneToItsLastByte) {
  KeyboardSettingsBlock raw{};
  // Each byte holds 100 plus its index, so every decoded value names its position. The main zone
  // starts at byte 1, the logo at 27 and the strip at 37. logoOn is byte 36, customGroup 26, wFlag
  // 19, key6Flag 20 and winLock 21.
  for (size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<uint8_t>(100 + i);
  raw[km::kMainZoneAt + km::kZoneSpeed] = 4;    // speed 0
  raw[km::kLogoZoneAt + km::kZoneSpeed] = 0;    // speed 4
  raw[km::kStripZoneAt + km::kZoneSpeed] = 9;   // not a speed: 0, never 4 - 9
  const DecodedKeyboardSettings d = DecodeKeyboardSettings(raw);
  EXPECT_EQ(d.main, (KeyboardZone{101, 102, 0, 104, 105, 106, 107, 108}));
  EXPECT_EQ(d.logo, (KeyboardZone{127, 128, 4, 130, 131, 132, 133, 134}));
  EXPECT_EQ(d.strip, (KeyboardZone{137, 138, 0, 140, 141, 142, 143, 144}))
      << "the 6-LED zone's blue is the block's byte 44";
  EXPECT_EQ(d.logoOn, 136);
  EXPECT_EQ(d.customGroup, 126);
  EXPECT_EQ(d.wFlag, 119);
  EXPECT_EQ(d.key6Flag, 120);
  EXPECT_EQ(d.winLock, 121);
}

TEST(KeyboardSettingsCodec, DecodedZonesFillTheRecordsAndKeepProgramModes) {
  KeyboardLightRecords records{};
  records[kMainRecord][lb::kMode] = 26;  // the program's own: the keyboard reports it as 0
  records[kStripRecord][lb::kStripZone] = 25;
  records[kMainRecord][lb::kZoneMode] = 4;
  DecodedKeyboardSettings d;
  d.main = {0, 4, 1, 1, 0, 1, 2, 3};
  d.logo = {6, 3, 2, 0, 1, 4, 5, 6};
  d.strip = {0, 1, 3, 1, 1, 7, 8, 9};
  d.logoOn = 1;
  d.customGroup = 2;
  // A decoded main mode of 0 keeps the 26 the record held, and the strip record keeps its 25. The
  // logo zone and flag are copied into both the main and the logo record.
  ApplyDecodedKeyboard(d, records);
  EXPECT_EQ(ZoneOf(records[kMainRecord], lb::kMainZone), (KeyboardZone{26, 4, 1, 1, 0, 1, 2, 3}));
  EXPECT_EQ(records[kMainRecord][lb::kCustomGroup], 2);
  EXPECT_EQ(records[kMainRecord][lb::kZoneMode], 4) << "the zone mode is not read back";
  for (size_t r : {kMainRecord, kLogoRecord}) {
    EXPECT_EQ(ZoneOf(records[r], lb::kLogoZone), d.logo) << r;
    EXPECT_EQ(records[r][lb::kLogoRgbOn], 1) << r;
  }
  EXPECT_EQ(ZoneOf(records[kStripRecord], lb::kStripZone), (KeyboardZone{25, 1, 3, 1, 1, 7, 8, 9}));
  EXPECT_EQ(ZoneOf(records[kMainRecord], lb::kStripZone), (KeyboardZone{0, 1, 3, 1, 1, 7, 8, 9}))
      << "the main record held mode 0 there";
}

TEST_F(KeyboardTest, FactoryBlockReadsBackInEveryZone) {
  KeyboardSettingsReadout out;
  ASSERT_EQ(keyboard_.ReadSettings(out), 1);
  EXPECT_EQ(out.activeSlot, 0);
  // Factory values of the simulated keyboard's slot-0 block, with speeds already turned back from
  // their stored form.
  EXPECT_EQ(out.decoded.main, (KeyboardZone{3, 4, 2, 1, 1, 0, 128, 255}));
  EXPECT_EQ(out.decoded.logo, (KeyboardZone{5, 3, 3, 0, 1, 255, 64, 0}));
  EXPECT_EQ(out.decoded.strip, (KeyboardZone{2, 2, 1, 1, 0, 10, 200, 30}));
  EXPECT_EQ(out.decoded.logoOn, 1);
  EXPECT_EQ(out.decoded.customGroup, 1);
  EXPECT_EQ(out.decoded.key6Flag, 1);
  // Two reads: the slot byte, then 46 bytes at the slot.
  const std::vector<SimFrameRecord> reads = Frames(frame::kReadSettings);
  ASSERT_EQ(reads.size(), 2u);
  EXPECT_EQ(reads[0].length, 1);
  EXPECT_EQ(reads[1].length, km::kBlockLength);
}

TEST_F(KeyboardTest, WrittenBlockReadsBackAsWritten) {
  KeyboardSettingsSource source = Source({6, 2, 0, 0, 1, 9, 8, 7}, {4, 1, 4, 1, 0, 1, 2, 3},
                                         {26, 3, 2, 0, 0, 4, 5, 6});
  source.system = {0, 0, 1, 3, 1, 0, 2};
  source.customGroup = 3;
  // The slot byte says 1, so the block is written at kSlotSize, one slot size past the start of
  // the settings memory.
  Poke(MemoryRegion::Settings, 0, {1});  // the keyboard uses slot 1
  ASSERT_EQ(keyboard_.WriteSettings(EncodeKeyboardSettings(source, 1), 1), 1);
  const std::vector<uint8_t> memory = Memory(MemoryRegion::Settings);
  EXPECT_EQ(memory[km::kSlotSize + km::kPollingRateAt], 3);
  EXPECT_EQ(memory[km::kSlotSize + km::kScanDelayAt], 2);
  EXPECT_EQ(memory[km::kSlotSize + km::kMainZoneAt + km::kZoneSpeed], 4) << "speed 0 as 4";

  KeyboardSettingsReadout out;
  ASSERT_EQ(keyboard_.ReadSettings(out), 1);
  EXPECT_EQ(out.activeSlot, 1);
  EXPECT_EQ(out.decoded.main, (KeyboardZone{6, 2, 0, 0, 1, 9, 8, 7})) << "and read back as 0";
  EXPECT_EQ(out.decoded.logo, (KeyboardZone{4, 1, 4, 1, 0, 1, 2, 3}));
  // The strip was written with mode 26, which is sent as 0, so it reads back as 0.
  EXPECT_EQ(out.decoded.strip, (KeyboardZone{0, 3, 2, 0, 0, 4, 5, 6}));
  EXPECT_EQ(out.decoded.customGroup, 3);
  KeyboardSystemSettings system{500, 2, 0, 1, 0, 1, 1};
  // Compared with the input {500, 2, 0, 1, 0, 1, 1}, only the third, fifth and sixth values take
  // the keyboard's bytes.
  ApplyDecodedFlags(out.decoded, system);
  EXPECT_EQ(system, (KeyboardSystemSettings{500, 2, 1, 1, 1, 0, 1}))
      << "flags read back; rates and repeat values stay";
  // One session: begin, the 46 bytes in one chunk, end.
  const std::vector<SimFrameRecord> writes = Frames(frame::kWriteSettings);
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].offset, km::kSlotSize);
  EXPECT_EQ(writes[0].length, km::kBlockLength);
}

TEST_F(KeyboardTest, FailedReadsAndWritesChangeNothing) {
  KeyboardSettingsReadout out;
  out.activeSlot = 9;
  // After each failed read the readout's activeSlot is still 9, so a failure leaves the output
  // untouched.
  for (uint32_t skip : {0u, 1u}) {  // the slot byte's read, then the block's
    Inject({SimFault::StatusFailed, frame::kReadSettings, skip});
    EXPECT_EQ(keyboard_.ReadSettings(out), 0) << skip;
    EXPECT_EQ(out.activeSlot, 9) << skip;
  }
  // Slot byte 4 names no slot: the read fails, and a write to slot 4 is refused.
  Poke(MemoryRegion::Settings, 0, {4});  // no slot 4
  EXPECT_EQ(keyboard_.ReadSettings(out), 0);
  EXPECT_EQ(keyboard_.WriteSettings({}, 4), 0);
  Inject({SimFault::StatusFailed, frame::kWriteSettings});
  EXPECT_EQ(keyboard_.WriteSettings({}, 0), 0) << "a failed write is reported";
  // With the channel closed, both the write and the read report 0.
  channel_.SetOpen(false);
  EXPECT_EQ(keyboard_.WriteSettings({}, 0), 0);
  EXPECT_EQ(keyboard_.ReadSettings(out), 0);
}

}  // namespace
}  // namespace whz::test
