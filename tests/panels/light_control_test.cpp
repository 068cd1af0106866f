// The lighting panel's two skins: every control the panel and the routing name exists, on each
// of the keyboard's three tabs; the keyboard's main tab lays out its zone and custom combos.

#include <gtest/gtest.h>

#include "../ui/ui_test_main.h"
#include "controls/custom_controls.h"
#include "panels/light_control/light_control.h"
#include "panels/light_control/light_mode_table.h"
#include "ui/dialog_builder.h"
#include "ui/paint_manager.h"
#include "ui/resource_manager.h"

namespace whz {
namespace {

// The names of one tab (before its prefix).
const char* const kTabNames[] = {
    "light_combo_modeSelect", "deng_light_slider", "deng_speed_slider", "deng_edit_R",
    "deng_edit_G",            "deng_edit_B",       "deng_Color_Pallet", "deng_colordp_btn",
    "color_option_1",         "color_option_8",    "deng_7color_check", "deng_FXL_check",
    "deng_FXR_check",         "lighteffect_layout", "deng_color_layout", "colorpallet_layout",
    "deng_light_layout",      "deng_speed_layout", "deng_fx_layout",    "deng_rgb_layout",
};
// Names only the keyboard skin carries, looked up anywhere in the tree with FindSubControl rather
// than per tab.
const char* const kKeyboardOnly[] = {
    "deng_7colorselect_layout", "lightcustom_layout", "light_combo_custommodeSelectLayout",
    "light_combo_custommodeSelect", "light_combo_ZZCCmodeSelectLayout", "light_combo_ZZCCmodeSelect",
    "LightTab1_RGBdeng_check", "deng_same_mode",
};

// Builds one of two skins per test, so the skin path is an argument of Build rather than a SetUp
// step.
class LightControlSkinTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    test::App();
    RegisterCustomControls();
    RegisterLightControl();
  }
  // Failure is reported with EXPECT and a null return, because gtest's ASSERT macros can only be
  // used in functions returning void; callers then assert on the result.
  CLightControlUI* Build(const char* skin) {
    CResourceManager::GetInstance().SetSkinFolder(WHZ04_SOURCE_DIR "/resources/skin");
    host_ = std::make_unique<QWidget>();
    pm_.Init(host_.get());
    CDialogBuilder builder;
    CControlUI* root = builder.Create(skin, nullptr, &pm_);
    EXPECT_NE(root, nullptr) << builder.GetLastError();
    if (root == nullptr) return nullptr;
    root->GetWidget()->setParent(host_.get());
    return static_cast<CLightControlUI*>(root->GetInterface(CLightControlUI::kClassName));
  }
  std::unique_ptr<QWidget> host_;
  CPaintManagerUI pm_;
};

// The plain skin has a single tab, so each name is found without a tab index.
TEST_F(LightControlSkinTest, PlainPanelHasEveryControlOfOneTab) {
  CLightControlUI* panel = Build("XML\\CustomControlXML\\LightControl.xml");
  ASSERT_NE(panel, nullptr);
  for (const char* name : kTabNames) EXPECT_NE(panel->Control(name), nullptr) << name;
  EXPECT_NE(panel->Control("deng_same_mode"), nullptr);
  EXPECT_EQ(panel->Control("LightTab1_RGBdeng_check"), nullptr);
  // Preset 3 reads back its colour, and an index past the presets reads as 0.
  EXPECT_EQ(panel->GetPresetColour(3), 0xFFFFFF00u);
  EXPECT_EQ(panel->GetPresetColour(42), 0u);
}

// Every name of kTabNames must resolve on each of the kTabCount tabs of the keyboard skin.
TEST_F(LightControlSkinTest, KeyboardPanelHasThreeTabsAndItsOwnGroups) {
  CLightControlUI* panel = Build("XML\\CustomControlXML\\KeyboardLightControl.xml");
  ASSERT_NE(panel, nullptr);
  for (int tab = 0; tab < CLightControlUI::kTabCount; ++tab) {
    for (const char* name : kTabNames) EXPECT_NE(panel->Control(name, tab), nullptr) << tab << " " << name;
  }
  for (const char* name : kKeyboardOnly) EXPECT_NE(panel->FindSubControl(name), nullptr) << name;
  EXPECT_EQ(panel->FindSubControl("LightTab1_deng_same_mode"), nullptr) << "the router ignores it";

  // Mode 17 shows the zone combo and hides speed; mode 1 brings the base back.
  panel->SetLayoutKind(1);
  panel->UpdateModeLayout(17);
  EXPECT_TRUE(panel->Control("light_combo_ZZCCmodeSelectLayout")->IsOwnVisible());
  EXPECT_FALSE(panel->Control("deng_speed_layout")->IsOwnVisible());
  panel->UpdateModeLayout(1);
  EXPECT_FALSE(panel->Control("light_combo_ZZCCmodeSelectLayout")->IsOwnVisible());
  EXPECT_TRUE(panel->Control("deng_speed_layout")->IsOwnVisible());
  // The FX left check's label key follows the mode: right to left under mode 1, clockwise under
  // mode 3.
  EXPECT_EQ(panel->Control("deng_FXL_check")->GetText(), "light_set_right_to_left_text");
  panel->UpdateModeLayout(3);
  EXPECT_EQ(panel->Control("deng_FXL_check")->GetText(), "light_set_clockwise_text");
  // The logo tab's own table.
  panel->UpdateModeLayout(5, 1);
  EXPECT_FALSE(panel->Control("deng_rgb_layout", 1)->IsEnabled());
  EXPECT_TRUE(panel->Control("deng_rgb_layout", 0)->IsEnabled());
}

}  // namespace
}  // namespace whz
