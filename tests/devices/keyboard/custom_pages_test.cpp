// Custom colour pages: the page bytes (keys without LED, positions past the page, level
// scaling), the groups a page may go to, one page write for many keys, and colours loaded
// while a light thread reads them.

#include <atomic>
#include <thread>

#include "devices/keyboard/keyboard_fixture.h"
#include "devices/keyboard/protocol/keyboard_keys.h"

namespace whz::test {
namespace {

namespace km = keyboard_memory;

TEST(KeyboardCustomPage, BytesAtEachKeysLedPosition) {
  LedBank leds;
  leds.SetCount(126);
  KeyboardKeyMaps::Map ledMap;
  ledMap.fill(km::kNoLed);
  struct Key {
    int logical;
    uint8_t position;
    LedColour colour;
  } keys[] = {
      {0, 0, {10, 20, 30, 255}},
      {1, 169, {40, 50, 60, 128}},  // the last position that fits whole: bytes 507..509
      {2, 170, {70, 80, 90, 255}},  // bytes 510, 511 and one past the page
      {3, 254, {1, 2, 3, 255}},     // wholly past the page: 762..764
      {4, km::kNoLed, {9, 9, 9, 255}},
  };
  // Each key's colour goes into bytes 3p to 3p + 2, where p is the key's LED position. Only the
  // bytes that fall inside the 512-byte page are written, and keys with kNoLed are skipped.
  for (const Key& k : keys) {
    leds.Set(k.logical, PackLed(k.colour.r, k.colour.g, k.colour.b, k.colour.level));
    ledMap[static_cast<size_t>(k.logical)] = k.position;
  }
  CustomPage expected{};
  expected[0] = 10, expected[1] = 20, expected[2] = 30;
  expected[507] = 40, expected[508] = 50, expected[509] = 60;
  expected[510] = 70, expected[511] = 80;
  // Without scaling the level is ignored, so key 1 at level 128 still gives 40, 50, 60.
  EXPECT_EQ(BuildCustomPage(leds, ledMap, false), expected);

  CustomPage scaled{};
  // With scaling each channel becomes channel * level >> 8. So 10 at level 255 gives 9, and 40 at
  // level 128 gives 20.
  scaled[0] = 10 * 255 >> 8, scaled[1] = 20 * 255 >> 8, scaled[2] = 30 * 255 >> 8;
  scaled[507] = 20, scaled[508] = 25, scaled[509] = 30;
  scaled[510] = 70 * 255 >> 8, scaled[511] = 80 * 255 >> 8;
  EXPECT_EQ(BuildCustomPage(leds, ledMap, true), scaled);
}

TEST(KeyboardCustomPage, GroupsAPageMayGoTo) {
  struct Case {
    int group, count;
    bool valid;
  } cases[] = {{0, 5, true}, {4, 5, true}, {5, 5, false}, {-1, 5, false},
               {127, 200, true}, {128, 200, false}, {-129, 200, false}};
  // A group is valid from 0 up to count - 1, and also no higher than 127. With count 200, group
  // 127 passes and 128 fails.
  for (const Case& c : cases) EXPECT_EQ(IsCustomGroup(c.group, c.count), c.valid) << c.group;
}

TEST_F(KeyboardTest, OnePageWriteForManyKeysAndNoneForNoGroup) {
  ASSERT_EQ(keyboard_.ReadDeviceState(), 1);
  LedBank leds;
  leds.SetCount(126);
  for (int key = 30; key < 50; ++key) ASSERT_TRUE(PaintLed(leds, key, 200, 100, 50));
  // Key 126 is outside the 126-LED bank, so PaintLed refuses it.
  EXPECT_FALSE(PaintLed(leds, 126, 1, 1, 1));
  const CustomPage page = BuildCustomPage(leds, keyboard_.Maps().ledMap, false);
  ClearFrames();

  // An invalid group returns 0 before anything is sent.
  for (int group : {-1, 5, 128}) EXPECT_EQ(keyboard_.WriteCustomPage(page, group, 5), 0) << group;
  EXPECT_TRUE(Frames().empty()) << "nothing sent for a group the keyboard cannot hold";

  ASSERT_EQ(keyboard_.WriteCustomPage(page, 3, 5), 1);
  const std::vector<SimFrameRecord> frames = Frames();
  // The page starts at group * 512 and goes out in 56-byte chunks. That makes ten frames, the last
  // one starting at 9 * 56 = 504.
  ASSERT_EQ(frames.size(), 10u) << "512 bytes in 56-byte chunks";
  EXPECT_EQ(frames.front().offset, 3 * 512);
  EXPECT_EQ(frames.back().offset, 3 * 512 + 504);
  const std::vector<uint8_t> memory = Memory(MemoryRegion::KeyLight);
  for (int key = 0; key < 126; ++key) {
    // Each key's red byte is at group * 512 + 3 * its LED position, and its blue byte is two bytes
    // after that.
    const size_t at = 3 * 512 + 3 * size_t{keyboard_.Maps().ledMap[static_cast<size_t>(key)]};
    const bool painted = key >= 30 && key < 50;
    EXPECT_EQ(memory[at], painted ? 200 : 0) << key;
    EXPECT_EQ(memory[at + 2], painted ? 50 : 0) << key;
  }
  // The block write at index 4 is made to fail, and the page write reports 0.
  Inject({SimFault::StatusFailed, frame::kWriteKeyLightBlock, 4});
  EXPECT_EQ(keyboard_.WriteCustomPage(page, 0, 5), 0) << "a failed chunk is reported";
}

TEST(KeyboardCustomColours, LoadedWhileALightThreadReadsThem) {
  LedBank leds;
  leds.SetCount(126);
  std::atomic<bool> stop{false};
  // This thread acts as the light thread. It reads every LED and writes LED 0 while the colours
  // are loaded 200 times.
  std::thread reader([&] {
    uint32_t sum = 0;
    while (!stop.load()) {
      for (int i = 0; i < 126; ++i) sum += leds.Get(i);
      leds.Set(0, sum);  // the light thread writes too
    }
  });
  const std::vector<Rgba> colours(126, Rgba{1, 2, 3, 255});
  for (int round = 0; round < 200; ++round) LoadCustomColours(leds, colours);
  stop.store(true);
  reader.join();
  EXPECT_EQ(leds.Count(), 126);
  const std::vector<Rgba> back = CustomColoursOf(leds, 200);
  ASSERT_EQ(back.size(), 126u);
  // LED 0 is overwritten by the reader thread, so the check reads LED 125, which only the loads
  // write.
  EXPECT_EQ(back[125], (Rgba{1, 2, 3, 255}));
}

}  // namespace
}  // namespace whz::test
