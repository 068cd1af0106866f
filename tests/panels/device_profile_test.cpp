// The profile panel built from its skin over a temporary user folder.
#include <gtest/gtest.h>

#include "../ui/ui_test_main.h"
#include <stdlib.h>

#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>
#include <filesystem>
#include <memory>

#include "panels/device_profile/device_profile.h"
#include "profile/json_file.h"
#include "ui/basic_controls.h"
#include "ui/dialog_builder.h"
#include "ui/list_controls.h"
#include "ui/paint_manager.h"
#include "ui/resource_manager.h"

namespace whz {
namespace {

namespace fs = std::filesystem;
// The source folder supplies the skin XML and the default profile data.
const std::string kSource = WHZ04_SOURCE_DIR;

struct FakeDevice : IProfileOwner {
  std::vector<std::string> loaded;
  // Records every uuid that the panel asks the device to load, in order.
  void LoadChosenProfile(const std::string& uuid) override { loaded.push_back(uuid); }
};

struct Recorder : INotifyUI {
  std::vector<std::string> seen;
  // Each notification is stored as "type:sender", so a test can check that none was sent.
  void Notify(TNotifyUI& msg) override { seen.push_back(msg.sType + ":" + msg.pSender->GetName()); }
};

class ProfilePanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::App();
    CResourceManager::GetInstance().SetSkinFolder(kSource + "/resources/skin/");
    // The control type is registered before any XML is built.
    RegisterDeviceProfileControl();
    std::string pattern = (fs::temp_directory_path() / "whz04-panel-XXXXXX").string();
    // The trailing slash matters: profile files are named folder_ + uuid + ".Json".
    folder_ = std::string(::mkdtemp(pattern.data())) + "/";
    host_ = std::make_unique<QWidget>();
    host_->setLayout(new QVBoxLayout);
    manager_.Init(host_.get());
    manager_.AddNotifier(&recorder_);
  }
  void TearDown() override {
    // The notifier is removed and the widgets are destroyed before the folder is deleted.
    manager_.RemoveNotifier(&recorder_);
    host_.reset();
    fs::remove_all(folder_);
  }

  CDeviceProfileUI* Build(int kind) {
    CDialogBuilder builder;
    CControlUI* root = builder.Create("XML\\CustomControlXML\\DeviceProfile.xml", nullptr, &manager_);
    EXPECT_NE(root, nullptr) << builder.GetLastError();
    auto* panel = dynamic_cast<CDeviceProfileUI*>(root);
    EXPECT_NE(panel, nullptr);
    if (panel == nullptr) return nullptr;
    // addWidget gives the panel to the host widget, which destroys it in TearDown.
    host_->layout()->addWidget(panel);
    panel->SetProfileFolders(folder_, kSource + "/resources/DefaultData/mouse.Json");
    panel->SetDeviceKind(kind);
    panel->SetProfileOwner(&device_);
    // On a first start, loading creates one profile and its file (checked by the first test).
    EXPECT_TRUE(panel->LoadProfileList());
    return panel;
  }
  CComboUI* Combo() { return dynamic_cast<CComboUI*>(manager_.FindControl("device_profile_combo")); }
  std::vector<std::string> ComboTexts() {
    std::vector<std::string> texts;
    for (int i = 0; i < Combo()->count(); ++i) texts.push_back(Combo()->itemText(i).toStdString());
    return texts;
  }

  std::string folder_;
  std::unique_ptr<QWidget> host_;
  CPaintManagerUI manager_;
  Recorder recorder_;
  FakeDevice device_;
};

