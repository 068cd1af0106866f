// The settings block: bytes against the layout for a table of profiles, the write's frames,
// the block read back from the simulated mouse, and the failures of reads and writes.

#include "devices/mouse/protocol/mouse_settings.h"

#include "devices/engine/light_setting.h"
#include "devices/mouse/mouse_fixture.h"
#include "devices/mouse/protocol/dpi.h"

namespace whz::test {
namespace {

namespace mm = mouse_memory;
namespace lb = light_byte;

// One input to EncodeMouseSettings together with the block bytes it must produce.
struct EncodeCase {
  const char* name;
  MouseSettingsSource source;
  MouseSettingsFrame frame;
  // Expected bytes at their positions; every other byte of the 66 must be 0.
  std::vector<std::pair<size_t, uint8_t>> expected;
};

// Worked numbers from these cases. Speed goes out inverted: speed 1 becomes 3, and speed 0 becomes
// 4. Width 1920 (0x0780) lands low byte first as 0x80 and 0x07 at 60 and 61, and 1080 (0x0438)
// lands as 0x38 and 0x04. Stage 2 starts at byte 32, and its X 0x0120 becomes 0x20 and 0x01 at 34
// and 35. Preset "b" appears as 6 then 5 at 64 and 65, while "x", with 0 in its third field,
// leaves those bytes zero. In the third case, 70000 is held at 0xFFFF and -5 at 0.
std::vector<EncodeCase> EncodeCases() {
  const DpiStage stage0{1, 0, 8, 8, 255, 0, 0};
  const DpiStage stage2{1, 1, 0x0120, 0x0134, 1, 2, 3};
  MouseSettingsSource full;
  full.light = Light(4, 3, 1, 1, 1, {10, 20, 30});
  full.system.reportRate = 3;
  full.activeDpiStage = 2;
  full.stages = {stage0, {}, stage2, {}, {}, DpiStage{1, 1, 9, 9, 9, 9, 9}};  // sixth ignored
  full.presets = {{7, 8, 0, "a"}, {5, 6, 1, "b"}, {1, 2, 1, "c"}};
  MouseSettingsSource customMode;
  customMode.light = Light(12, 9, 9, 0, 0, {0, 0, 0});  // a program mode, levels out of range
  customMode.system.reportRate = 7;
  customMode.activeDpiStage = 9;
  return {
      {"every field",
       full,
       {0, 1, 1920, 1080},
       {{1, 4}, {2, 3}, {3, 3}, {4, 1}, {5, 1}, {6, 10}, {7, 20}, {8, 30}, {11, 3}, {12, 2},
        {14, 1}, {16, 8}, {18, 8}, {20, 255},
        {32, 1}, {33, 1}, {34, 0x20}, {35, 0x01}, {36, 0x34}, {37, 0x01}, {38, 1}, {39, 2},
        {40, 3}, {59, 1}, {60, 0x80}, {61, 0x07}, {62, 0x38}, {63, 0x04}, {64, 6}, {65, 5}}},
      {"speed 0 and 4, no stages, no preset",
       {Light(0, 0, 0, 0, 0, {0, 0, 0}), {}, 0, {}, {{3, 4, 0, "x"}}},
       {0, 1, 0, 0},
       {{3, 4}, {59, 1}}},
      {"mode 12 goes out as 0, indexes out of range as 0, sizes limited",
       customMode,
       {0, 1, 70000, -5},
       {{2, 9}, {3, 0}, {59, 1}, {60, 0xFF}, {61, 0xFF}}},
  };
}

TEST(MouseSettingsCodec, BytesFollowTheLayout) {
  // All kWriteLength bytes are compared, so any stray non-zero byte outside the expected list
  // fails and reports its index.
  for (const EncodeCase& c : EncodeCases()) {
    SCOPED_TRACE(c.name);
    const MouseSettingsBlock block = EncodeMouseSettings(c.source, c.frame);
    MouseSettingsBlock expected{};
    for (auto [at, value] : c.expected) expected[at] = value;
    for (size_t i = 0; i < mm::kWriteLength; ++i) EXPECT_EQ(block[i], expected[i]) << "byte " << i;
  }
}

// The decoded fields run mode, brightness, speed, multicolour, red, green, blue and stage. A raw
// speed of 3 decodes back to 1, and a value outside the carried range decodes as 0, as does a
// stage number above the last.
TEST(MouseSettingsCodec, DecodeInvertsSpeedAndKeepsStage) {
  MouseSettingsBlock raw{};
  raw[mm::kLightModeAt] = 5;
  raw[mm::kBrightnessAt] = 2;
  raw[mm::kSpeedAt] = 3;
  raw[mm::kMultiColourAt] = 1;
  raw[mm::kRedAt] = 7;
  raw[mm::kActiveDpiStageAt] = 4;
  EXPECT_EQ(DecodeMouseSettings(raw), (DecodedMouseSettings{5, 2, 1, 1, 7, 0, 0, 4}));
  raw[mm::kSpeedAt] = 200;            // not a speed the block can carry
  raw[mm::kActiveDpiStageAt] = 17;    // not a stage
  const DecodedMouseSettings odd = DecodeMouseSettings(raw);
  EXPECT_EQ(odd.speed, 0);
  EXPECT_EQ(odd.activeDpiStage, 0);
}

// The same block is written once over the cable and once in slow (receiver) mode. The 66 bytes go
// out as chunks of 56 and 10 between the begin and end frames.
TEST_F(MouseTest, WriteSendsTwoChunksInOneSessionAndReadsBack) {
  MouseSettingsSource source;
  source.light = Light(2, 4, 1, 0, 0, {1, 2, 3});
  source.activeDpiStage = 2;
  source.stages = {{1, 0, 8, 8, 0, 0, 0}, {1, 0, 16, 16, 0, 0, 0}, {1, 0, 33, 33, 9, 8, 7}};
  for (bool slow : {false, true}) {
    SCOPED_TRACE(slow ? "receiver" : "cable");
    channel_.SetSlowMode(slow);
    ClearFrames();
    const MouseSettingsBlock block = EncodeMouseSettings(source, {0, 1, 2560, 1440});
    ASSERT_EQ(mouse_.WriteSettings(block, 0), 1);

    std::vector<std::tuple<uint8_t, uint16_t, uint8_t>> sent;
    for (const SimFrameRecord& f : Frames()) {
      if (f.command != frame::kCheckLink) sent.emplace_back(f.command, f.offset, f.length);
    }
    // The second write chunk continues the first, so it gets no link check of its own; that is why
    // slow mode adds three checks for four primitives.
    const std::vector<std::tuple<uint8_t, uint16_t, uint8_t>> expected = {
        {frame::kBeginSession, 0, 0},
        {frame::kWriteSettings, 0, 56},
        {frame::kWriteSettings, 56, 10},
        {frame::kEndSession, 0, 0}};
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(Frames().size(), slow ? 7u : 4u);  // a link check before each of 3 primitives

    const std::vector<uint8_t> memory = Memory(MemoryRegion::Settings);
    // Only the written length is compared, because the settings region holds more than one block.
    EXPECT_TRUE(std::equal(block.begin(), block.begin() + mm::kWriteLength, memory.begin()));
    EXPECT_EQ(memory[mm::kSpeedAt], 3);  // speed 1

    MouseSettingsReadout readout;
    ASSERT_EQ(mouse_.ReadSettings(readout), 1);
    // The readout decodes mode 2, brightness 4, speed 1, single colour, colour 1, 2, 3, and the
    // active stage 2 that the encoder wrote.
    EXPECT_EQ(readout.decoded, (DecodedMouseSettings{2, 4, 1, 0, 1, 2, 3, 2}));
    EXPECT_EQ(readout.raw[mm::kDpiStagesAt + 2 * mm::kDpiStageSize + 2], 33);
  }
  EXPECT_EQ(Violations(), 0u);
}

// Four failure paths, each returning 0. A failed write status still ends the session. A link that
// drops at the first check sends nothing more. Slot kSlotCount lies past the last slot. A closed
// channel sends no frame at all.
TEST_F(MouseTest, WriteFailuresAreReported) {
  const MouseSettingsBlock block{};
  Inject({SimFault::StatusFailed, frame::kWriteSettings});
  EXPECT_EQ(mouse_.WriteSettings(block, 0), 0);
  EXPECT_EQ(Commands().back(), frame::kEndSession);  // the session is still closed

  ClearFrames();
  channel_.SetSlowMode(true);
  Inject({SimFault::LinkDown, frame::kCheckLink});
  EXPECT_EQ(mouse_.WriteSettings(block, 0), 0);
  EXPECT_EQ(Commands(), std::vector<uint8_t>{frame::kCheckLink});  // nothing after the check

  channel_.SetSlowMode(false);
  EXPECT_EQ(mouse_.WriteSettings(block, mm::kSlotCount), 0);
  channel_.SetOpen(false);
  ClearFrames();
  EXPECT_EQ(mouse_.WriteSettings(block, 0), 0);
  EXPECT_TRUE(Frames().empty());
}

TEST_F(MouseTest, FailedReadChangesNothing) {
  // Byte 0 of the settings region picks the slot, and slot 1's block starts kSlotSize bytes in, so
  // this mode byte belongs to slot 1.
  Poke(MemoryRegion::Settings, 0, {1});  // the mouse uses slot 1
  Poke(MemoryRegion::Settings, mm::kSlotSize + mm::kLightModeAt, {6});
  MouseSettingsReadout readout;
  ASSERT_EQ(mouse_.ReadSettings(readout), 1);
  EXPECT_EQ(mouse_.ActiveSlot(), 1);
  EXPECT_EQ(readout.decoded.mode, 6);

  Poke(MemoryRegion::Settings, 0, {2});
  // The fault hits the second read-settings frame; the slot 2 poked above is then not adopted, and
  // the caller's readout keeps its 99.
  Inject({SimFault::NoReply, frame::kReadSettings, 1});  // the block read fails
  MouseSettingsReadout untouched;
  untouched.decoded.mode = 99;
  EXPECT_EQ(mouse_.ReadSettings(untouched), 0);
  EXPECT_EQ(mouse_.ActiveSlot(), 1);
  EXPECT_EQ(untouched.decoded.mode, 99);

  Poke(MemoryRegion::Settings, 0, {9});  // a slot the memory does not have
  EXPECT_EQ(mouse_.ReadSettings(untouched), 0);
  EXPECT_EQ(mouse_.ActiveSlot(), 1);
}

// The step is 50 and the little-endian maximum slider is 0x0208, which is 520, so the maximum DPI
// is 520 × 50 = 26000. A 100 DPI minimum gives a lowest slider of 2. 1630 / 50 = 32.6 rounds to
// slider 33, which is 1650 DPI. With no reported step, slider and DPI pass through unchanged.
TEST(MouseDpi, LimitsSnapAndNeverDivideByZero) {
  DeviceInfoRecord info;
  info.bytes[mm::kInfoDpiStepAt] = 50;
  info.bytes[mm::kInfoMaxSliderAt] = 0x08;  // 520
  info.bytes[mm::kInfoMaxSliderAt + 1] = 0x02;
  info.bytes[mm::kInfoMinDpiAt] = 100;
  const DpiLimits limits = DpiLimits::FromDeviceInfo(info);
  EXPECT_EQ(limits.MaxDpi(), 26000u);
  EXPECT_EQ(limits.SnapSlider(0), 2);  // 100 DPI
  EXPECT_EQ(limits.SnapSlider(900), 520);
  EXPECT_EQ(limits.SliderOfDpi(20), 2);     // raised to the lowest DPI
  EXPECT_EQ(limits.SliderOfDpi(1630), 33);  // nearest step
  EXPECT_EQ(limits.DpiOfSlider(33), 1650u);

  const DpiLimits unknown{};  // a device that reported no step and no range
  EXPECT_EQ(unknown.SliderOfDpi(1600), 1600);
  EXPECT_EQ(unknown.DpiOfSlider(7), 7u);
}

}  // namespace
}  // namespace whz::test
