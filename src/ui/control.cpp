/*
 * Keeps the control state that sits beside each Qt widget. It parses skin attribute strings into
 * colours, integers and booleans, translates text and tooltips through the resource manager,
 * applies zoom-scaled fixed sizes and floating placement, and sets fonts from the window's font
 * table. It also re-polishes named styles through the style sheet and maps Qt events onto TEventUI
 * calls and notifications. SetAttribute is the entry point for skins: setters store base values,
 * and the Apply functions turn them into widget state using the current zoom, so ApplyScale can
 * derive everything again after a zoom change. Floating controls stay in their container's layout
 * as zero-size items, and removal hides a control before its deferred deletion.
 */
#include "ui/control.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "profile/text.h"
#include "ui/image.h"
#include "ui/paint_manager.h"
#include "ui/resource_manager.h"

namespace whz {

// "#FF0000" gives 0xFFFF0000 because six hex digits get full alpha, "#80FF0000" keeps its 0x80
// alpha, and decimal "255" stays 0x000000FF.
uint32_t ParseColor(const std::string& text) {
  std::string t = text;
  int base = 10;
  if (!t.empty() && t[0] == '#') {
    t = t.substr(1);
    base = 16;
  } else if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
    t = t.substr(2);
    base = 16;
  }
  if (t.empty()) return 0;
  char* end = nullptr;
  const unsigned long v = std::strtoul(t.c_str(), &end, base);
  // Text with no digits gives 0, which callers treat as no colour.
  if (end == t.c_str()) return 0;
  uint32_t colour = static_cast<uint32_t>(v);
  if (base == 16 && t.size() <= 6) colour |= 0xFF000000u;
  return colour;
}

// Example: "10, 20,x,40" with count 4 gives {10, 20, 0, 0} and true. strtol skips the leading
// space, parsing stops at "x", and the result is false only when the first part holds no number.
bool ParseInts(const std::string& text, int* out, int count) {
  std::fill(out, out + count, 0);
  std::stringstream in(text);
  std::string part;
  int read = 0;
  while (read < count && std::getline(in, part, ',')) {
    char* end = nullptr;
    const long v = std::strtol(part.c_str(), &end, 10);
    if (end == part.c_str()) break;
    out[read++] = static_cast<int>(v);
  }
  return read > 0;
}

bool EqualsNoCase(const std::string& a, const std::string& b) { return EqualsIgnoreCase(a, b); }

// Any other text, "on" included, is false.
bool ParseBool(const std::string& text) {
  return EqualsNoCase(text, "true") || text == "1" || EqualsNoCase(text, "yes");
}

CControlUI::CControlUI() = default;
CControlUI::~CControlUI() = default;

// The cross-cast works because every UiWidget derives from both QWidget and CControlUI.
CControlUI* CControlUI::FromWidget(QObject* object) { return dynamic_cast<CControlUI*>(object); }

std::string CControlUI::GetName() const { return GetWidget()->objectName().toStdString(); }

void CControlUI::SetName(const std::string& name) {
  GetWidget()->setObjectName(QString::fromStdString(name));
}

void* CControlUI::GetInterface(const std::string& name) {
  return EqualsNoCase(name, "Control") ? this : nullptr;
}

CControlUI* CControlUI::GetParent() const {
  // Plain Qt widgets in between are skipped, and the nearest control ancestor is returned.
  for (QWidget* w = GetWidget()->parentWidget(); w != nullptr; w = w->parentWidget()) {
    if (CControlUI* c = FromWidget(w)) return c;
  }
  return nullptr;
}

CPaintManagerUI* CControlUI::GetManager() const { return CPaintManagerUI::FromWidget(GetWidget()); }

void CControlUI::SetText(const std::string& text) {
  text_ = text;
  ApplyText(QString::fromStdString(GetDisplayText()));
}

std::string CControlUI::GetDisplayText() const {
  // The translation is looked up on every call.
  return resourceText_ ? CResourceManager::GetInstance().Translate(text_) : text_;
}

void CControlUI::SetResourceText(bool on) {
  if (resourceText_ == on) return;
  resourceText_ = on;
  ApplyText(QString::fromStdString(GetDisplayText()));
}

