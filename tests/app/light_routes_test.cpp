// The lighting panel on a mouse page over a simulated mouse: each control's notification
// changes the record, the profile file and the mouse's settings memory, and takes the mouse out
// of its same-mode group (a preset colour does not); the R/G/B edits' rules; showing a record
// never edits one; the same-mode button; the mode layouts and the same-mode button's
// availability on the panel.

#include <QTest>

#include <functional>

#include "app/fake_route_host.h"
#include "devices/mouse_page_fixture.h"
#include "panels/light_control/light_control.h"
#include "panels/light_control/light_mode_table.h"
#include "profile/json_file.h"
#include "ui/list_controls.h"

namespace whz {
namespace {

namespace mm = mouse_memory;
namespace lb = light_byte;

// Each test starts from the mouse page the base fixture builds; the fake host receives the panel's
// routed notifications and records the actions, notices and sync states the tests check.
class LightRoutesTest : public test::MousePageFixture {
 protected:
  // The base SetUp runs first because it creates page_. The host is given the page before it is
  // added to pm_, so the first routed notification already has a device to act on.
  void SetUp() override {
    MousePageFixture::SetUp();
    host_.device = page_;
    pm_.AddNotifier(&host_);
    panel_ = LightPanelOf(*page_);
    ASSERT_NE(panel_, nullptr);
    ASSERT_GT(panel_->GetModeCount(), 8) << "the mode list comes from the light catalogue";
  }
  // Undoes SetUp in reverse order: the host is removed from pm_ before the base fixture tears down
  // the page it points at.
  void TearDown() override {
    pm_.RemoveNotifier(&host_);
    MousePageFixture::TearDown();
  }
  // Reads the flag from the command channel. The tests set it through Engine(), so each check
  // reads through a different accessor than the one that set it.
  bool Synced() { return page_->CommandChannel().LightSynced(); }
  // Reads the profile back from disk rather than from page_->Profile(), so a passing check shows
  // the value was written to the file.
  Json::Value LightInfo() { return ReadJsonFile(page_->GetProfilePath())["Device"][0]["LightInfo"]; }

