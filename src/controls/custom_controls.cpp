/*
 * Implements the skin-built control classes and registers each with the dialog builder under its
 * skin name. Every class answers GetInterface for its own skin name, case-insensitively, and hands
 * any other name to its base. The selection panel turns a left-button drag into band_, paints it
 * through a child overlay that sits above the other children and ignores the mouse, and on release
 * marks each key button that meets the band before sending "click_select_end". The panning picture
 * button keeps a source window into a larger picture, refits it on load and on resize, and
 * rebuilds its image string whenever the window moves.
 */
#include "controls/custom_controls.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <map>

#include "ui/dialog_builder.h"
#include "ui/image.h"
#include "ui/paint_manager.h"
#include "ui/resource_manager.h"

namespace whz {

namespace {

// Fill and frame share the colour bytes and differ only in the alpha byte, so the fill stays
// see-through over the panel's children while the frame is opaque.
constexpr QRgb kBandFill = 0x460099FF;
constexpr QRgb kBandFrame = 0xFF0099FF;
// Ring width in unscaled pixels: the inner disc is inset this far from each edge, scaled by the
// paint manager when there is one.
constexpr int kRingInset = 10;
const char kComboEditSkin[] = "XML\\CustomControlXML\\ComboEditElementItem.xml";

// Draws the band over the panel's children; lets the mouse through.
class BandOverlay : public QWidget {
 public:
  // band_ points into the owning panel; the overlay is a child of that panel, so both are
  // destroyed together. It starts hidden and is shown only once a drag moves.
  BandOverlay(QWidget* parent, const EdgeRect* band) : QWidget(parent), band_(band) {
    // Without this, presses and moves over the overlay would stop at it instead of reaching the
    // panel and the controls below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // EdgeRect's right and bottom lie outside the rectangle, while QRect(QPoint, QPoint) includes
    // both corners, hence the -1: band {10,10,20,20} becomes a 10x10 QRect spanning 10..19.
    const QRect r(QPoint(band_->left, band_->top), QPoint(band_->right - 1, band_->bottom - 1));
    p.fillRect(r, QColor::fromRgba(kBandFill));
    p.setPen(QPen(QColor::fromRgba(kBandFrame), 2));
    // A 2-pixel pen straddles the path, so shrinking the path by 1 keeps the whole stroke inside
    // the filled area.
    p.drawRect(r.adjusted(1, 1, -1, -1));
  }

