// The skin picker's broadcast and "main.ini" for picture, colour, reset and a picture of the
// user's own, and the about window's version text.
#include <gtest/gtest.h>

#include "../ui/ui_test_main.h"

#include <QFile>
#include <QImage>
#include <QTimer>
#include <QTemporaryDir>
#include <QTest>

#include "controls/custom_controls.h"
#include "ui/resource_manager.h"
#include "windows/about_wnd.h"
#include "windows/skin_frame.h"
#include "windows/window_messages.h"

namespace whz {
namespace {

// Exercises the skin picker and the about window against the real skin resources from the source
// tree (kSkin). A fixture loads the resources once per suite. For each test it registers two
// recording listeners with the shared skin-change observer and points the frame at a main.ini in a
// fresh temporary directory. Clicks go straight to Notify, and the frame's custom-picture callback
// is a lambda that returns a path fixed by the test.
const std::string kSkin = std::string(WHZ04_SOURCE_DIR) + "/resources/skin/";

// Records every broadcast it receives, in order, so tests can check both count and contents.
struct Listener : SkinChangedReceiver {
  int Receive(const SkinChangedParam& p) override {
    got.push_back(p);
    return 1;
  }
  std::vector<SkinChangedParam> got;
};

class SkinFrameTest : public ::testing::Test {
 protected:
  // Runs once for all tests in the suite, because the resource manager is a singleton that keeps
  // the skin folder and language between tests.
  static void SetUpTestSuite() {
    test::App();
    RegisterCustomControls();
    auto& resources = CResourceManager::GetInstance();
    resources.SetSkinFolder(kSkin);
    ASSERT_TRUE(resources.LoadResourceIndex("res.xml"));
    ASSERT_TRUE(resources.LoadLanguage(kSkin + "lang/lan_en.xml"));
  }
  // Both listeners are added so the tests can check that a single choice reaches more than one
  // receiver.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    SkinChangeObserver().AddReceiver(&first_);
    SkinChangeObserver().AddReceiver(&second_);
  }
  // The fixture and its listeners are destroyed after each test, so they must leave the shared
  // observer here. Otherwise it would keep pointers to destroyed objects.
  void TearDown() override {
    SkinChangeObserver().RemoveReceiver(&first_);
    SkinChangeObserver().RemoveReceiver(&second_);
  }
  // The callback ignores its widget argument and always returns picture, which is captured by
  // copy.
  std::unique_ptr<CSkinFrame> Open(std::string picture = "") {
    return std::make_unique<CSkinFrame>(nullptr, nullptr, Ini(), [picture](QWidget*) { return picture; });
  }
  // Sends a click notification directly, with no mouse input and no event loop.
  void Click(CSkinFrame& frame, CControlUI* control) {
    TNotifyUI msg;
    msg.sType = notify::kClick;
    msg.pSender = control;
    frame.Notify(msg);
  }
  CControlUI* First(CSkinFrame& frame, const char* name) { return frame.GetPaintManager().FindControls(name).at(0); }
  // A new fixture per test means a new temporary directory, so main.ini never exists from an
  // earlier test.
  std::string Ini() const { return dir_.filePath("main.ini").toStdString(); }

  QTemporaryDir dir_;
  Listener first_;
  Listener second_;
};

TEST_F(SkinFrameTest, ChoicesReachEveryReceiverAndPicturesAndResetsAreKept) {
  auto frame = Open();
  ASSERT_TRUE(frame->IsWindowVisible());
  ASSERT_GE(frame->GetPaintManager().FindControls("skin_image_btn").size(), 1u);

  CControlUI* picture = First(*frame, "skin_image_btn");
  Click(*frame, picture);
  ASSERT_EQ(first_.got.size(), 1u);
  EXPECT_FALSE(first_.got[0].isColour);
  EXPECT_EQ(first_.got[0].image, picture->GetUserData());
  EXPECT_TRUE(CSkinFrame::IsReadablePicture(picture->GetUserData()));
  EXPECT_EQ(second_.got.size(), 1u);
  // The stored choice is read back right after Click returns, so the frame must write main.ini
  // synchronously.
  auto stored = ReadStoredSkin(Ini());
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->image, picture->GetUserData());

