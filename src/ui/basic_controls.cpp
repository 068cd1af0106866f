/*
 * Implements the standard controls as Qt widgets wrapped by UiWidget. Each control answers name
 * lookups in GetInterface and reports user actions through SendNotify. Each takes markup
 * attributes in SetAttribute and hands names it does not know to its base. Buttons pick a state
 * image from a map of looks and paint it themselves once images or a coloured background are set;
 * otherwise the style draws them. Options add group exclusion, limited to the nearest group scope,
 * and a bound tab page. Slider and rich edit raise a silent_ flag around their own changes so that
 * only user actions notify.
 */
#include "ui/basic_controls.h"

#include <QRegularExpressionValidator>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QTextBlock>
#include <algorithm>

#include "ui/containers.h"
#include "ui/image.h"
#include "ui/paint_manager.h"

namespace whz {

namespace {

// Any other value, including an empty one, gives left alignment. The left and right cases are also
// centred vertically.
Qt::Alignment ParseAlign(const std::string& value) {
  if (value == "center") return Qt::AlignCenter;
  if (value == "right") return Qt::AlignRight | Qt::AlignVCenter;
  return Qt::AlignLeft | Qt::AlignVCenter;
}

// Maps the markup's image attribute names to button looks. The table is built on the first call
// and shared by every button.
const std::map<std::string, CButtonUI::Look>& LookAttributes() {
  static const std::map<std::string, CButtonUI::Look> table = {
      {"normalimage", CButtonUI::Look::Normal},     {"hotimage", CButtonUI::Look::Hot},
      {"pushedimage", CButtonUI::Look::Pushed},     {"focusedimage", CButtonUI::Look::Focused},
      {"disabledimage", CButtonUI::Look::Disabled}, {"foreimage", CButtonUI::Look::Fore},
      {"selectedimage", CButtonUI::Look::Selected}, {"selectedhotimage", CButtonUI::Look::SelectedHot},
  };
  return table;
}

}  // namespace

// ---- label, text

CLabelUI::CLabelUI(QWidget* parent) : UiWidget(parent) {}

void* CLabelUI::GetInterface(const std::string& name) {
  return EqualsNoCase(name, "Label") ? this : CControlUI::GetInterface(name);
}

// The full text is kept in full_ so that a resize or an endellipsis change can elide again from
// the original, not from an already shortened text.
void CLabelUI::ApplyText(const QString& shown) {
  full_ = shown;
  if (endEllipsis_) return ShowElided();
  setText(shown);
}

void CLabelUI::ShowElided() {
  // The room is the larger of width and minimum width, less the horizontal margins and never below
  // zero. For example, width 100 with margins 4 and 4 leaves 92 pixels.
  const int room = std::max(width(), minimumWidth()) - contentsMargins().left() - contentsMargins().right();
  const QString shown = fontMetrics().elidedText(full_, Qt::ElideRight, std::max(room, 0));
  setText(shown);
  // The tool tip holds the full text only when something was cut; otherwise it is cleared.
  setToolTip(shown == full_ ? QString() : full_);
}

void CLabelUI::resizeEvent(QResizeEvent* event) {
  UiWidget::resizeEvent(event);
  // Elides again only after the base has handled the resize, so width() already holds the new
  // size.
  if (endEllipsis_) ShowElided();
}

void CLabelUI::SetAttribute(const std::string& name, const std::string& value) {
  if (name == "align") {
    setAlignment(ParseAlign(value));
  } else if (name == "wordbreak") {
    setWordWrap(ParseBool(value));
  } else if (name == "endellipsis") {
    endEllipsis_ = ParseBool(value);
    // Reapplies the stored text so that turning the ellipsis on or off shows at once.
    ApplyText(full_);
  } else if (name == "selectable") {
    // Text the user may copy, such as a command to run.
    setTextInteractionFlags(ParseBool(value) ? Qt::TextSelectableByMouse : Qt::NoTextInteraction);
  } else {
    CControlUI::SetAttribute(name, value);
  }
}

CTextUI::CTextUI(QWidget* parent) : CLabelUI(parent) {
  setWordWrap(true);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void* CTextUI::GetInterface(const std::string& name) {
  return EqualsNoCase(name, "Text") ? this : CLabelUI::GetInterface(name);
}

// ---- button

CButtonUI::CButtonUI(QWidget* parent) : UiWidget(parent) {
  TakeFocusOnClick();
  setAttribute(Qt::WA_Hover);
  // Qt's clicked signal goes through the virtual OnClicked so that options can add their selection
  // step.
  connect(this, &QPushButton::clicked, this, [this] { OnClicked(); });
}

void* CButtonUI::GetInterface(const std::string& name) {
  if (EqualsNoCase(name, "Button") || EqualsNoCase(name, "Label")) return this;
  return CControlUI::GetInterface(name);
}

void CButtonUI::SetImage(Look look, const std::string& image) {
  // An empty image removes the look, so GetImage and UsesImageLook then treat it as unset.
  if (image.empty()) {
    images_.erase(look);
  } else {
    images_[look] = image;
  }
  update();
}

std::string CButtonUI::GetImage(Look look) const {
  auto it = images_.find(look);
  return it == images_.end() ? std::string() : it->second;
}

void CButtonUI::ApplyText(const QString& shown) { setText(shown); }

// Activation sends the same "click" as a mouse click, but only when the base allows activation.
bool CButtonUI::Activate() {
  if (!CControlUI::Activate()) return false;
  SendNotify(notify::kClick);
  return true;
}

void CButtonUI::OnClicked() { SendNotify(notify::kClick); }

void CButtonUI::SetAttribute(const std::string& name, const std::string& value) {
  // Only the eight image attributes are handled here; every other name goes to the base.
  auto look = LookAttributes().find(name);
  if (look != LookAttributes().end()) {
    SetImage(look->second, value);
  } else {
    CControlUI::SetAttribute(name, value);
  }
}

// Each state lists its fallbacks in order and returns the first look that has an image. For
// example, a pressed button with only Hot and Normal set shows Hot. The states are checked as
// disabled, pressed, hovered, then focused.
std::string CButtonUI::CurrentStateImage() const {
  auto pick = [this](std::initializer_list<Look> looks) {
    for (Look l : looks) {
      auto it = images_.find(l);
      if (it != images_.end()) return it->second;
    }
    return std::string();
  };
  if (!isEnabled()) return pick({Look::Disabled, Look::Normal});
  if (isDown()) return pick({Look::Pushed, Look::Hot, Look::Normal});
  if (underMouse()) return pick({Look::Hot, Look::Normal});
  if (hasFocus()) return pick({Look::Focused, Look::Normal});
  return pick({Look::Normal});
}

bool CButtonUI::UsesImageLook() const {
  // The top byte of the background colour must be non-zero, or a Normal or Selected image must be
  // set. For example, 0x00FF0000 has top byte 0, so without images the style sheet draws the
  // button.
  return (GetBkColor() >> 24) != 0 || images_.count(Look::Normal) != 0 || images_.count(Look::Selected) != 0;
}

void CButtonUI::PaintImageLook(QPainter& painter) {
  // The layers go from bottom to top: background, state image, fore image, text, then a selection
  // or focus ring.
  PaintBackground(painter);
  const std::string state = CurrentStateImage();
  if (!state.empty()) DrawImageString(painter, rect(), state);
  const std::string fore = GetImage(Look::Fore);
  if (!fore.empty()) DrawImageString(painter, rect(), fore);
  if (!text().isEmpty()) {
    painter.setFont(font());
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(rect(), Qt::AlignCenter, text());
  }
  // The ring appears only when no state image was chosen, so a selected image replaces it.
  if (isChecked() && state.empty()) {
    // A colour swatch without a selected image: a light ring inside a dark one.
    painter.setPen(QPen(QColor(0x0E, 0x0F, 0x13), 2));
    painter.drawRect(rect().adjusted(1, 1, -1, -1));
    painter.setPen(QPen(palette().color(QPalette::WindowText), 2));
    painter.drawRect(rect().adjusted(3, 3, -3, -3));
  } else if (hasFocus() && state.empty() && (GetBkColor() >> 24) != 0) {
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.drawRect(rect().adjusted(1, 1, -1, -1));
  }
}

void CButtonUI::paintEvent(QPaintEvent* event) {
  if (!UsesImageLook()) {
    // The style sheet draws the button; a fore image goes on top of it.
    UiWidget::paintEvent(event);
    const std::string fore = GetImage(Look::Fore);
    if (!fore.empty()) {
      QPainter painter(this);
      DrawImageString(painter, rect(), fore);
    }
    return;
  }
  QPainter painter(this);
  PaintImageLook(painter);
}

// ---- option, check box

COptionUI::COptionUI(QWidget* parent) : CButtonUI(parent) { setCheckable(true); }

void* COptionUI::GetInterface(const std::string& name) {
  return EqualsNoCase(name, "Option") ? this : CButtonUI::GetInterface(name);
}

// The walk starts at the parent, so a widget marked as a scope is never its own scope.
QWidget* GroupScopeOf(QWidget* widget) {
  for (QWidget* w = widget->parentWidget(); w != nullptr; w = w->parentWidget())
    if (w->property(kGroupScopeProperty).toBool()) return w;
  return nullptr;
}

void COptionUI::Selected(bool selected, bool notify) {
  // A repeated selection returns here, which skips clearing the peers, showing the page and
  // notifying.
  if (selected == isChecked()) return;
  setChecked(selected);
  if (selected && !group_.empty()) {
    if (CPaintManagerUI* pm = GetManager()) {
      QWidget* scope = GroupScopeOf(this);
      // Every control of the manager is scanned. A peer needs the same group name and the same
      // nearest scope; two options without any scope count as peers.
      for (CControlUI* c : pm->AllControls()) {
        auto* peer = dynamic_cast<COptionUI*>(c);
        if (peer != nullptr && peer != this && peer->group_ == group_ && GroupScopeOf(peer) == scope)
          peer->Selected(false);
      }
    }
  }
  // The bound page shows after the peers are cleared and before the notification, so
  // "selectchanged" handlers already see it.
  if (selected) ShowBoundPage();
  if (notify) SendNotify(notify::kSelectChanged);
}

void COptionUI::ShowBoundPage() {
  // Both a name and a non-negative index are needed. Nothing happens when the named control is
  // missing or is not a tab layout.
  if (bindTabName_.empty() || bindTabIndex_ < 0) return;
  CPaintManagerUI* pm = GetManager();
  auto* tab = pm != nullptr ? dynamic_cast<CTabLayoutUI*>(pm->FindControl(bindTabName_)) : nullptr;
  if (tab != nullptr) tab->SelectItem(bindTabIndex_);
}

void COptionUI::OnClicked() {
  // Handlers of "click" may destroy this control. The QPointer is then null, and the selection
  // step is skipped.
  QPointer<QWidget> alive(this);
  CButtonUI::OnClicked();
  if (!alive) return;
  // A grouped option stays selected when clicked again, and then says nothing.
  if (!group_.empty()) {
    Selected(true, true);
  } else {
    // An option without a group toggles on each click.
    Selected(!isChecked(), true);
  }
}

bool COptionUI::Activate() {
  if (!CControlUI::Activate()) return false;
  OnClicked();
  return true;
}

// Selected images win only while the option is checked and enabled, and SelectedHot only while
// hovered. Otherwise the button's order applies.
std::string COptionUI::CurrentStateImage() const {
  if (isChecked() && isEnabled()) {
    const std::string hot = GetImage(Look::SelectedHot);
    if (underMouse() && !hot.empty()) return hot;
    const std::string selected = GetImage(Look::Selected);
    if (!selected.empty()) return selected;
  }
  return CButtonUI::CurrentStateImage();
}

void COptionUI::SetAttribute(const std::string& name, const std::string& value) {
  int v[1];
  if (name == "group") {
    SetGroup(value);
  } else if (name == "selected") {
    Selected(ParseBool(value));
  } else if (name == "bindtablayoutname") {
    SetBindTabLayoutName(value);
  } else if (name == "bindtabindex" && ParseInts(value, v, 1)) {
    SetBindTabLayoutIndex(v[0]);
  } else {
    CButtonUI::SetAttribute(name, value);
  }
}

CCheckBoxUI::CCheckBoxUI(QWidget* parent) : COptionUI(parent) {}

void* CCheckBoxUI::GetInterface(const std::string& name) {
  return EqualsNoCase(name, "CheckBox") ? this : COptionUI::GetInterface(name);
}

void CCheckBoxUI::paintEvent(QPaintEvent* event) {
  // With images or a coloured background, the image look applies as for any option.
  if (UsesImageLook()) {
    COptionUI::paintEvent(event);
    return;
  }
  // Drawn by the style as a check box: indicator and text.
  QPainter painter(this);
  QStyleOptionButton option;
  option.initFrom(this);
  option.text = text();
  option.state |= isChecked() ? QStyle::State_On : QStyle::State_Off;
  if (isDown()) option.state |= QStyle::State_Sunken;
  style()->drawControl(QStyle::CE_CheckBox, &option, &painter, this);
}

QSize CCheckBoxUI::sizeHint() const {
  QStyleOptionButton option;
  option.initFrom(this);
  option.text = text();
  const QSize text = fontMetrics().size(Qt::TextShowMnemonic, option.text);
  const int indicator = style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, this);
  // The content is indicator width plus a 6-pixel gap plus text width, by the taller of the two.
  // For example, indicator 13 and text 80×16 give 99×16, which the style then enlarges with its
  // margins.
  return style()->sizeFromContents(QStyle::CT_CheckBox, &option,
                                   QSize(indicator + 6 + text.width(), std::max(indicator, text.height())), this);
}

// ---- progress

CProgressUI::CProgressUI(QWidget* parent) : UiWidget(parent) {
  setRange(0, 100);
  setValue(0);
  setTextVisible(false);
}

void* CProgressUI::GetInterface(const std::string& name) {
  return EqualsNoCase(name, "Progress") ? this : CControlUI::GetInterface(name);
}

// value_ keeps the requested value, but the bar shows it clamped. std::max keeps the upper bound
// from falling below the minimum. For example, with range 0..100, SetValue(150) shows 100 while
// GetValue returns 150.
void CProgressUI::SetValue(int v) {
  value_ = v;
  setValue(std::clamp(v, minimum(), std::max(minimum(), maximum())));
  update();
}

void CProgressUI::ApplyText(const QString& shown) {
  setFormat(shown);
  // An empty text hides the label on the bar.
  setTextVisible(!shown.isEmpty());
}

void CProgressUI::SetAttribute(const std::string& name, const std::string& value) {
  int v[1];
  if (name == "min" && ParseInts(value, v, 1)) {
    SetMinValue(v[0]);
  } else if (name == "max" && ParseInts(value, v, 1)) {
    SetMaxValue(v[0]);
  } else if (name == "value" && ParseInts(value, v, 1)) {
    SetValue(v[0]);
  } else if (name == "hor") {
    setOrientation(ParseBool(value) ? Qt::Horizontal : Qt::Vertical);
  } else {
    CControlUI::SetAttribute(name, value);
  }
}

// ---- slider

CSliderUI::CSliderUI(QWidget* parent) : UiWidget(parent) {
  setOrientation(Qt::Horizontal);
  TakeFocusOnClick();
  // A drag sends "movevaluechanged" for each move, and the release sends one "valuechanged".
  connect(this, &QSlider::sliderMoved, this, [this](int v) {
    if (!silent_) SendNotify(notify::kMoveValueChanged, static_cast<UiWParam>(v));
  });
  connect(this, &QSlider::sliderReleased, this, [this] {
    if (!silent_) SendNotify(notify::kValueChanged, static_cast<UiWParam>(value()));
  });
  // Page steps, keys and the wheel change the value without a drag.
  connect(this, &QSlider::valueChanged, this, [this](int v) {
    // Changes made while the handle is held are skipped here, because sliderReleased reports the
    // final value.
    if (!silent_ && !isSliderDown()) SendNotify(notify::kValueChanged, static_cast<UiWParam>(v));
  });
}

void* CSliderUI::GetInterface(const std::string& name) {
  if (EqualsNoCase(name, "Slider")) return this;
  // A slider also answers as "Progress".
  return EqualsNoCase(name, "Progress") ? this : CControlUI::GetInterface(name);
}

void CSliderUI::SetMinValue(int v) {
  // A new minimum or maximum can move the current value and fire valueChanged; silent_ suppresses
  // that notification.
  silent_ = true;
  setMinimum(v);
  silent_ = false;
}

void CSliderUI::SetMaxValue(int v) {
  silent_ = true;
  setMaximum(v);
  silent_ = false;
}

void CSliderUI::SetValue(int v, bool notify) {
  const int before = value();
  silent_ = true;
  setValue(v);
  silent_ = false;
  // The comparison uses the value after Qt clamps it. For example, with range 0..10 at value 10,
  // SetValue(15, true) stays at 10 and sends nothing.
  if (notify && value() != before) SendNotify(notify::kValueChanged, static_cast<UiWParam>(value()));
}

void CSliderUI::SetAttribute(const std::string& name, const std::string& value) {
  int v[1];
  if (name == "min" && ParseInts(value, v, 1)) {
    SetMinValue(v[0]);
  } else if (name == "max" && ParseInts(value, v, 1)) {
    SetMaxValue(v[0]);
  } else if (name == "value" && ParseInts(value, v, 1)) {
    SetValue(v[0]);
  } else if (name == "step" && ParseInts(value, v, 1)) {
    // The step sets both the arrow-key step and the page step.
    setSingleStep(v[0]);
    setPageStep(v[0]);
  } else {
    CControlUI::SetAttribute(name, value);
  }
}

// ---- edit

CEditUI::CEditUI(QWidget* parent) : UiWidget(parent) {
  TakeFocusOnClick();
  // Every text change, typed or set, is stored, but only user edits (textEdited) send
  // "textchanged".
  connect(this, &QLineEdit::textChanged, this, [this](const QString& t) { StoreText(t.toStdString()); });
  connect(this, &QLineEdit::textEdited, this, [this] { SendNotify(notify::kTextChanged); });
  connect(this, &QLineEdit::returnPressed, this, [this] {
    // The text is clamped before "return" is sent, so handlers read a value within the range.
    ClampToRange();
    SendNotify(notify::kReturn);
  });
}

void* CEditUI::GetInterface(const std::string& name) {
  if (EqualsNoCase(name, "Edit")) return this;
  return EqualsNoCase(name, "Label") ? this : CControlUI::GetInterface(name);
}

void CEditUI::ApplyText(const QString& shown) { setText(shown); }

// A count of zero or below gives 32767, QLineEdit's default maximum length.
void CEditUI::SetMaxChar(int count) { setMaxLength(count > 0 ? count : 32767); }

void CEditUI::SetNumberOnly(bool on) {
  numberOnly_ = on;
  UpdateValidator();
}

void CEditUI::SetRange(int min, int max) {
  // When min is above max there is no range. For example, SetRange(5, 1) leaves only numberOnly to
  // decide the validator.
  hasRange_ = min <= max;
  min_ = min;
  max_ = max;
  UpdateValidator();
}

void CEditUI::UpdateValidator() {
  if (!numberOnly_ && !hasRange_) {
    setValidator(nullptr);
    return;
  }
  // Digits only; the range is applied on commit, so that typing may pass through values
  // below the minimum.
  auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
  setValidator(digits);
}

void CEditUI::ClampToRange() {
  if (!hasRange_) return;
  bool ok = false;
  const qlonglong v = text().toLongLong(&ok);
  // A text that is empty or not a number becomes min. For example, with range 1..100, "250"
  // becomes "100" and "" becomes "1".
  const qlonglong clamped = ok ? std::clamp<qlonglong>(v, min_, max_) : min_;
  // The text is rewritten only when it changes, so a value already in range causes no extra text
  // change.
  if (!ok || clamped != v) SetText(std::to_string(clamped));
}

void CEditUI::focusOutEvent(QFocusEvent* event) {
  // Losing focus to a popup, such as a context menu, does not commit, so the typing is left as it
  // is.
  if (event->reason() != Qt::PopupFocusReason) ClampToRange();
  UiWidget::focusOutEvent(event);
}

void CEditUI::SetAttribute(const std::string& name, const std::string& value) {
  int v[2];
  if (name == "maxchar" && ParseInts(value, v, 1)) {
    SetMaxChar(v[0]);
  } else if (name == "numberonly") {
    SetNumberOnly(ParseBool(value));
  } else if (name == "range" && ParseInts(value, v, 2)) {
    SetRange(v[0], v[1]);
  } else if (name == "readonly") {
    SetReadOnly(ParseBool(value));
  } else if (name == "password") {
    SetPasswordMode(ParseBool(value));
  } else {
    CControlUI::SetAttribute(name, value);
  }
}

// ---- rich edit

CRichEditUI::CRichEditUI(QWidget* parent) : UiWidget(parent) {
  TakeFocusOnClick();
  connect(this, &QPlainTextEdit::textChanged, this, [this] {
    // silent_ stops re-entry from the setPlainText below and from ApplyText.
    if (silent_) return;
    QString t = toPlainText();
    // Text typed past the limit is cut, the caret moves to the end, and the cut text is stored.
    // For example, with limit 5, pasting "abcdefg" leaves "abcde".
    if (limit_ > 0 && t.size() > limit_) {
      silent_ = true;
      setPlainText(t.left(limit_));
      SetCaretToEnd();
      silent_ = false;
      t = toPlainText();
    }
    StoreText(t.toStdString());
    SendNotify(notify::kTextChanged);
  });
}

void* CRichEditUI::GetInterface(const std::string& name) {
  return EqualsNoCase(name, "RichEdit") ? this : CControlUI::GetInterface(name);
}

void CRichEditUI::ApplyText(const QString& shown) {
  // Setting the text from code is cut to the limit too, but the textChanged handler is silenced,
  // so no "textchanged" is sent.
  silent_ = true;
  setPlainText(limit_ > 0 ? shown.left(limit_) : shown);
  silent_ = false;
}

void CRichEditUI::SetCaretToEnd() {
  QTextCursor cursor = textCursor();
  cursor.movePosition(QTextCursor::End);
  setTextCursor(cursor);
}

void CRichEditUI::SetAttribute(const std::string& name, const std::string& value) {
  int v[1];
  if (name == "readonly") {
    SetReadOnly(ParseBool(value));
  } else if (name == "maxchar" && ParseInts(value, v, 1)) {
    SetLimitText(v[0]);
  } else {
    CControlUI::SetAttribute(name, value);
  }
}

// ---- colour palette

CColorPaletteUI::CColorPaletteUI(QWidget* parent) : UiWidget(parent) { TakeFocusOnClick(); }

void* CColorPaletteUI::GetInterface(const std::string& name) {
  return EqualsNoCase(name, "ColorPalette") ? this : CControlUI::GetInterface(name);
}

void CColorPaletteUI::SetSelectColor(uint32_t argb) {
  // Alpha is forced to opaque. Qt gives hue -1 for greys, which std::max turns into 0.
  const QColor c = ArgbToColor(argb | 0xFF000000u).toHsv();
  hue_ = std::max(0.0f, c.hsvHueF());
  saturation_ = c.hsvSaturationF();
  brightness_ = c.valueF();
  update();
}

uint32_t CColorPaletteUI::GetSelectColor() const {
  // The returned colour is always opaque, because fromHsvF defaults to full alpha.
  return QColor::fromHsvF(hue_, saturation_, brightness_).rgba();
}

QRect CColorPaletteUI::PaletteRect() const {
  // The palette gives up the strip's height, max(12, height/6), plus a 4-pixel gap. For example,
  // height 140 loses 23 + 4 pixels, leaving a palette 113 pixels tall.
  return rect().adjusted(0, 0, 0, -std::max(12, height() / 6) - 4);
}

QRect CColorPaletteUI::StripRect() const {
  const QRect palette = PaletteRect();
  // The strip starts 5 below the palette's bottom row and takes the rest of the height. With
  // height 140 it runs from 117 and is 23 pixels tall.
  return QRect(palette.left(), palette.bottom() + 5, palette.width(), height() - palette.height() - 4);
}

void CColorPaletteUI::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect palette = PaletteRect();
  QLinearGradient hues(palette.topLeft(), palette.topRight());
  // Seven stops, at sixths of the hue circle. The last uses 0.999 instead of 1.0, the same cap
  // PickAt puts on hue_.
  for (int i = 0; i <= 6; ++i) hues.setColorAt(i / 6.0, QColor::fromHsvF(i / 6.0 == 1.0 ? 0.999 : i / 6.0, 1, 1));
  p.fillRect(palette, hues);
  // The white fade goes from clear at the top to opaque at the bottom, matching the marker's (1 -
  // saturation) position.
  QLinearGradient fade(palette.topLeft(), palette.bottomLeft());
  fade.setColorAt(0, QColor(255, 255, 255, 0));
  fade.setColorAt(1, QColor(255, 255, 255, 255));
  p.fillRect(palette, fade);
  const QRect strip = StripRect();
  QLinearGradient dark(strip.topLeft(), strip.topRight());
  dark.setColorAt(0, Qt::black);
  // The strip runs from black to the chosen hue and saturation at full brightness.
  dark.setColorAt(1, QColor::fromHsvF(hue_, saturation_, 1));
  p.fillRect(strip, dark);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::white, 2));
  p.setBrush(Qt::NoBrush);
  const QPointF mark(palette.left() + hue_ * palette.width(), palette.top() + (1 - saturation_) * palette.height());
  p.drawEllipse(mark, 5, 5);
  const qreal x = strip.left() + brightness_ * strip.width();
  p.drawLine(QPointF(x, strip.top()), QPointF(x, strip.bottom()));
}

void CColorPaletteUI::PickAt(const QPoint& point) {
  // The area a drag adjusts is fixed at the press, so dragging from the palette into the strip
  // keeps changing hue and saturation.
  if (pickingStrip_) {
    const QRect strip = StripRect();
    // std::max(1, …) avoids dividing by zero on a collapsed widget. Points outside the strip clamp
    // to its ends.
    brightness_ = std::clamp(float(point.x() - strip.left()) / std::max(1, strip.width()), 0.0f, 1.0f);
  } else {
    const QRect palette = PaletteRect();
    hue_ = std::clamp(float(point.x() - palette.left()) / std::max(1, palette.width()), 0.0f, 0.999f);
    saturation_ = std::clamp(1.0f - float(point.y() - palette.top()) / std::max(1, palette.height()), 0.0f, 1.0f);
  }
  update();
  // Each press and move sends the new colour as the parameter.
  SendNotify(notify::kColorChanged, GetSelectColor());
}

void CColorPaletteUI::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // A press below the palette's bottom row picks brightness on the strip.
  pickingStrip_ = event->position().y() > PaletteRect().bottom();
  PickAt(event->position().toPoint());
}

void CColorPaletteUI::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) PickAt(event->position().toPoint());
}

}  // namespace whz
