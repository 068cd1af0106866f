// The program's style sheet on the showcase skin: every class is built and styled, the sheet's
// files exist, and a zoomed window gets zoomed lengths. Leaves a screenshot in the build tree.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QFileInfo>
#include <QRegularExpression>
#include <set>

#include "showcase.h"
#include "ui/basic_controls.h"
#include "ui_test_main.h"

namespace whz {
namespace {

using test::App;
using test::ShowcaseWindow;

// The first test writes its screenshot to this file in the build tree, so each run replaces the
// picture left by the previous one.
const QString kScreenshot = WHZ04_BINARY_DIR "/tests/showcase.png";

// Each test starts with the program's skin folder and style sheet loaded. Each test ends with the
// resource manager emptied, so no sheet or skin folder carries over into later tests of the same
// program.
class ShowcaseFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // App() creates the single QApplication on its first call and returns it on later calls. No
    // widget may be built before it exists.
    App();
    test::UseProgramSkin();
    // Every colour and length check below needs the sheet that SetSkinFolder loads, so the test
    // stops here if no sheet was found.
    ASSERT_TRUE(CResourceManager::GetInstance().HasStyleSheet());
  }
  void TearDown() override {
    CResourceManager::GetInstance().SetSkinFolder("");
    CResourceManager::GetInstance().Clear();
  }
};

// Distance between two colours, channel by channel.
int ColourDistance(const QColor& a, const QColor& b) {
  // Adds the absolute differences of the three channels. Equal colours give 0 and the largest
  // possible value is 765. For example, (10,20,30) against (13,18,30) gives 3 + 2 + 0 = 5.
  return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// The colour drawn at a point of a control (x from its left, y from its middle).
QColor PixelOf(CControlUI* c, int x, int dy = 0) {
  QWidget* w = c->GetWidget();
  // Only the top-level window is grabbed, so the point is mapped into the window's coordinates.
  // PixelOf(check, 12, 4) reads the pixel 12 px from the box's left and 4 px below its middle.
  const QPoint at = w->mapTo(w->window(), QPoint(x, w->height() / 2 + dy));
  // Grabbing a 1×1 rectangle renders just that pixel of the window, style sheet painting included.
  return w->window()->grab(QRect(at, QSize(1, 1))).toImage().pixelColor(0, 0);
}

TEST_F(ShowcaseFixture, EveryClassIsBuiltAndDrawnInTheDarkLook) {
  ShowcaseWindow w;
  ASSERT_TRUE(w.Create(nullptr, "showcase", WindowImplBase::kFrameless, QRect(0, 0, 1360, 1040)));
  w.ShowWindow();
  // The window is grabbed further down, so the test waits until it is exposed and has real
  // contents to render.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.GetHWND()));
  // Phase 0 gives each key a fixed hue, key i at i × 7 degrees modulo 360, so the screenshot is
  // the same on every run.
  w.LightKeys(0);

  CPaintManagerUI& pm = w.GetPaintManager();
  const auto all = pm.AllControls();
  EXPECT_GE(all.size(), 300u);
  std::set<std::string> classes;
  // A set keeps each class name once, so a count of 1 below means "present", however many controls
  // share that class.
  for (CControlUI* c : all) classes.insert(c->GetClass());
  for (const char* cls : {"Label", "Text", "Button", "Option", "CheckBox", "Progress", "Slider", "Edit", "RichEdit",
                          "ColorPalette", "Container", "VerticalLayout", "HorizontalLayout", "TabLayout", "List",
                          "ListLabelElement", "ListContainerElement", "Combo", "SelectPanel", "DeviceKeyButton",
                          "CircleProgress", "HandImgButton", "HandImgSelectButton", "RedioMacroButton",
                          "ComboEditContainerElement", "UpdateInfoListItemUI", "Wnd", "ChartView"})
    EXPECT_EQ(classes.count(cls), 1u) << cls;
  auto* recorded = dynamic_cast<CComboEditContainerElementUI*>(pm.FindControl("combo_edit_0"));
  ASSERT_NE(recorded, nullptr);
  // A row without its content skin has no delay edit, and InitWindow then skips that row.
  EXPECT_NE(recorded->GetDelayEdit(), nullptr) << "the row's content skin is in the program's skin folder";

  QWidget* ring = pm.FindControl("ring_full")->GetWidget();
  // 64×64 checks that a fixed width and a fixed height in the skin both hold at once.
  EXPECT_EQ(ring->size(), QSize(64, 64)) << "a skin's fixed width and height both hold";
  // Attributes named like properties of the Qt class are still attributes.
  EXPECT_NEAR(dynamic_cast<CCircleProgressUI*>(pm.FindControl("ring_progress"))->SweepDegrees(), 259.2, 0.1);
  EXPECT_EQ(pm.FindControl("hand_view")->GetWidget()->cursor().shape(), Qt::PointingHandCursor);
  const QImage shot = w.GetHWND()->grab().toImage();
  ASSERT_TRUE(shot.save(kScreenshot));
  std::printf("showcase screenshot: %s\n", kScreenshot.toUtf8().constData());

  // The window is near black, primary buttons and chosen check boxes carry the accent colour.
  const QColor accent(0x1F, 0x9C, 0xFF);
  // The pixel 3 px in from the bottom-right corner lies on the window background. A tolerance of
  // 12 allows for small rendering differences.
  EXPECT_LT(ColourDistance(shot.pixelColor(shot.width() - 3, shot.height() - 3), QColor(0x0E, 0x0F, 0x13)), 12);
  // At 3 px from the left edge the pixel lies inside the button's fill, not its text.
  EXPECT_LT(ColourDistance(PixelOf(pm.FindControl("save_btn"), 3), accent), 30);
  EXPECT_GT(ColourDistance(PixelOf(pm.FindControl("cancel_btn"), 3), accent), 200) << "secondary is not filled";
  auto* check = dynamic_cast<CCheckBoxUI*>(pm.FindControl("check_on"));
  ASSERT_NE(check, nullptr);
  // This tolerance is wider than the one for the button fill because the pixel lies on the small
  // box rather than a large filled area.
  EXPECT_LT(ColourDistance(PixelOf(check, 12, 4), accent), 120) << "the ticked box";
}

TEST_F(ShowcaseFixture, EveryFileTheStyleSheetAndTheShowcaseNameExists) {
  const QDir skin(QString::fromStdString(test::kProgramSkin));
  int named = 0;
  // Both the style sheet and the showcase skin are scanned for image references.
  for (const QString& file : {skin.filePath("skin.qss"), QString::fromStdString(test::kShowcaseSkin)}) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
    const QString text = QString::fromUtf8(f.readAll());
    // Matches relative paths such as images/common/check.svg. The pattern is static, so it is
    // compiled once.
    static const QRegularExpression kImage(QStringLiteral(R"(images/[\w/]+\.(svg|png))"));
    // The counter is increased in the loop header, so named counts every match across both files.
    for (auto it = kImage.globalMatch(text); it.hasNext(); ++named) {
      const QString path = it.next().captured(0);
      // Exact spelling: the folder must list the name as written.
      const QFileInfo info(skin.filePath(path));
      // The entry list is compared name by name, so a name whose letter case differs from the file
      // on disk fails. A plain existence check could pass it on a case-insensitive file system.
      EXPECT_TRUE(info.dir().entryList(QDir::Files).contains(info.fileName())) << path.toStdString();
    }
  }
  // Fewer than 21 matches would mean the pattern or the files no longer find the images.
  EXPECT_GT(named, 20);
}