 private:
  const EdgeRect* band_;
};

}  // namespace

void RegisterCustomControls() {
  // Keys must equal the names the classes report from GetClass, because a skin element is built
  // only when its tag matches a registered name.
  const std::pair<const char*, CControlUI* (*)(QWidget*)> table[] = {
      {"SelectPanel", MakeControl<CSelectPanelUI>},
      {"DeviceKeyButton", MakeControl<CDeviceKeyButtonUI>},
      {"CircleProgress", MakeControl<CCircleProgressUI>},
      {"HandImgButton", MakeControl<CHandImgButtonUI>},
      {"HandImgSelectButton", MakeControl<CHandImgSelectButtonUI>},
      {"RedioMacroButton", MakeControl<CRedioMacroButtonUI>},
      {"ComboEditContainerElement", MakeControl<CComboEditContainerElementUI>},
      {"UpdateInfoListItemUI", MakeControl<CUpdateInfoListItemUI>},
      {"Wnd", MakeControl<CWndUI>},
      {"ChartView", MakeControl<CChartViewUI>},
  };
  for (const auto& [name, make] : table) CDialogBuilder::RegisterControl(name, make);
}

// Works on the half-open edges. {0,0,10,10} and {9,9,20,20} give 9 < 10 on both axes, so the
// result is true: they share pixel (9,9).
bool RectsIntersect(const EdgeRect& a, const EdgeRect& b) {
  return std::max(a.left, b.left) < std::min(a.right, b.right) &&
         std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

// Orders each axis independently: (30,5) and (10,25) give {10,5,30,25}. Equal points give an empty
// rectangle, which RectsIntersect never reports as overlapping.
EdgeRect SpanRect(const QPoint& a, const QPoint& b) {
  return {std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()), std::max(a.y(), b.y())};
}

// ---- key button

CDeviceKeyButtonUI::CDeviceKeyButtonUI(QWidget* parent) : CButtonUI(parent) {}

void* CDeviceKeyButtonUI::GetInterface(const std::string& name) {
  return EqualsNoCase(name, "DeviceKeyButton") ? this : CButtonUI::GetInterface(name);
}

// Masking and clamping happen before the comparison. Colour 0xFF00FF00 therefore matches a stored
// 0x00FF00, and level 300 matches a stored 255, so neither triggers a repaint.
void CDeviceKeyButtonUI::SetLight(uint32_t colour, int level, bool lit) {
  colour &= 0xFFFFFF;
  level = std::clamp(level, 0, 255);
  if (colour == lightColour_ && level == lightLevel_ && lit == lit_) return;
  lightColour_ = colour;
  lightLevel_ = level;
  lit_ = lit;
  update();
}

void CDeviceKeyButtonUI::SetKeysetHidden(bool hidden) {
  if (hidden == keysetHidden_) return;
  keysetHidden_ = hidden;
  update();
}

void CDeviceKeyButtonUI::SetLightImage(const std::string& image) {
  lightImage_ = image;
  update();
}

// A newline joins the two parts only when both are non-empty: ("Fn","") gives "Fn", and
// ("Fn","Mute") gives "Fn\nMute".
void CDeviceKeyButtonUI::SetToolTipParts(const std::string& title, const std::string& text) {
  tipTitle_ = title;
  tipText_ = text;
  SetToolTip(title.empty() ? text : text.empty() ? title : title + "\n" + text);
}

void CDeviceKeyButtonUI::SetKeysetImage(const std::string& image) {
  keysetImage_ = image;
  update();
}

void CDeviceKeyButtonUI::SetAttribute(const std::string& name, const std::string& value) {
  if (name == "lightimage") {
    SetLightImage(value);
  } else if (name == "keysetimage") {
    SetKeysetImage(value);
  } else {
    CButtonUI::SetAttribute(name, value);
  }
}

// The base draws the button first and the overlays go on top of it. The early return skips
// creating a painter when neither the light nor the keyset image would be drawn. The light is
// drawn before the keyset, so the keyset sits on top.
void CDeviceKeyButtonUI::paintEvent(QPaintEvent* event) {
  CButtonUI::paintEvent(event);
  if ((!lit_ || lightImage_.empty()) && (keysetHidden_ || keysetImage_.empty())) return;
  QPainter painter(this);
  if (lit_ && !lightImage_.empty()) DrawTintedImage(painter, rect(), lightImage_, lightColour_, lightLevel_);
  if (!keysetHidden_ && !keysetImage_.empty()) DrawImageString(painter, rect(), keysetImage_);
}

// An enabled left double click presses the button and sends kDbClick instead of the base
// behaviour. Any other button, or a disabled control, gets the base handling.
void CDeviceKeyButtonUI::mouseDoubleClickEvent(QMouseEvent* event) {
  if (!isEnabled() || event->button() != Qt::LeftButton) {
    CButtonUI::mouseDoubleClickEvent(event);
    return;
  }
  setDown(true);
  update();
  SendNotify(notify::kDbClick);
}

// ---- selection panel

CSelectPanelUI::CSelectPanelUI(QWidget* parent) : CVerticalLayoutUI(parent), overlay_(new BandOverlay(this, &band_)) {}

void* CSelectPanelUI::GetInterface(const std::string& name) {
  return EqualsNoCase(name, "SelectPanel") ? this : CVerticalLayoutUI::GetInterface(name);
}

// The base runs first in every case. anchor_ and current_ start equal, so a press with no movement
// spans an empty band.
void CSelectPanelUI::mousePressEvent(QMouseEvent* event) {
  CVerticalLayoutUI::mousePressEvent(event);
  if (event->button() != Qt::LeftButton || !IsEnabled()) return;
  pressed_ = true;
  anchor_ = current_ = event->position().toPoint();
  event->accept();
}

// Any move after a press counts as a drag, whatever buttons are held. The overlay is resized to
// the whole panel and raised on each move, so it follows resizes and stays above children added
// later.
void CSelectPanelUI::mouseMoveEvent(QMouseEvent* event) {
  CVerticalLayoutUI::mouseMoveEvent(event);
  if (!pressed_) return;
  dragging_ = true;
  current_ = event->position().toPoint();
  band_ = SpanRect(anchor_, current_);
  overlay_->setGeometry(rect());
  overlay_->raise();
  overlay_->show();
  overlay_->update();
}

// A release with no movement only clears pressed_: no buttons are marked and nothing is sent.
// band_ is left as it was, so GetSelectionRect still returns the last band after the drag ends.
void CSelectPanelUI::mouseReleaseEvent(QMouseEvent* event) {
  CVerticalLayoutUI::mouseReleaseEvent(event);
  if (event->button() != Qt::LeftButton || !pressed_) return;
  pressed_ = false;
  if (!dragging_) return;
  dragging_ = false;
  anchor_ = current_;
  overlay_->hide();
  MarkKeyButtons();
  SendNotify("click_select_end");
}

// Walks every descendant, not only direct children. Each button's top-left is mapped into panel
// coordinates, the same space as band_, so nested buttons compare correctly. Each key button not
// flagged removed is set to true or false, which clears earlier selections. Removed buttons keep
// their old flag.
void CSelectPanelUI::MarkKeyButtons() {
  for (QWidget* w : findChildren<QWidget*>()) {
    auto* key = dynamic_cast<CDeviceKeyButtonUI*>(w);
    if (key == nullptr || key->IsRemoved()) continue;
    const QPoint at = w->mapTo(this, QPoint(0, 0));
    const EdgeRect pos{at.x(), at.y(), at.x() + w->width(), at.y() + w->height()};
    key->SetRectSelected(RectsIntersect(pos, band_));
  }
}

// ---- ring progress

CCircleProgressUI::CCircleProgressUI(QWidget* parent) : CProgressUI(parent) {}

void* CCircleProgressUI::GetInterface(const std::string& name) {
  return EqualsNoCase(name, "CircleProgress") ? this : CProgressUI::GetInterface(name);
}

// Fraction of the value within the range, clamped to 0..1, times 360. For example, min 0, max 200,
// value 50 gives 0.25 * 360 = 90. A value beyond max gives 360.
double CCircleProgressUI::SweepDegrees() const {
  const int range = GetMaxValue() - GetMinValue();
  if (range <= 0) return 0;
  return std::clamp(double(GetValue() - GetMinValue()) / range, 0.0, 1.0) * 360.0;
}

void CCircleProgressUI::SetAttribute(const std::string& name, const std::string& value) {
  if (name == "forecolor") {
    SetForeColor(ParseColor(value));
  } else if (name == "innercolor") {
    SetInnerColor(ParseColor(value));
  } else {
    CProgressUI::SetAttribute(name, value);
  }
}

// Draws three layers: a full disc in the background colour, the filled sector in the fore colour,
// and the inner disc, which covers the centre so that only a ring of both colours shows.
void CCircleProgressUI::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  const QRect r = rect();
  p.setBrush(ArgbToColor(GetBkColor()));
  p.drawPie(r, 0, 360 * 16);
  // From six o'clock, clockwise.
  p.setBrush(ArgbToColor(foreColour_));
  // Qt counts angles in sixteenths of a degree, with positive spans counter-clockwise. A 90-degree
  // sweep therefore becomes a span of -1440 from a start of -1440.
  p.drawPie(r, -90 * 16, -static_cast<int>(SweepDegrees() * 16));
  const CPaintManagerUI* pm = GetManager();
  const int inset = pm != nullptr ? pm->Scale(kRingInset) : kRingInset;
  const QColor inner = ArgbToColor(innerColour_);
  p.setBrush(inner);
  p.drawPie(r.adjusted(inset, inset, -inset, -inset), 0, 360 * 16);
  if (isTextVisible()) {
    // The text sits on the disc: dark on a light disc, light on a dark one.
    p.setPen(inner.lightness() > 128 ? QColor(0x20, 0x22, 0x28) : palette().color(QPalette::Text));
    p.drawText(r, Qt::AlignCenter, text());
  }
}

