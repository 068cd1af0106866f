// The Macros page of the mouse over a simulated mouse, driven through the routing as the main
// window drives it: the action list's edits against the stored file, names, deletion with key
// bindings in two profiles, import refusals, recording from hook records, the end of a
// recording whose device goes, and the macro memory the mouse holds after a download.

#include <filesystem>
#include <fstream>
#include <set>

#include "app/fake_route_host.h"
#include "devices/mouse_page_fixture.h"
#include "hid/event_image.h"
#include "macro/macro_control.h"
#include "macro/model/macro_bindings.h"
#include "macro/model/mouse_event_table.h"
#include "profile/folders.h"
#include "profile/json_access.h"
#include "profile/json_file.h"
#include "profile/profile_data.h"
#include "profile/profile_store.h"
#include "profile/test_folder.h"
#include "small_key_table.h"
#include "ui/list_controls.h"

namespace whz {
namespace {

// Drives the mouse page through the fake host's routing. The panel's clock reads now_, so tests
// time recorded events by changing it, and the small key table is installed for the whole test.
class MacroPageTest : public test::MousePageFixture {
 protected:
  void SetUp() override {
    MousePageFixture::SetUp();
    host_.device = page_;
    panel_ = MacroPanelOf(*page_);
    ASSERT_NE(panel_, nullptr);
    panel_->SetClock([this] { return now_; });
    // Recording looks keys up in the installed table; TearDown clears it with nullptr.
    SetRecordKeyTable(&keys_);
  }
  void TearDown() override {
    SetRecordKeyTable(nullptr);
    MousePageFixture::TearDown();
  }
  // Route returns whether a handler took the event, and Click asserts that one did.
  bool Route(const std::string& type, const std::string& name) { return host_.actions.Route(type, name); }
  void Click(const std::string& name) { ASSERT_TRUE(Route("click", name)) << name; }
  std::string Folder() const { return UserDeviceFolder("mouse"); }
  // A macro's file is its Guid plus .mac, inside the mouse's user folder.
  std::string MacroFile(int index) const { return Folder() + panel_->MacroGuid(index) + ".mac"; }
  // The stored events of macro index as "Type:Button down/up @Delay".
  std::vector<std::string> Stored(int index) const {
    std::vector<std::string> out;
    const Json::Value document = ReadJsonFile(MacroFile(index));
    for (const Json::Value& e : Member(document, "Events")) {
      // v marks a down row and ^ any other Action; for example "1:1v@0" is a button 1 press with
      // delay 0.
      out.push_back(std::to_string(GetInt(e, "Type")) + ":" + std::to_string(GetInt(e, "Button")) +
                    (GetString(e, "Action") == "down" ? "v" : "^") + "@" + GetString(e, "Delay"));
    }
    return out;
  }
  CListUI* List(const char* name) { return Control<CListUI>(name, "List"); }
  CEditUI* DelayEdit(int row) {
    // Each action row is a container holding its own delay edit named macro_delay.
    auto* r = static_cast<CContainerUI*>(List("macro_action_list")->GetItemAt(row)->GetInterface("Container"));
    return static_cast<CEditUI*>(r->FindSubControl("macro_delay")->GetInterface("Edit"));
  }
  void SelectAction(int row) { List("macro_action_list")->SelectItem(row); }
  // Names come in the order of the macro list file's MacroInfo array.
  std::vector<std::string> MacroNames() {
    std::vector<std::string> names;
    const Json::Value list = ReadJsonFile(Folder() + kMacroListFile);
    for (const Json::Value& e : Member(list, "MacroInfo")) {
      names.push_back(GetString(e, "MacroName"));
    }
    return names;
  }

