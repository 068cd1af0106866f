// The keyboard page's controls through the routing table, over the simulated keyboard: each
// lighting tab edits its own zone (in the record, the profile file and the keyboard's settings
// block), the keyboard's own lighting controls, the custom colours by click and rubber band,
// the settings page, and what survives a restart of the page.

#include <QTest>

#include <functional>

#include "app/fake_route_host.h"
#include "controls/custom_controls.h"
#include "devices/keyboard_page_fixture.h"
#include "profile/json_file.h"
#include "ui/list_controls.h"

namespace whz {
namespace {

namespace km = keyboard_memory;
namespace lb = light_byte;

// Wires the routing host to the keyboard page in the same way as the key tests. Block returns the
// keyboard's settings block from simulated memory, and the helpers look up controls by name
// together with their interface.
class KeyboardRoutesTest : public test::KeyboardPageFixture {
 protected:
  void SetUp() override {
    KeyboardPageFixture::SetUp();
    host_.device = page_;
    pm_.AddNotifier(&host_);
  }
  void TearDown() override {
    pm_.RemoveNotifier(&host_);
    KeyboardPageFixture::TearDown();
  }
  std::vector<uint8_t> Block() { return Memory(MemoryRegion::Settings); }
  CComboUI* Combo(const std::string& name) { return Control<CComboUI>(name, "Combo"); }
  CSliderUI* Slider(const std::string& name) { return Control<CSliderUI>(name, "Slider"); }