// ---- picture button

CHandImgButtonUI::CHandImgButtonUI(QWidget* parent) : CButtonUI(parent) {}

void* CHandImgButtonUI::GetInterface(const std::string& name) {
  return EqualsNoCase(name, "HandImgButton") ? this : CButtonUI::GetInterface(name);
}

void CHandImgButtonUI::SetHandImage(const std::string& image) {
  handImage_ = image;
  update();
}

void CHandImgButtonUI::SetAttribute(const std::string& name, const std::string& value) {
  if (name == "handimage") {
    SetHandImage(value);
  } else {
    CButtonUI::SetAttribute(name, value);
  }
}

void CHandImgButtonUI::paintEvent(QPaintEvent* event) {
  CButtonUI::paintEvent(event);
  if (handImage_.empty()) return;
  QPainter painter(this);
  DrawImageString(painter, rect(), handImage_);
}

void CHandImgButtonUI::enterEvent(QEnterEvent* event) {
  CButtonUI::enterEvent(event);
  if (isEnabled()) SendNotify(notify::kMouseEnter);
}

void CHandImgButtonUI::leaveEvent(QEvent* event) {
  CButtonUI::leaveEvent(event);
  if (isEnabled()) SendNotify(notify::kMouseLeave);
}

// ---- panning picture