TEST_F(ShowcaseFixture, ZoomedWindowsGetZoomedLengths) {
  const std::string zoomed = CResourceManager::GetInstance().StyleSheetFor(1.5);
  // Each length is scaled by the factor: 6 × 1.5 = 9 and 14 × 1.5 = 21.
  EXPECT_NE(zoomed.find("padding: 9px 21px;"), std::string::npos) << "6px 14px at 150 %";
  EXPECT_NE(zoomed.find("border: 2px solid #2A2F39;"), std::string::npos) << "a hairline stays whole";
  EXPECT_NE(zoomed.find("/images/common/check.svg"), std::string::npos) << "paths are left alone";
  // At factor 1.0 the sheet keeps its unscaled lengths.
  EXPECT_EQ(CResourceManager::GetInstance().StyleSheetFor(1.0).find("padding: 9px 21px;"), std::string::npos);

  auto host = std::make_unique<QWidget>();
  CPaintManagerUI pm;
  // The widgets are children of host, and the paint manager is attached to host, so SetDPI reaches
  // them.
  pm.Init(host.get());
  auto* button = new CButtonUI(host.get());
  button->SetText("Save");
  button->SetAttribute("style", "primary");
  auto* title = new CLabelUI(host.get());
  title->SetText("Title");
  title->SetAttribute("style", "title");
  host->show();
  // Both base values are measured at the starting DPI, before any zoom.
  const int base = button->sizeHint().height();
  const int basePixels = QFontInfo(button->font()).pixelSize();
  // 192 is twice 96, so the checks below expect doubled values. The margins allow for rounding.
  ASSERT_TRUE(pm.SetDPI(192));
  EXPECT_NEAR(button->sizeHint().height(), 2 * base, 3) << "padding, border and font";
  EXPECT_NEAR(QFontInfo(button->font()).pixelSize(), 2 * basePixels, 1);
  // The named style's font size is 30 px at 192 DPI and 15 px back at 96 DPI.
  EXPECT_EQ(title->font().pixelSize(), 30) << "a font size of a named style";
  // A style set while the window is zoomed must also come out zoomed.
  button->SetAttribute("style", "secondary");
  EXPECT_NEAR(QFontInfo(button->font()).pixelSize(), 2 * basePixels, 1) << "restyled in a zoomed window";
  ASSERT_TRUE(pm.SetDPI(96));
  // Returning to 96 DPI must restore the exact starting height, with no rounding left over.
  EXPECT_EQ(button->sizeHint().height(), base);
  EXPECT_EQ(title->font().pixelSize(), 15);
}

}  // namespace
}  // namespace whz
