// The settings image of the mouse pad and the headset on the wire, through their simulated
// firmware: the speed travels as 4 - speed, the device's own bytes (4, 9..20) go back as
// read, reads are at slot x 44 and writes at slot x 44 (pad) or slot x 64 (headset).

#include "devices/engine/settings_image.h"

#include <gtest/gtest.h>

#include "light_setting.h"
#include "sim/sim_backend.h"

namespace whz::test {
namespace {

namespace si = settings_image;

// One device kind under test: its simulated model, its image layout, the first of its own bytes in
// the factory image, and where slot 2 is written, 88 being 2 x 44 for the pad and 128 being 2 x 64
// for the headset.
struct ImageKind {
  const char* name;
  SimDeviceModel (*model)();
  SettingsImageLayout layout;
  uint8_t ownBytes;  // the factory image's bytes 9..20 start here
  uint32_t slot2WrittenAt;
};
void PrintTo(const ImageKind& kind, std::ostream* os) { *os << kind.name; }

const ImageKind kKinds[] = {
    {"pad", MousePadModel, kPadImageLayout, kSimPadOwnBytes, 88},
    {"headset", HeadsetModel, kHeadsetImageLayout, kSimHeadsetOwnBytes, 128},
};

class SettingsImageTest : public ::testing::TestWithParam<ImageKind> {
 protected:
  void SetUp() override {
    SetHidBackends({backend_});
    ASSERT_TRUE(channel_.OpenInterface(device_->CommandPath(), false));
  }
  void TearDown() override { SetHidBackends({}); }
  std::vector<uint8_t> Memory() {
    return device_->WithFirmware([](SimFirmware& f) { return f.Memory(MemoryRegion::Settings); });
  }
  void Poke(size_t at, std::vector<uint8_t> bytes) {
    device_->WithFirmware([&](SimFirmware& f) {
      // Writes straight into the firmware's settings memory, so no frames are recorded for it.
      std::copy(bytes.begin(), bytes.end(), f.Memory(MemoryRegion::Settings).begin() + static_cast<long>(at));
    });
  }
  std::vector<SimFrameRecord> Frames(uint8_t command) {
    std::vector<SimFrameRecord> out;
    for (const SimFrameRecord& f : device_->WithFirmware([](SimFirmware& fw) { return fw.Frames(); })) {
      if (f.command == command) out.push_back(f);
    }
    return out;
  }
  void ClearFrames() {
    device_->WithFirmware([](SimFirmware& f) { f.ClearFrames(); });
  }

  std::shared_ptr<SimBackend> backend_ = std::make_shared<SimBackend>(SimBackend::Clock::Virtual);
  // Declared after backend_ because members are initialised in declaration order, so the device
  // attaches to a backend that already exists.
  std::shared_ptr<SimDevice> device_ = backend_->Attach(GetParam().model(), "DEV1");
  CCommandChannel channel_;
  SettingsImageProtocol protocol_{channel_, GetParam().layout};
};

TEST_P(SettingsImageTest, OwnBytesAreCarriedAndSpeedIsInverted) {
  SettingsImage image{};
  ASSERT_EQ(protocol_.ReadImage(image), 1);
  EXPECT_EQ(image[si::kSpeedAt], 2) << "stored as 4 - 2";
  EXPECT_EQ(image[si::kDirectionAt], 1);
  EXPECT_EQ(image[si::kCarriedFrom], GetParam().ownBytes);
  // Bytes 9 to 20 are twelve consecutive values, so the last one is ownBytes + 11.
  EXPECT_EQ(image[si::kImageSize - 1], GetParam().ownBytes + 11);
  const std::vector<SimFrameRecord> reads = Frames(frame::kReadSettings);
  ASSERT_GE(reads.size(), 2u);
  // The first read fetches the single active-slot byte, and the second fetches the slot's image of
  // kReadLength bytes.
  EXPECT_EQ(reads[0].length, 1);
  EXPECT_EQ(reads[1].length, si::kReadLength);

  // The light panel's record: speed 1, its own direction 0; the device keeps its byte 4.
  ApplyLightToImage(Light(4, 3, 1, 0, 1, {9, 8, 7}), image);
  ClearFrames();
  ASSERT_EQ(protocol_.WriteImage(image, 0), 1);
  const std::vector<uint8_t> memory = Memory();
  // Slot 0, mode 4, brightness 3, speed 1 sent as 4 - 1 = 3, then the device's own direction 1
  // instead of the record's 0, multi-colour 1 and colour 9, 8, 7.
  const std::vector<uint8_t> expected = {0, 4, 3, 3, 1, 1, 9, 8, 7};
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), memory.begin()));
  for (size_t i = si::kCarriedFrom; i < si::kImageSize; ++i) {
    EXPECT_EQ(memory[i], GetParam().ownBytes + (i - si::kCarriedFrom)) << "byte " << i;
  }
  // The inversion happens only on the wire; the image in memory keeps speed 1.
  EXPECT_EQ(image[si::kSpeedAt], 1) << "the image keeps the speed itself";
  const auto writes = Frames(frame::kWriteSettings);
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].length, si::kImageSize);
  EXPECT_EQ(Frames(frame::kBeginSession).size(), 1u);
  EXPECT_EQ(Frames(frame::kEndSession).size(), 1u);

  SettingsImage again{};
  ASSERT_EQ(protocol_.ReadImage(again), 1);
  EXPECT_EQ(again, image) << "read back as written";
}

