// Windows, messages and the skin builder on the offscreen platform.

#include <gtest/gtest.h>

#include <QMenu>
#include <QScreen>
#include <QWindow>
#include <QTimer>
#include <atomic>
#include <thread>

#include "common/event.h"
#include "ui/basic_controls.h"
#include "ui/containers.h"
#include "ui/dialog_builder.h"
#include "ui/list_controls.h"
#include "ui/resource_manager.h"
#include "ui/window.h"
#include "ui_test_main.h"

namespace whz {
namespace {

using test::App;
using test::Recorder;

// Skins, the resource index and the language file of these tests are read from this source folder.
const std::string kSkins = WHZ04_SOURCE_DIR "/tests/ui/skins";

// Every test gets the test skin folder, its resource index and the English texts. TearDown empties
// the manager so the program's own skin tests start clean.
class SkinFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    auto& rm = CResourceManager::GetInstance();
    rm.SetSkinFolder(kSkins);
    ASSERT_TRUE(rm.LoadResourceIndex("res.xml"));
    ASSERT_TRUE(rm.LoadLanguage(kSkins + "/en.xml"));
  }
  void TearDown() override { CResourceManager::GetInstance().Clear(); }
};

// A window of the test skin with its own panel class and a message log.
class TestWindow : public WindowImplBase {
 public:
  // Tests may change this before Create to build another skin.
  std::string skin = "XML_MAIN";
  Recorder notes;
  std::vector<std::string> events;
  std::vector<uint32_t> messages;
  bool refuseClose = false;

  std::string GetSkinFile() override { return skin; }
  // The builder asks this callback for class names it does not know. Only "TestPanel", in any
  // letter case, becomes a horizontal layout. nullptr lets the builder treat any other name as
  // unknown.
  CControlUI* CreateControl(const std::string& className) override {
    if (EqualsNoCase(className, "TestPanel")) return new CHorizontalLayoutUI;
    return nullptr;
  }
  void Notify(TNotifyUI& msg) override { notes.Notify(msg); }
  // Every custom message is logged and marked handled. The result is wParam × 2, so a Send of 21
  // returns 42 and a Send of 5 returns 10. Timer 1011 kills itself on its first tick.
  intptr_t HandleCustomMessage(uint32_t msg, UiWParam wParam, UiLParam, bool& handled) override {
    messages.push_back(msg);
    handled = true;
    if (msg == kWmTimer && wParam == 1011) KillTimer(1011);
    return static_cast<intptr_t>(wParam) * 2;
  }
  // Answering false keeps the window open when the desktop asks it to close.
  bool OnCloseRequest() override { return !refuseClose; }
  void OnDestroy() override { events.push_back("destroy"); }
  void OnMenuItemClick(const std::string& name) override { events.push_back("menu " + name); }
};

TEST_F(SkinFixture, BuilderMakesClassesByNameAndFillsCustomContainers) {
  TestWindow w;
  ASSERT_TRUE(w.Create(nullptr, "test", 0, QRect(0, 0, 320, 240)));
  CPaintManagerUI& pm = w.GetPaintManager();
  auto* title = dynamic_cast<CLabelUI*>(pm.FindControl("title"));
  ASSERT_NE(title, nullptr) << "lower-case class name";
  EXPECT_TRUE(title->IsResourceText());
  // GetText keeps the resource key, while the Qt text() shows its translation.
  EXPECT_EQ(title->GetText(), "title_key");
  EXPECT_EQ(title->text().toStdString(), "Title");
  EXPECT_EQ(title->property("skinStyle").toString().toStdString(), "macro_label_title");
  auto* ok = dynamic_cast<CButtonUI*>(pm.FindControl("ok_btn"));
  ASSERT_NE(ok, nullptr) << "C...UI spelling";
  EXPECT_EQ(ok->GetUserData(), "42");
  EXPECT_EQ(ok->GetFixedHeight(), 28);
  auto* combo = dynamic_cast<CComboUI*>(pm.FindControl("mode_combo"));
  ASSERT_NE(combo, nullptr);
  ASSERT_EQ(combo->GetCount(), 3);
  EXPECT_EQ(combo->GetItemAt(2)->GetUserData(), "c");
  EXPECT_TRUE(combo->GetItemAt(2)->IsResourceText());
  EXPECT_EQ(combo->itemText(1).toStdString(), "Mode one");
  auto* panel = dynamic_cast<CContainerUI*>(pm.FindControl("panel"));
  ASSERT_NE(panel, nullptr) << "made by the window's callback";
  // FindControls returns every control of a name. Two means the nested skin was built twice, and
  // one copy sits inside panel.
  EXPECT_EQ(pm.FindControls("macro_delay").size(), 2u) << "nested skin as content";
  EXPECT_NE(panel->FindSubControl("macro_delay"), nullptr);
  auto* pages = dynamic_cast<CTabLayoutUI*>(pm.FindControl("pages"));
  ASSERT_NE(pages, nullptr);
  EXPECT_EQ(pages->GetCount(), 2);
  // The tab layout starts on page 1, so page0 is hidden.
  EXPECT_EQ(pages->GetCurSel(), 1);
  EXPECT_FALSE(pm.FindControl("page0")->IsVisible());
}