void CControlUI::SetToolTip(const std::string& key) {
  toolTip_ = key;
  // An empty key clears the tooltip.
  GetWidget()->setToolTip(
      key.empty() ? QString() : QString::fromStdString(CResourceManager::GetInstance().Translate(key)));
}

void CControlUI::ReloadText() {
  // Untranslated text is not re-applied because it cannot change with the language.
  if (resourceText_) ApplyText(QString::fromStdString(GetDisplayText()));
  if (!toolTip_.empty()) SetToolTip(toolTip_);
}

void CControlUI::ApplyText(const QString&) {}

void CControlUI::StoreText(const std::string& text) { text_ = text; }

void CControlUI::SetBkColor(uint32_t argb) {
  if (bkColor_ == argb) return;
  bkColor_ = argb;
  GetWidget()->update();
}

void CControlUI::SetBkImage(const std::string& image) {
  if (bkImage_ == image) return;
  bkImage_ = image;
  GetWidget()->update();
}

void CControlUI::SetTextColor(uint32_t argb) {
  textColor_ = argb;
  ApplyTextColor();
}

void CControlUI::ApplyTextColor() {
  // A widget's own style sheet outranks the skin's, so a colour set from code wins.
  QWidget* w = GetWidget();
  // A value of 0 means no colour, so fully transparent black cannot be chosen, and clearing the
  // widget's own sheet lets the skin's sheet apply again.
  if (textColor_ == 0) {
    w->setStyleSheet(QString());
    return;
  }
  w->setStyleSheet(QStringLiteral("color: %1;").arg(ArgbToColor(textColor_).name(QColor::HexArgb)));
}

void CControlUI::SetVisible(bool visible) {
  visible_ = visible;
  GetWidget()->setVisible(visible);
}

void CControlUI::SetVisibleState(bool visible) { visible_ = visible; }

bool CControlUI::IsVisible() const {
  // Controls that were removed but are not yet deleted always report hidden.
  if (removed_) return false;
  const QWidget* w = GetWidget();
  for (const QWidget* p = w; p != nullptr; p = p->parentWidget()) {
    if (const CControlUI* c = dynamic_cast<const CControlUI*>(p)) {
      if (!c->visible_) return false;
    } else if (p->testAttribute(Qt::WA_WState_ExplicitShowHide) &&
               p->testAttribute(Qt::WA_WState_Hidden) && !p->isWindow()) {
      return false;
    }
    if (p->isWindow()) break;
  }
  return true;
}

void CControlUI::SetEnabled(bool enabled) { GetWidget()->setEnabled(enabled); }

bool CControlUI::IsEnabled() const { return GetWidget()->isEnabled(); }

double CControlUI::Zoom() const {
  const CPaintManagerUI* pm = GetManager();
  // With no window the zoom is 1.0.
  return pm != nullptr ? pm->GetScale() : 1.0;
}

void CControlUI::SetFixedWidth(int width) {
  fixedWidth_ = width;
  ApplyFixedSize();
}

void CControlUI::SetFixedHeight(int height) {
  fixedHeight_ = height;
  ApplyFixedSize();
}

// The item of a floating control in its container's layout: it takes no room and puts the
// control where its position says whenever the layout runs.
class FloatLayoutItem : public QWidgetItem {
 public:
  explicit FloatLayoutItem(CControlUI* control) : QWidgetItem(control->GetWidget()), control_(control) {}
  // Zero sizes and isEmpty keep the box layout from giving the item any room or spacing.
  QSize sizeHint() const override { return {0, 0}; }
  QSize minimumSize() const override { return {0, 0}; }
  QSize maximumSize() const override { return {0, 0}; }
  Qt::Orientations expandingDirections() const override { return {}; }
  bool isEmpty() const override { return true; }
  bool hasHeightForWidth() const override { return false; }
  void setGeometry(const QRect&) override {
    const QRect r = control_->FloatRect();
    // The rectangle the layout offers is ignored; with no position set, the widget stays where it
    // is.
    if (!r.isEmpty()) widget()->setGeometry(r);
  }

 private:
  CControlUI* control_;
};

QLayoutItem* CControlUI::NewLayoutItem() {
  if (float_) return new FloatLayoutItem(this);
  return new QWidgetItemV2(GetWidget());
}

