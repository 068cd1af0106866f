// The settings window against the loopback update server: what the page shows from the check
// to the hand-over of a download, a failed download, closing while a download runs, and a
// language change that must not disturb a running download.
#include <gtest/gtest.h>

#include "../ui/ui_test_main.h"

#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <filesystem>
#include <mutex>

#include "../net/test_server.h"
#include "controls/custom_controls.h"
#include "net/update_files.h"
#include "ui/basic_controls.h"
#include "ui/containers.h"
#include "ui/resource_manager.h"
#include "windows/set_wnd.h"
#include "windows/window_messages.h"

#define WAIT_TRUE(cond) ASSERT_TRUE(QTest::qWaitFor([&] { return static_cast<bool>(cond); }, 20000)) << #cond

namespace whz {
namespace {

const std::string kSkin = std::string(WHZ04_SOURCE_DIR) + "/resources/skin/";

// The application row is a plain check row; its version 100 later appears as V100. The keyboard
// row's 0x0103 is displayed as V0103.
UpdateRowInput KeyboardRow() { return {1, 1, 0x0103, "TVK03", "RQ40M21B", "N-508", "Ember Sentinel", ""}; }
UpdateRowInput AppRow() { return {0, 1, 100, "TVK03", "ALL", "T48_LX3_LX2", "AP", "V1.0.0"}; }

// Builds the JSON answer of the update server. Only the version string and the download URL change
// between tests.
std::string Answer(const std::string& version, const std::string& url) {
  return R"({"path":")" + url + R"(","name":"pkg","version_name":"V1.0.6","version":")" + version +
         R"(","device_id":2})";
}

// Stands for the main window: hears the language choice and the badge message.
class Owner : public WindowImplBase {
 public:
  // Every message is marked handled. The owner only records languages and counts badge-off
  // messages.
  intptr_t HandleCustomMessage(uint32_t msg, UiWParam wParam, UiLParam, bool& handled) override {
    handled = true;
    if (msg == kMsgLanguageChanged) languages.push_back(static_cast<int>(wParam));
    if (msg == kMsgUpdateBadgeOff) ++badgeOff;
    return 0;
  }
  std::vector<int> languages;
  int badgeOff = 0;
};

class SetWndTest : public ::testing::Test {
 protected:
  // Runs once for the suite: custom controls are registered and the program's skin and English
  // texts are loaded.
  static void SetUpTestSuite() {
    test::App();
    RegisterCustomControls();
    auto& resources = CResourceManager::GetInstance();
    resources.SetSkinFolder(kSkin);
    ASSERT_TRUE(resources.LoadResourceIndex("res.xml"));
    ASSERT_TRUE(resources.LoadLanguage(kSkin + "lang/lan_en.xml"));
  }
  void SetUp() override {
    ASSERT_TRUE(server_.Running());
    // A fresh owner window is created for each test.
    owner_.Create(nullptr, "owner", WindowImplBase::kFrameless, QRect(0, 0, 200, 100));
  }
  void TearDown() override {
    // The window is destroyed before English is reloaded, so the next test starts in English with
    // no window left over.
    window_.reset();
    CResourceManager::GetInstance().LoadLanguage(kSkin + "lang/lan_en.xml");
  }

  void Open(std::vector<UpdateRowInput> rows = {KeyboardRow(), AppRow()}) {
    SetWndOptions o;
    // Update checks go to the test server's /api/ path.
    o.config = {server_.Url("/api/"), ""};
    o.paths = {cache_.Path(), dates_.File("updatetime.config")};
    o.languageCatalogue = std::string(WHZ04_SOURCE_DIR) + "/resources/DefaultData/Language.config";
    // showFile is called instead of a real file manager. It records the file under the mutex and
    // reports that the launch started.
    o.showFile = [this](const std::string& file) {
      std::lock_guard lock(mutex_);
      shown_.push_back(file);
      return LaunchResult{LaunchStatus::Started, {kShowItemsMethod, "file://" + file}};
    };
    window_ = std::make_unique<CSetWnd>(o);
    ASSERT_TRUE(window_->CreateSetWnd(&owner_, 96));
    window_->SetOwnerInfo(&owner_, 1);
    window_->SetModelRows(std::move(rows));
    window_->ShowWindow(true);
    // Open returns once windowinit has created the page's session.
    WAIT_TRUE(window_->Session() != nullptr);  // "windowinit" starts the page
  }
  CControlUI* Find(const char* name) { return window_->GetPaintManager().FindControl(name); }
  CControlUI* Row(int i) { return static_cast<CContainerUI*>(Find("device_update_list_info"))->GetItemAt(i); }
  std::string InRow(int i, const char* name) {
    return static_cast<CContainerUI*>(Row(i))->FindSubControl(name)->GetDisplayText();
  }
  bool ShownInRow(int i, const char* name) { return static_cast<CContainerUI*>(Row(i))->FindSubControl(name)->IsVisible(); }
  // Sends a click notification straight to the window's Notify, without any mouse input.
  void Click(const char* name) {
    TNotifyUI msg;
    msg.sType = notify::kClick;
    msg.pSender = Find(name);
    window_->Notify(msg);
  }
  // Translates with the language currently loaded, so expectations follow a language switch.
  std::string Tr(const char* key) { return CResourceManager::GetInstance().Translate(key); }