  CControlUI* colour = First(*frame, "skin_color_btn");
  Click(*frame, colour);
  ASSERT_EQ(first_.got.size(), 2u);
  EXPECT_TRUE(first_.got[1].isColour);
  EXPECT_EQ(first_.got[1].colour, colour->GetBkColor());
  EXPECT_NE(colour->GetBkColor() >> 24, 0u);
  stored = ReadStoredSkin(Ini());
  ASSERT_TRUE(stored.has_value());
  EXPECT_TRUE(stored->isColour);
  EXPECT_EQ(stored->colour, colour->GetBkColor());

  Click(*frame, First(*frame, "skin_reset"));
  ASSERT_EQ(first_.got.size(), 3u);
  EXPECT_EQ(first_.got[2].image, kDefaultSkinImage);
  EXPECT_TRUE(CSkinFrame::IsReadablePicture(kDefaultSkinImage));
  // A reset sends the default picture to receivers but leaves no stored skin.
  EXPECT_FALSE(ReadStoredSkin(Ini()).has_value());  // the default needs nothing restored
}

TEST_F(SkinFrameTest, ACustomPictureIsTakenOnlyWhenItCanBeRead) {
  const std::string broken = dir_.filePath("broken.png").toStdString();
  {
    QFile f(QString::fromStdString(broken));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
  }
  // The frame's custom callback will hand back the unreadable file.
  auto frame = Open(broken);
  // The notice about the unreadable file is a message box: answer it at once.
  QTimer::singleShot(50, [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->findChild<QWidget*>("confirm_btn") != nullptr) w->close();
  });
  Click(*frame, First(*frame, "skin_Custom"));
  // Nothing is sent and nothing is stored for an unreadable picture.
  EXPECT_TRUE(first_.got.empty());
  EXPECT_FALSE(ReadStoredSkin(Ini()).has_value());

  // A path with a quote in it is still one file.
  const std::string good = dir_.filePath("it's mine.png").toStdString();
  // The save format comes from the .png suffix of the path.
  QImage image(8, 8, QImage::Format_ARGB32);
  image.fill(Qt::red);
  ASSERT_TRUE(image.save(QString::fromStdString(good)));
  // Replacing the frame destroys the first one. first_ still holds nothing, so the next broadcast
  // is the first.
  frame = Open(good);
  Click(*frame, First(*frame, "skin_Custom"));
  ASSERT_EQ(first_.got.size(), 1u);
  EXPECT_EQ(first_.got[0].image, good);
  EXPECT_EQ(ReadStoredSkin(Ini())->image, good);
}

TEST(AboutWndTest, VersionFollowsTheLanguage) {
  // The setup is repeated here because this test is not part of the fixture.
  test::App();
  auto& resources = CResourceManager::GetInstance();
  resources.SetSkinFolder(kSkin);
  ASSERT_TRUE(resources.LoadResourceIndex("res.xml"));
  ASSERT_TRUE(resources.LoadLanguage(kSkin + "lang/lan_en.xml"));
  CAboutWnd about;
  ASSERT_TRUE(about.Create(nullptr, "AboutWnd", WindowImplBase::kFrameless, QRect(0, 0, 800, 572)));
  about.SetVersionText("V1.2.3");
  CControlUI* label = about.GetPaintManager().FindControl("software_ver_label");
  // The label shows the translated prefix followed by the given version.
  EXPECT_EQ(label->GetDisplayText(), resources.Translate("software_rev_text") + "V1.2.3");
  // An empty vendor page hides the web link button.
  about.SetVendorPage("", nullptr);
  EXPECT_FALSE(about.GetPaintManager().FindControl("about_weblink_btn")->IsOwnVisible());
  ASSERT_TRUE(resources.LoadLanguage(kSkin + "lang/lan_cn.xml"));
  // After the Chinese language is loaded, this message makes the window rebuild the label. The
  // expected text now uses the Chinese prefix.
  about.SendMessage(kMsgLanguageChanged, 0);
  EXPECT_EQ(label->GetDisplayText(), resources.Translate("software_rev_text") + "V1.2.3");
  // Restores English in the shared singleton for any test that runs afterwards in the same
  // process.
  ASSERT_TRUE(resources.LoadLanguage(kSkin + "lang/lan_en.xml"));
}

}  // namespace
}  // namespace whz