void CControlUI::SetFloat(bool floating) {
  float_ = floating;
  QWidget* w = GetWidget();
  // The layout that holds the control gets the item for its new kind.
  QWidget* parent = w->parentWidget();
  auto* box = parent != nullptr ? qobject_cast<QBoxLayout*>(parent->layout()) : nullptr;
  const int index = box != nullptr ? box->indexOf(w) : -1;
  // The item is swapped only when its kind differs from the new state; deleting the taken item
  // leaves the widget alive, and reinserting at the same index keeps the children's order.
  if (index >= 0 && (dynamic_cast<FloatLayoutItem*>(box->itemAt(index)) != nullptr) != floating) {
    delete box->takeAt(index);
    box->insertItem(index, NewLayoutItem());
  }
  ApplyFixedSize();
  if (floating) w->raise();
}

void CControlUI::SetPos(const QRect& pos) {
  floatPos_ = pos;
  // A control that does not float only stores the position for later.
  if (float_) ApplyFixedSize();
}

QRect CControlUI::FloatRect() const {
  if (floatPos_.isEmpty()) return {};
  const double zoom = Zoom();
  // Edges are rounded, not sizes, so neighbours stay joined. At zoom 1.5, spans 0–3 and 3–6 become
  // 0–5 and 5–9, giving widths 5 and 4.
  auto s = [zoom](int v) { return static_cast<int>(std::lround(v * zoom)); };
  const QPoint topLeft(s(floatPos_.left()), s(floatPos_.top()));
  const QPoint bottomRight(s(floatPos_.left() + floatPos_.width()), s(floatPos_.top() + floatPos_.height()));
  return {topLeft, QSize(bottomRight.x() - topLeft.x(), bottomRight.y() - topLeft.y())};
}

void CControlUI::ApplyFixedSize() {
  QWidget* w = GetWidget();
  // A floating control with a position takes its rectangle; otherwise the fixed width and height
  // apply.
  if (const QRect r = float_ ? FloatRect() : QRect(); !r.isEmpty()) {
    w->setFixedSize(r.size());
    w->move(r.topLeft());
    return;
  }
  const double zoom = Zoom();
  if (fixedWidth_ >= 0) {
    // Example: width 100 at zoom 1.25 gives 125.5, which becomes 125.
    w->setFixedWidth(static_cast<int>(fixedWidth_ * zoom + 0.5));
  } else if (w->minimumWidth() == w->maximumWidth()) {
    w->setMinimumWidth(0);
    w->setMaximumWidth(QWIDGETSIZE_MAX);
  }
  if (fixedHeight_ >= 0) {
    w->setFixedHeight(static_cast<int>(fixedHeight_ * zoom + 0.5));
  } else if (w->minimumHeight() == w->maximumHeight()) {
    w->setMinimumHeight(0);
    w->setMaximumHeight(QWIDGETSIZE_MAX);
  }
}

void CControlUI::SetFont(int fontId) {
  fontId_ = fontId;
  ApplyFont();
}

void CControlUI::ApplyFont() {
  const CPaintManagerUI* pm = GetManager();
  if (pm == nullptr) return;
  if (fontId_ >= 0) {
    GetWidget()->setFont(pm->GetFont(fontId_));
  } else if (pm->GetDPI() != 96) {
    // The program's font, zoomed; a widget takes its parent's font only while it has none.
    GetWidget()->setFont(pm->GetFont(-1));
    // The flag lets a later return to 96 DPI undo a font that was set only for zoom.
    zoomedDefaultFont_ = true;
  } else if (zoomedDefaultFont_) {
    GetWidget()->setFont(QFont());  // inherits again
    zoomedDefaultFont_ = false;
  }
}

void CControlUI::ApplyScale() {
  // Only sizes actually set, or floating placement, are re-applied.
  ReapplyFixedSize();
  ApplyFont();
}

QRect CControlUI::GetPos() const {
  const QWidget* w = GetWidget();
  const QWidget* top = w->window();
  // Coordinates are logical pixels relative to the top-level window.
  return QRect(w->mapTo(top, QPoint(0, 0)), w->size());
}

