// The program's own controls: rubber band, tinted key button, ring progress, panning picture.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QVBoxLayout>

#include "../ui/ui_test_main.h"
#include "controls/custom_controls.h"
#include "ui/dialog_builder.h"
#include "ui/image.h"
#include "ui/paint_manager.h"
#include "ui/resource_manager.h"

namespace whz {
namespace {

using test::App;
using test::Recorder;

// Edges are half-open: a band that only touches the key shares no pixel with it, and a band with
// zero width never intersects anything.
TEST(RubberBand, TouchingEdgesDoNotIntersect) {
  const EdgeRect key{100, 100, 140, 130};
  struct Case {
    EdgeRect band;
    bool hit;
  } cases[] = {
      {{60, 100, 100, 130}, false},   // right edge on the key's left edge
      {{60, 100, 101, 130}, true},    // one pixel of overlap
      {{140, 100, 180, 130}, false},  // left edge on the key's right edge
      {{139, 100, 180, 130}, true},
      {{100, 60, 140, 100}, false},   // bottom edge on the key's top edge
      {{100, 60, 140, 101}, true},
      {{110, 110, 120, 120}, true},   // inside
      {{0, 0, 500, 500}, true},       // around
      {{120, 110, 120, 120}, false},  // empty band
  };
  // Each band is streamed into the failure message so a failing case can be identified.
  for (const auto& c : cases) {
    EXPECT_EQ(RectsIntersect(c.band, key), c.hit) << c.band.left << "," << c.band.top << "," << c.band.right
                                                   << "," << c.band.bottom;
  }
  // SpanRect orders the two corners, so a drag up and to the left gives the same rectangle as the
  // opposite drag.
  EXPECT_EQ(SpanRect({50, 60}, {10, 20}), (EdgeRect{10, 20, 50, 60})) << "dragged up and left";
  EXPECT_EQ(SpanRect({10, 20}, {50, 60}), (EdgeRect{10, 20, 50, 60}));
}

// Each test gets a fresh host widget and paint manager, with the skin folder pointed at a
// temporary directory and a Recorder attached to catch notifications.
class ControlsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The application object must exist before any widget is created.
    App();
    ASSERT_TRUE(dir_.isValid());
    // Images are then looked up by bare file name inside the temporary directory that MakeImage
    // writes to.
    CResourceManager::GetInstance().SetSkinFolder(dir_.path().toStdString());
    // Tests reuse file names such as light.png, so an image cached by an earlier test would
    // otherwise be drawn in place of the new file.
    ClearImageCache();
    host_ = std::make_unique<QWidget>();
    host_->resize(400, 300);
    pm_.Init(host_.get());
    pm_.AddNotifier(&rec_);
  }
  void TearDown() override {
    // Controls made with host_ as parent are deleted with it, and this happens before the skin
    // folder is cleared.
    host_.reset();
    CResourceManager::GetInstance().SetSkinFolder("");
  }
  // A white square with a transparent border of 4 pixels, saved as a PNG in the skin folder.
  std::string MakeImage(const char* name, QSize size) {
    QImage img(size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    for (int y = 4; y < size.height() - 4; ++y)
      for (int x = 4; x < size.width() - 4; ++x) img.setPixelColor(x, y, Qt::white);
    img.save(dir_.filePath(name));
    // Only the name is returned, because controls resolve it against the skin folder set in SetUp.
    return name;
  }
  // Converting to ARGB32 lets pixelColor be compared against plain QColor values whatever format
  // grab produced.
  QImage Grab(QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_ARGB32); }

  QTemporaryDir dir_;
  CPaintManagerUI pm_;
  std::unique_ptr<QWidget> host_;
  Recorder rec_;
};

TEST_F(ControlsFixture, SelectionPanelMarksKeyButtonsUnderTheBand) {
  auto* panel = new CSelectPanelUI(host_.get());
  panel->SetName("panel");
  panel->setGeometry(0, 0, 300, 200);
  auto* key = new CDeviceKeyButtonUI(panel);
  key->SetName("key_1");
  key->setGeometry(100, 100, 40, 30);
  auto* far = new CDeviceKeyButtonUI(panel);
  far->setGeometry(200, 20, 40, 30);
  host_->show();
  // A press and release at the same point, with no movement between them, must neither start a
  // drag nor notify.
  QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(10, 10));
  QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_TRUE(rec_.entries.empty()) << "a click without a drag selects nothing";
  QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(150, 150));
  // The move is built by hand so that it carries the held left button, which is what the panel
  // checks to start dragging.
  QMouseEvent move(QEvent::MouseMove, QPointF(101, 101), panel->mapToGlobal(QPointF(101, 101)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(panel, &move);
  EXPECT_TRUE(panel->IsDragging());
  // The band spans (101,101) to (150,150): it overlaps key_1 (100..140, 100..130) by one pixel at
  // its left and top, and misses the far key at x 200..240.
  QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(101, 101));
  EXPECT_TRUE(key->IsRectSelected());
  EXPECT_FALSE(far->IsRectSelected());
  EXPECT_EQ(rec_.Lines(), (std::vector<std::string>{"click_select_end:panel"}));
}

