// The keyboard page over the simulated keyboard: the first read shows the keyboard's three
// zones on the lighting tabs and stores them in the profile, a change made on the keyboard
// comes back through its notification, custom colours go to the keyboard in one page write
// and into the profile, the settings block carries the settings page's values, and the
// keyboard never receives a live LED frame.

#include "devices/keyboard_page_fixture.h"
#include "sim/sim_keyboard.h"

namespace whz::test {
namespace {

namespace km = keyboard_memory;
namespace lb = light_byte;

using KeyboardPageTest = KeyboardPageFixture;

TEST_F(KeyboardPageTest, FirstReadShowsEveryZoneAndKeepsItInTheProfile) {
  const LightSetting main = page_->GetLightRecord();
  EXPECT_EQ(main[lb::kMode], 3);
  EXPECT_EQ(main[lb::kBlue], 255);
  EXPECT_EQ(main[lb::kCustomGroup], 1);
  EXPECT_EQ(page_->GetLightRecord2()[lb::kLogoZone + lb::kMode], 5);
  EXPECT_EQ(page_->GetLightRecord2()[lb::kLogoZone + lb::kSpeed], 3);
  EXPECT_EQ(page_->GetLightRecord3()[lb::kStripZone + lb::kGreen], 200);
  // The lighting tabs show the records of their zones.
  EXPECT_EQ(Panel().GetMode(0), 3);
  EXPECT_EQ(Panel().GetMode(1), 5);
  EXPECT_EQ(Panel().GetMode(2), 2);
  EXPECT_EQ(Panel().GetSpeed(2), 1);
  EXPECT_TRUE(Panel().GetLogoRgb());
  // And the profile holds them (the flags too), so a restart shows the same.
  EXPECT_EQ(page_->Profile().GetLogoLightSetting()[lb::kLogoZone + lb::kRed], 255);
  EXPECT_EQ(page_->Profile().GetKeyboardSystem().key6Flag, 1);
  BuildPage();
  EXPECT_EQ(Panel().GetMode(1), 5);
}

TEST_F(KeyboardPageTest, ChangeOnTheKeyboardComesBackThroughItsNotification) {
  ASSERT_TRUE(page_->OpenEventChannel(device_->EventPath()));
  const int mode = CycleSimKeyboardMode(*device_);
  ASSERT_GT(mode, 0);
  for (int i = 0; i < 200 && page_->GetLightRecord()[lb::kMode] != mode; ++i) QTest::qWait(10);
  EXPECT_EQ(page_->GetLightRecord()[lb::kMode], mode);
  EXPECT_EQ(Panel().GetMode(0), mode);
  EXPECT_EQ(page_->Profile().GetLightSetting()[lb::kMode], mode);
}

TEST_F(KeyboardPageTest, FnKeyFollowsTheFunctionState) {
  const auto& keys = page_->KeyButtons();
  ASSERT_NE(keys[km::kFnKey], nullptr);
  page_->ShowFunctionState(2);
  EXPECT_FALSE(keys[km::kFnKey]->IsEnabled());
  page_->ShowFunctionState(3);
  EXPECT_FALSE(keys[km::kFnKey]->IsEnabled()) << "other states leave it";
  page_->ShowFunctionState(1);
  EXPECT_TRUE(keys[km::kFnKey]->IsEnabled());
}

TEST_F(KeyboardPageTest, PaintedKeysGoToTheKeyboardInOnePageAndIntoTheProfile) {
  std::vector<int> keys;
  for (int k = 30; k < 50; ++k) keys.push_back(k);
  EXPECT_EQ(page_->PaintKeys(keys), 0) << "outside mode 20 nothing is painted";

  EnterCustomMode({200, 100, 50});
  Firmware([](SimFirmware& f) { f.ClearFrames(); });
  ASSERT_EQ(page_->PaintKeys(keys), 1);
  const std::vector<SimFrameRecord> pages = Frames(frame::kWriteKeyLightBlock);
  ASSERT_EQ(pages.size(), 10u) << "20 keys, one page";
  EXPECT_EQ(pages.front().offset, 2 * km::kLightPageSize);
  const std::vector<uint8_t> light = Memory(MemoryRegion::KeyLight);
  const KeyboardKeyMaps maps = page_->Keys().KeyMaps();
  for (int key : {30, 49}) {
    const size_t at = 2 * km::kLightPageSize + 3 * size_t{maps.ledMap[static_cast<size_t>(key)]};
    EXPECT_EQ(light[at], 200) << key;
    EXPECT_EQ(light[at + 2], 50) << key;
  }
  const std::vector<Rgba> stored = page_->Profile().GetCustomLightColours(2, 126);
  EXPECT_EQ(stored[30], (Rgba{200, 100, 50, 255}));
  EXPECT_EQ(stored[29], (Rgba{0, 255, 0, 255})) << "the factory colour of group 2's unpainted key";

  // Dark all over: the page is written and the profile follows.
  page_->FillCustomColours(false);
  EXPECT_EQ(page_->Profile().GetCustomLightColours(2, 126)[30], (Rgba{0, 0, 0, 255}));
  // No group chosen: nothing is painted, sent or stored.
  Panel().SetCustomGroup(-1);
  Firmware([](SimFirmware& f) { f.ClearFrames(); });
  EXPECT_EQ(page_->PaintKey(31), 0);
  page_->FillCustomColours(true);
  EXPECT_TRUE(Frames(frame::kWriteKeyLightBlock).empty());
}

TEST_F(KeyboardPageTest, SettingsPageValuesTravelInTheSettingsBlock) {
  ASSERT_TRUE(page_->ApplyPollingRate(1));
  ASSERT_TRUE(page_->ApplyScanDelay(3));
  EXPECT_FALSE(page_->ApplyScanDelay(4));
  ASSERT_TRUE(page_->ApplyRepeatDelay(2));
  ASSERT_EQ(page_->WriteDeviceSettings(0, 0, 1, 0, 0), 1);
  const std::vector<uint8_t> block = Memory(MemoryRegion::Settings);
  EXPECT_EQ(block[km::kPollingRateAt], 1);
  EXPECT_EQ(block[km::kScanDelayAt], 3);
  EXPECT_EQ(block[km::kKey6FlagAt], 1) << "the flag read from the keyboard goes back as it was";
  EXPECT_EQ(block[km::kMainZoneAt], 3);
  EXPECT_EQ(block[km::kLogoZoneAt], 5);
  auto* label = static_cast<CLabelUI*>(page_->FindSubControl("repeat_delay_time_label1")->GetInterface("Label"));
  ASSERT_NE(label, nullptr);
  EXPECT_NE(label->GetText().find("750ms"), std::string::npos) << label->GetText();
  EXPECT_EQ(page_->Profile().GetKeyboardSystem().repeatDelay, 2);
}

TEST_F(KeyboardPageTest, PreviewRunsWithoutSendingFrames) {
  // The page shown for a while with the item's 50 ms preview timer and light control on: the
  // keyboard is told (NotifyLightControl) and never sent a frame (checked at the end of every
  // test of this file).
  page_->SetLightControl(true);
  EXPECT_EQ(Firmware([](SimFirmware& f) { return f.CommandCount(frame::kNotifyLightControl); }), 1u);
  for (int i = 0; i < 40; ++i) {
    page_->SendLightFrame();
    page_->RefreshZonePreviewA();
    page_->RefreshZonePreviewB();
    QTest::qWait(50);
  }
  // The key caps show the LED values of their logical keys (the thread stopped, so that no step
  // falls between showing and reading).
  page_->StopLightThread();
  page_->SendLightFrame();
  for (int key : {0, 64, 125}) {
    const LedColour v = UnpackLed(page_->GetLedValue(key));
    EXPECT_EQ(page_->KeyButtons()[static_cast<size_t>(key)]->GetLightColor(),
              uint32_t{v.r} << 16 | uint32_t{v.g} << 8 | v.b) << key;
  }
}

TEST_F(KeyboardPageTest, KeysBoundToMissingMacrosGetTheirFactoryFunctionBackOnTheKeyboard) {
  std::vector<KeyAssignment> keys = page_->GetKeyList();
  ASSERT_EQ(keys.size(), km::kLogicalKeys);
  keys[30].current = {0x70, 3, 0};  // macro 3: the user's macro list has none
  keys[31].current = {0x20, 0x00, 0x04};
  page_->Profile().SetKeyList(keys);
  page_->SaveProfile();
  page_->LoadProfile();
  ASSERT_EQ(page_->WriteKeyAssignments(), 1);
  page_->ValidateMacroBindings();
  EXPECT_EQ(page_->GetKeyList()[30].current, page_->GetKeyList()[30].defaults);
  EXPECT_EQ(page_->GetKeyList()[31].current, (KeyFunction{0x20, 0x00, 0x04})) << "other keys stay";
  const std::vector<uint8_t> table = Memory(MemoryRegion::KeyTable);
  const KeyboardKeyMaps maps = page_->Keys().KeyMaps();
  const size_t k30 = maps.keyMap[30], k31 = maps.keyMap[31];
  EXPECT_EQ((km::KeyEntry{table[k30 * 3], table[k30 * 3 + 1], table[k30 * 3 + 2]}), km::kDefaultFunctions[30]);
  EXPECT_EQ((km::KeyEntry{table[k31 * 3], table[k31 * 3 + 1], table[k31 * 3 + 2]}), (km::KeyEntry{0x20, 0x00, 0x04}));
}

}  // namespace
}  // namespace whz::test
