#pragma once
// CControlUI: the state every control of the program carries on top of its Qt widget (name,
// user data, resource-text flag, background colour and image, base sizes for the window's zoom,
// font id), and UiWidget, the template that joins a Qt widget class with CControlUI and turns
// Qt's events into DoEvent calls and notifications.

#include <QDynamicPropertyChangeEvent>
#include <QEvent>
#include <QLayoutItem>
#include <QPainter>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <string>

#include "ui/ui_defs.h"

namespace whz {

class CPaintManagerUI;
class FloatLayoutItem;

// Skins' attributes (Designer's dynamic properties) reach the widgets under this prefix.
inline constexpr char kSkinAttributePrefix[] = "skin_";

class CControlUI {
 public:
  CControlUI();
  virtual ~CControlUI();
  CControlUI(const CControlUI&) = delete;
  CControlUI& operator=(const CControlUI&) = delete;

  virtual QWidget* GetWidget() = 0;
  const QWidget* GetWidget() const { return const_cast<CControlUI*>(this)->GetWidget(); }
  // The control a widget is, or null.
  static CControlUI* FromWidget(QObject* object);

  // Identity. The class name is the skin's tag ("Button", "DeviceKeyButton").
  std::string GetName() const;
  void SetName(const std::string& name);
  virtual std::string GetClass() const { return "Control"; }
  // This control when it is (or derives from) the named class; null otherwise.
  virtual void* GetInterface(const std::string& name);
  CControlUI* GetParent() const;
  // The manager of the window the control is in; null while it is in none.
  CPaintManagerUI* GetManager() const;

  // Text; with the resource-text flag the text is a language key shown translated.
  virtual void SetText(const std::string& text);
  std::string GetText() const { return text_; }
  std::string GetDisplayText() const;
  void SetResourceText(bool on);
  bool IsResourceText() const { return resourceText_; }
  // Tooltips are language keys (a key without translation shows as itself).
  void SetToolTip(const std::string& key);
  std::string GetToolTip() const { return toolTip_; }
  // Re-reads the translated text and tooltip (after a language switch).
  virtual void ReloadText();

  void SetUserData(const std::string& data) { userData_ = data; }
  std::string GetUserData() const { return userData_; }

  // Colours are 0xAARRGGBB. The background colour is drawn and also serves as data.
  void SetBkColor(uint32_t argb);
  uint32_t GetBkColor() const { return bkColor_; }
  // Image strings: "file='x.svg' source='l,t,r,b'" or a bare path; relative to the skin folder.
  void SetBkImage(const std::string& image);
  std::string GetBkImage() const { return bkImage_; }
  virtual void SetTextColor(uint32_t argb);
  uint32_t GetTextColor() const { return textColor_; }

  // Visible when its own flag and those of its ancestors in its window are set, whether or
  // not the window itself is shown.
  virtual void SetVisible(bool visible);
  bool IsVisible() const;
  bool IsOwnVisible() const { return visible_; }
  // Records the flag without showing or hiding the widget (for containers that show their
  // pages themselves, and for data-only items).
  void SetVisibleState(bool visible);
  // Enabled when it and all its ancestors are.
  virtual void SetEnabled(bool enabled);
  bool IsEnabled() const;

  // Sizes in base units; the window's zoom multiplies them. -1 clears.
  void SetFixedWidth(int width);
  void SetFixedHeight(int height);
  int GetFixedWidth() const { return fixedWidth_; }
  int GetFixedHeight() const { return fixedHeight_; }
  // Floating: placed by its position (SetPos) inside its parent instead of by the parent's
  // layout, and raised above its siblings. The layout keeps it as an item that takes no room,
  // so it still counts as a child of its container.
  void SetFloat(bool floating);
  bool IsFloat() const { return float_; }
  // Position of a floating control in base units, relative to its parent's top-left; its
  // size follows from it and the window's zoom applies. Kept for later by a control that does
  // not float.
  void SetPos(const QRect& pos);
  QRect GetFloatPos() const { return floatPos_; }
  // A new layout item holding the control for its container's layout (one that takes no room
  // when the control floats).
  QLayoutItem* NewLayoutItem();
  // Font from the window's font table; -1 keeps the inherited font.
  void SetFont(int fontId);
  int GetFont() const { return fontId_; }
  // Re-applies sizes, margins and fonts for the window's zoom.
  virtual void ApplyScale();

