// The main window with its secondary windows, over simulated devices and the loopback update
// server: the startup check with a connected device's real version, the language switch of
// every window and of a notice already shown, the skin receiver and its restore at the next
// start, and a secondary window's close that never ends the program.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

#include "../net/test_server.h"
#include "../sim/gate_backend.h"
#include "../ui/ui_test_main.h"
#include "app/language.h"
#include "app/main_window.h"
#include "app/main_window_defs.h"
#include "app/routing/device_actions.h"
#include "controls/custom_controls.h"
#include "devices/device_registration.h"
#include "devices/orvane_usb_device.h"
#include "hid/device_tables.h"
#include "panels/device_option/device_option.h"
#include "panels/device_profile/device_profile.h"
#include "sim/sim_backend.h"
#include "ui/basic_controls.h"
#include "ui/list_controls.h"
#include "ui/resource_manager.h"
#include "windows/about_wnd.h"
#include "windows/set_wnd.h"
#include "windows/skin_frame.h"

#define WAIT_TRUE(cond) ASSERT_TRUE(QTest::qWaitFor([&] { return static_cast<bool>(cond); }, 20000)) << #cond

namespace whz {
namespace {

// Each test gets a fresh temporary home, a loopback update server and a new simulated device set.
// Only the main window is rebuilt between starts inside a test, so stored choices carry over to a
// restart within that test but never to the next test.
class SecondaryWindowsTest : public ::testing::Test {
 protected:
  // Runs once for the whole suite. It creates the application object before any window exists and
  // registers the control kinds that the skins name, so the skins can be built.
  static void SetUpTestSuite() {
    test::App();
    RegisterCustomControls();
    RegisterDeviceControls();
    RegisterSelectorControls();
    RegisterDeviceProfileControl();
  }
  // The XDG folders point into this test's own home, so the language and skin choices are written
  // there. LANG is fixed to English, so the first start's language is known before the language
  // test switches it.
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    ASSERT_TRUE(server_.Running());
    qputenv("XDG_DATA_HOME", home_.filePath("data").toUtf8());
    qputenv("XDG_CONFIG_HOME", home_.filePath("config").toUtf8());
    qputenv("XDG_CACHE_HOME", home_.filePath("cache").toUtf8());
    qputenv("WHZ04_DATA_DIR", WHZ04_SOURCE_DIR "/resources/DefaultData/");
    qputenv("LANG", "en_US.UTF-8");
    auto& resources = CResourceManager::GetInstance();
    resources.SetSkinFolder(WHZ04_SOURCE_DIR "/resources/skin");
    ASSERT_TRUE(resources.LoadResourceIndex("res.xml"));
    sim_ = std::make_shared<SimBackend>();
    // The simulated devices are reached only through the gate back end wrapped around sim_, never
    // through sim_ directly.
    SetHidBackends({std::make_shared<test::GateBackend>(sim_)});
  }
  void TearDown() override {
    // The window is destroyed first, while the back ends it opened devices through are still set.
    window_.reset();
    SetHidBackends({});
  }
  // Builds a window without a tray or udev. Update queries go to the loopback server's /api/, and
  // the vendor page is set, which is what makes the web link button visible. showFile only reports
  // a started launch and runs nothing.
  void Start(bool updateCheck = false) {
    MainWindowOptions options;
    options.runUpdateCheck = updateCheck;
    options.useTray = false;
    options.discovery.useUdev = false;
    options.updateConfig = UpdateConfig{server_.Url("/api/"), "https://vendor.example/"};
    options.showFile = [](const std::string& f) { return LaunchResult{LaunchStatus::Started, {"xdg-open", f}}; };
    options.onFirstPass = [this] { firstPass_ = true; };
    // Reset before each start, so a second Start in the same test waits for its own window's first
    // pass and not the previous one's.
    firstPass_ = false;
    window_ = std::make_unique<CMainWnd>(options);
    ASSERT_TRUE(window_->CreateMainWindow());
    // Returns only after discovery's first pass, so a device attached before Start is already
    // known to the window.
    WAIT_TRUE(firstPass_);
  }
  CControlUI* Find(const char* name) { return window_->GetPaintManager().FindControl(name); }
  // Delivers the click notification straight to the window's Notify rather than through a mouse
  // event. It fails with the control's name if the skin lacks that control.
  void Click(const char* name) {
    TNotifyUI click;
    click.sType = notify::kClick;
    click.pSender = Find(name);
    ASSERT_NE(click.pSender, nullptr) << name;
    window_->Notify(click);
  }
  std::string Tr(const char* key) { return CResourceManager::GetInstance().Translate(key); }