  test::TestServer server_;
  test::TempFolder cache_;
  test::TempFolder dates_;
  Owner owner_;
  std::unique_ptr<CSetWnd> window_;
  std::mutex mutex_;
  std::vector<std::string> shown_;
};

TEST_F(SetWndTest, CheckConfirmDownloadAndHandOverShowWhatWasDone) {
  // Only the keyboard row's key gets version 0106 with a 30000-byte file. Every other request gets
  // an answer with an empty name.
  server_.SetAnswerFor(MakeAppKey(KeyboardRow()), Answer("0106", server_.Url("/file/30000")));
  server_.SetAnswer(R"({"name":""})");
  Open();
  // The language list shows the catalogue's entries, the current one chosen.
  auto* combo = static_cast<CComboUI*>(Find("Language_combox_info"));
  ASSERT_EQ(combo->GetCount(), 2);
  // Index 1 is the current language among the catalogue's two entries.
  EXPECT_EQ(combo->GetCurSel(), 1);

  WAIT_TRUE(window_->ShownStatus() == kWindowUpdates);
  EXPECT_EQ(Find("Update_Status_text")->GetDisplayText(), Tr("HaveUpdateInfoText"));
  EXPECT_EQ(InRow(0, "OldRev"), "V0103");
  EXPECT_EQ(InRow(0, "updateRev"), "V0106");
  EXPECT_EQ(InRow(0, "update_status_text"), Tr("NeedUpdateText"));
  EXPECT_EQ(InRow(1, "OldRev"), "V100");  // the application's version after the check
  EXPECT_FALSE(ShownInRow(1, "updateRev"));
  EXPECT_TRUE(static_cast<CCheckBoxUI*>(static_cast<CContainerUI*>(Row(0))->FindSubControl("check_name_select"))->GetCheck());
  EXPECT_TRUE(Find("update_fw_and_ap")->IsVisible());
  EXPECT_TRUE(window_->OnCloseRequest());

  Click("update_fw_and_ap");
  // The button opens the confirm page, tab 1, and OK returns to the list, tab 0.
  EXPECT_EQ(static_cast<CTabLayoutUI*>(Find("get_update_tab_layout"))->GetCurSel(), 1);
  Click("update_OK_btn");
  EXPECT_EQ(static_cast<CTabLayoutUI*>(Find("get_update_tab_layout"))->GetCurSel(), 0);

  WAIT_TRUE(window_->ShownStatus() == kWindowHandedOver);
  EXPECT_EQ(InRow(0, "update_status_text"), Tr("HandedOverFileManagerText"));
  EXPECT_TRUE(ShownInRow(0, "update_status_ok"));
  EXPECT_FALSE(Find("update_fw_and_ap")->IsOwnVisible());  // nothing left to confirm
  // The status text names the cache folder the file was saved in.
  EXPECT_NE(Find("Update_Status_text")->GetDisplayText().find(cache_.Path()), std::string::npos);
  std::lock_guard lock(mutex_);
  ASSERT_EQ(shown_.size(), 1u);
  // The handed-over file has the 30000 bytes served and lacks the owner's execute permission.
  EXPECT_EQ(std::filesystem::file_size(shown_[0]), 30000u);
  EXPECT_EQ(std::filesystem::status(shown_[0]).permissions() & std::filesystem::perms::owner_exec,
            std::filesystem::perms::none);
}

TEST_F(SetWndTest, AFailedDownloadStaysPickedAndSaysSo) {
  // The download URL answers 404, so the download fails.
  server_.SetAnswerFor(MakeAppKey(KeyboardRow()), Answer("0106", server_.Url("/status/404")));
  server_.SetAnswer(R"({"name":""})");
  Open();
  WAIT_TRUE(window_->ShownStatus() == kWindowUpdates);
  Click("update_OK_btn");
  WAIT_TRUE(InRow(0, "update_status_text") == Tr("UpdateFailText"));
  WAIT_TRUE(window_->ShownStatus() == kWindowUpdates);  // the failed item waits for a retry
  EXPECT_TRUE(Find("update_fw_and_ap")->IsOwnVisible());
  EXPECT_TRUE(static_cast<CCheckBoxUI*>(static_cast<CContainerUI*>(Row(0))->FindSubControl("check_name_select"))->GetCheck());
  EXPECT_TRUE(shown_.empty());
  // The failed download leaves no file, whole or partial, in the cache.
  EXPECT_TRUE(std::filesystem::is_empty(cache_.Path()));
}