TEST_F(SkinFixture, BuilderRefusesUnknownClassesAndMissingSkins) {
  CDialogBuilder builder;
  EXPECT_EQ(builder.Create("unknown.xml"), nullptr);
  EXPECT_NE(builder.GetLastError().find("NoSuchThing"), std::string::npos) << builder.GetLastError();
  // A path with backslashes to a file that does not exist must fail with a "not found" error.
  EXPECT_EQ(builder.Create("XML\\nothing\\here.xml"), nullptr);
  EXPECT_NE(builder.GetLastError().find("not found"), std::string::npos);
  // The registration is global, so the same builder now succeeds with the skin that failed at the
  // start.
  CDialogBuilder::RegisterControl("NoSuchThing", [] { return new CLabelUI; });
  CControlUI* root = builder.Create("unknown.xml");
  ASSERT_NE(root, nullptr) << "a registered class is known everywhere";
  // Create hands over the root control, and the caller deletes it.
  delete root;
}

TEST_F(SkinFixture, WindowInitArrivesOnceWhileTheWindowIsHidden) {
  TestWindow w;
  ASSERT_TRUE(w.Create(nullptr, "t", 0, QRect()));
  EXPECT_TRUE(w.notes.entries.empty()) << "posted, not sent during Create";
  // A short wait pumps events so the posted windowinit arrives.
  QTest::qWait(5);
  ASSERT_EQ(w.notes.Lines(), (std::vector<std::string>{"windowinit:root"}));
  EXPECT_FALSE(w.IsWindowVisible());
}

TEST_F(SkinFixture, SendFromAWorkerBlocksUntilHandledAndPostQueues) {
  TestWindow w;
  ASSERT_TRUE(w.Create(nullptr, "t", 0, QRect()));
  std::atomic<intptr_t> result{0};
  // The worker posts first and then sends. The list of messages shows that the posted message was
  // handled before the sent one.
  std::jthread worker([&] {
    w.PostMessage(kWmUser + 1, 1);
    result = w.SendMessage(kWmUser + 2, 21);
  });
  while (result == 0) QTest::qWait(1);
  EXPECT_EQ(result, 42);
  EXPECT_EQ(w.messages, (std::vector<uint32_t>{kWmUser + 1, kWmUser + 2}));
  EXPECT_EQ(w.SendMessage(kWmUser + 3, 5), 10) << "on the UI thread Send calls directly";
}

TEST_F(SkinFixture, SendReleasedByAStopRequestIsNeverHandledLater) {
  TestWindow w;
  ASSERT_TRUE(w.Create(nullptr, "t", 0, QRect()));
  Event started(Event::Mode::Manual);
  intptr_t result = -1;
  {
    std::jthread worker([&](std::stop_token stop) {
      started.Set();
      // This SendMessage takes a stop token, which can end the wait before the message is handled.
      result = w.SendMessage(kWmUser + 9, 1, 0, stop);
    });
    ASSERT_TRUE(started.Wait(2000));
    // Sleeping blocks the UI thread without pumping events, so the message is still queued when
    // the stop comes.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the UI thread does not pump
    // The stop releases Send. The jthread joins at the closing brace.
    worker.request_stop();
  }  // joined: Send returned although its message was never handled
  // A released Send returns 0.
  EXPECT_EQ(result, 0);
  // Pumping now must find nothing to deliver.
  QTest::qWait(10);
  EXPECT_TRUE(w.messages.empty()) << "an abandoned Send must not run afterwards";
}

TEST_F(SkinFixture, SendToAWindowThatGoesAwayReturns) {
  auto w = std::make_unique<TestWindow>();
  ASSERT_TRUE(w->Create(nullptr, "t", 0, QRect()));
  Event started(Event::Mode::Manual);
  std::atomic<bool> done{false};
  std::jthread worker([&] {
    started.Set();
    w->SendMessage(kWmUser + 1);
    done = true;
  });
  ASSERT_TRUE(started.Wait(2000));
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // Destroying the window on the UI thread must release the worker blocked in Send; otherwise join
  // would hang.
  w.reset();  // the pending message is dropped and releases the sender
  worker.join();
  EXPECT_TRUE(done);
}

TEST_F(SkinFixture, WindowTimersModalRunsAndCloseRefusal) {
  TestWindow w;
  ASSERT_TRUE(w.Create(nullptr, "t", 0, QRect(0, 0, 200, 100)));
  // A 5 ms timer would tick several times in 40 ms, so exactly one kWmTimer means the handler's
  // KillTimer took effect.
  w.SetTimer(1011, 5);
  QTest::qWait(40);
  EXPECT_EQ(std::count(w.messages.begin(), w.messages.end(), kWmTimer), 1) << "the handler killed it";

  w.refuseClose = true;
  w.ShowWindow();
  // The close request is refused, so the window stays visible and OnDestroy is not called.
  w.GetHWND()->close();  // as the desktop asks
  EXPECT_TRUE(w.IsWindowVisible());
  EXPECT_TRUE(w.events.empty());
  // The single shot fires inside ShowModal's event loop, and Close(7) ends that loop with 7 as its
  // result.
  QTimer::singleShot(10, [&] { w.Close(7); });
  EXPECT_EQ(w.ShowModal(), 7);
  EXPECT_FALSE(w.IsWindowVisible());
  // Closing through Close is not asked through OnCloseRequest, so the window ends and OnDestroy
  // runs once.
  EXPECT_EQ(w.events, (std::vector<std::string>{"destroy"}));
}