QRect CControlUI::GetScreenRect() const {
  const QWidget* w = GetWidget();
  const QPoint topLeft = w->mapToGlobal(QPoint(0, 0));
  const qreal ratio = w->devicePixelRatioF();
  // Logical coordinates are multiplied by the device pixel ratio and rounded.
  return QRect(QPoint(qRound(topLeft.x() * ratio), qRound(topLeft.y() * ratio)),
               QSize(qRound(w->width() * ratio), qRound(w->height() * ratio)));
}

void CControlUI::SetFocus() { GetWidget()->setFocus(Qt::OtherFocusReason); }

bool CControlUI::IsFocused() const { return GetWidget()->hasFocus(); }

void CControlUI::Invalidate() { GetWidget()->update(); }

void CControlUI::NeedUpdate() {
  GetWidget()->updateGeometry();
  GetWidget()->update();
}

void CControlUI::SetAttribute(const std::string& name, const std::string& value) {
  int v[4];
  if (name == "name") {
    SetName(value);
  } else if (name == "text") {
    SetText(value);
  } else if (name == "restext" || name == "resourcetext") {
    SetResourceText(ParseBool(value));
  } else if (name == "tooltip") {
    SetToolTip(value);
  } else if (name == "userdata") {
    SetUserData(value);
  } else if (name == "bkcolor") {
    SetBkColor(ParseColor(value));
  } else if (name == "bkimage") {
    SetBkImage(value);
  } else if (name == "textcolor") {
    SetTextColor(ParseColor(value));
  } else if (name == "visible") {
    SetVisible(ParseBool(value));
  } else if (name == "hidden") {
    // QWidget's own "visible" and "font" properties swallow dynamic ones of those names.
    SetVisible(!ParseBool(value));
  } else if (name == "enabled") {
    SetEnabled(ParseBool(value));
  } else if (name == "width" && ParseInts(value, v, 1)) {
    SetFixedWidth(v[0]);
  } else if (name == "height" && ParseInts(value, v, 1)) {
    SetFixedHeight(v[0]);
  } else if ((name == "font" || name == "fontid") && ParseInts(value, v, 1)) {
    SetFont(v[0]);
  } else if (name == "style") {
    SetNamedStyle(value);
  } else if (name == "float") {
    SetFloat(ParseBool(value));
  } else if (name == "pos" && ParseInts(value, v, 4)) {
    // Right and bottom are exclusive, so "10,20,110,60" gives 100x40 at (10,20); too few values
    // give an empty rectangle, which FloatRect treats as unset.
    SetPos(QRect(QPoint(v[0], v[1]), QSize(v[2] - v[0], v[3] - v[1])));
  }
}

void CControlUI::SetNamedStyle(const std::string& name) {
  // Named styles are classes of the skin's style sheet: [skinStyle="name"].
  // A widget not polished yet (still being built) takes the style when it is first shown.
  QWidget* w = GetWidget();
  const QString style = QString::fromStdString(name);
  const bool polished = w->testAttribute(Qt::WA_WState_Polished);
  // An unchanged style on a polished widget skips the costly re-polish.
  if (polished && w->property("skinStyle").toString() == style) return;
  w->setProperty("skinStyle", style);
  if (!polished) return;
  // Unpolishing and polishing again makes the style sheet re-match the [skinStyle] selector.
  w->style()->unpolish(w);
  w->style()->polish(w);
  // Frames (labels) take the sheet's padding and border widths on a style change only.
  QEvent change(QEvent::StyleChange);
  QCoreApplication::sendEvent(w, &change);
  w->update();
}

void CControlUI::TakeSkinStyle(const QByteArray& property) {
  static const QByteArray kStyle = QByteArray(kSkinAttributePrefix) + "style";
  // The value the skin loader put into the prefixed property is read back and applied.
  if (property == kStyle) SetNamedStyle(GetWidget()->property(kStyle).toString().toStdString());
}

void CControlUI::DoEvent(TEventUI&) {}

bool CControlUI::Activate() { return IsEnabled() && IsVisible(); }

void CControlUI::SendNotify(const std::string& type, UiWParam wParam, UiLParam lParam) {
  // Without a manager the notification is dropped.
  if (CPaintManagerUI* pm = GetManager()) pm->SendNotify(this, type, wParam, lParam);
}