  QTemporaryDir home_;
  test::TestServer server_;
  std::shared_ptr<SimBackend> sim_;
  std::unique_ptr<CMainWnd> window_;
  bool firstPass_ = false;
};

// The keyboard row of the model table with the simulated keyboard's version.
UpdateRowInput KeyboardModelRow() {
  // Uses the model row at the same index as the first keyboard entry in the kind table. If the
  // table has no keyboard, it returns an empty row.
  for (size_t i = 0; i < kDeviceKindTable.size(); ++i) {
    if (kDeviceKindTable[i].kind != kKindKeyboard) continue;
    const ModelRow& m = kModelTable[i];
    return {m.type, m.flag, kKeyboardVersion, m.brand, m.modelCode, m.model, m.name, m.versionText};
  }
  return {};
}

TEST_F(SecondaryWindowsTest, StartupCheckUsesTheConnectedDevicesVersionAndBadgesTheButton) {
  // Only the keyboard has something newer; the application row is answered "nothing".
  server_.SetAnswerFor(MakeAppKey(KeyboardModelRow()),
                       R"({"path":")" + server_.Url("/file/10") + R"(","name":"fw","version":"0104","device_id":2})");
  // The default answer, with an empty name, applies to every query whose key differs from the
  // keyboard row's key, including the application row.
  server_.SetAnswer(R"({"name":""})");
  auto kb = sim_->Attach(KeyboardModel(), "KB1");
  Start(true);
  WAIT_TRUE(window_->HasUpdateBadge());
  EXPECT_NE(server_.Log().find("POST /api/updates"), std::string::npos);
  // The rows carry real versions: the application's and the keyboard's; the absent devices none.
  const std::vector<UpdateRowInput> rows = window_->UpdateRows();
  int versioned = 0;
  // A row counts as versioned when versionNumber is nonzero. The expected 2 is the application
  // plus the attached keyboard; the kinds not attached carry 0.
  for (const UpdateRowInput& r : rows) versioned += r.versionNumber != 0 ? 1 : 0;
  EXPECT_EQ(versioned, 2);
  // The update opens the settings window, which lists the keyboard with its version.
  WAIT_TRUE(window_->SettingsWindow() != nullptr && window_->SettingsWindow()->IsWindowVisible());
  // The window is visible before its status is checked, which must reach the updates page.
  WAIT_TRUE(window_->SettingsWindow()->ShownStatus() == kWindowUpdates);
  EXPECT_TRUE(Find(mainwnd::kSetButton)->IsVisible());
  EXPECT_TRUE(Find(mainwnd::kSkinButton)->IsVisible());
  EXPECT_TRUE(Find(mainwnd::kWebLinkButton)->IsVisible());  // a vendor page is configured
}

TEST_F(SecondaryWindowsTest, LanguageChoiceSwitchesEveryWindowAndTheShownNotice) {
  Start();
  window_->ShowDeviceNotice(mainwnd::kNoticeNoPermission);
  Click(mainwnd::kSetButton);
  CSetWnd* settings = window_->SettingsWindow();
  ASSERT_NE(settings, nullptr);
  EXPECT_TRUE(settings->IsWindowVisible());
  // The combo is read only once the settings session exists.
  WAIT_TRUE(settings->Session() != nullptr);
  auto* combo = static_cast<CComboUI*>(settings->GetPaintManager().FindControl("Language_combox_info"));
  const auto catalogue = ReadLanguageCatalogue();
  int chinese = -1;
  for (size_t i = 0; i < catalogue.size(); ++i)
    if (catalogue[i].id == kChineseLanguageId) chinese = static_cast<int>(i);
  ASSERT_GE(chinese, 0);
  // The start must not already be Chinese, or the switch would prove nothing.
  ASSERT_NE(combo->GetCurSel(), chinese);

  // Every check that follows runs with no wait, so selecting the item must apply the language to
  // all open windows and the notice at once.
  combo->SelectItem(chinese, true);
  EXPECT_EQ(CResourceManager::GetInstance().Translate("set_wnd_title_text"), "设置");
  EXPECT_EQ(settings->GetPaintManager().FindControl("set_caption_title")->GetDisplayText(), "设置");
  // These compare against Tr rather than fixed text. They prove each window shows the current
  // language's text for its key, whichever language that is.
  EXPECT_EQ(Find("app_subtitle")->GetDisplayText(), Tr("app_subtitle_text"));
  EXPECT_EQ(Find(mainwnd::kNoticeText)->GetText(), Tr(mainwnd::kNoticeNoPermission));
  EXPECT_EQ(combo->GetItemAt(chinese)->GetDisplayText(), Tr(catalogue[static_cast<size_t>(chinese)].textKey.c_str()));
  // The choice is stored: the next start speaks Chinese.
  window_.reset();
  Start();
  EXPECT_EQ(Find("app_subtitle")->GetDisplayText(), Tr("app_subtitle_text"));
  EXPECT_EQ(Tr("set_wnd_title_text"), "设置");
  // A notice is cleared by its key whatever the language.
  window_->ShowDeviceNotice(kNoticeSettingNotTaken);
  window_->ClearDeviceNotice(kNoticeSettingNotTaken);
  EXPECT_FALSE(Find(mainwnd::kNoticeBar)->IsVisible());
}

TEST_F(SecondaryWindowsTest, SkinChangesReachTheRootAndTheChoiceSurvivesARestart) {
  Start();
  CControlUI* root = Find(mainwnd::kRoot);
  const uint32_t original = root->GetBkColor();
  // A picture that cannot be read leaves the background as it was.
  EXPECT_EQ(window_->Receive({false, 0, home_.filePath("missing.png").toStdString()}), 0);
  EXPECT_EQ(root->GetBkColor(), original);
  EXPECT_TRUE(root->GetBkImage().empty());

  Click(mainwnd::kSkinButton);
  CSkinFrame* picker = window_->SkinPicker();
  ASSERT_NE(picker, nullptr);
  TNotifyUI click;
  click.sType = notify::kClick;
  // at(1) takes the second button of that name and throws if there are fewer than two, which fails
  // the test.
  click.pSender = picker->GetPaintManager().FindControls("skin_color_btn").at(1);
  picker->Notify(click);
  EXPECT_EQ(root->GetBkColor(), click.pSender->GetBkColor());
  EXPECT_TRUE(root->GetBkImage().empty());
  click.pSender = picker->GetPaintManager().FindControls("skin_image_btn").at(1);
  picker->Notify(click);
  const std::string picture = click.pSender->GetUserData();
  EXPECT_EQ(root->GetBkImage(), picture);
  // Choosing a picture also resets the background color to 0, so the image alone defines the
  // background.
  EXPECT_EQ(root->GetBkColor(), 0u);

  window_.reset();
  Start();
  // Only the image is checked after the restart; the stored color is not.
  EXPECT_EQ(Find(mainwnd::kRoot)->GetBkImage(), picture);
}

TEST_F(SecondaryWindowsTest, ClosingASecondaryWindowNeverEndsTheProgram) {
  Start();
  int quits = 0;
  // Counts every aboutToQuit emission during the loop; a close that ended the program would make
  // this nonzero.
  QObject::connect(&test::App(), &QCoreApplication::aboutToQuit, [&] { ++quits; });
  for (const char* item : {"about_menu", "setwnd_menu"}) {
    window_->OnMenuItemClick(item);
    WindowImplBase* child = std::string(item) == "about_menu" ? static_cast<WindowImplBase*>(window_->AboutWindow())
                                                              : static_cast<WindowImplBase*>(window_->SettingsWindow());
    ASSERT_NE(child, nullptr) << item;
    EXPECT_TRUE(child->IsWindowVisible()) << item;
    if (auto* settings = dynamic_cast<CSetWnd*>(child)) {
      // Waits until the settings session reports it can close before the window is closed.
      WAIT_TRUE(settings->Session() != nullptr && settings->Session()->CanClose());
    }
    // The desktop-style close must hide the child at once, before any further events run.
    child->GetHWND()->close();  // the desktop's close (Alt+F4)
    EXPECT_FALSE(child->IsWindowVisible()) << item;
    // Lets queued events run before checking that the main window is still shown.
    QTest::qWait(20);
    EXPECT_TRUE(window_->GetHWND()->isVisible()) << item;
  }
  EXPECT_EQ(quits, 0);
  // The about window, closed by the loop above, must open again from the same menu item.
  window_->OnMenuItemClick("about_menu");  // a closed window opens again
  ASSERT_TRUE(window_->AboutWindow()->IsWindowVisible());
  // The label only has to contain ApplicationVersionText, so the skin may put other text around
  // it.
  EXPECT_NE(window_->AboutWindow()->GetPaintManager().FindControl("software_ver_label")->GetDisplayText().find(
                ApplicationVersionText()),
            std::string::npos);
}

}  // namespace
}  // namespace whz
