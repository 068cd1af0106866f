// The key assignment panel on its skin: every function shown from its three bytes and built
// back (one table over every type), the packing of the swing, wheel and fire numbers, selections
// outside a table that keep the assignment, and key capture from the key table's rows.

#include <gtest/gtest.h>

#include "../ui/ui_test_main.h"
#include "controls/custom_controls.h"
#include "panels/key_set/key_set_control.h"
#include "ui/basic_controls.h"
#include "ui/dialog_builder.h"
#include "ui/list_controls.h"
#include "ui/paint_manager.h"
#include "ui/resource_manager.h"

namespace whz {
namespace {

using namespace keyset;

// The defaults half of every assignment Show passes, and what BuildAssignment must hand back as
// defaults whatever function is shown.
constexpr KeyFunction kLeftButton{0x10, 0x01, 0x00};

// Each test gets a fresh host widget and a key set panel built against the English language file,
// with device kind 2 and two macros, so selections left by one test never reach the next.
class KeySetPanelTest : public ::testing::Test {
 protected:
  // Runs once for the suite: the application and the control registrations must come before any
  // builder call, since the skin names these control classes.
  static void SetUpTestSuite() {
    test::App();
    RegisterCustomControls();
    RegisterKeySetControl();
  }
  void SetUp() override {
    CResourceManager::GetInstance().SetSkinFolder(WHZ04_SOURCE_DIR "/resources/skin");
    ASSERT_TRUE(CResourceManager::GetInstance().LoadLanguage(WHZ04_SOURCE_DIR "/resources/skin/lang/lan_en.xml"));
    host_ = std::make_unique<QWidget>();
    pm_.Init(host_.get());
    CDialogBuilder builder;
    CControlUI* root = builder.Create("XML\\CustomControlXML\\KeySetControl.xml", nullptr, &pm_);
    ASSERT_NE(root, nullptr) << builder.GetLastError();
    root->GetWidget()->setParent(host_.get());
    // The root is looked up by the panel's class name; a skin whose root is another class yields
    // null and stops the test at the next assertion.
    panel_ = static_cast<CKeySetControlUI*>(root->GetInterface(CKeySetControlUI::kClassName));
    ASSERT_NE(panel_, nullptr);
    panel_->BindControls();
    // Kind 2 offers every function, as the keyboard test checks, so the fixture starts with all
    // rows visible.
    panel_->SetDeviceKind(2);
    // Two macros make indices 0 and 1 valid and index 2 one past the end.
    panel_->SetMacroList({"m0", "m1"});
  }
  // The resource manager is a process-wide instance, so the skin folder is cleared rather than
  // left for other suites.
  void TearDown() override { CResourceManager::GetInstance().SetSkinFolder(""); }

  // Key index 7 must come back unchanged in the built assignment; defaults fall back to
  // kLeftButton.
  void Show(const KeyFunction& current, const KeyFunction& defaults = kLeftButton) {
    panel_->ShowKey({7, current, 7, defaults});
  }
  CComboUI* Combo(const char* name) { return static_cast<CComboUI*>(panel_->Control(name)->GetInterface("Combo")); }
  CEditUI* Edit(const char* name) { return static_cast<CEditUI*>(panel_->Control(name)->GetInterface("Edit")); }
  std::string KeyName() { return Edit(kKeyEdit)->GetText(); }