  test::FakeHost host_;
  CLightControlUI* panel_ = nullptr;
};

TEST_F(LightRoutesTest, EachControlEditsTheRecordTheProfileAndTheMouse) {
  // One row per panel control: the action, the record byte it must change, the settings-memory
  // byte the mouse must hold, and whether the mouse leaves its same-mode group.
  struct Case {
    const char* what;
    std::function<void()> act;
    size_t recordByte;
    uint8_t recordValue;
    size_t wireByte;  // in the mouse's settings block
    uint8_t wireValue;
    bool leavesSync;
  } cases[] = {
      {"mode", [this] { Control<CComboUI>("light_combo_modeSelect", "Combo")->SelectItem(3, true); },
       lb::kMode, 3, mm::kLightModeAt, 3, true},
      {"brightness", [this] { Slider("deng_light_slider")->SetValue(2, true); },
       lb::kBrightness, 2, mm::kBrightnessAt, 2, true},
      {"speed (4 - speed on the wire)", [this] { Slider("deng_speed_slider")->SetValue(1, true); },
       lb::kSpeed, 1, mm::kSpeedAt, 3, true},
      {"direction left", [this] { Control<COptionUI>("deng_FXL_check", "Option")->Selected(true, true); },
       lb::kDirection, 1, mm::kDirectionAt, 1, true},
      {"direction right", [this] { Control<COptionUI>("deng_FXR_check", "Option")->Selected(true, true); },
       lb::kDirection, 0, mm::kDirectionAt, 0, true},
      {"multicolour", [this] { Check("deng_7color_check")->SetCheck(true, true); },
       lb::kMultiColour, 1, mm::kMultiColourAt, 1, true},
      {"preset 3 (yellow)", [this] { page_->FindSubControl("color_option_3")->SendNotify("click"); },
       lb::kBlue, 0, mm::kGreenAt, 255, false},
      {"palette", [this] {
         auto* palette = Control<CColorPaletteUI>("deng_Color_Pallet", "ColorPalette");
         // 0xFF102030 carries red 0x10, green 0x20 and blue 0x30. The row checks two of them: 0x20
         // in the record's green byte and 0x10 at the wire's red offset.
         palette->SetSelectColor(0xFF102030);
         palette->SendNotify("colorchanged");
       }, lb::kGreen, 0x20, mm::kRedAt, 0x10, true},
      {"red edit", [this] {
         Edit("deng_edit_R")->SetText("77");
         // Setting the text alone is not the edit; the value is taken when killfocus goes through
         // the host's action table.
         host_.actions.Route("killfocus", "deng_edit_R");
       }, lb::kRed, 77, mm::kRedAt, 77, true},
  };
  // Start from a record whose checks each case turns on or over.
  LightSetting start = page_->GetLightRecord();
  // Direction and multicolour start at 0, so the "direction left" and multicolour rows each turn a
  // byte from 0 to 1 instead of writing the value already there.
  start[lb::kDirection] = 0;
  start[lb::kMultiColour] = 0;
  page_->SetLightSettings(start);
  // The panel is shown the same record so its checks and options agree with the stored bytes
  // before the first action.
  panel_->ShowLightSetting(start);
  // The rows share one record and run in order, so later rows build on earlier ones: "direction
  // right" takes the 1 that "direction left" left behind back to 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Sync is turned back on before every row, so each row's leavesSync result is measured on its
    // own. The preset row must leave it on.
    page_->Engine().SetLightSynced(true);
    // Clearing the frames first means the non-empty check below counts only frames this row sent.
    ClearFrames();
    c.act();
    EXPECT_EQ(page_->GetLightRecord()[c.recordByte], c.recordValue);
    EXPECT_EQ(page_->Profile().GetLightSetting()[c.recordByte], c.recordValue);
    EXPECT_EQ(Settings()[c.wireByte], c.wireValue);
    EXPECT_EQ(Synced(), !c.leavesSync);
    EXPECT_FALSE(Frames().empty());
  }
  // Red 77 comes from the last row, after the palette row had written red 0x10.
  EXPECT_EQ(LightInfo()["Red"].asInt(), 77) << "saved to the profile file";
  EXPECT_TRUE(host_.notice.empty());
}

TEST_F(LightRoutesTest, ColourEditsTakeTheLeadingNumberClampedAndTurnMulticolourOff) {
  struct Case {
    const char* text;
    uint8_t stored;
    const char* shown;
  } cases[] = {
      {"300", 255, "255"}, {"", 0, "0"}, {"abc", 0, "0"}, {"12x", 12, "12"},
      {"-5", 0, "0"},      {"99999999999999999999", 255, "255"}, {"200", 200, "200"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Multicolour is switched on before every edit, so each row shows that a colour edit turns it
    // off again.
    Check("deng_7color_check")->SetCheck(true, true);
    Edit("deng_edit_G")->SetText(c.text);
    host_.actions.Route("killfocus", "deng_edit_G");
    EXPECT_EQ(page_->GetLightRecord()[lb::kGreen], c.stored);
    // The edit is rewritten with the stored value, for example "12x" becomes "12" and "300"
    // becomes "255".
    EXPECT_EQ(Edit("deng_edit_G")->GetText(), c.shown);
    EXPECT_EQ(page_->GetLightRecord()[lb::kMultiColour], 0);
    EXPECT_FALSE(Check("deng_7color_check")->GetCheck());
    EXPECT_EQ(Settings()[mm::kGreenAt], c.stored);
  }
}

TEST_F(LightRoutesTest, ShowingARecordNeverEditsOne) {
  page_->Engine().SetLightSynced(true);
  const LightSetting before = page_->GetLightRecord();
  LightSetting other = before;
  other[lb::kMode] = 2;
  // Mode, multicolour and direction are each made to differ from the stored record, so a show that
  // wrote back through the controls would change the record.
  other[lb::kMultiColour] = before[lb::kMultiColour] ? 0 : 1;
  other[lb::kDirection] = before[lb::kDirection] ? 0 : 1;
  // With the frames cleared, an empty list afterwards shows that nothing was sent to the mouse.
  ClearFrames();
  panel_->ShowLightSetting(other);
  EXPECT_EQ(page_->GetLightRecord(), before);
  EXPECT_TRUE(Frames().empty());
  EXPECT_TRUE(Synced());
  // The panel now displays the other record's mode and multicolour while the stored record stays
  // as it was.
  EXPECT_EQ(panel_->GetMode(), 2);
  EXPECT_EQ(panel_->GetMultiColour(), other[lb::kMultiColour] != 0);

  // A combo with nothing chosen stores nothing.
  Control<CComboUI>("light_combo_modeSelect", "Combo")->SelectItem(-1, true);
  EXPECT_EQ(page_->GetLightRecord(), before);
}

TEST_F(LightRoutesTest, SameModeCopiesTheEffectOrRefusesAModeWithoutCommonType) {
  LightSetting record = page_->GetLightRecord();
  record[lb::kMode] = 0;  // wave: no common type
  page_->SetLightSettings(record);
  // Mode 0 gives the host no sync state and does not start a group.
  host_.actions.Route("click", "deng_same_mode");
  EXPECT_TRUE(host_.syncStates.empty());
  EXPECT_FALSE(Synced());

  record[lb::kMode] = 3;
  record[lb::kBrightness] = 2;
  page_->SetLightSettings(record);
  ClearFrames();
  host_.actions.Route("click", "deng_same_mode");
  // Exactly one sync state reaches the host. It carries the steady type and the brightness 2 set
  // just above.
  ASSERT_EQ(host_.syncStates.size(), 1u);
  EXPECT_EQ(host_.syncStates[0].type, SyncType::Steady);
  EXPECT_EQ(host_.syncStates[0].brightness, 2);
  EXPECT_TRUE(Synced());
  EXPECT_EQ(host_.syncShows, 1);
  // The same click also writes mode 3 to the mouse's settings memory and the profile file.
  EXPECT_EQ(Settings()[mm::kLightModeAt], 3);
  EXPECT_EQ(LightInfo()["SelectItem"].asInt(), 3);

  // The logo and strip tabs have no same-mode button of their own.
  host_.syncStates.clear();
  // Route returns false because no handler matches the tab-prefixed name, and no sync state is
  // added.
  EXPECT_FALSE(host_.actions.Route("click", "LightTab1_deng_same_mode"));
  EXPECT_TRUE(host_.syncStates.empty());
}

TEST_F(LightRoutesTest, SameModeButtonShowsOnlyWithTwoDevicesInModesThatShareAnEffect) {
  auto* button = page_->FindSubControl("deng_same_mode");
  ASSERT_NE(button, nullptr);
  panel_->SetSyncAvailable(true);
  panel_->SelectMode(3);
  EXPECT_TRUE(button->IsOwnVisible());
  panel_->SelectMode(0);
  EXPECT_FALSE(button->IsOwnVisible());
  // Mode 3 is selected again first, so the button hiding at the next step depends only on sync
  // availability.
  panel_->SelectMode(3);
  panel_->SetSyncAvailable(false);
  EXPECT_FALSE(button->IsOwnVisible());
}

TEST_F(LightRoutesTest, HiddenModesKeepTheirIndex) {
  panel_->InitModeList({"light_mode_wave", "light_mode_spectrum", "light_mode_breathing"},
                       {true, false}, 4, 4);  // a missing flag counts as visible
  auto* combo = Control<CComboUI>("light_combo_modeSelect", "Combo");
  ASSERT_EQ(combo->GetCount(), 3);
  // The hidden item keeps its place in the combo; the count is still 3.
  EXPECT_FALSE(combo->GetItemAt(1)->IsOwnVisible());
  EXPECT_TRUE(combo->GetItemAt(2)->IsOwnVisible());
  LightSetting record;
  record[lb::kMode] = 1;
  // A record with mode 1 selects index 1 even though that item is hidden, so the indices do not
  // shift past hidden modes.
  panel_->ShowLightSetting(record);
  EXPECT_EQ(panel_->GetMode(), 1);
  EXPECT_FALSE(page_->FindSubControl("deng_fx_layout")->IsEnabled()) << "mode 1's row applied";
}

TEST(LightModeTable, RowsOfEveryTable) {
  using namespace light_layout;
  struct Case {
    int kind;
    bool tab;
    int mode;
    const char* enabled;  // one letter per group (effect .. RGB): E, D, or . unchanged
    // nullopt means the row leaves the same-mode button unset.
    std::optional<bool> same;
    // An empty string skips the left-text check for that row.
    const char* left;
  } cases[] = {
      {1, false, 1, "EEEEEEEEE", false, "light_set_right_to_left_text"},
      {1, false, 3, "EEEEEEEEE", false, "light_set_clockwise_text"},
      {1, false, 4, "EDDDDEEDD", true, "light_set_right_to_left_text"},
      {1, false, 12, "EDDDDEEED", false, "light_set_down_to_up_text"},
      {1, false, 18, "EDDDDEDED", false, "light_set_outside_to_inside_text"},
      {1, false, 24, "EDDDDDDDE", true, ""},
      {1, false, 19, "EDDDDDDDE", false, ""},
      {2, false, 0, "EEE.EEEE.", false, ""},
      {2, false, 2, "EEE.EEEE.", true, ""},
      {2, false, 3, "EDE.EEDD.", true, ""},
      {2, false, 5, "EEE.EEEE.", false, ""},
      {2, false, 7, "EDD.DEED.", false, ""},
      {3, false, 2, "EEE.EEED.", true, ""},
      {7, false, 5, "EDD.DDDD.", false, ""},
      {4, false, 6, "EDD.DDDD.", false, ""},
      {5, false, 1, "EDE.EED..", std::nullopt, ""},
      {1, true, 4, "EEE.EEDDE", true, ""},
      {1, true, 5, "EDD.DDDDD", true, ""},
      {2, true, 5, ".........", std::nullopt, ""},  // the zone tabs' table is the keyboard's only
      {9, false, 1, ".........", std::nullopt, ""},
  };
  // The order here matches the letters of each enabled string: letter g describes groups[g].
  const Control groups[] = {kEffect,     kMultiColour, kColour,    kColourSelect, kPalette,
                            kBrightness, kSpeed,       kDirection, kRgb};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << (c.tab ? " zone tab" : "") << " mode " << c.mode);
    const ModeLayout layout = LayoutFor(c.kind, c.tab, c.mode);
    for (size_t g = 0; g < std::size(groups); ++g) {
      const std::optional<bool> enabled = layout.controls[groups[g]].enabled;
      const char want = c.enabled[g];
      // '.' expects no value, 'E' expects true and 'D' expects false. For kind 1 mode 4,
      // "EDDDDEEDD" expects effect, brightness and speed enabled and the other six groups
      // disabled.
      EXPECT_EQ(enabled, want == '.' ? std::nullopt : std::optional<bool>(want == 'E')) << kControlNames[groups[g]];
    }
    EXPECT_EQ(layout.sameMode, c.same);
    if (*c.left != '\0') {
      EXPECT_EQ(layout.leftText, c.left);
    }
  }
}

TEST(LightModeTable, KeyboardZoneAndCustomLayoutsComeAndGoWithTheirModes) {
  using namespace light_layout;
  const ModeLayout zone = LayoutFor(1, false, 17);
  EXPECT_EQ(zone.controls[kZoneCombo].visible, true);
  EXPECT_EQ(zone.controls[kSpeed], (ControlState{false, false}));
  const ModeLayout custom = LayoutFor(1, false, 20);
  EXPECT_EQ(custom.controls[kCustomLayout].visible, true);
  EXPECT_EQ(custom.controls[kDirection], (ControlState{false, false}));
  // Mode 1 afterwards: the base hides both combos and shows speed and direction again.
  const ModeLayout plain = LayoutFor(1, false, 1);
  EXPECT_EQ(plain.controls[kZoneCombo].visible, false);
  EXPECT_EQ(plain.controls[kCustomLayout].visible, false);
  EXPECT_EQ(plain.controls[kSpeed].visible, true);
  EXPECT_EQ(plain.controls[kDirection], (ControlState{true, true}));
}

}  // namespace
}  // namespace whz