  // Rectangle in the window's coordinates, and on screen in device pixels.
  QRect GetPos() const;
  QRect GetScreenRect() const;
  void SetFocus();
  bool IsFocused() const;
  void Invalidate();
  void NeedUpdate();

  // Named attribute as a skin sets it; unknown names are ignored.
  virtual void SetAttribute(const std::string& name, const std::string& value);
  // The "style" attribute: a named style of the style sheet (re-polishes a shown control).
  void SetNamedStyle(const std::string& name);

  // Events (timers included) reach the control here; the default does nothing.
  virtual void DoEvent(TEventUI& event);
  // What a click or Enter does; false when the control is disabled or hidden.
  virtual bool Activate();

  // Sends a notification from this control to its window's notifiers.
  void SendNotify(const std::string& type, UiWParam wParam = 0, UiLParam lParam = 0);

  // Set when the control was taken out of its container and waits for deletion.
  bool IsRemoved() const { return removed_; }
  void MarkRemoved();

 protected:
  // Puts the shown text into the Qt widget; the default keeps it as data only.
  virtual void ApplyText(const QString& shown);
  // Records the text the user typed without applying it again.
  void StoreText(const std::string& text);
  // Draws the background colour and image; called before the Qt widget paints.
  void PaintBackground(QPainter& painter);
  bool HasBackground() const { return (bkColor_ >> 24) != 0 || !bkImage_.empty(); }
  // Turns a Qt event into DoEvent calls and notifications, after Qt handled it.
  void AfterQtEvent(QEvent* event);
  static bool IsTranslatedEvent(QEvent::Type type);
  // Takes the skin's named style as soon as the skin loader sets it, so that a control that
  // Qt polishes while its skin still loads is polished once, in its style.
  void TakeSkinStyle(const QByteArray& property);
  double Zoom() const;
  // Makes the Qt widget take the focus when clicked.
  void TakeFocusOnClick();
  // Sets the fixed sizes again (after the style sheet changed the widget's size limits).
  void ReapplyFixedSize() {
    if (fixedWidth_ >= 0 || fixedHeight_ >= 0 || float_) ApplyFixedSize();
  }

 private:
  friend class FloatLayoutItem;
  void ApplyFixedSize();
  // The floating rectangle in the parent's pixels (zoomed); empty without a position.
  QRect FloatRect() const;
  void ApplyFont();
  void ApplyTextColor();

  std::string text_;
  std::string toolTip_;
  std::string userData_;
  std::string bkImage_;
  uint32_t bkColor_ = 0;
  uint32_t textColor_ = 0;
  int fixedWidth_ = -1;
  int fixedHeight_ = -1;
  int fontId_ = -1;
  bool resourceText_ = false;
  bool zoomedDefaultFont_ = false;
  bool visible_ = true;
  bool removed_ = false;
  bool float_ = false;
  QRect floatPos_;
};

// A Qt widget class joined with CControlUI (or one of its interface subclasses).
template <class QtBase, class UiBase = CControlUI>
class UiWidget : public QtBase, public UiBase {
 public:
  explicit UiWidget(QWidget* parent = nullptr) : QtBase(parent) {}
  QWidget* GetWidget() override { return this; }
  using UiBase::GetWidget;

 protected:
  bool event(QEvent* e) override {
    // The style sheet tells the skin classes apart by this property: [skinClass="CheckBox"].
    if (e->type() == QEvent::Polish) this->QObject::setProperty("skinClass", this->GetClass().c_str());
    if (e->type() == QEvent::DynamicPropertyChange)
      this->TakeSkinStyle(static_cast<QDynamicPropertyChangeEvent*>(e)->propertyName());
    if (e->type() == QEvent::Polish || e->type() == QEvent::StyleChange) {
      // The style sheet's min- and max- sizes must not undo the skin's fixed sizes.
      const bool handled = QtBase::event(e);
      this->ReapplyFixedSize();
      return handled;
    }
    if (!CControlUI::IsTranslatedEvent(e->type())) return QtBase::event(e);
    QPointer<QWidget> alive(this);
    const bool handled = QtBase::event(e);
    if (alive) this->AfterQtEvent(e);
    return handled;
  }
  void paintEvent(QPaintEvent* e) override {
    if (this->HasBackground()) {
      QPainter painter(this);
      this->PaintBackground(painter);
    }
    QtBase::paintEvent(e);
  }
};

// The plain control of the skins ("Control"): a spacer or a picture.
class CPlainControlUI : public UiWidget<QWidget> {
 public:
  explicit CPlainControlUI(QWidget* parent = nullptr);
};

}  // namespace whz