  test::FakeHost host_;
};

TEST_F(KeyboardRoutesTest, EachLightingTabEditsItsOwnZone) {
  // Each case makes one control change and names the byte it should set, both in its lighting
  // record and in the settings block, with the value expected in each.
  struct Case {
    const char* what;
    std::function<void()> act;
    std::function<uint8_t()> record;  // the changed byte in its record
    uint8_t recordValue;
    size_t wireByte;  // in the keyboard's settings block
    uint8_t wireValue;
  } cases[] = {
      {"main mode", [this] { Combo("light_combo_modeSelect")->SelectItem(11, true); },
       [this] { return page_->GetLightRecord()[lb::kMode]; }, 11, km::kMainZoneAt, 11},
      {"logo tab speed (4 - speed on the wire)", [this] { Slider("LightTab1_deng_speed_slider")->SetValue(1, true); },
       [this] { return page_->GetLightRecord2()[lb::kLogoZone + lb::kSpeed]; }, 1, km::kLogoZoneAt + km::kZoneSpeed, 3},
      {"logo tab mode", [this] { Combo("LightTab1_light_combo_modeSelect")->SelectItem(4, true); },
       [this] { return page_->GetLightRecord2()[lb::kLogoZone + lb::kMode]; }, 4, km::kLogoZoneAt, 4},
      {"strip tab brightness", [this] { Slider("LightTab2_deng_light_slider")->SetValue(2, true); },
       [this] { return page_->GetLightRecord3()[lb::kStripZone + lb::kBrightness]; }, 2,
       km::kStripZoneAt + km::kZoneBrightness, 2},
  };
  // The cases run in order on one page, so each change stays in place. The main-mode case runs
  // first, and its value is checked again after the loop.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.act();
    EXPECT_EQ(c.record(), c.recordValue);
    // Record and wire values match except for speed: slider value 1 is kept as 1 in the record but
    // written as 4 - 1 = 3 in the block.
    EXPECT_EQ(Block()[c.wireByte], c.wireValue);
  }
  // The main record is not touched by the zone tabs' edits of bytes 0..7.
  EXPECT_EQ(page_->GetLightRecord()[lb::kMode], 11);
  // A restart shows the tabs as they were left.
  BuildPage();
  // These come from the rebuilt page, so the zone tabs' values survive a restart.
  EXPECT_EQ(LightPanelOf(*page_)->GetMode(1), 4);
  EXPECT_EQ(LightPanelOf(*page_)->GetSpeed(1), 1);
  EXPECT_EQ(LightPanelOf(*page_)->GetBrightness(2), 2);
}

TEST_F(KeyboardRoutesTest, KeyboardLightingControls) {
  // The keyboard-wide zone mode lives in the main record, not in a zone record.
  Combo("light_combo_ZZCCmodeSelect")->SelectItem(3, true);
  EXPECT_EQ(page_->GetLightRecord()[lb::kZoneMode], 3);
  EXPECT_EQ(Block()[km::kZoneModeAt], 3);

  auto* logoRgb = Control<COptionUI>("LightTab1_RGBdeng_check", "Option");
  ASSERT_NE(logoRgb, nullptr);
  logoRgb->Selected(false, true);
  EXPECT_EQ(page_->GetLightRecord2()[lb::kLogoRgbOn], 0);
  EXPECT_EQ(Block()[km::kLogoOnAt], 0);

  // The custom group is kept in three places, all checked: the main record, the profile and the
  // block.
  Combo("light_combo_custommodeSelect")->SelectItem(3, true);
  EXPECT_EQ(page_->GetLightRecord()[lb::kCustomGroup], 3);
  EXPECT_EQ(page_->Profile().GetCustomLightGroup(), 3);
  EXPECT_EQ(Block()[km::kCustomGroupAt], 3);
}

TEST_F(KeyboardRoutesTest, CustomColoursByClickAndRubberBandSurviveARestart) {
  Combo("light_combo_modeSelect")->SelectItem(COrvaneKeyboardDevice::kCustomColourMode, true);
  // Group 1 is chosen before painting and is read back after the restart.
  Combo("light_combo_custommodeSelect")->SelectItem(1, true);
  auto* palette = Control<CColorPaletteUI>("deng_Color_Pallet", "ColorPalette");
  // 0x10 and 0x30 from this colour are the bytes checked below in the key light memory.
  palette->SetSelectColor(0xFF102030);
  palette->SendNotify("colorchanged");
  host_.actions.Route("selectchanged", "deng_Op_tab");  // the lighting page (function state 1)
  page_->ShowFunctionState(1);

  // Key 64 is painted by a plain click; keys 43 to 45 are marked as a rubber band would mark them,
  // then painted together when the selection ends.
  page_->KeyButtons()[64]->SendNotify("click");
  for (int key : {43, 44, 45}) page_->KeyButtons()[static_cast<size_t>(key)]->SetRectSelected(true);
  // Frames are cleared after the click, so only the band's writes are counted.
  Firmware([](SimFirmware& f) { f.ClearFrames(); });
  page_->GetSelectPanel()->SendNotify("click_select_end");
  EXPECT_EQ(Frames(frame::kWriteKeyLightBlock).size(), 10u) << "three keys, one page";
  EXPECT_FALSE(page_->KeyButtons()[43]->IsRectSelected()) << "the band's marks are cleared";

  const std::vector<uint8_t> light = Memory(MemoryRegion::KeyLight);
  const KeyboardKeyMaps maps = page_->Keys().KeyMaps();
  for (int key : {64, 43, 45}) {
    // Each key's colour starts 3 * ledMap[key] bytes past the first kLightPageSize bytes; the
    // entry's byte 0 holds 0x10 and its byte 2 holds 0x30.
    const size_t at = km::kLightPageSize + 3 * size_t{maps.ledMap[static_cast<size_t>(key)]};
    EXPECT_EQ(light[at], 0x10) << key;
    EXPECT_EQ(light[at + 2], 0x30) << key;
  }
  BuildPage();
  EXPECT_EQ(page_->GetLightRecord()[lb::kMode], COrvaneKeyboardDevice::kCustomColourMode);
  // Key 44, painted only by the band, is read back through the rebuilt page.
  EXPECT_EQ(UnpackLed(page_->GetLedValue(44)).r, 0x10) << "the painted colours come back";
  EXPECT_EQ(LightPanelOf(*page_)->GetCustomGroup(), 1);
}

TEST_F(KeyboardRoutesTest, SettingsPageControlsWriteTheBlock) {
  Control<COptionUI>("polling_rate_option_2", "Option")->Selected(true, true);
  Control<COptionUI>("delay_rate_option_1", "Option")->Selected(true, true);
  Control<COptionUI>("winlockflag_option", "Option")->Selected(true, true);
  Control<COptionUI>("6flag_option", "Option")->Selected(false, true);
  const std::vector<uint8_t> block = Block();
  EXPECT_EQ(block[km::kPollingRateAt], 2);
  EXPECT_EQ(block[km::kScanDelayAt], 1);
  EXPECT_EQ(block[km::kWinLockAt], 1);
  EXPECT_EQ(block[km::kKey6FlagAt], 0);
  // Unlike the options above, which change the block, the repeat delay is checked in the profile's
  // keyboard system.
  Control<COptionUI>("repeat_delay_check_3", "Option")->Selected(true, true);
  EXPECT_EQ(page_->Profile().GetKeyboardSystem().repeatDelay, 3);
  EXPECT_EQ(host_.notice, "");
  BuildPage();
  EXPECT_TRUE(Control<COptionUI>("polling_rate_option_2", "Option")->IsSelected());
  EXPECT_TRUE(Control<COptionUI>("repeat_delay_check_3", "Option")->IsSelected());
}

TEST_F(KeyboardRoutesTest, SavedKeysAreWrittenAndAFailureSaysSo) {
  // Key 64's entry is changed in the profile, saved and reloaded, so the save route has a key list
  // that differs from the firmware's.
  std::vector<KeyAssignment> keys = page_->GetKeyList();
  keys[64].current = {0x20, 0x00, 0x05};  // A sends B
  page_->Profile().SetKeyList(keys);
  page_->SaveProfile();
  page_->LoadProfile();  // the page's list from the profile file
  // With the key table write failing, the first save reports kNoticeKeysNotTaken. The second click
  // clears the notice, and the table then holds 0x05 as the third byte of key 64's physical entry.
  Firmware([](SimFirmware& f) { f.InjectFault({SimFault::StatusFailed, frame::kWriteKeyTable}); });
  host_.actions.Route("click", "key_butt_prosave");
  EXPECT_EQ(host_.notice, kNoticeKeysNotTaken);
  host_.actions.Route("click", "key_butt_prosave");
  EXPECT_EQ(host_.notice, "");
  const std::vector<uint8_t> table = Memory(MemoryRegion::KeyTable);
  const size_t k = page_->Keys().KeyMaps().keyMap[64];
  EXPECT_EQ(table[k * 3 + 2], 0x05);
  EXPECT_EQ(host_.editingState, 1);
}

}  // namespace
}  // namespace whz