TEST_F(ProfilePanelTest, FirstStartShowsOneProfileWithItsNameAndTooltip) {
  CDeviceProfileUI* panel = Build(2);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(ComboTexts(), std::vector<std::string>{"profile1"});
  EXPECT_EQ(panel->GetChosenIndex(), 0);
  EXPECT_EQ(panel->GetNameEditText(), "profile1");
  EXPECT_EQ(Combo()->itemData(0, Qt::ToolTipRole).toString(), "profile1");
  // Both the Qt size hint and the item control use a height of 30.
  EXPECT_EQ(Combo()->itemData(0, Qt::SizeHintRole).toSize().height(), 30);
  EXPECT_EQ(Combo()->GetItemAt(0)->GetFixedHeight(), 30);
  EXPECT_FALSE(panel->GetChosenUuid().empty());
  EXPECT_TRUE(fs::exists(folder_ + panel->GetChosenUuid() + ".Json"));
  EXPECT_TRUE(recorder_.seen.empty());  // loading notifies nothing

  EXPECT_FALSE(panel->IsProfileMenuShown());
  panel->ShowProfileMenu(true);
  EXPECT_TRUE(panel->IsProfileMenuShown());
}

TEST_F(ProfilePanelTest, TabsFollowTheDeviceKind) {
  // Order: deng, key, macro, system, cursor, voice, magic, virtual.
  struct Case {
    int kind;
    std::vector<bool> visible;
  };
  // Each bool says whether the tab at the same index of tabs below is visible.
  const std::vector<Case> cases = {
      {1, {true, true, true, true, false, false, false, false}},
      {2, {true, true, true, true, true, false, false, false}},
      {6, {true, true, true, true, true, false, false, false}},
      {3, {true, false, false, false, false, false, false, false}},
      {7, {true, false, false, false, false, true, true, true}},
  };
  const char* tabs[] = {"deng_Op_tab", "key_Op_tab", "macro_Op_tab", "system_Op_tab",
                        "cursor_Op_tab", "6533_voice_Op_tab", "magic_Op_tab", "Virtual7.1_Op_tab"};
  for (const Case& c : cases) {
    CDeviceProfileUI* panel = Build(c.kind);
    ASSERT_NE(panel, nullptr);
    for (int i = 0; i < 8; ++i) {
      CControlUI* tab = CPaintManagerUI::FindSubControlByName(panel, tabs[i]);
      ASSERT_NE(tab, nullptr) << tabs[i];
      EXPECT_EQ(tab->IsOwnVisible(), c.visible[static_cast<size_t>(i)]) << "kind " << c.kind << " " << tabs[i];
    }
    // The panel is deleted before the next kind is built, so a name lookup finds only controls
    // from the new panel.
    panel->GetWidget()->deleteLater();
    QCoreApplication::processEvents();
  }
}

TEST_F(ProfilePanelTest, OutOfRangeTabLeavesTheLastTabAlone) {
  CDeviceProfileUI* panel = Build(7);
  ASSERT_NE(panel, nullptr);
  auto selected = [&] {
    std::string s;
    for (const char* n : {"deng_Op_tab", "key_Op_tab", "macro_Op_tab", "system_Op_tab", "cursor_Op_tab",
                          "6533_voice_Op_tab", "magic_Op_tab", "Virtual7.1_Op_tab"}) {
      s += dynamic_cast<COptionUI*>(manager_.FindControl(n))->IsSelected() ? '1' : '0';
    }
    return s;
  };
  // Indexes count from 1: 3 picks the third tab and 8 the last. Index 9 is out of range and leaves
  // the last tab selected. Index 0 clears every tab.
  panel->SelectFunctionTab(3);
  EXPECT_EQ(selected(), "00100000");
  panel->SelectFunctionTab(8);
  EXPECT_EQ(selected(), "00000001");
  panel->SelectFunctionTab(9);
  EXPECT_EQ(selected(), "00000001");
  panel->SelectFunctionTab(2);
  panel->SelectFunctionTab(0);
  EXPECT_EQ(selected(), "00000000");
  // Selecting tabs from code notifies nothing.
  EXPECT_TRUE(recorder_.seen.empty());
}