TEST_F(SkinFixture, MenuSkinBecomesAQtMenuWhoseItemsReachTheWindowByName) {
  TestWindow w;
  ASSERT_TRUE(w.Create(nullptr, "t", 0, QRect()));
  // The caller owns the returned menu.
  std::unique_ptr<QMenu> menu(w.CreateMenu("menu.xml"));
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->actions().size(), 3);
  EXPECT_TRUE(menu->actions()[1]->isSeparator());
  // Triggering the third action reaches the window as OnMenuItemClick with the item's name.
  menu->actions()[2]->trigger();
  EXPECT_EQ(w.events, (std::vector<std::string>{"menu exit"}));
  EXPECT_EQ(w.CreateMenu("nothing.xml"), nullptr);
}

// Records the hooks a window gets from its screen and its end.
class HookWindow : public WindowImplBase {
 public:
  // The log is not owned and must outlive the window.
  std::vector<std::string>* log;
  explicit HookWindow(std::vector<std::string>* l) : log(l) {}
  void OnScreenChanged() override { log->push_back("screen"); }
  void OnDpiChanged(int dpi) override { log->push_back("dpi " + std::to_string(dpi)); }
  void OnDestroy() override { log->push_back("destroy"); }
};

TEST_F(SkinFixture, ScreenSizeAndDpiChangesReachTheWindow) {
  std::vector<std::string> log;
  HookWindow w(&log);
  ASSERT_TRUE(w.Create(nullptr, "t", 0, QRect(0, 0, 200, 100)));
  QScreen* screen = w.GetHWND()->windowHandle()->screen();
  ASSERT_NE(screen, nullptr);
  // The signals are emitted by hand, so the test does not depend on the offscreen platform
  // changing the screen.
  emit screen->geometryChanged(QRect(0, 0, 1366, 768));
  emit screen->logicalDotsPerInchChanged(144.0);
  EXPECT_EQ(log, (std::vector<std::string>{"screen", "dpi 144"}));
  log.clear();
  // Moving to a screen calls both hooks. The screen's signals are connected again for the new
  // screen.
  emit w.GetHWND()->windowHandle()->screenChanged(screen);  // moved: both, and watched afresh
  emit screen->geometryChanged(QRect(0, 0, 1920, 1080));
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0], "screen");
  // If the old connection remained, the single geometryChanged below would log "screen" twice and
  // the size would be 4.
  EXPECT_EQ(log[2], "screen") << "one link per signal after the move, not two";
}

TEST_F(SkinFixture, OwnedWindowLearnsItsEndWhenItsOwnerGoesWithoutClosing) {
  std::vector<std::string> ownerLog, childLog;
  auto owner = std::make_unique<HookWindow>(&ownerLog);
  auto child = std::make_unique<HookWindow>(&childLog);
  ASSERT_TRUE(owner->Create(nullptr, "owner", 0, QRect(0, 0, 200, 100)));
  ASSERT_TRUE(child->Create(owner.get(), "child", WindowImplBase::kTool, QRect(0, 0, 100, 50)));
  child->SetTimer(3, 1);
  // Deleting the owner's widget also destroys the child tool window, without any close request to
  // either window.
  delete owner->GetHWND();  // the owner's window is destroyed without a close
  EXPECT_EQ(childLog, (std::vector<std::string>{"destroy"}));
  EXPECT_EQ(ownerLog, (std::vector<std::string>{"destroy"}));
  // After its end the child has no widget, Post fails and Send returns 0.
  EXPECT_EQ(child->GetHWND(), nullptr);
  EXPECT_FALSE(child->PostMessage(kWmUser));
  EXPECT_EQ(child->SendMessage(kWmUser), 0);
  // The 1 ms timer gets time to fire; it must not reach the ended child.
  QTest::qWait(10);  // its timer died with it
  child.reset();
  // Both objects are reset after their widgets are gone, and neither may delete its host again or
  // log a second destroy.
  owner.reset();  // neither deletes its host twice
  EXPECT_EQ(childLog.size(), 1u);
}

TEST(RegisteredMessages, SameNameSameNumber) {
  const uint32_t a = RegisterWindowMessage("WM_HOOK_KEY_SINGLEKEY_MSG");
  const uint32_t b = RegisterWindowMessage("UWM_MOUSERBUTTONDOWN_USER_MSG");
  // Registered message numbers start at 0xC000, as in the Win32 range for registered messages.
  EXPECT_GE(a, 0xC000u);
  EXPECT_NE(a, b);
  // Registering the same name again returns the same number.
  EXPECT_EQ(RegisterWindowMessage("WM_HOOK_KEY_SINGLEKEY_MSG"), a);
}

}  // namespace
}  // namespace whz
