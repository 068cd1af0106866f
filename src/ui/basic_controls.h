#pragma once
// The standard controls: label, text, button with state images, option with groups and tab
// binding, check box, progress, slider, edit, rich edit and colour palette.

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <map>

#include "ui/control.h"

namespace whz {

class CLabelUI : public UiWidget<QLabel> {
 public:
  explicit CLabelUI(QWidget* parent = nullptr);
  std::string GetClass() const override { return "Label"; }
  void* GetInterface(const std::string& name) override;
  // "endellipsis": a text wider than the label ends in "…" (the whole text in its tool tip).
  void SetAttribute(const std::string& name, const std::string& value) override;

 protected:
  void ApplyText(const QString& shown) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ShowElided();
  bool endEllipsis_ = false;
  QString full_;
};

// Multi-line text that wraps.
class CTextUI : public CLabelUI {
 public:
  explicit CTextUI(QWidget* parent = nullptr);
  std::string GetClass() const override { return "Text"; }
  void* GetInterface(const std::string& name) override;
};

class CButtonUI : public UiWidget<QPushButton> {
 public:
  enum class Look { Normal, Hot, Pushed, Focused, Disabled, Fore, Selected, SelectedHot };

  explicit CButtonUI(QWidget* parent = nullptr);
  std::string GetClass() const override { return "Button"; }
  void* GetInterface(const std::string& name) override;

  void SetImage(Look look, const std::string& image);
  std::string GetImage(Look look) const;
  void SetForeImage(const std::string& image) { SetImage(Look::Fore, image); }

  bool Activate() override;
  void SetAttribute(const std::string& name, const std::string& value) override;

 protected:
  void ApplyText(const QString& shown) override;
  void paintEvent(QPaintEvent* event) override;
  // Reaction to a user click; the button sends "click".
  virtual void OnClicked();
  // The state image for the current state ("" when none applies).
  virtual std::string CurrentStateImage() const;
  // Draws the look of a control with images: colour, state image, fore image, text.
  void PaintImageLook(QPainter& painter);
  bool UsesImageLook() const;

 private:
  std::map<Look, std::string> images_;
};

// A container whose widget has this property set to true is a scope of option groups: options
// of a group inside it are peers of each other only (two device pages, or two lighting panels,
// may use the same group names). Without a scope the group spans the window.
inline constexpr const char* kGroupScopeProperty = "whzGroupScope";
// The nearest ancestor of widget that is a group scope; null when none.
QWidget* GroupScopeOf(QWidget* widget);

class COptionUI : public CButtonUI {
 public:
  explicit COptionUI(QWidget* parent = nullptr);
  std::string GetClass() const override { return "Option"; }
  void* GetInterface(const std::string& name) override;

  // Selects or clears; sends "selectchanged" only when notify is set. Selecting a grouped
  // option clears the others of its group in the same window (silently).
  void Selected(bool selected, bool notify = false);
  bool IsSelected() const { return isChecked(); }
  void SetGroup(const std::string& group) { group_ = group; }
  std::string GetGroup() const { return group_; }
  // Selecting the option shows page index of the tab layout of that name in the window.
  void SetBindTabLayoutName(const std::string& name) { bindTabName_ = name; }
  void SetBindTabLayoutIndex(int index) { bindTabIndex_ = index; }
  std::string GetBindTabLayoutName() const { return bindTabName_; }
  int GetBindTabLayoutIndex() const { return bindTabIndex_; }

  bool Activate() override;
  void SetAttribute(const std::string& name, const std::string& value) override;

 protected:
  void nextCheckState() override {}
  void OnClicked() override;
  std::string CurrentStateImage() const override;

