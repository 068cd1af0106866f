// The routing table: (notification type, control name, device kind) -> the operation asked,
// or nothing; and the number substituted into a message text.

#include "app/routing/route_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace whz::route {
namespace {

// One row of the routing table as checked here: a notification type, a control name, a device
// kind, and the route expected from them; an empty expected value means the lookup must find no
// route at all.
struct Case {
  const char* type;
  const char* name;
  uint16_t kind;
  std::optional<Match> expected;
};

// Each row pins one rule of the lookup. A name prefix such as "DPI_slider_" carries its index in
// the route ("DPI_slider_2" gives stage 2), and prefixes match in any letter case. A route exists
// only for the device kinds its row allows, and kind 0 passes only rows that need no device. A
// whole name is tried before the prefixes. "LightTabN_" names carry the zone N as the route's last
// field, and only zones 1 and 2 appear among the matches.
TEST(RouteTable, NameRulesAndKinds) {
  const Case cases[] = {
      {"valuechanged", "DPI_slider_2", 2, Match{Op::DpiSlider, 2}},
      {"valuechanged", "dpi_SLIDER_2", 6, Match{Op::DpiSlider, 2}},  // any case; kind 6 is a mouse
      {"valuechanged", "DPI_slider_2", 1, std::nullopt},              // not on a keyboard
      {"valuechanged", "DPI_slider_2", 0, std::nullopt},              // no device
      {"movevaluechanged", "DPI_slider_0", 2, Match{Op::DpiSliderDrag, 0}},
      {"valuechanged", "DPI_slider_x", 2, std::nullopt},
      {"valuechanged", "DPI_slider_", 2, std::nullopt},
      {"click", "DPI_slider_2", 2, std::nullopt},  // another type
      {"killfocus", "DPI_edit_4", 6, Match{Op::DpiEdit, 4}},
      {"return", "DPI_edit_1", 2, Match{Op::DpiEdit, 1}},
      {"selectchanged", "DPI_enable_check_1", 2, Match{Op::DpiEnable, 1}},
      {"selectchanged", "polling_rate_option_3", 1, Match{Op::PollingRate, 3}},
      {"selectchanged", "polling_rate_option_3", 7, std::nullopt},
      {"selectchanged", "pointer_precision_check", 2, Match{Op::PointerPrecision}},
      {"valuechanged", "Scroll_Speed_Slider", 2, Match{Op::WheelLines}},
      {"selectchanged", "mouse_device_seting_option_1", 6, Match{Op::SettingsPage, 1}},
      {"selectchanged", "system_Op_tab", 7, Match{Op::FunctionTab, -1, 4}},
      {"selectchanged", "SYSTEM_op_TAB", 3, Match{Op::FunctionTab, -1, 4}},
      {"selectchanged", "Virtual7.1_Op_tab", 7, Match{Op::FunctionTab, -1, 8}},
      {"click", "key_3", 2, Match{Op::KeySelect, 3}},
      {"click", "key_3", 3, std::nullopt},
      {"click", "key_butt_prosave", 2, Match{Op::SaveKeys}},  // whole names before prefixes
      {"click", "windowdeviceset_1", 0, Match{Op::DesktopSettings, 1}},  // needs no device
      {"click", "device_import_btn", 7, Match{Op::ProfileImport}},
      {"click", "DEFAULT_BTN", 1, Match{Op::RestoreDefaults}},
      {"itemselect", "device_profile_combo", 3, Match{Op::ProfileChosen}},
      {"click", "profile_fun_spread_btn", 2, Match{Op::ProfileMenuToggle}},
      {"click", "Profile_Fun_Spread_Btn", 2, std::nullopt},  // exact letter case
      {"click", "color_option_3", 2, Match{Op::LightPresetColour, 3}},
      {"click", "LightTab1_color_option_3", 1, Match{Op::LightPresetColour, 3, 0, 1}},
      {"itemselect", "LightTab2_light_combo_modeSelect", 1, Match{Op::LightMode, -1, 0, 2}},
      {"killfocus", "lighttab1_deng_edit_G", 1, Match{Op::LightGreenEdit, -1, 0, 1}},
      {"click", "LightTab2_deng_same_mode", 1, std::nullopt},  // only the main record's
      {"click", "deng_same_mode", 1, Match{Op::LightSameMode}},
      {"click", "LightTab3_color_option_1", 1, std::nullopt},
      {"click", "nothing_here", 2, std::nullopt},
  };
  // Every row is checked even after one fails, and the streamed text names the failing row's type,
  // name and kind.
  for (const Case& c : cases) {
    EXPECT_EQ(FindRoute(c.type, c.name, c.kind), c.expected)
        << c.type << " " << c.name << " kind " << c.kind;
  }
}

// The prefix keeps everything up to and including the last underscore, and the index is the
// decimal number after it: "qorin_DPI_slider_12" splits into "qorin_DPI_slider_" and 12.
TEST(RouteTable, SplitsAtTheLastUnderscore) {
  std::string_view prefix;
  int index = -1;
  ASSERT_TRUE(SplitAtLastUnderscore("qorin_DPI_slider_12", &prefix, &index));
  EXPECT_EQ(prefix, "qorin_DPI_slider_");
  EXPECT_EQ(index, 12);
  // A tail that is not all digits is refused.
  EXPECT_FALSE(SplitAtLastUnderscore("DPI_slider_1x", &prefix, &index));
  // A ten-digit tail is refused.
  EXPECT_FALSE(SplitAtLastUnderscore("DPI_slider_1234567890", &prefix, &index));
  // A name without any underscore is refused.
  EXPECT_FALSE(SplitAtLastUnderscore("slider3", &prefix, &index));
}

// Only the first "%d" is replaced by the number, and every other percent sequence stays as literal
// text: "%d and %d" with 7 gives "7 and %d". A text with no "%d" gets the number after a space:
// "too many" with 2 gives "too many 2".
TEST(RouteTable, MessageTextsAreNeverFormats) {
  EXPECT_EQ(SubstituteNumber("%s too many: %d %n%x", 4), "%s too many: 4 %n%x");
  EXPECT_EQ(SubstituteNumber("%d and %d", 7), "7 and %d");
  EXPECT_EQ(SubstituteNumber("too many", 2), "too many 2");
}

// Every control name of the rows wired to the mouse page and the profile panel is in a skin.
TEST(RouteTable, RoutedNamesExistInTheSkins) {
  // Every file under the skin folder, at any depth, is concatenated into one string so that a
  // single search covers all skins.
  std::string skins;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(WHZ04_SOURCE_DIR "/resources/skin/XML")) {
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    skins += text.str();
  }
  for (const Row& row : DeviceRows()) {
    // A row counts as wired when its op comes before LightMode in the enum's order and is not one
    // of the three excluded ops. FunctionTab rows with a parameter above 5 are left out too.
    // Reordering Op therefore changes which rows are checked.
    const bool wired = row.op < Op::LightMode && row.op != Op::KeySelect &&
                       row.op != Op::SaveKeys && row.op != Op::RestoreDefaults &&
                       !(row.op == Op::FunctionTab && row.param > 5);
    if (!wired) continue;
    // The search looks for the attribute text `name="` followed by the row's control name, and a
    // failure prints the missing name.
    EXPECT_NE(skins.find(std::string("name=\"") + row.name), std::string::npos) << row.name;
  }
}

}  // namespace
}  // namespace whz::route