void CControlUI::MarkRemoved() {
  removed_ = true;
  QWidget* w = GetWidget();
  w->hide();
  // Deletion is deferred to the event loop, so callers still on the stack may use the control
  // until they return.
  w->deleteLater();
}

void CControlUI::PaintBackground(QPainter& painter) {
  const QRect rect = GetWidget()->rect();
  // Alpha 0 means no colour, so nothing is filled.
  if ((bkColor_ >> 24) != 0) painter.fillRect(rect, ArgbToColor(bkColor_));
  if (!bkImage_.empty()) DrawImageString(painter, rect, bkImage_);
}

bool CControlUI::IsTranslatedEvent(QEvent::Type type) {
  // Only these event types pass through AfterQtEvent; all others go straight to Qt.
  switch (type) {
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::ContextMenu:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::KeyPress:
    case QEvent::Wheel:
      return true;
    default:
      return false;
  }
}

void CControlUI::TakeFocusOnClick() { GetWidget()->setFocusPolicy(Qt::StrongFocus); }

namespace {

int MouseEventType(const QMouseEvent* e) {
  // Any button other than the right one counts as a left-button event.
  const bool right = e->button() == Qt::RightButton;
  switch (e->type()) {
    case QEvent::MouseButtonPress:
      return right ? UIEVENT_RBUTTONDOWN : UIEVENT_BUTTONDOWN;
    case QEvent::MouseButtonRelease:
      return right ? UIEVENT_RBUTTONUP : UIEVENT_BUTTONUP;
    case QEvent::MouseButtonDblClick:
      return UIEVENT_DBLCLICK;
    default:
      return UIEVENT_MOUSEMOVE;
  }
}

}  // namespace

void CControlUI::AfterQtEvent(QEvent* event) {
  TEventUI ev;
  ev.pSender = this;
  // Mouse events overwrite this with the event's own modifiers below.
  ev.modifiers = QApplication::keyboardModifiers();
  switch (event->type()) {
    case QEvent::Enter:
      ev.Type = UIEVENT_MOUSEENTER;
      break;
    case QEvent::Leave:
      ev.Type = UIEVENT_MOUSELEAVE;
      break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
      const auto* me = static_cast<QMouseEvent*>(event);
      ev.Type = MouseEventType(me);
      // The position is in the widget's own coordinates.
      ev.ptMouse = me->position().toPoint();
      ev.modifiers = me->modifiers();
      break;
    }
    case QEvent::ContextMenu:
      ev.Type = UIEVENT_CONTEXTMENU;
      break;
    case QEvent::Wheel:
      ev.Type = UIEVENT_SCROLLWHEEL;
      break;
    case QEvent::KeyPress:
      ev.Type = UIEVENT_KEYDOWN;
      ev.wParam = static_cast<UiWParam>(static_cast<QKeyEvent*>(event)->key());
      break;
    case QEvent::FocusIn: {
      const auto reason = static_cast<QFocusEvent*>(event)->reason();
      // Focus moving to or from a popup, such as a menu, is ignored so opening one does not end
      // the control's focus.
      if (reason == Qt::PopupFocusReason) return;
      ev.Type = UIEVENT_SETFOCUS;
      DoEvent(ev);
      SendNotify(notify::kSetFocus);
      return;
    }
    case QEvent::FocusOut: {
      const auto reason = static_cast<QFocusEvent*>(event)->reason();
      if (reason == Qt::PopupFocusReason) return;
      ev.Type = UIEVENT_KILLFOCUS;
      DoEvent(ev);
      // A notifier may destroy the widget, so it is checked before use.
      QPointer<QWidget> alive(GetWidget());
      SendNotify(notify::kKillFocus);
      // Leaving the window ends the focus, so that coming back does not revive it.
      if (alive && reason == Qt::ActiveWindowFocusReason) {
        QWidget* top = GetWidget()->window();
        // Focusing the top-level window takes the focus off this control.
        if (top->focusPolicy() != Qt::NoFocus) top->setFocus(Qt::OtherFocusReason);
      }
      return;
    }
    default:
      return;
  }
  // Only the cases that break out of the switch reach here; focus events have already been handled
  // above.
  DoEvent(ev);
}

CPlainControlUI::CPlainControlUI(QWidget* parent) : UiWidget<QWidget>(parent) {}

}  // namespace whz