 private:
  void ShowBoundPage();
  std::string group_;
  std::string bindTabName_;
  int bindTabIndex_ = -1;
};

// A check box: an option without group that notifies on every change.
class CCheckBoxUI : public COptionUI {
 public:
  explicit CCheckBoxUI(QWidget* parent = nullptr);
  std::string GetClass() const override { return "CheckBox"; }
  void* GetInterface(const std::string& name) override;
  void SetCheck(bool checked, bool notify = false) { Selected(checked, notify); }
  bool GetCheck() const { return IsSelected(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  QSize sizeHint() const override;
};

class CProgressUI : public UiWidget<QProgressBar> {
 public:
  explicit CProgressUI(QWidget* parent = nullptr);
  std::string GetClass() const override { return "Progress"; }
  void* GetInterface(const std::string& name) override;
  void SetMinValue(int v) { setMinimum(v); }
  void SetMaxValue(int v) { setMaximum(v); }
  int GetMinValue() const { return minimum(); }
  int GetMaxValue() const { return maximum(); }
  // Stores the value; progress values outside min..max show as the nearer end.
  void SetValue(int v);
  int GetValue() const { return value_; }
  void SetAttribute(const std::string& name, const std::string& value) override;

 protected:
  void ApplyText(const QString& shown) override;

 private:
  int value_ = 0;
};

class CSliderUI : public UiWidget<QSlider> {
 public:
  explicit CSliderUI(QWidget* parent = nullptr);
  std::string GetClass() const override { return "Slider"; }
  void* GetInterface(const std::string& name) override;
  void SetMinValue(int v);
  void SetMaxValue(int v);
  int GetMinValue() const { return minimum(); }
  int GetMaxValue() const { return maximum(); }
  // Silent unless notify is set ("valuechanged").
  void SetValue(int v, bool notify = false);
  int GetValue() const { return value(); }
  void SetAttribute(const std::string& name, const std::string& value) override;

 private:
  bool silent_ = false;
};

class CEditUI : public UiWidget<QLineEdit> {
 public:
  explicit CEditUI(QWidget* parent = nullptr);
  std::string GetClass() const override { return "Edit"; }
  void* GetInterface(const std::string& name) override;

  void SetMaxChar(int count);
  int GetMaxChar() const { return maxLength(); }
  void SetNumberOnly(bool on);
  bool IsNumberOnly() const { return numberOnly_; }
  // Digits only, and on commit (focus lost or Enter) clamped into min..max.
  void SetRange(int min, int max);
  void SetReadOnly(bool on) { setReadOnly(on); }
  bool IsReadOnly() const { return isReadOnly(); }
  void SetCaretToEnd() { end(false); }
  void SetSelAll() { selectAll(); }
  void SetPasswordMode(bool on) { setEchoMode(on ? Password : Normal); }
  void SetAttribute(const std::string& name, const std::string& value) override;

 protected:
  void ApplyText(const QString& shown) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void UpdateValidator();
  void ClampToRange();
  bool numberOnly_ = false;
  bool hasRange_ = false;
  int min_ = 0;
  int max_ = 0;
};

// A plain multi-line edit.
class CRichEditUI : public UiWidget<QPlainTextEdit> {
 public:
  explicit CRichEditUI(QWidget* parent = nullptr);
  std::string GetClass() const override { return "RichEdit"; }
  void* GetInterface(const std::string& name) override;
  void SetReadOnly(bool on) { setReadOnly(on); }
  bool IsReadOnly() const { return isReadOnly(); }
  // Longer texts typed or set are cut to count characters; 0: no limit.
  void SetLimitText(int count) { limit_ = count; }
  void SetCaretToEnd();
  void SetAttribute(const std::string& name, const std::string& value) override;

 protected:
  void ApplyText(const QString& shown) override;

 private:
  int limit_ = 0;
  bool silent_ = false;
};

// Colour picker: hue across, saturation down, a brightness strip below. Sends
// "colorchanged" while the user picks.
class CColorPaletteUI : public UiWidget<QWidget> {
 public:
  explicit CColorPaletteUI(QWidget* parent = nullptr);
  std::string GetClass() const override { return "ColorPalette"; }
  void* GetInterface(const std::string& name) override;
  void SetSelectColor(uint32_t argb);
  uint32_t GetSelectColor() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  QSize sizeHint() const override { return {200, 140}; }

 private:
  QRect PaletteRect() const;
  QRect StripRect() const;
  void PickAt(const QPoint& point);
  float hue_ = 0, saturation_ = 1, brightness_ = 1;
  bool pickingStrip_ = false;
};

}  // namespace whz