  test::FakeHost host_;
  CMacroControlUI* panel_ = nullptr;
  test::SmallKeyTable keys_;
  // The clock's start; a recording begins at 1000 unless a test moves it.
  uint64_t now_ = 1000;
};

TEST_F(MacroPageTest, ActionEditsReachTheStoredFile) {
  Click("macro_btn_name_add");
  ASSERT_EQ(panel_->GetSelectedMacroIndex(), 0);
  Edit("mouse_x_left_edit")->SetText("300");  // a distance keeps its low 8 bits
  // These are the amounts for the move buttons clicked below; 300 is stored as 44 (300 - 256).
  Edit("mouse_y_down_edit")->SetText("9");
  struct Step {
    const char* what;
    std::function<void()> act;
    std::vector<std::string> stored;
  };
  // Each step's action is followed by a read of the stored file, so every edit must be written
  // through at once. Move rows carry direction in Action: the left move shows as v and the down
  // move as ^.
  const std::vector<Step> steps = {
      {"a click into the empty list: press, then release",
       [&] { host_.actions.RouteMenuItem("left_click"); }, {"1:1v@0", "1:1^@0"}},
      {"a move after the selected press", [&] {
         SelectAction(0);
         Click("macro_inset_moveleftkey_btn");
       }, {"1:1v@0", "4:44v@0", "1:1^@0"}},
      {"back press after the selection (the move)", [&] { host_.actions.RouteMenuItem("back_down"); },
       {"1:1v@0", "4:44v@0", "1:8v@0", "1:1^@0"}},
      {"the first row up: nothing", [&] {
         SelectAction(0);
         Click("macro_btn_up");
       }, {"1:1v@0", "4:44v@0", "1:8v@0", "1:1^@0"}},
      {"the last row down: nothing", [&] {
         SelectAction(3);
         Click("macro_btn_down");
       }, {"1:1v@0", "4:44v@0", "1:8v@0", "1:1^@0"}},
      {"the last row to the top", [&] { Click("macro_btn_uptop"); }, {"1:1^@0", "1:1v@0", "4:44v@0", "1:8v@0"}},
      {"the top row to the bottom", [&] { Click("macro_btn_downbottom"); },
       {"1:1v@0", "4:44v@0", "1:8v@0", "1:1^@0"}},
      {"row 1 down", [&] {
         SelectAction(1);
         Click("macro_btn_down");
       }, {"1:1v@0", "1:8v@0", "4:44v@0", "1:1^@0"}},
      {"delays at their bounds", [&] {
         // Text is parsed and clamped: "0012" gives 12, an empty edit gives 0, and 999999 gives
         // 65535.
         DelayEdit(0)->SetText("0012");
         DelayEdit(1)->SetText("");
         DelayEdit(2)->SetText("999999");
         DelayEdit(3)->SetText("65535");
         // Losing focus in a delay edit commits all four typed values.
         ASSERT_TRUE(Route("killfocus", "macro_delay"));
       }, {"1:1v@12", "1:8v@0", "4:44v@65535", "1:1^@65535"}},
      {"a move down", [&] {
         SelectAction(3);
         // Row 3 is the last, so the down move lands at the end.
         Click("macro_inset_movedownkey_btn");
       }, {"1:1v@12", "1:8v@0", "4:44v@65535", "1:1^@65535", "5:9^@0"}},
      {"delete one", [&] {
         SelectAction(1);
         Click("macro_btn_delete");
       }, {"1:1v@12", "4:44v@65535", "1:1^@65535", "5:9^@0"}},
      {"delete all", [&] { Click("macro_btn_deleteall"); }, {}},
  };
  for (const Step& step : steps) {
    step.act();
    EXPECT_EQ(Stored(0), step.stored) << step.what;
  }
}

TEST_F(MacroPageTest, TypedDelaysShowNormalisedAndCancelDropsUnsavedEdits) {
  Click("macro_btn_name_add");
  // right_click adds a press and a release of button 2.
  host_.actions.RouteMenuItem("right_click");
  DelayEdit(0)->SetText("0040");
  Click("macro_btn_save");
  // Saving rewrites the edit with the stored number, so 0040 shows as 40.
  EXPECT_EQ(DelayEdit(0)->GetText(), "40");
  DelayEdit(1)->SetText("77");
  host_.actions.RouteMenuItem("middle_down");  // saves, the typed 77 with it
  // Three rows: the 77 in row 1 was saved along with the menu insert, though the edit never lost
  // focus.
  EXPECT_EQ(Stored(0), (std::vector<std::string>{"1:2v@40", "1:2^@77", "1:4v@0"}));
  DelayEdit(0)->SetText("5");
  // Cancel reloads the rows from the file, dropping the typed 5.
  Click("macro_btn_cancel");
  EXPECT_EQ(DelayEdit(0)->GetText(), "40");
}

TEST_F(MacroPageTest, NamesTakeTheLowestFreeNumberAndDuplicatesAreRefused) {
  for (int i = 0; i < 3; ++i) Click("macro_btn_name_add");
  List("macro_name_list")->SelectItem(1);
  Click("macro_btn_name_sub");  // macro_2 goes
  EXPECT_EQ(MacroNames(), (std::vector<std::string>{"macro_1", "macro_3"}));
  // The add takes the lowest unused number, 2, but the new entry goes at the end of the list.
  Click("macro_btn_name_add");
  EXPECT_EQ(MacroNames(), (std::vector<std::string>{"macro_1", "macro_3", "macro_2"}));
  Edit("macro_edit_macroname")->SetText("MACRO_1");
  Click("macro_btn_name_edit");
  // Names are compared without regard to case, so MACRO_1 clashes with macro_1 and the rename is
  // refused with message_text_5.
  EXPECT_EQ(host_.messages.back(), "key:message_text_5");
  List("macro_name_list")->SelectItem(0);
  Edit("macro_edit_macroname")->SetText("macro_1");
  Click("macro_btn_name_edit");  // its own name counts as taken
  EXPECT_EQ(host_.messages.back(), "key:message_text_5");
  Edit("macro_edit_macroname")->SetText("Reload");
  Click("macro_btn_name_edit");
  EXPECT_EQ(MacroNames()[0], "Reload");
  while (panel_->GetMacroCount() < CMacroControlUI::kMaxMacros) Click("macro_btn_name_add");
  // The count has reached kMaxMacros, so this add is refused and the list stays at 50.
  Click("macro_btn_name_add");
  EXPECT_EQ(MacroNames().size(), 50u);
  // Made within a few milliseconds, no two share a file.
  std::set<std::string> guids;
  for (int i = 0; i < panel_->GetMacroCount(); ++i) guids.insert(panel_->MacroGuid(i));
  EXPECT_EQ(guids.size(), 50u);
}

TEST_F(MacroPageTest, DeletingAMacroRenumbersBindingsInEveryProfile) {
  // Four macros, indices 0..3, named macro_1 to macro_4.
  for (int i = 0; i < 4; ++i) Click("macro_btn_name_add");
  // The profile in use: key 1 plays macro 1 (of 0..3), key 2 macro 3.
  std::vector<KeyAssignment> keys = page_->GetKeyList();
  ASSERT_GE(keys.size(), 4u);
  keys[1].current = {kMacroPlayType, 1, 0};
  keys[2].current = {kMacroRepeatPlayType, 3, 1};
  // ReplaceKeyList and SaveProfile write the bindings into the profile in use; factory is read
  // back afterwards to reach each key's defaults.
  page_->ReplaceKeyList(keys);
  page_->SaveProfile();
  const std::vector<KeyAssignment> factory = page_->GetKeyList();
  // A second profile: key 3 plays macro 1, key 4 macro 2.
  CProfileStore profiles(Folder(), page_->GetDefaultProfilePath(), kKindMouse);
  ASSERT_TRUE(profiles.Load());
  ASSERT_TRUE(profiles.Add().ok());
  ASSERT_TRUE(profiles.Load());
  const std::string other = profiles.ProfilePath(profiles.Entries().back().uuid);
  ASSERT_NE(other, page_->GetProfilePath());
  {
    CBasicProfiledata data;
    data.SetDefaultPath(page_->GetDefaultProfilePath());
    data.SetProfilePath(other);
    // The second profile is loaded over the defaults file, then edited and saved on its own,
    // without the page.
    data.LoadSection(other);
    std::vector<KeyAssignment> otherKeys = data.GetKeyList();
    otherKeys[3].current = {kMacroPlayType, 1, 0};
    otherKeys[4].current = {kMacroPlayType, 2, 0};
    data.SetKeyList(otherKeys);
    ASSERT_TRUE(data.Save());
  }
  const std::string deletedGuid = panel_->MacroGuid(1);
  List("macro_name_list")->SelectItem(1);
  // Clears the recorded frames so the loop below sees only what the deletion sends.
  ClearFrames();
  Click("macro_btn_name_sub");
  EXPECT_EQ(host_.messages, (std::vector<std::string>{"key:message_text_4", "key:message_text_2"}));
  EXPECT_FALSE(FileExists(Folder() + deletedGuid + ".mac"));
  // macro_2 is gone and the later names keep their numbers; only the indices shift.
  EXPECT_EQ(MacroNames(), (std::vector<std::string>{"macro_1", "macro_3", "macro_4"}));

  // Reads a profile's keys fresh from disk, so the checks see what was saved.
  const auto keysOf = [&](const std::string& path) {
    CBasicProfiledata data;
    data.SetDefaultPath(page_->GetDefaultProfilePath());
    data.SetProfilePath(path);
    data.LoadSection(path);
    return data.GetKeyList();
  };
  const std::vector<KeyAssignment> current = keysOf(page_->GetProfilePath());
  // Key 1 played the deleted macro 1 and is back at its defaults. Key 2's repeat-play of macro 3
  // now names 2 and keeps its parameter 1.
  EXPECT_EQ(current[1].current, factory[1].defaults) << "unbound";
  EXPECT_EQ(current[2].current, (KeyFunction{kMacroRepeatPlayType, 2, 1})) << "renumbered";
  const std::vector<KeyAssignment> second = keysOf(other);
  EXPECT_EQ(second[3].current, factory[3].defaults);
  // In the second profile, key 4's macro 2 became 1.
  EXPECT_EQ(second[4].current, (KeyFunction{kMacroPlayType, 1, 0}));
  // The mouse took the macros and then the key table.
  bool macros = false, keyTable = false;
  // keyTable is set only after a macro memory write has been seen, so it proves the order.
  for (const SimFrameRecord& f : Frames()) {
    macros = macros || f.command == frame::kWriteMacroMemory;
    keyTable = keyTable || (macros && f.command == frame::kWriteKeyTable);
  }
  EXPECT_TRUE(macros && keyTable);
  EXPECT_EQ(host_.editingState, 1);
}

TEST_F(MacroPageTest, ImportsThatAreNotMacroFilesChangeNothing) {
  Click("macro_btn_name_add");
  host_.actions.RouteMenuItem("left_click");
  // Files to import are written outside the device folder, in the fixture's home.
  const std::string dir = home_.path().toStdString() + "/";
  // Each entry is a file the import must refuse: text that is not JSON, a top level that is not an
  // object, or events of the wrong shape or with a missing or wrongly typed field.
  const std::vector<std::pair<const char*, std::string>> refused = {
      {"not JSON", "{ this is not json"},
      {"an array", "[1, 2, 3]"},
      {"Events not an array", R"({"Events": {"Action": "down"}})"},
      {"an event that is no object", R"({"Events": [7]})"},
      {"Button as text", R"({"Events": [{"Action": "down", "Button": "1", "Type": 1, "Delay": "0"}]})"},
      {"Type missing", R"({"Events": [{"Action": "down", "Button": 1, "Delay": "0"}]})"},
      {"Delay an object", R"({"Events": [{"Action": "down", "Button": 1, "Type": 1, "Delay": {}}]})"},
  };
  const std::string listBefore = test::ReadText(Folder() + kMacroListFile);
  // Counts the folder's entries, so a refused import that still wrote a file would show.
  const size_t filesBefore = std::distance(std::filesystem::directory_iterator(Folder()), {});
  for (const auto& [what, text] : refused) {
    host_.openPath = dir + "in.mac";
    // The temporary stream is flushed and closed at the end of the statement, before the import
    // reads the file.
    std::ofstream(host_.openPath) << text;
    Click("macro_btn_import");
    EXPECT_EQ(test::ReadText(Folder() + kMacroListFile), listBefore) << what;
  }
  EXPECT_EQ(static_cast<size_t>(std::distance(std::filesystem::directory_iterator(Folder()), {})), filesBefore);
  // A real one is taken with its events; the next save writes the list's name and Guid.
  host_.openPath = dir + "in.mac";
  // A valid file whose MacroName and Guid differ from those the page gives it; its Guid points
  // outside the folder.
  std::ofstream(host_.openPath)
      << R"({"MacroName": "x", "Guid": "../../elsewhere", "Events": [{"Action": "up", "Button": 4, "Type": 10, "Delay": "30"}]})";
  Click("macro_btn_import");
  ASSERT_EQ(MacroNames(), (std::vector<std::string>{"macro_1", "macro_2"}));
  // The import became macro_2 with its single event; the file's own name x is not used.
  EXPECT_EQ(Stored(1), (std::vector<std::string>{"10:4^@30"}));
  Click("macro_btn_save");
  const Json::Value saved = ReadJsonFile(MacroFile(1));
  EXPECT_EQ(GetString(saved, "MacroName"), "macro_2");
  // After the save the file carries the list's name and the Guid its file is named by.
  EXPECT_EQ(GetString(saved, "Guid"), panel_->MacroGuid(1));
  // Export writes the selected macro's bytes.
  host_.savePath = dir + "out.mac";
  Click("macro_btn_export");
  // Export copies the stored file byte for byte.
  EXPECT_EQ(test::ReadText(host_.savePath), test::ReadText(MacroFile(1)));
}

TEST_F(MacroPageTest, AListEntryWhoseGuidLeavesTheFolderNamesNoFile) {
  // Writes a list whose only entry's Guid climbs out of the folder, and a real macro file at that
  // outside path.
  Json::Value list;
  Json::Value entry;
  entry["MacroName"] = "evil";
  entry["Guid"] = "../../outside";
  list["MacroInfo"].append(entry);
  ASSERT_TRUE(WriteJsonFile(Folder() + kMacroListFile, list));
  std::ofstream(Folder() + "../../outside.mac") << R"({"Events": [{"Action": "down", "Button": 1, "Type": 1, "Delay": "1"}]})";
  // Kept so the test can show later that the outside file still holds these bytes.
  const std::string outside = test::ReadText(Folder() + "../../outside.mac");
  panel_->LoadMacroList();
  List("macro_name_list")->SelectItem(0);
  // The itemselect route is what loads the selected macro's rows.
  ASSERT_TRUE(Route("itemselect", "macro_name_list"));
  EXPECT_EQ(panel_->Actions().Count(), 0) << "nothing is read from outside the folder";
  // Edits, saves and exports the entry; afterwards the outside file keeps its bytes and no export
  // file appears.
  host_.actions.RouteMenuItem("left_click");
  Click("macro_btn_save");
  host_.savePath = home_.path().toStdString() + "/out.mac";
  Click("macro_btn_export");
  EXPECT_EQ(test::ReadText(Folder() + "../../outside.mac"), outside);
  EXPECT_FALSE(FileExists(host_.savePath));
}

TEST_F(MacroPageTest, RecordingTakesHookEventsUntilStopped) {
  Click("macro_btn_name_add");
  Click("macro_btn_starredio");
  // Starting asks the host for a hook in append mode.
  ASSERT_EQ(host_.hookModes, std::vector<HookMode>{HookMode::RecordAppend});
  EXPECT_TRUE(panel_->IsRecording());
  // While recording, the action list and name tab are disabled and the start button gives way to
  // stop.
  EXPECT_FALSE(List("macro_action_list")->IsEnabled());
  EXPECT_FALSE(page_->FindSubControl("macro_name_tab")->IsEnabled());
  EXPECT_FALSE(page_->FindSubControl("macro_btn_starredio")->IsOwnVisible());
  EXPECT_TRUE(page_->FindSubControl("macro_btn_stopredio")->IsOwnVisible());
  const struct {
    uint64_t at;
    bool key;
    uint32_t code;
    bool press;
  } typed[] = {
      {1100, true, 0x1E, true}, {1130, true, 0x1E, true},  // auto-repeat
      {1180, true, 0x1E, false}, {1400, true, 0x30, true}, {1450, true, 0x30, false},
      {1600, false, kHookRightDown, true}, {1690, false, kHookRightUp, false},
  };
  // Each entry gives a clock time, key or mouse, a scan code or hook message, and press. Mouse
  // records sit at -5000, -5000, unlike the stop click below.
  for (const auto& t : typed) {
    // Moving the clock first gives each record its time.
    now_ = t.at;
    if (t.key) page_->OnRecordedKey(HookMode::RecordAppend, test::KeyRecord(t.code, t.press));
    else page_->OnRecordedMouse(HookMode::RecordAppend, test::MouseRecord(t.code, -5000, -5000));
  }
  // The click that stops the recording is not recorded.
  QWidget* stop = page_->FindSubControl("macro_btn_stopredio")->GetWidget();
  // The stop button's centre in screen coordinates, multiplied by the device pixel ratio to give
  // physical pixels for the hook record.
  const QPoint inside = stop->mapToGlobal(stop->rect().center()) * stop->devicePixelRatioF();
  page_->OnRecordedMouse(HookMode::RecordAppend, test::MouseRecord(kHookLeftDown, inside.x(), inside.y()));
  Click("macro_btn_stopredio");
  // Stopping removes the hook once.
  EXPECT_EQ(host_.hookRemovals, 1);
  EXPECT_TRUE(List("macro_action_list")->IsEnabled());
  EXPECT_TRUE(page_->FindSubControl("macro_btn_starredio")->IsOwnVisible());
  page_->OnRecordedKey(HookMode::RecordAppend, test::KeyRecord(0x30, true));  // after the stop
  // Each row waits the gap to the next recorded event: 1180 - 1100 = 80, 1400 - 1180 = 220, 1450 -
  // 1400 = 50, 1600 - 1450 = 150, 1690 - 1600 = 90, and the last waits 0. The repeat at 1130, the
  // stop click and the key after the stop are absent.
  EXPECT_EQ(Stored(0), (std::vector<std::string>{"10:4v@80", "10:4^@220", "10:5v@50", "10:5^@150",
                                                 "1:2v@90", "1:2^@0"}));
}

TEST_F(MacroPageTest, MenuRecordingsInsertAroundTheRowAndReplaceIt) {
  Click("macro_btn_name_add");
  host_.actions.RouteMenuItem("left_click");  // rows: left press, left release
  SelectAction(1);
  // This menu item records before the selected row with no delays, so a shift press and release
  // land between the two clicks, each at 0.
  host_.actions.RouteMenuItem("redio_previous_ignore_time");
  EXPECT_EQ(host_.hookModes.back(), HookMode::RecordBefore);
  page_->OnRecordedKey(HookMode::RecordBefore, test::KeyRecord(0x2A, true));
  page_->OnRecordedKey(HookMode::RecordBefore, test::KeyRecord(0x2A, false));
  Click("macro_btn_stopredio");
  EXPECT_EQ(Stored(0), (std::vector<std::string>{"1:1v@0", "9:2v@0", "9:2^@0", "1:1^@0"}));

  SelectAction(3);
  Edit("macro_fixed_time_edit")->SetText("70000");
  host_.actions.RouteMenuItem("redio_later_constant_time");
  // The typed 70000 is clamped to 65535 when the menu item starts the recording, and the edit
  // shows the clamped value.
  EXPECT_EQ(Edit("macro_fixed_time_edit")->GetText(), "65535");
  // Right Ctrl goes after row 3, the last, as modifier bit 0x10 with the fixed 65535.
  page_->OnRecordedKey(HookMode::RecordAfter, test::KeyRecord(0x1D, true, true));
  Click("macro_btn_stopredio");
  EXPECT_EQ(Stored(0).back(), "9:16v@65535");

  SelectAction(0);
  // macro_action_edit records over the selected row.
  host_.actions.RouteMenuItem("macro_action_edit");
  EXPECT_EQ(host_.hookModes.back(), HookMode::RecordReplace);
  page_->OnRecordedKey(HookMode::RecordReplace, test::KeyRecord(0x30, true));
  Click("macro_btn_stopredio");
  EXPECT_EQ(Stored(0).front(), "10:5v@0") << "the key replaced, direction and delay kept";
  // Recording before or after needs a selected row.
  List("macro_action_list")->SelectItem(-1);
  // The key recorded here is dropped, leaving the five rows from before.
  host_.actions.RouteMenuItem("redio_later_record_time");
  page_->OnRecordedKey(HookMode::RecordAfter, test::KeyRecord(0x1E, true));
  Click("macro_btn_stopredio");
  EXPECT_EQ(Stored(0).size(), 5u);
}

TEST_F(MacroPageTest, ARecordingTheWindowEndsIsSavedAndUnlocked) {
  Click("macro_btn_name_add");
  Click("macro_btn_starredio");
  page_->OnRecordedKey(HookMode::RecordAppend, test::KeyRecord(0x1E, true));
  page_->OnRecordingAborted();  // the main window removed the hook: the device went
  EXPECT_FALSE(panel_->IsRecording());
  EXPECT_TRUE(List("macro_action_list")->IsEnabled());
  EXPECT_TRUE(page_->FindSubControl("macro_btn_starredio")->IsOwnVisible());
  EXPECT_EQ(Stored(0), (std::vector<std::string>{"10:4v@0"})) << "what was recorded is saved";
  page_->OnRecordedKey(HookMode::RecordAppend, test::KeyRecord(0x30, true));
  EXPECT_EQ(panel_->Actions().Count(), 1) << "nothing after the end";
  // Without a hook the page goes back to editing and says so.
  host_.hookAvailable = false;
  Click("macro_btn_starredio");
  EXPECT_FALSE(panel_->IsRecording());
  EXPECT_EQ(host_.messages.back(), "key:macro_record_unavailable");
}

TEST_F(MacroPageTest, TheMouseHoldsThePackedRowsAfterADownload) {
  Click("macro_btn_name_add");
  // Macro 0 is a left click and an up move, with row 0's delay set to 300; macro 1 is a back
  // click.
  host_.actions.RouteMenuItem("left_click");
  Click("macro_inset_moveupkey_btn");
  DelayEdit(0)->SetText("300");
  Click("macro_btn_save");
  Click("macro_btn_name_add");
  host_.actions.RouteMenuItem("back_click");
  // key_butt_prosave downloads both macros into the simulated mouse's macro memory.
  ASSERT_TRUE(Route("click", "key_butt_prosave"));
  const std::vector<uint8_t> memory =
      device_->WithFirmware([](SimFirmware& f) { return f.Memory(MemoryRegion::Macro); });
  // Parse splits the memory into one record per macro.
  const auto stored = event_image::Parse(memory.data(), memory.size());
  ASSERT_TRUE(stored.has_value());
  ASSERT_EQ(stored->size(), 2u);
  for (int m = 0; m < 2; ++m) {
    event_image::Record expected;
    const Json::Value document = ReadJsonFile(MacroFile(m));
    for (const Json::Value& e : Member(document, "Events")) {
      event_image::PackedEvent packed{};
      // Each stored row is packed as the download packs it, so the memory must equal the file's
      // rows in order.
      ASSERT_TRUE(PackMacroEvent(e, packed));
      expected.push_back(packed);
    }
    EXPECT_EQ((*stored)[static_cast<size_t>(m)], expected) << m;
  }
  // Row 0 of macro 0: delay 300 = 0x012C, low byte first, then type 1 with 0x80 for a press, then
  // button 1.
  EXPECT_EQ((*stored)[0][0], (event_image::PackedEvent{0x2C, 0x01, 0x81, 0x01}));
}

TEST_F(MacroPageTest, TheActionMenuOpensOnARowUnlessRecording) {
  Click("macro_btn_name_add");
  host_.actions.RouteMenuItem("left_down");
  // Both the menu request and item activation on the action list open the same action menu file.
  ASSERT_TRUE(Route("menu", "macro_action"));
  ASSERT_TRUE(Route("itemactivate", "macro_action"));
  EXPECT_EQ(host_.menus, (std::vector<std::string>(2, "XML\\Menus\\macro_action_menu.xml")));
  Click("macro_btn_starredio");
  // While recording, the menu request opens nothing.
  Route("menu", "macro_action");
  EXPECT_EQ(host_.menus.size(), 2u);
  // With wholeSession off, starting a recording shows macro_record_hint.
  host_.wholeSession = false;
  Click("macro_btn_stopredio");
  Click("macro_btn_starredio");
  EXPECT_TRUE(page_->FindSubControl("macro_record_hint")->IsOwnVisible()) << "recording in this window only";
}

}  // namespace
}  // namespace whz
