// The key panel through the routing table on the mouse and keyboard pages over their simulated
// devices: a key selected, Ctrl+C captured from hook records, applied and written; the device's
// key table, the profile, the tool tips, the mouse's key list and the keyboard's keyset image
// follow; releases never change the key; keys outside the list are ignored.

#include <QTest>

#include "app/fake_route_host.h"
#include "devices/keyboard_page_fixture.h"
#include "devices/mouse_page_fixture.h"
#include "panels/key_set/key_set_control.h"
#include "profile/json_file.h"
#include "ui/list_controls.h"

namespace whz {
namespace {

// The same bytes as the device key table's entry for Ctrl+C.
constexpr KeyFunction kCtrlC{0x20, 0x01, 0x06};

// Builds a record as the capture code receives it. A release carries both the up message and the
// key-up flag, and extended adds another flag. For example, Key(0x1D, false, true) has message
// kHookKeyUp and flags kHookFlagExtended | kHookFlagKeyUp.
HookKeyRecord Key(uint32_t scan, bool down, bool extended = false) {
  HookKeyRecord r;
  r.message = down ? kHookKeyDown : kHookKeyUp;
  r.scanCode = scan;
  r.flags = (extended ? kHookFlagExtended : 0) | (down ? 0 : kHookFlagKeyUp);
  return r;
}

// Scan codes handed straight to OnCaptureKey; no real keyboard is involved.
constexpr uint32_t kCtrlScan = 0x1D;
constexpr uint32_t kCScan = 0x2E;

void LoadLanguage(const char* file) {
  // The ASSERT only leaves this helper, so a missing language file fails the test without stopping
  // it.
  ASSERT_TRUE(CResourceManager::GetInstance().LoadLanguage(std::string(WHZ04_SOURCE_DIR "/resources/skin/lang/") + file));
}

// Selects key on the key page, chooses "keyboard key" and presses keys into the key edit.
void SelectAndCapture(test::FakeHost& host, COrvaneUSBDevice& page, int key, std::initializer_list<HookKeyRecord> keys) {
  host.actions.Route("selectchanged", "key_Op_tab");
  host.actions.Route("click", "key_" + std::to_string(key));
  ASSERT_EQ(page.GetSelectedKey(), key);
  CKeySetControlUI* panel = page.KeyPanel();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->IsPanelShown());
  auto* functions = static_cast<CComboUI*>(panel->Control(keyset::kFunctionCombo)->GetInterface("Combo"));
  functions->SelectItem(panel->FindFunctionItem(kFnKeyboard), true);
  host.actions.Route("setfocus", keyset::kKeyEdit);
  for (const HookKeyRecord& r : keys) page.OnCaptureKey(r);
  host.actions.Route("killfocus", keyset::kKeyEdit);
  // Exactly one capture start and one stop must reach the host. This holds only if host.captures
  // was empty on entry.
  EXPECT_EQ(host.captures, (std::vector<bool>{true, false}));
}

// Reads the packed assignment of a logical key from the first device entry of the profile file.
int StoredAssignment(const std::string& profilePath, int key) {
  return ReadJsonFile(profilePath)["Device"][0]["KeyList"][key]["Assignment"].asInt();
}

class MouseKeyRoutesTest : public test::MousePageFixture {
 protected:
  // The host is pointed at the page and registered as a notifier, so routed actions reach the page
  // and notices and capture changes reach the host. TearDown unregisters it before the fixture's
  // own teardown.
  void SetUp() override {
    MousePageFixture::SetUp();
    LoadLanguage("lan_en.xml");
    host_.device = page_;
    pm_.AddNotifier(&host_);
  }
  void TearDown() override {
    pm_.RemoveNotifier(&host_);
    MousePageFixture::TearDown();
  }
  CListUI* List() { return Control<CListUI>("device_setkeyinfo_list", "List"); }
  // In each row, label 0 holds the key's name and label 1 its assignment text.
  std::string ListText(int row, int label) {
    auto* item = static_cast<CContainerUI*>(List()->GetItemAt(row)->GetInterface("Container"));
    return item->GetItemAt(label)->GetText();
  }
  test::FakeHost host_;
};

TEST_F(MouseKeyRoutesTest, CapturedCtrlCIsAppliedWrittenAndLabelled) {
  ASSERT_EQ(List()->GetCount(), 7) << "one row per labelled key";
  EXPECT_EQ(ListText(3, 0), "Forward");
  // Ctrl, C, then the releases in the "wrong" order: only the presses count.
  SelectAndCapture(host_, *page_, 3, {Key(kCtrlScan, true), Key(kCScan, true), Key(kCtrlScan, false), Key(kCScan, false)});
  // C pressed while Ctrl is held gives Ctrl+C, and the releases that follow leave it unchanged.
  EXPECT_EQ(page_->GetKeyList()[3].current, kCtrlC);
  EXPECT_EQ(page_->KeyButtons()[3]->GetToolTipText(), "Ctrl+C");
  // The tool tip title keeps the key's name while its text shows the new assignment.
  EXPECT_EQ(page_->KeyButtons()[3]->GetToolTipTitle(), "Forward");
  EXPECT_EQ(ListText(3, 1), "Ctrl+C");
  // The edit buttons stay enabled until the change is written.
  EXPECT_TRUE(page_->KeyPanel()->AreEditButtonsEnabled());

  host_.actions.Route("click", keyset::kApply);
  EXPECT_EQ(host_.editingState, 0);
  host_.actions.Route("click", keyset::kWrite);
  // KeyTable() returns the simulated firmware's table; only the three-byte entry at physical 0 is
  // checked.
  const std::vector<uint8_t> table = KeyTable();  // logical key 3 is physical key 0
  EXPECT_EQ(std::vector<uint8_t>(table.begin(), table.begin() + 3), (std::vector<uint8_t>{0x20, 0x01, 0x06}));
  EXPECT_EQ(StoredAssignment(page_->GetProfilePath(), 3), kCtrlC.Packed());
  EXPECT_FALSE(page_->KeyPanel()->AreEditButtonsEnabled());
  EXPECT_EQ(host_.editingState, 1);

  // The language follows.
  LoadLanguage("lan_cn.xml");
  // ReloadText takes key names from the newly loaded language, while the assignment text, built
  // from the key, stays "Ctrl+C".
  page_->ReloadText();
  EXPECT_EQ(ListText(3, 0), "前进键");
  EXPECT_EQ(ListText(3, 1), "Ctrl+C");
  EXPECT_EQ(ListText(0, 1), "左键");
  // The resource manager is a singleton shared by later code, so English is loaded back.
  LoadLanguage("lan_en.xml");
}

TEST_F(MouseKeyRoutesTest, ButtonsDefaultAndCancel) {
  // The extended flag makes 0x1D the right Ctrl. Pressed alone, it gives an entry whose third byte
  // is 0 and a label of just "Ctrl".
  SelectAndCapture(host_, *page_, 3, {Key(0x1D, true, true), Key(0x1D, false, true)});  // right Ctrl alone
  EXPECT_EQ(page_->GetKeyList()[3].current, (KeyFunction{0x20, 0x01, 0x00}));
  EXPECT_EQ(ListText(3, 1), "Ctrl");
  // The factory function is shown but not applied until the next change or Apply.
  host_.actions.Route("click", keyset::kShowDefault);
  EXPECT_EQ(page_->KeyPanel()->SelectedFunction(), kFnDefault);
  EXPECT_EQ(page_->GetKeyList()[3].current, (KeyFunction{0x20, 0x01, 0x00}));
  host_.actions.Route("click", keyset::kCancel);  // back to the last applied function
  EXPECT_EQ(page_->KeyPanel()->SelectedFunction(), kFnKeyboard);
  EXPECT_FALSE(page_->KeyPanel()->AreEditButtonsEnabled());
  EXPECT_EQ(host_.editingState, 1);
  // Showing the default and then applying makes current equal defaults, so the label returns to
  // the key's name.
  host_.actions.Route("click", keyset::kShowDefault);
  host_.actions.Route("click", keyset::kApply);
  EXPECT_EQ(page_->GetKeyList()[3].current, page_->GetKeyList()[3].defaults);
  EXPECT_EQ(ListText(3, 1), "Forward");

  // A modifier option chosen by hand is applied at once.
  host_.actions.Route("click", "key_4");
  ASSERT_EQ(page_->GetSelectedKey(), 4);
  auto* functions = static_cast<CComboUI*>(page_->KeyPanel()->Control(keyset::kFunctionCombo)->GetInterface("Combo"));
  functions->SelectItem(page_->KeyPanel()->FindFunctionItem(kFnMedia), true);
  // Choosing the media function by itself applies the first media row.
  EXPECT_EQ(page_->GetKeyList()[4].current, (KeyFunction{0x30, 0x83, 0x01})) << "the first media row";
  auto* media = static_cast<CComboUI*>(page_->KeyPanel()->Control(keyset::kMediaCombo)->GetInterface("Combo"));
  // Item 6 of the media combo gives the entry labelled "Volume up".
  media->SelectItem(6, true);
  EXPECT_EQ(page_->GetKeyList()[4].current, (KeyFunction{0x30, 0xE9, 0x00}));
  EXPECT_EQ(ListText(4, 1), "Volume up");
}

TEST_F(MouseKeyRoutesTest, KeysOutsideTheListAreIgnored) {
  host_.actions.Route("selectchanged", "key_Op_tab");
  host_.actions.Route("click", "key_2");
  ASSERT_EQ(page_->GetSelectedKey(), 2);
  // Entry() is the assignment the panel shows; it must come through the out-of-range selections
  // unchanged.
  const KeyAssignment shown = page_->KeyPanel()->Entry();
  // 40 and -1 both lie outside the mouse's key list, so both are ignored.
  page_->SelectKey(40);
  page_->SelectKey(-1);
  EXPECT_EQ(page_->GetSelectedKey(), 2);
  EXPECT_EQ(page_->KeyPanel()->Entry(), shown);
  // Releases and keys without a capture row change nothing.
  const std::vector<KeyAssignment> before = page_->GetKeyList();
  // These records arrive with no capture started; a release, and a scan code with no capture row,
  // leave every key untouched.
  page_->OnCaptureKey(Key(kCScan, false));
  page_->OnCaptureKey(Key(0x7F, true));
  EXPECT_EQ(page_->GetKeyList(), before);
}

TEST_F(MouseKeyRoutesTest, MacroListChangesReachTheComboAndTheLabels) {
  host_.actions.Route("selectchanged", "key_Op_tab");
  host_.actions.Route("click", "key_3");
  KeyAssignment key = page_->GetKeyList()[3];
  // The macro list is still empty, so this entry points at a macro that does not exist yet.
  key.current = {0x70, 0x01, 0x00};  // macro 1 of a list that has none yet
  page_->SetCurrentKeyAssignment(key);
  page_->RefreshKeyInfoList();
  // The row stays hidden while the macro cannot be named.
  EXPECT_FALSE(List()->GetItemAt(3)->IsOwnVisible()) << "a macro past the list is not listed";
  EXPECT_EQ(page_->KeyButtons()[3]->GetToolTipText(), "Forward") << "the tool tip stays as it was";

  Json::Value list;
  list["MacroInfo"][0]["MacroName"] = "reload";
  list["MacroInfo"][0]["Guid"] = "m0";
  list["MacroInfo"][1]["MacroName"] = "burst";
  list["MacroInfo"][1]["Guid"] = "m1";
  // The macro file is written under the fixture's home folder, at WHZ04/mouse/macro.config.
  ASSERT_TRUE(WriteJsonFile(home_.path().toStdString() + "/WHZ04/mouse/macro.config", list));
  // MacroListChanged re-reads the file. Macro 1 now names MacroInfo[1], so the label and tool tip
  // become "burst" rather than "reload", and the panel selects the macro function.
  page_->MacroListChanged();
  EXPECT_EQ(page_->KeyPanel()->GetMacroCount(), 2);
  EXPECT_EQ(page_->KeyPanel()->SelectedFunction(), kFnMacro);
  EXPECT_TRUE(List()->GetItemAt(3)->IsOwnVisible());
  EXPECT_EQ(ListText(3, 1), "burst");
  EXPECT_EQ(page_->KeyButtons()[3]->GetToolTipText(), "burst");
}

class KeyboardKeyRoutesTest : public test::KeyboardPageFixture {
 protected:
  // The same host wiring as the mouse fixture, over the keyboard page.
  void SetUp() override {
    KeyboardPageFixture::SetUp();
    LoadLanguage("lan_en.xml");
    host_.device = page_;
    pm_.AddNotifier(&host_);
  }
  void TearDown() override {
    pm_.RemoveNotifier(&host_);
    KeyboardPageFixture::TearDown();
  }
  test::FakeHost host_;
};

TEST_F(KeyboardKeyRoutesTest, CapturedCtrlCIsWrittenAndSurvivesARestart) {
  constexpr int kA = 64;  // the A key
  CDeviceKeyButtonUI* button = page_->KeyButtons()[kA];
  // The keyset image stays hidden while a key keeps its own function, here A typing A.
  EXPECT_TRUE(button->IsKeysetHidden()) << "A does what its name says";
  EXPECT_EQ(button->GetToolTipTitle(), "A");
  // This time C is released before Ctrl; the captured result is the same.
  SelectAndCapture(host_, *page_, kA, {Key(kCtrlScan, true), Key(kCScan, true), Key(kCScan, false), Key(kCtrlScan, false)});
  EXPECT_EQ(page_->GetKeyList()[kA].current, kCtrlC);
  EXPECT_FALSE(button->IsKeysetHidden());
  EXPECT_NE(button->GetToolTipText().find("Ctrl+C"), std::string::npos) << button->GetToolTipText();
  host_.actions.Route("click", keyset::kWrite);
  // Keyboard entries are stored at a physical index from the key map, so key 64's three bytes
  // start at 3 * keyMap[64] in the table.
  const size_t physical = page_->Keys().KeyMaps().keyMap[kA];
  const std::vector<uint8_t> table = Memory(MemoryRegion::KeyTable);
  EXPECT_EQ(std::vector<uint8_t>(table.begin() + physical * 3, table.begin() + physical * 3 + 3),
            (std::vector<uint8_t>{0x20, 0x01, 0x06}));
  EXPECT_EQ(StoredAssignment(page_->GetProfilePath(), kA), kCtrlC.Packed());

  // BuildPage creates a new page, so the host is pointed at it again before anything is routed.
  BuildPage();  // a restart: the profile and the labels come back
  host_.device = page_;
  EXPECT_EQ(page_->GetKeyList()[kA].current, kCtrlC);
  EXPECT_FALSE(page_->KeyButtons()[kA]->IsKeysetHidden());
  // Back to the factory function: the keyset image goes.
  host_.captures.clear();
  host_.actions.Route("selectchanged", "key_Op_tab");
  host_.actions.Route("click", "key_" + std::to_string(kA));
  host_.actions.Route("click", keyset::kShowDefault);
  host_.actions.Route("click", keyset::kApply);
  EXPECT_EQ(page_->GetKeyList()[kA].current, (KeyFunction{0x20, 0x00, 0x04}));
  EXPECT_TRUE(page_->KeyButtons()[kA]->IsKeysetHidden());
}

TEST_F(KeyboardKeyRoutesTest, KeyboardOffersNoDpiOrGunKeys) {
  CKeySetControlUI* panel = page_->KeyPanel();
  ASSERT_NE(panel, nullptr);
  auto* functions = static_cast<CComboUI*>(panel->Control(keyset::kFunctionCombo)->GetInterface("Combo"));
  // The DPI and gun items exist in the combo but are hidden on the keyboard.
  EXPECT_FALSE(functions->GetItemAt(panel->FindFunctionItem(kFnDpi))->IsOwnVisible());
  EXPECT_FALSE(functions->GetItemAt(panel->FindFunctionItem(kFnGun))->IsOwnVisible());
  EXPECT_FALSE(panel->IsPanelShown()) << "no key selected yet";
}

}  // namespace
}  // namespace whz