  std::unique_ptr<QWidget> host_;
  CPaintManagerUI pm_;
  CKeySetControlUI* panel_ = nullptr;
};

// The skin must match the panel's tables: one function row per id, at least one tab per function
// (extra tabs are allowed), each combo exactly as long as its table, and every named control and
// numbered modifier check present.
TEST_F(KeySetPanelTest, SkinHasTheRowsOfEveryTable) {
  EXPECT_EQ(Combo(kFunctionCombo)->GetCount(), kFnCount);
  for (int id = 0; id < kFnCount; ++id) EXPECT_GE(panel_->FindFunctionItem(id), 0) << id;
  EXPECT_GE(static_cast<CTabLayoutUI*>(panel_->Control(kFunctionTabs)->GetInterface("TabLayout"))->GetCount(), kFnCount);
  const std::pair<const char*, int> combos[] = {
      {kMouseCombo, 5}, {kDpiCombo, 3},   {kSystemCombo, 3}, {kMediaCombo, 18}, {kCombinationCombo, 11},
      {kSwingCombo, 2}, {kWheelCombo, 2}, {kPlayModeCombo, 5}, {kGunCombo, 4},  {kMacroCombo, 2}};
  for (const auto& [name, count] : combos) EXPECT_EQ(Combo(name)->GetCount(), count) << name;
  for (const char* name : {kApply, kShowDefault, kCancel, kWrite, kSwingNum, kSwingDelay, kSwingSpeed, kWheelNum,
                           kWheelDelay, kWheelSpeed, kFireInterval, kFireNum, kKeyEdit, kTextTest, kRepeatLayout,
                           kRepeatEdit, kLayout}) {
    EXPECT_NE(panel_->Control(name), nullptr) << name;
  }
  for (int n = 0; n < kModifierOptions; ++n) EXPECT_NE(panel_->Control(("key_ComBox_check_" + std::to_string(n)).c_str()), nullptr);
}

struct RoundTrip {
  KeyFunction shown;
  int kind;
  int function;       // the function shown; -1: the editing area is hidden
  KeyFunction built;  // what building from the shown controls gives
};

TEST_F(KeySetPanelTest, EveryFunctionShownIsBuiltBack) {
  // Where built differs from shown, the panel has dropped what no control can show: right Ctrl
  // falls back to the Ctrl option, and an unknown key usage clears the key byte. Rows with
  // function -1 only check that the panel is hidden.
  const RoundTrip cases[] = {
      {kLeftButton, 2, kFnDefault, kLeftButton},                     // the key's own function
      {{0x10, 0x04, 0x00}, 2, kFnMouseButton, {0x10, 0x04, 0x00}},
      {{0x10, 0x40, 0x00}, 2, kFnMouseButton, {0x10, 0x40, 0x00}},   // no such row: kept
      {{0x11, 0x3A, 0x85}, 2, kFnSwing, {0x11, 0x3A, 0x85}},
      {{0x11, 0xF0, 0x7F}, 2, kFnSwing, {0x11, 0xF0, 0x7F}},
      {{0x12, 0x21, 0xFD}, 2, kFnWheel, {0x12, 0x21, 0xFD}},         // direction 1, count 3
      {{0x12, 0x21, 0x03}, 2, kFnWheel, {0x12, 0x21, 0x03}},
      {{0x13, 0x02, 0x00}, 2, kFnDpi, {0x13, 0x02, 0x00}},
      {{0x13, 0x01, 0x00}, 1, kFnDpi, {0x13, 0x01, 0x00}},           // hidden on a keyboard, still shown
      {{0x14, 0xC8, 0x05}, 2, kFnFire, {0x14, 0xC8, 0x05}},
      {{0x20, 0x00, 0x04}, 2, kFnKeyboard, {0x20, 0x00, 0x04}},
      {{0x20, 0x01, 0x06}, 2, kFnKeyboard, {0x20, 0x01, 0x06}},      // Ctrl+C
      {{0x20, 0x10, 0x06}, 1, kFnKeyboard, {0x20, 0x01, 0x06}},      // right Ctrl shows as Ctrl
      {{0x20, 0x01, 0x00}, 2, kFnKeyboard, {0x20, 0x01, 0x00}},      // a modifier alone
      {{0x20, 0x00, 0x00}, 2, kFnKeyboard, {0x20, 0x00, 0x00}},
      {{0x20, 0x00, 0x03}, 2, kFnKeyboard, {0x20, 0x00, 0x00}},      // no key has usage 3
      {{0x20, 0x81, 0x06}, 2, kFnCombination, {0x20, 0x81, 0x06}},   // no row: kept
      {{0x30, 0xE9, 0x00}, 2, kFnMedia, {0x30, 0xE9, 0x00}},
      {{0x30, 0x83, 0x01}, 1, kFnMedia, {0x30, 0x83, 0x01}},
      {{0x40, 0x04, 0x00}, 2, kFnSystem, {0x40, 0x04, 0x00}},
      {{0x70, 0x01, 0x02}, 2, kFnMacro, {0x70, 0x01, 0x02}},
      {{0x71, 0x00, 0x05}, 1, kFnMacro, {0x71, 0x00, 0x05}},
      {{0x70, 0x02, 0x00}, 2, kFnMacro, {0x70, 0x02, 0x00}},         // past the list: no macro, kept
      {{0x71, 0x05, 0x09}, 2, kFnMacro, {0x71, 0x05, 0x09}},
      {{0x72, 0x03, 0x00}, 2, kFnGun, {0x72, 0x03, 0x00}},
      {{0xB0, 0x00, 0x00}, 2, kFnCombination, {0xB0, 0x00, 0x00}},   // no row selected: kept
      {{0x99, 0x01, 0x02}, 2, -1, {0x99, 0x01, 0x02}},
      {{0xA0, 0x01, 0x00}, 1, -1, {0xA0, 0x01, 0x00}},
  };
  for (const RoundTrip& c : cases) {
    // The bytes are cast to int so the hex trace prints numbers rather than characters.
    SCOPED_TRACE(::testing::Message() << std::hex << int{c.shown.type} << " " << int{c.shown.p1} << " "
                                      << int{c.shown.p2} << " kind " << c.kind);
    // The kind is set before showing, because kind 1 hides the DPI row yet the DPI case must still
    // select it.
    panel_->SetDeviceKind(c.kind);
    Show(c.shown);
    EXPECT_EQ(panel_->IsPanelShown(), c.function >= 0);
    if (c.function < 0) continue;
    EXPECT_EQ(panel_->SelectedFunction(), c.function);
    const KeyAssignment built = panel_->BuildAssignment();
    EXPECT_EQ(built.current, c.built);
    EXPECT_EQ(built.keyIndex, 7);
    EXPECT_EQ(built.defaults, kLeftButton);
    // Entry holds the built value rather than the shown one, as the right Ctrl and unknown usage
    // cases show.
    EXPECT_EQ(panel_->Entry().current, c.built);
  }
}

// The modifier option and key name follow p1 and p2: 0x10 and 0x01 both give option 1, 0x00 gives
// 0, and an unknown usage gives -1 and clears the stored key to {0x20, 0, 0}.
TEST_F(KeySetPanelTest, KeysShowTheirNameAndModifier) {
  Show({0x20, 0x10, 0x06});
  EXPECT_EQ(panel_->GetModifierOption(), 1);
  EXPECT_EQ(KeyName(), "C");
  Show({0x20, 0x00, 0x04});
  EXPECT_EQ(panel_->GetModifierOption(), 0);
  EXPECT_EQ(KeyName(), "A");
  Show({0x20, 0x01, 0x00});  // the edit does not keep the previous key's name
  EXPECT_EQ(panel_->GetModifierOption(), 1);
  EXPECT_EQ(KeyName(), "");
  Show({0x20, 0x00, 0x03});
  EXPECT_EQ(panel_->GetModifierOption(), -1);
  EXPECT_EQ(panel_->Entry().current, (KeyFunction{0x20, 0, 0}));
  // Type 0x71 with p1 1 selects macro 1, sets the play mode to the repeat count item and shows p2,
  // 9, as the repeat count.
  Show({0x71, 0x01, 0x09});
  EXPECT_EQ(Combo(kMacroCombo)->GetCurSel(), 1);
  EXPECT_EQ(Combo(kPlayModeCombo)->GetCurSel(), kRepeatCountItem);
  EXPECT_TRUE(panel_->Control(kRepeatLayout)->IsOwnVisible());
  EXPECT_EQ(Edit(kRepeatEdit)->GetText(), "9");
  Show({0x70, 0x02, 0x01});  // index == count: no macro
  EXPECT_EQ(Combo(kMacroCombo)->GetCurSel(), -1);
  EXPECT_FALSE(panel_->Control(kRepeatLayout)->IsOwnVisible());
}

// The control texts typed for one swing, wheel or fire case; for fire, count goes to the interval
// edit and high and low are unused.
struct Numbers {
  int function;
  int direction;
  const char* count;
  const char* high;
  const char* low;
  KeyFunction built;
};

TEST_F(KeySetPanelTest, NumbersArePackedIntoTheirFields) {
  // Worked: swing count 200 & 0x7F is 72 and direction 1 adds 0x80; delay 3 and speed 10 pack as
  // 0x3A. Wheel delay 18 keeps 18 & 0xF, 2, giving 0x21; wheel direction 1 stores the count
  // negated, 256 - 3 = 0xFD. Fire interval 999 keeps its low byte, 0xE7.
  const Numbers cases[] = {
      {kFnSwing, 0, "200", "3", "10", {0x11, 0x3A, 72}},          // counts keep 7 bits
      {kFnSwing, 1, "200", "3", "10", {0x11, 0x3A, 72 | 0x80}},
      {kFnWheel, 1, "3", "18", "1", {0x12, 0x21, 0xFD}},         // nibbles keep 4 bits
      {kFnWheel, 0, "300", "x", "", {0x12, 0x00, 300 & 0x7F}},   // no number counts 0
      {kFnFire, 0, "999", "", "", {0x14, 0xE7, 0x00}},
  };
  for (const Numbers& c : cases) {
    SCOPED_TRACE(c.function);
    // Each case starts from a keyboard key, so only the function selected next decides which table
    // is read.
    Show({0x20, 0x00, 0x04});
    Combo(kFunctionCombo)->SelectItem(panel_->FindFunctionItem(c.function));
    if (c.function == kFnFire) {
      Edit(kFireInterval)->SetText(c.count);
      // A fire count of 0 keeps p2 at 0x00.
      Edit(kFireNum)->SetText("0");
    } else {
      const bool wheel = c.function == kFnWheel;
      Combo(wheel ? kWheelCombo : kSwingCombo)->SelectItem(c.direction);
      Edit(wheel ? kWheelNum : kSwingNum)->SetText(c.count);
      Edit(wheel ? kWheelDelay : kSwingDelay)->SetText(c.high);
      Edit(wheel ? kWheelSpeed : kSwingSpeed)->SetText(c.low);
    }
    EXPECT_EQ(panel_->BuildAssignment().current, c.built);
  }
}

// A function whose combo has no row selected leaves the shown media assignment untouched when
// building.
TEST_F(KeySetPanelTest, SelectionsOutsideTheirTableKeepTheAssignment) {
  const KeyFunction kept{0x30, 0xE9, 0x00};
  struct Selection {
    int function;
    const char* combo;
    int item;
  };
  for (const Selection& s : {Selection{kFnMouseButton, kMouseCombo, -1}, Selection{kFnDpi, kDpiCombo, -1},
                             Selection{kFnMedia, kMediaCombo, -1}, Selection{kFnSystem, kSystemCombo, -1},
                             Selection{kFnCombination, kCombinationCombo, -1}, Selection{kFnGun, kGunCombo, -1},
                             Selection{kFnMacro, kMacroCombo, -1}, Selection{kFnMacro, kPlayModeCombo, -1}}) {
    SCOPED_TRACE(s.combo);
    Show(kept);
    Combo(kFunctionCombo)->SelectItem(panel_->FindFunctionItem(s.function));
    // A valid macro and play mode are set first, so in the two macro cases exactly one of the pair
    // is unselected.
    Combo(kMacroCombo)->SelectItem(0);
    Combo(kPlayModeCombo)->SelectItem(1);
    Combo(s.combo)->SelectItem(s.item);
    EXPECT_EQ(panel_->BuildAssignment().current, kept);
  }
  // A combo with more items than its table (a skin that grew): the extra item keeps it too.
  Show(kept);
  Combo(kFunctionCombo)->SelectItem(panel_->FindFunctionItem(kFnSystem));
  Combo(kSystemCombo)->AddItem("extra");
  // Item 3 is one past the three system rows the table knows.
  Combo(kSystemCombo)->SelectItem(3);
  EXPECT_EQ(panel_->BuildAssignment().current, kept);
  // No macros at all: nothing to bind.
  panel_->SetMacroList({});
  // With the list empty the macro combo has nothing to select, and building keeps the media
  // assignment.
  Combo(kFunctionCombo)->SelectItem(panel_->FindFunctionItem(kFnMacro));
  EXPECT_EQ(panel_->BuildAssignment().current, kept);
}

// A key row sets p2 and keeps the modifier option; a modifier row sets the option and clears the
// key, so capturing right Ctrl and then C gives Ctrl+C.
TEST_F(KeySetPanelTest, CapturedRowsBecomeTheKeyOrTheModifier) {
  Show({0x20, 0x00, 0x04});
  Combo(kFunctionCombo)->SelectItem(panel_->FindFunctionItem(kFnKeyboard));
  panel_->SetModifierOption(-1);
  ASSERT_TRUE(panel_->CaptureRow(10));  // C with no modifier chosen: option "none"
  EXPECT_EQ(panel_->GetModifierOption(), 0);
  EXPECT_EQ(panel_->BuildAssignment().current, (KeyFunction{0x20, 0x00, 0x06}));
  ASSERT_TRUE(panel_->CaptureRow(4));  // right Ctrl: the left Ctrl option, no key
  EXPECT_EQ(panel_->GetModifierOption(), 1);
  EXPECT_EQ(KeyName(), "");
  EXPECT_EQ(panel_->BuildAssignment().current, (KeyFunction{0x20, 0x01, 0x00}));
  ASSERT_TRUE(panel_->CaptureRow(10));  // then C: Ctrl+C
  EXPECT_EQ(KeyName(), "C");
  EXPECT_EQ(panel_->BuildAssignment().current, (KeyFunction{0x20, 0x01, 0x06}));
  EXPECT_FALSE(panel_->CaptureRow(113));  // past the capture rows
  // A rejected row returns false and leaves the assignment as it was, as the final check shows.
  EXPECT_FALSE(panel_->CaptureRow(-1));
  EXPECT_EQ(panel_->BuildAssignment().current, (KeyFunction{0x20, 0x01, 0x06}));
}

// Renaming to an empty name or past the list adds or changes nothing, as does removing index -1;
// removing 0 shifts "renamed" to item 0. Replacing the list clears the combo's selection.
TEST_F(KeySetPanelTest, MacroComboFollowsTheList) {
  panel_->RenameMacroItem(1, "renamed");
  panel_->RenameMacroItem(1, "");
  panel_->RenameMacroItem(5, "x");
  EXPECT_EQ(Combo(kMacroCombo)->GetItemAt(1)->GetText(), "renamed");
  panel_->RemoveMacroItem(0);
  panel_->RemoveMacroItem(-1);
  ASSERT_EQ(panel_->GetMacroCount(), 1);
  EXPECT_EQ(Combo(kMacroCombo)->GetItemAt(0)->GetText(), "renamed");
  panel_->SetMacroList({"a", "b", "c"});
  EXPECT_EQ(panel_->GetMacroCount(), 3);
  EXPECT_EQ(Combo(kMacroCombo)->GetCurSel(), -1);
}

// Kind 1 hides only the DPI and gun rows; setting kind 2 afterwards shows them again, so the
// hiding is undone rather than kept.
TEST_F(KeySetPanelTest, KeyboardIsNotOfferedDpiAndGunKeys) {
  panel_->SetDeviceKind(1);
  CComboUI* functions = Combo(kFunctionCombo);
  for (int id = 0; id < kFnCount; ++id) {
    const bool offered = functions->GetItemAt(panel_->FindFunctionItem(id))->IsOwnVisible();
    EXPECT_EQ(offered, id != kFnDpi && id != kFnGun) << id;
  }
  panel_->SetDeviceKind(2);
  for (int id = 0; id < kFnCount; ++id) EXPECT_TRUE(functions->GetItemAt(panel_->FindFunctionItem(id))->IsOwnVisible());
}

// Leading spaces are skipped, a sign stops the read at 0, and a run of digits too long for an int
// is clamped to 1000000.
TEST(LeadingNumberTest, TakesTheLeadingDigits) {
  EXPECT_EQ(LeadingNumber("12x"), 12);
  EXPECT_EQ(LeadingNumber("  7"), 7);
  EXPECT_EQ(LeadingNumber("-5"), 0);
  EXPECT_EQ(LeadingNumber(""), 0);
  EXPECT_EQ(LeadingNumber("99999999999999999999"), 1000000);
}

}  // namespace
}  // namespace whz