CHandImgSelectButtonUI::CHandImgSelectButtonUI(QWidget* parent) : CButtonUI(parent) {}

void* CHandImgSelectButtonUI::GetInterface(const std::string& name) {
  return EqualsNoCase(name, "HandImgSelectButton") ? this : CButtonUI::GetInterface(name);
}

// An unreadable picture leaves the previous picture, size and window untouched. Resetting window_
// makes FitWindow clamp from (0,0), so a new picture starts at its top-left corner.
bool CHandImgSelectButtonUI::SetHandImage(const std::string& path) {
  const QSize size = ImageFileSize(path);
  if (size.isEmpty()) return false;
  handImage_ = path;
  imageSize_ = size;
  window_ = QRect();
  FitWindow();
  return true;
}

// Control 100x80 and picture 300x60 give a 100x60 window, with x clamped to 0..200 and y to 0.
// When the picture fits on both axes, the window is null and the whole picture is drawn. Either
// way the image string is rebuilt.
void CHandImgSelectButtonUI::FitWindow() {
  if (imageSize_.width() > width() || imageSize_.height() > height()) {
    // The window keeps the control's size, but never more than the picture has.
    const QSize size(std::min(width(), imageSize_.width()), std::min(height(), imageSize_.height()));
    const int x = std::clamp(window_.left(), 0, imageSize_.width() - size.width());
    const int y = std::clamp(window_.top(), 0, imageSize_.height() - size.height());
    window_ = QRect(QPoint(x, y), size);
  } else {
    window_ = QRect();
  }
  Rebuild();
}

void CHandImgSelectButtonUI::resizeEvent(QResizeEvent* event) {
  CButtonUI::resizeEvent(event);
  // The skin's layout gives the control its size after the picture was set.
  if (!handImage_.empty()) FitWindow();
}

// drawn_ is the only thing paintEvent draws, so each window change must pass through here to show.
void CHandImgSelectButtonUI::Rebuild() {
  drawn_ = MakeImageString(handImage_, window_);
  update();
}

// The window moves against the pointer, so the picture follows the drag. Window x 50 with delta
// +10 gives x 40, clamped to 0..imageWidth-windowWidth. A null window, meaning the picture fits,
// ignores panning.
void CHandImgSelectButtonUI::Pan(const QPoint& delta) {
  if (window_.isNull()) return;
  const int x = std::clamp(window_.left() - delta.x(), 0, imageSize_.width() - window_.width());
  const int y = std::clamp(window_.top() - delta.y(), 0, imageSize_.height() - window_.height());
  window_.moveTopLeft(QPoint(x, y));
  Rebuild();
}

bool CHandImgSelectButtonUI::SetCursorName(const std::string& name) {
  // Built once on first use. "icon" shares the arrow shape, and "size" and "sizeall" both give the
  // four-way arrow.
  static const std::map<std::string, Qt::CursorShape> kCursors = {
      {"arrow", Qt::ArrowCursor},       {"ibeam", Qt::IBeamCursor},        {"wait", Qt::WaitCursor},
      {"cross", Qt::CrossCursor},       {"uparrow", Qt::UpArrowCursor},    {"size", Qt::SizeAllCursor},
      {"icon", Qt::ArrowCursor},        {"sizenwse", Qt::SizeFDiagCursor}, {"sizenesw", Qt::SizeBDiagCursor},
      {"sizewe", Qt::SizeHorCursor},    {"sizens", Qt::SizeVerCursor},     {"sizeall", Qt::SizeAllCursor},
      {"no", Qt::ForbiddenCursor},      {"hand", Qt::PointingHandCursor},
  };
  auto it = kCursors.find(name);
  if (it == kCursors.end()) return false;
  setCursor(it->second);
  return true;
}