TEST_F(SetWndTest, ClosingDuringADownloadIsRefusedButTheCloseButtonStopsIt) {
  // This URL never completes, so the download keeps running until it is stopped.
  server_.SetAnswer(Answer("0106", server_.Url("/stall")));
  Open({KeyboardRow()});
  WAIT_TRUE(window_->ShownStatus() == kWindowUpdates);
  Click("update_OK_btn");
  WAIT_TRUE(InRow(0, "update_status_text") == Tr("DownloadIngText"));
  EXPECT_TRUE(ShownInRow(0, "update_status_ing"));
  EXPECT_FALSE(Find("update_fw_and_ap")->IsOwnVisible());  // confirmed already
  // The desktop's close and Escape are refused while the download runs.
  window_->GetHWND()->close();
  QTest::keyClick(window_->GetHWND(), Qt::Key_Escape);
  EXPECT_TRUE(window_->IsWindowVisible());
  // "closebtn" closes at once and ends the download; nothing half-written stays.
  Click("closebtn");
  EXPECT_FALSE(window_->IsWindowVisible());
  EXPECT_TRUE(std::filesystem::is_empty(cache_.Path()));
}

TEST_F(SetWndTest, ALanguageChangeRebuildsTheTextsAndKeepsTheDownload) {
  // A slow download, so the language change happens while it is still running.
  server_.SetAnswer(Answer("0106", server_.Url("/trickle/20000/150")));
  Open({KeyboardRow()});
  WAIT_TRUE(window_->ShownStatus() == kWindowUpdates);
  // Choosing a language goes to the owner, which applies it and tells the window.
  auto* combo = static_cast<CComboUI*>(Find("Language_combox_info"));
  // The selection is only passed to the owner. This owner records it and does not apply it, so the
  // test loads the new language itself below.
  combo->SelectItem(0, true);
  EXPECT_EQ(owner_.languages, std::vector<int>{0});

  Click("update_OK_btn");
  WAIT_TRUE(InRow(0, "update_status_text") == Tr("DownloadIngText"));
  ASSERT_TRUE(CResourceManager::GetInstance().LoadLanguage(kSkin + "lang/lan_cn.xml"));
  // After loading Chinese, this message makes the window rebuild its texts.
  window_->SendMessage(kMsgLanguageChanged, 0);
  EXPECT_EQ(Find("set_caption_title")->GetDisplayText(), Tr("set_wnd_title_text"));
  // rfind with position 0 equal to 0 means the text begins with the translated label.
  EXPECT_EQ(Find("update_date_label")->GetDisplayText().rfind(Tr("UpdateLastCheckLabel"), 0), 0u);
  WAIT_TRUE(window_->ShownStatus() == kWindowHandedOver);
  EXPECT_EQ(InRow(0, "update_status_text"), Tr("HandedOverFileManagerText"));
  EXPECT_EQ(Find("Update_Status_text")->GetDisplayText().rfind(Tr("HandedOverInfoText"), 0), 0u);
}

TEST_F(SetWndTest, EverythingCurrentShowsTheDateAndClearsTheBadge) {
  // The stored date of the last check is written before the window opens, and the label shows it.
  test::WriteFile(dates_.File("updatetime.config"), R"({"updatelasttime":{"value":"2020-1-2"}})");
  // 0100 is not newer than the row's 0103, so nothing needs updating.
  server_.SetAnswer(Answer("0100", server_.Url("/file/10")));
  Open({KeyboardRow()});
  EXPECT_NE(Find("update_date_label")->GetDisplayText().find("2020-1-2"), std::string::npos);
  WAIT_TRUE(window_->ShownStatus() == kWindowCurrent);
  EXPECT_EQ(Find("Update_Status_text")->GetDisplayText(), Tr("UpdateIsLastText") + TodayCheckDate());
  // The badge-off message reaches the owner exactly once.
  EXPECT_EQ(owner_.badgeOff, 1);
  // A language change rebuilds the text with the date in the new language.
  ASSERT_TRUE(CResourceManager::GetInstance().LoadLanguage(kSkin + "lang/lan_cn.xml"));
  window_->SendMessage(kMsgLanguageChanged, 0);
  EXPECT_EQ(Find("Update_Status_text")->GetDisplayText(), Tr("UpdateIsLastText") + TodayCheckDate());
}

TEST_F(SetWndTest, WithoutAServerThePageSaysNoneIsConfigured) {
  SetWndOptions o;
  o.paths = {cache_.Path(), dates_.File("updatetime.config")};
  window_ = std::make_unique<CSetWnd>(o);
  // No URL is configured, and the DPI of 100 falls back to 96.
  ASSERT_TRUE(window_->CreateSetWnd(&owner_, 100));  // not an accepted DPI: 96
  EXPECT_EQ(window_->GetPaintManager().GetDPI(), 96);
  window_->SetModelRows({KeyboardRow()});
  window_->ShowWindow(true);
  // With no server, the page ends in the unreachable state, and the row says no update is
  // available.
  WAIT_TRUE(window_->ShownStatus() == kWindowUnreachable);
  EXPECT_EQ(Find("Update_Status_text")->GetDisplayText(), Tr("UpdateNotConfiguredText"));
  EXPECT_EQ(InRow(0, "update_status_text"), Tr("LessUpdateText"));
}

}  // namespace
}  // namespace whz