TEST_F(ControlsFixture, KeyButtonDrawsItsLightTintedByColourAndLevel) {
  auto* key = new CDeviceKeyButtonUI(host_.get());
  key->setGeometry(0, 0, 40, 40);
  // The black background shows wherever the light image is transparent.
  key->SetBkColor(0xFF000000);
  key->SetAttribute("lightimage", "file='" + MakeImage("light.png", {40, 40}) + "'");
  // Full red at level 255 over the white middle of the light image gives pure red.
  key->SetLight(0xFF0000, 255, true);
  QImage img = Grab(key);
  EXPECT_EQ(img.pixelColor(20, 20), QColor(255, 0, 0));
  EXPECT_EQ(img.pixelColor(1, 1), QColor(0, 0, 0)) << "outside the image's alpha";
  // At level 128 the green channel comes out near 128 (within 2 for rounding), with no red left
  // over.
  key->SetLight(0x00FF00, 128, true);
  img = Grab(key);
  EXPECT_NEAR(img.pixelColor(20, 20).green(), 128, 2);
  EXPECT_EQ(img.pixelColor(20, 20).red(), 0);
  // With the light switched off, the background shows through, even though the colour and level
  // stay set.
  key->SetLight(0x00FF00, 128, false);
  EXPECT_EQ(Grab(key).pixelColor(20, 20), QColor(0, 0, 0));
  key->SetAttribute("keysetimage", "file='" + MakeImage("keyset.png", {40, 40}) + "'");
  // The keyset image, once shown, is drawn over the light and gives the white of its middle.
  key->SetKeysetHidden(false);
  EXPECT_EQ(Grab(key).pixelColor(20, 20), QColor(255, 255, 255));
}

TEST_F(ControlsFixture, RingProgressFillsClockwiseFromSixOClock) {
  auto* ring = new CCircleProgressUI(host_.get());
  ring->setGeometry(0, 0, 100, 100);
  ring->SetBkColor(0xFF000000);
  ring->SetForeColor(0xFFFF0000);
  ring->SetMinValue(0);
  ring->SetMaxValue(100);
  // 25 of 0..100 is a quarter, 90 degrees; filling clockwise from six o'clock covers only the
  // lower-left quadrant.
  ring->SetValue(25);  // a quarter: from six to nine o'clock
  QImage img = Grab(ring);
  // The centre is a white disc drawn inside the ring, whatever the value.
  EXPECT_EQ(img.pixelColor(50, 50), QColor(Qt::white)) << "the inset white disc";
  EXPECT_EQ(img.pixelColor(20, 80), QColor(255, 0, 0)) << "lower left is filled";
  EXPECT_EQ(img.pixelColor(80, 80), QColor(0, 0, 0)) << "lower right is not";
  EXPECT_EQ(img.pixelColor(80, 20), QColor(0, 0, 0));
  ring->SetValue(100);
  img = Grab(ring);
  for (QPoint p : {QPoint(20, 80), QPoint(80, 80), QPoint(80, 20), QPoint(20, 20)})
    EXPECT_EQ(img.pixelColor(p), QColor(255, 0, 0)) << "full ring at the maximum";
  // With min and max both 0 the range is empty, and the sweep must be 0 rather than the result of
  // dividing by zero.
  ring->SetMaxValue(0);
  EXPECT_EQ(ring->SweepDegrees(), 0.0) << "an empty range draws nothing";
}