void CHandImgSelectButtonUI::SetAttribute(const std::string& name, const std::string& value) {
  if (name == "handimage") {
    SetHandImage(value);
  } else if (name == "cursor") {
    SetCursorName(value);
  } else {
    CButtonUI::SetAttribute(name, value);
  }
}

void CHandImgSelectButtonUI::paintEvent(QPaintEvent* event) {
  CButtonUI::paintEvent(event);
  if (drawn_.empty()) return;
  QPainter painter(this);
  DrawImageString(painter, rect(), drawn_);
}

// Only an enabled left button starts a pan. origin_ is the reference point for the first move.
void CHandImgSelectButtonUI::BeginPan(const QMouseEvent* event) {
  if (!isEnabled() || event->button() != Qt::LeftButton) return;
  origin_ = event->position().toPoint();
  dragging_ = true;
}

void CHandImgSelectButtonUI::mousePressEvent(QMouseEvent* event) {
  CButtonUI::mousePressEvent(event);
  BeginPan(event);
}

void CHandImgSelectButtonUI::mouseDoubleClickEvent(QMouseEvent* event) {
  CButtonUI::mouseDoubleClickEvent(event);
  BeginPan(event);
}

// Each move pans by the step since the previous event and then moves origin_ forward, so the
// deltas add up to the total drag.
void CHandImgSelectButtonUI::mouseMoveEvent(QMouseEvent* event) {
  CButtonUI::mouseMoveEvent(event);
  if (!dragging_) return;
  const QPoint at = event->position().toPoint();
  Pan(at - origin_);
  origin_ = at;
}

// Cleared for every button before the base runs, so no pan continues after any release.
void CHandImgSelectButtonUI::mouseReleaseEvent(QMouseEvent* event) {
  dragging_ = false;
  CButtonUI::mouseReleaseEvent(event);
}

void CHandImgSelectButtonUI::enterEvent(QEnterEvent* event) {
  CButtonUI::enterEvent(event);
  if (isEnabled()) SendNotify(notify::kMouseEnter);
}

void CHandImgSelectButtonUI::leaveEvent(QEvent* event) {
  CButtonUI::leaveEvent(event);
  if (isEnabled()) SendNotify(notify::kMouseLeave);
}

// ---- radio macro button

CRedioMacroButtonUI::CRedioMacroButtonUI(QWidget* parent) : CButtonUI(parent) {}

void* CRedioMacroButtonUI::GetInterface(const std::string& name) {
  return EqualsNoCase(name, "RedioMacroButton") ? this : CButtonUI::GetInterface(name);
}

// ---- list elements

CComboEditContainerElementUI::CComboEditContainerElementUI(QWidget* parent) : CListContainerElementUI(parent) {
  // When the skin file is missing or the builder fails, the row stays empty and the three
  // sub-control pointers stay null.
  if (CResourceManager::GetInstance().FindSkinUiFile(kComboEditSkin).empty()) return;
  CDialogBuilder builder;
  if (builder.Create(kComboEditSkin, nullptr, nullptr, this) == nullptr) return;
  text1_ = FindSubControl("text1");
  text2_ = FindSubControl("text2");
  delayEdit_ = FindSubControl("delay_edit");
}

void* CComboEditContainerElementUI::GetInterface(const std::string& name) {
  return EqualsNoCase(name, "ComboEditContainerElement") ? this : CListContainerElementUI::GetInterface(name);
}

// Only timer events are handled: they go out as kTimer notifications carrying their wParam and
// lParam. Every other event type is not passed on to the base.
void CComboEditContainerElementUI::DoEvent(TEventUI& event) {
  if (event.Type == UIEVENT_TIMER) SendNotify(notify::kTimer, event.wParam, event.lParam);
}

CUpdateInfoListItemUI::CUpdateInfoListItemUI(QWidget* parent) : CListContainerElementUI(parent) {}

void* CUpdateInfoListItemUI::GetInterface(const std::string& name) {
  return EqualsNoCase(name, "UpdateInfoListItemUI") ? this : CListContainerElementUI::GetInterface(name);
}

// Looks at the first check box found among the descendants. A row with no check box is never
// chosen.
bool CUpdateInfoListItemUI::IsChosen() const {
  const auto* check = findChild<CCheckBoxUI*>();
  return check != nullptr && check->IsSelected();
}

}  // namespace whz
