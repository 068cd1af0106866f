// The message box on the program's skin: texts, buttons, results and the DPI rule.
#include <gtest/gtest.h>

#include "../ui/ui_test_main.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "ui/resource_manager.h"
#include "windows/msg_wnd.h"

namespace whz {
namespace {

// The program's own skin folder, ending in a slash so file names can be appended.
const std::string kSkin = std::string(WHZ04_SOURCE_DIR) + "/resources/skin/";

// What the box showed while it was open.
struct Seen {
  std::string title;
  std::string text;
  bool cancelShown = false;
};

// The box is found as the visible top-level widget that has a confirm_btn child.
QWidget* OpenBox() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->isVisible() && w->findChild<QPushButton*>("confirm_btn") != nullptr) return w;
  }
  return nullptr;
}

// Acts on the box once it is shown modal (retrying until it is).
void WhenOpen(const std::function<void(QWidget*)>& act, Seen* seen) {
  // ShowMessageBox blocks in its modal loop, and the timer fires inside that loop. While no box is
  // open, it retries every 20 ms. seen is written through a pointer, so it must outlive the box.
  QTimer::singleShot(20, [act, seen] {
    QWidget* box = OpenBox();
    if (box == nullptr) return WhenOpen(act, seen);
    // The box's texts and the visibility of its Cancel button are recorded before act closes the
    // box.
    seen->title = box->findChild<QLabel*>("MessageTitle")->text().toStdString();
    seen->text = box->findChild<QLabel*>("MessageText")->text().toStdString();
    seen->cancelShown = box->findChild<QPushButton*>("cancel_btn")->isVisible();
    act(box);
  });
}

void Click(QWidget* box, const char* name) {
  QTest::mouseClick(box->findChild<QWidget*>(name), Qt::LeftButton);
}

class MsgBoxTest : public ::testing::Test {
 protected:
  // Runs once for the whole suite. The skin and English texts stay loaded for every test.
  static void SetUpTestSuite() {
    test::App();
    auto& resources = CResourceManager::GetInstance();
    resources.SetSkinFolder(kSkin);
    ASSERT_TRUE(resources.LoadResourceIndex("res.xml"));
    ASSERT_TRUE(resources.LoadLanguage(kSkin + "lang/lan_en.xml"));
  }
};

TEST_F(MsgBoxTest, ResultIsOneOnlyForConfirm) {
  struct Case {
    const char* what;
    std::function<void(QWidget*)> act;
    int result;
  };
  // Of the six ways to end the box, only confirm and Enter give 1.
  const std::vector<Case> cases = {
      {"confirm", [](QWidget* b) { Click(b, "confirm_btn"); }, 1},
      {"cancel", [](QWidget* b) { Click(b, "cancel_btn"); }, 0},
      {"closebtn", [](QWidget* b) { Click(b, "closebtn"); }, 0},
      {"escape", [](QWidget* b) { QTest::keyClick(b, Qt::Key_Escape); }, 0},
      {"enter", [](QWidget* b) { QTest::keyClick(b, Qt::Key_Return); }, 1},
      {"desktop close", [](QWidget* b) { b->close(); }, 0},
  };
  for (const Case& c : cases) {
    Seen seen;
    WhenOpen(c.act, &seen);
    // The arguments are an empty title, a resource key as text, 96 DPI, true to treat the text as
    // a key, and OK/Cancel buttons, which show Cancel.
    EXPECT_EQ(ShowMessageBox(nullptr, "", "message_text_22", 96, true, kMsgOkCancel), c.result) << c.what;
    EXPECT_TRUE(seen.cancelShown) << c.what;
  }
}

TEST_F(MsgBoxTest, TextsFollowTheKeyFlagAndEmptyTextsKeepTheSkins) {
  Seen seen;
  WhenOpen([](QWidget* b) { Click(b, "confirm_btn"); }, &seen);
  // With kMsgOk, Cancel stays hidden. The empty title keeps the skin's own title.
  ShowMessageBox(nullptr, "", "message_text_5", 96, true, kMsgOk);
  EXPECT_EQ(seen.title, "Notice");
  EXPECT_EQ(seen.text, "This name is already in use.");
  EXPECT_FALSE(seen.cancelShown);

  // Plain text is shown as given, even when it looks like a key or a format.
  WhenOpen([](QWidget* b) { Click(b, "confirm_btn"); }, &seen);
  // With false, both title and text are shown as given.
  ShowMessageBox(nullptr, "Update", "message_text_5 %s %d", 96, false, kMsgOk);
  EXPECT_EQ(seen.title, "Update");
  EXPECT_EQ(seen.text, "message_text_5 %s %d");
}

TEST_F(MsgBoxTest, DpiOutsideTheAcceptedSetFallsBackTo96) {
  // 100 and 0 fall back to 96, while 144 and 192 are kept.
  for (auto [given, applied] : {std::pair{100, 96}, std::pair{144, 144}, std::pair{0, 96}, std::pair{192, 192}}) {
    CMsgWnd box;
    ASSERT_TRUE(box.Create(nullptr, "MsgWnd", WindowImplBase::kFrameless, QRect()));
    EXPECT_EQ(box.SetDpi(given), applied);
    EXPECT_EQ(box.GetPaintManager().GetDPI(), applied);
    box.Close(0);
  }
}

}  // namespace
}  // namespace whz