TEST_F(ControlsFixture, PannedPictureClampsAtEveryEdgeAndKeepsItsSize) {
  auto* view = new CHandImgSelectButtonUI(host_.get());
  view->setGeometry(0, 0, 100, 50);
  // A 300x40 picture in a 100x50 view: the source window takes the view's width and the picture's
  // height.
  ASSERT_TRUE(view->SetHandImage(MakeImage("big.png", {300, 40})));
  EXPECT_EQ(view->GetSourceWindow(), QRect(0, 0, 100, 40)) << "never taller than the picture";
  // The drawn image string carries the window as a source rectangle, in left,top,right,bottom
  // order.
  EXPECT_EQ(view->GetDrawnImage(), "file='big.png' source='0,0,100,40'");
  struct Step {
    QPoint pointerMove;
    QPoint topLeft;
  } steps[] = {
      {{-50, 0}, {50, 0}},    // pointer left: window right
      {{-500, -9}, {200, 0}}, // stops at the right edge
      {{30, 5}, {170, 0}},
      {{900, 0}, {0, 0}},     // stops at the left edge
  };
  // Panning moves the window against the pointer and clamps its left edge to 0..200 (300 − 100);
  // vertical moves do nothing because the window already covers the full 40 pixels, and the size
  // never changes.
  for (const auto& s : steps) {
    view->Pan(s.pointerMove);
    EXPECT_EQ(view->GetSourceWindow().topLeft(), s.topLeft);
    EXPECT_EQ(view->GetSourceWindow().size(), QSize(100, 40));
  }
  // A picture that cannot be read returns false and leaves the current window as it was.
  EXPECT_FALSE(view->SetHandImage("missing.png"));
  EXPECT_EQ(view->GetSourceWindow().size(), QSize(100, 40)) << "an unreadable picture changes nothing";
  // A 20x20 picture fits inside the view, so no window is set and panning cannot create one.
  ASSERT_TRUE(view->SetHandImage(MakeImage("small.png", {20, 20})));
  EXPECT_TRUE(view->GetSourceWindow().isNull()) << "a small picture is drawn whole";
  view->Pan({-10, -10});
  EXPECT_TRUE(view->GetSourceWindow().isNull());
  EXPECT_TRUE(view->SetCursorName("hand"));
  EXPECT_EQ(view->cursor().shape(), Qt::PointingHandCursor);
  // An unknown cursor name is rejected and the cursor set before it stays.
  EXPECT_FALSE(view->SetCursorName("bogus"));
  EXPECT_EQ(view->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(ControlsFixture, CornerKeepsTheEdgesOfAStretchedImage) {
  // A 12x12 frame: a red border of 3 pixels around a white middle.
  QImage frame(12, 12, QImage::Format_ARGB32);
  frame.fill(Qt::red);
  for (int y = 3; y < 9; ++y)
    for (int x = 3; x < 9; ++x) frame.setPixelColor(x, y, Qt::white);
  frame.save(dir_.filePath("frame.png"));
  // corner='3,3,3,3' keeps 3 pixels on each side at their own size and stretches only the middle;
  // the second image is stretched as a whole.
  const QImage sliced = RenderImage("file='frame.png' corner='3,3,3,3'", {60, 30});
  const QImage stretched = RenderImage("file='frame.png'", {60, 30});
  // At x 1 and x 4 across a 60-pixel width, the sliced edge is red only up to x 3; its
  // bottom-right corner is red within 3 pixels of the edges (57,27) and white just inside them
  // (55,25).
  EXPECT_EQ(sliced.pixelColor(1, 15), QColor(Qt::red));
  EXPECT_EQ(sliced.pixelColor(4, 15), QColor(Qt::white)) << "the edge stays 3 pixels wide";
  EXPECT_EQ(sliced.pixelColor(57, 27), QColor(Qt::red));
  EXPECT_EQ(sliced.pixelColor(55, 25), QColor(Qt::white));
  // Stretched five times across, the 3-pixel border becomes about 15 pixels wide, so x 4 is still
  // mostly red.
  EXPECT_EQ(stretched.pixelColor(4, 15).red(), 255);
  EXPECT_LT(stretched.pixelColor(4, 15).green(), 128) << "without corners the edge is stretched too";
  // The parser accepts spaces around '=', a quoted file name that contains a space, and attributes
  // it does not use.
  EXPECT_EQ(ParseImageString("file='a b.svg'  corner = '1,2,3,4' fade='9'").corner, QMargins(1, 2, 3, 4));
  EXPECT_EQ(ParseImageString("images/x.svg").file, "images/x.svg") << "a bare path";
}

// Lookup by skin name ignores letter case and accepts names with or without the C prefix and the
// UI suffix.
TEST_F(ControlsFixture, CustomClassesAreBuiltByTheirSkinNames) {
  RegisterCustomControls();
  for (const char* name : {"SelectPanel", "devicekeybutton", "CIRCLEPROGRESS", "HandImgButton",
                           "HandImgSelectButton", "RedioMacroButton", "ComboEditContainerElement",
                           "UpdateInfoListItemUI", "Wnd", "CCircleProgressUI"}) {
    std::unique_ptr<CControlUI> c(CDialogBuilder::CreateKnownControl(name));
    ASSERT_NE(c, nullptr) << name;
    // Each control must return an interface for its own class name.
    EXPECT_NE(c->GetInterface(c->GetClass()), nullptr) << name;
  }
}

}  // namespace
}  // namespace whz