TEST_P(SettingsImageTest, SlotsAreReadAt44AndWrittenAtTheKindsStride) {
  Poke(0, {2});                                   // the device uses slot 2
  Poke(2 * si::kReadStride + si::kLightModeAt, {7, 1, 0});  // mode 7, brightness 1, speed 4
  SettingsImage image{};
  ASSERT_EQ(protocol_.ReadImage(image), 1);
  EXPECT_EQ(image[si::kActiveSlotAt], 2);
  EXPECT_EQ(image[si::kLightModeAt], 7);
  // The stored byte 0 decodes as 4 - 0 = 4.
  EXPECT_EQ(image[si::kSpeedAt], 4);
  EXPECT_EQ(Frames(frame::kReadSettings).back().offset, 2 * si::kReadStride);

  ClearFrames();
  ASSERT_EQ(protocol_.WriteImage(image, 2), 1);
  EXPECT_EQ(Frames(frame::kWriteSettings).at(0).offset, GetParam().slot2WrittenAt);
  // Writing speed 4 stores 4 - 4 = 0 at the kind's slot-2 offset.
  EXPECT_EQ(Memory()[GetParam().slot2WrittenAt + si::kSpeedAt], 0);
}

TEST_P(SettingsImageTest, FailedReadsAndWritesChangeNothing) {
  SettingsImage image{};
  image.fill(0x55);
  const SettingsImage untouched = image;
  struct Case {
    const char* name;
    SimFaultRule fault;
  };
  const Case cases[] = {
      {"slot read", {SimFault::NoReply, frame::kReadSettings}},
      {"image read", {SimFault::StatusFailed, frame::kReadSettings, 1}},
  };
  for (const Case& c : cases) {
    device_->WithFirmware([&](SimFirmware& f) { f.InjectFault(c.fault); });
    EXPECT_EQ(protocol_.ReadImage(image), 0) << c.name;
    EXPECT_EQ(image, untouched) << c.name;
  }
  // A slot number equal to kSlotCount is outside the memory, so the read is refused.
  Poke(0, {si::kSlotCount});  // a slot the memory does not have
  EXPECT_EQ(protocol_.ReadImage(image), 0);
  EXPECT_EQ(protocol_.WriteImage(image, -1), 0);

  device_->WithFirmware([](SimFirmware& f) { f.InjectFault({SimFault::StatusFailed, frame::kWriteSettings}); });
  EXPECT_EQ(protocol_.WriteImage(image, 0), 0) << "a failed write is not reported as success";

  // With the channel closed every call returns 0 and no write frame reaches the firmware.
  channel_.CloseInterface();
  ClearFrames();
  EXPECT_EQ(protocol_.ReadImage(image), 0);
  EXPECT_EQ(protocol_.WriteImage(image, 0), 0);
  EXPECT_EQ(protocol_.ReadDeviceState(), 0);
  EXPECT_TRUE(Frames(frame::kWriteSettings).empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, SettingsImageTest, ::testing::ValuesIn(kKinds),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(SettingsImageCodec, SpeedTravelsAsFourMinusSpeed) {
  // (byte on the device, speed in the image, byte sent back)
  const std::array<std::array<uint8_t, 3>, 6> cases = {{
      {4, 0, 4}, {3, 1, 3}, {2, 2, 2}, {1, 3, 1}, {0, 4, 0}, {9, 0, 4}}};
  // A stored byte above 4, such as 9, decodes as speed 0 and goes back as 4.
  for (const auto& [stored, speed, sent] : cases) {
    uint8_t read[si::kReadLength] = {};
    read[si::kSpeedAt] = stored;
    const SettingsImage image = DecodeSettingsImage(read);
    EXPECT_EQ(image[si::kSpeedAt], speed) << "stored " << int(stored);
    EXPECT_EQ(EncodeSettingsImage(image)[si::kSpeedAt], sent) << "stored " << int(stored);
  }
  SettingsImage fast{};
  // Speeds above 4 are encoded as speed 4 would be, giving 0.
  fast[si::kSpeedAt] = 7;  // from a hand-edited profile
  EXPECT_EQ(EncodeSettingsImage(fast)[si::kSpeedAt], 0) << "counts as 4";
}

}  // namespace
}  // namespace whz::test