TEST_F(ProfilePanelTest, DeleteSelectsTheStoresChoiceAndMakesTheDeviceLoadIt) {
  CDeviceProfileUI* panel = Build(2);
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(panel->AddProfile().ok());
  ASSERT_TRUE(panel->AddProfile().ok());
  EXPECT_EQ(ComboTexts(), (std::vector<std::string>{"profile1", "profile2", "profile3"}));
  // Adding a profile keeps the current selection at index 0.
  EXPECT_EQ(panel->GetChosenIndex(), 0);  // adding keeps the selection
  panel->ChooseProfile(2, false);
  const std::string deleted = panel->GetChosenUuid();
  recorder_.seen.clear();

  ASSERT_TRUE(panel->DeleteProfile().ok());
  EXPECT_EQ(ComboTexts(), (std::vector<std::string>{"profile1", "profile2"}));
  // Deleting index 2 of 3 moves the choice to index 1, and the device is told to load that profile
  // once.
  EXPECT_EQ(panel->GetChosenIndex(), 1);
  EXPECT_EQ(panel->GetNameEditText(), "profile2");
  const std::string now = panel->GetStore()->Entries()[1].uuid;
  EXPECT_EQ(panel->GetChosenUuid(), now);
  EXPECT_EQ(device_.loaded, std::vector<std::string>{now});
  EXPECT_FALSE(fs::exists(folder_ + deleted + ".Json"));
  EXPECT_TRUE(recorder_.seen.empty());  // no stray "itemselect" that would reload another profile

  panel->ChooseProfile(0, false);
  ASSERT_TRUE(panel->DeleteProfile().ok());
  EXPECT_EQ(panel->GetChosenIndex(), 0);
  EXPECT_EQ(ComboTexts(), std::vector<std::string>{"profile2"});
  // The last remaining profile cannot be deleted; the device was told to load a profile twice,
  // once for each delete that succeeded.
  EXPECT_EQ(panel->DeleteProfile().status, ProfileStatus::LastProfile);
  EXPECT_EQ(device_.loaded.size(), 2u);
  // The choice is stored: a new start begins on it.
  CProfileStore reread(folder_, "", 2);
  ASSERT_TRUE(reread.Load());
  EXPECT_EQ(reread.SelectedIndex(), 0);
}

TEST_F(ProfilePanelTest, RenameCopyExportAndImportKeepTheComboInStep) {
  CDeviceProfileUI* panel = Build(2);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->RenameProfile("Game"), kRenameDone);
  EXPECT_EQ(ComboTexts(), std::vector<std::string>{"Game"});
  EXPECT_EQ(Combo()->itemData(0, Qt::ToolTipRole).toString(), "Game");
  EXPECT_EQ(panel->GetNameEditText(), "Game");
  // Renaming a profile to its own name succeeds; a name of only spaces is refused.
  EXPECT_EQ(panel->RenameProfile("Game"), kRenameDone);  // its own name
  EXPECT_EQ(panel->RenameProfile("  "), kRenameBlank);

  ASSERT_TRUE(panel->CopyProfile().ok());
  EXPECT_EQ(ComboTexts(), (std::vector<std::string>{"Game", "Game copy"}));
  EXPECT_EQ(panel->GetChosenIndex(), 0);
  panel->ChooseProfile(1, false);
  // "GAME" clashes with "Game", so the duplicate check ignores case.
  EXPECT_EQ(panel->RenameProfile("GAME"), kRenameDuplicate);

  const std::string exported = folder_ + "export.json";
  ASSERT_TRUE(panel->ExportProfile(exported).ok());
  ASSERT_TRUE(panel->ImportProfile(exported).ok());
  // The imported profile's name is already taken, so it gets "(1)"; the choice stays at index 1.
  EXPECT_EQ(ComboTexts(), (std::vector<std::string>{"Game", "Game copy", "Game copy(1)"}));
  EXPECT_EQ(panel->GetChosenIndex(), 1);
  WriteFileAtomic(folder_ + "junk.json", "[1,2]");
  // A JSON array is not a profile; it is refused and leaves the combo at three items.
  EXPECT_EQ(panel->ImportProfile(folder_ + "junk.json").status, ProfileStatus::InvalidFile);
  EXPECT_EQ(Combo()->count(), 3);
  EXPECT_TRUE(panel->ResetProfile().ok());
}

}  // namespace
}  // namespace whz
