#pragma once
// The program's own control classes used by the skins: the rubber-band selection panel, the
// key/LED preview button, the ring progress, the picture buttons, the list elements and two
// seldom-used placeholders.

#include <QImage>
#include <string>

#include "ui/basic_controls.h"
#include "ui/containers.h"
#include "ui/list_controls.h"

namespace whz {

// Registers every class here with the skin builder under its skin name.
void RegisterCustomControls();

// Rectangles as left, top, right, bottom with right and bottom outside the rectangle.
struct EdgeRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const EdgeRect&) const = default;
};
// True when the rectangles share at least one pixel; touching edges do not count.
bool RectsIntersect(const EdgeRect& a, const EdgeRect& b);
// The rectangle spanned by two corner points, whatever their order.
EdgeRect SpanRect(const QPoint& a, const QPoint& b);

class CDeviceKeyButtonUI : public CButtonUI {
 public:
  explicit CDeviceKeyButtonUI(QWidget* parent = nullptr);
  std::string GetClass() const override { return "DeviceKeyButton"; }
  void* GetInterface(const std::string& name) override;

  // Stores colour (0xRRGGBB), level (0..255) and lit; repaints only when one changed.
  void SetLight(uint32_t colour, int level, bool lit);
  uint32_t GetLightColor() const { return lightColour_; }
  int GetLightLevel() const { return lightLevel_; }
  bool IsLit() const { return lit_; }
  void SetKeysetHidden(bool hidden);
  bool IsKeysetHidden() const { return keysetHidden_; }
  // A tool tip of a title and a text, both finished display texts (the key's name and what it
  // does now); it replaces the skin's tool tip.
  void SetToolTipParts(const std::string& title, const std::string& text);
  const std::string& GetToolTipTitle() const { return tipTitle_; }
  const std::string& GetToolTipText() const { return tipText_; }
  void SetRectSelected(bool selected) { rectSelected_ = selected; }
  bool IsRectSelected() const { return rectSelected_; }
  void SetLightImage(const std::string& image);
  void SetKeysetImage(const std::string& image);
  void SetAttribute(const std::string& name, const std::string& value) override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  std::string lightImage_;
  std::string keysetImage_;
  std::string tipTitle_;
  std::string tipText_;
  uint32_t lightColour_ = 0x0000FF;
  int lightLevel_ = 200;
  bool lit_ = false;
  bool keysetHidden_ = true;
  bool rectSelected_ = false;
};

class CSelectPanelUI : public CVerticalLayoutUI {
 public:
  explicit CSelectPanelUI(QWidget* parent = nullptr);
  std::string GetClass() const override { return "SelectPanel"; }
  void* GetInterface(const std::string& name) override;
  EdgeRect GetSelectionRect() const { return band_; }
  bool IsDragging() const { return dragging_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void MarkKeyButtons();
  QWidget* overlay_;
  QPoint anchor_, current_;
  EdgeRect band_;
  bool pressed_ = false;
  bool dragging_ = false;
};

class CCircleProgressUI : public CProgressUI {
 public:
  explicit CCircleProgressUI(QWidget* parent = nullptr);
  std::string GetClass() const override { return "CircleProgress"; }
  void* GetInterface(const std::string& name) override;
  void SetForeColor(uint32_t argb) { foreColour_ = argb; update(); }
  uint32_t GetForeColor() const { return foreColour_; }
  // The disc inside the ring (white unless the skin gives "innercolor").
  void SetInnerColor(uint32_t argb) { innerColour_ = argb; update(); }
  // Degrees of the ring that are filled for the current value (0 when max equals min).
  double SweepDegrees() const;
  void SetAttribute(const std::string& name, const std::string& value) override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  uint32_t foreColour_ = 0xFF1F9CFF;
  uint32_t innerColour_ = 0xFFFFFFFF;
};

class CHandImgButtonUI : public CButtonUI {
 public:
  explicit CHandImgButtonUI(QWidget* parent = nullptr);
  std::string GetClass() const override { return "HandImgButton"; }
  void* GetInterface(const std::string& name) override;
  void SetHandImage(const std::string& image);
  std::string GetHandImage() const { return handImage_; }
  void SetAttribute(const std::string& name, const std::string& value) override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  std::string handImage_;
};

// A window into a picture larger than the control, panned by dragging.
class CHandImgSelectButtonUI : public CButtonUI {
 public:
  explicit CHandImgSelectButtonUI(QWidget* parent = nullptr);
  std::string GetClass() const override { return "HandImgSelectButton"; }
  void* GetInterface(const std::string& name) override;
  // Loads the picture; false (nothing changes) when it cannot be read.
  bool SetHandImage(const std::string& path);
  // The part of the picture shown (null when the picture is drawn whole).
  QRect GetSourceWindow() const { return window_; }
  std::string GetDrawnImage() const { return drawn_; }
  // Moves the window against a pointer movement of delta, clamped inside the picture.
  void Pan(const QPoint& delta);
  // Sets the cursor from its skin name; false for unknown names (cursor unchanged).
  bool SetCursorName(const std::string& name);
  void SetAttribute(const std::string& name, const std::string& value) override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void FitWindow();
  void Rebuild();
  // A left press or double click starts a drag that pans the picture.
  void BeginPan(const QMouseEvent* event);
  std::string handImage_;
  std::string drawn_;
  QSize imageSize_;
  QRect window_;
  QPoint origin_;
  bool dragging_ = false;
};

class CRedioMacroButtonUI : public CButtonUI {
 public:
  explicit CRedioMacroButtonUI(QWidget* parent = nullptr);
  std::string GetClass() const override { return "RedioMacroButton"; }
  void* GetInterface(const std::string& name) override;
};

// A row of the macro list built from its own skin, with "text1", "text2" and "delay_edit".
class CComboEditContainerElementUI : public CListContainerElementUI {
 public:
  explicit CComboEditContainerElementUI(QWidget* parent = nullptr);
  std::string GetClass() const override { return "ComboEditContainerElement"; }
  void* GetInterface(const std::string& name) override;
  CControlUI* GetText1() const { return text1_; }
  CControlUI* GetText2() const { return text2_; }
  CControlUI* GetDelayEdit() const { return delayEdit_; }
  void DoEvent(TEventUI& event) override;

 private:
  CControlUI* text1_ = nullptr;
  CControlUI* text2_ = nullptr;
  CControlUI* delayEdit_ = nullptr;
};

// A row of the update list; chosen while its check box is ticked.
class CUpdateInfoListItemUI : public CListContainerElementUI {
 public:
  explicit CUpdateInfoListItemUI(QWidget* parent = nullptr);
  std::string GetClass() const override { return "UpdateInfoListItemUI"; }
  void* GetInterface(const std::string& name) override;
  bool IsChosen() const override;
};

// Placeholders that accept their attributes and draw nothing.
class CWndUI : public CPlainControlUI {
 public:
  using CPlainControlUI::CPlainControlUI;
  std::string GetClass() const override { return "Wnd"; }
  void* GetInterface(const std::string& name) override {
    return EqualsNoCase(name, "Wnd") ? this : CPlainControlUI::GetInterface(name);
  }
};

class CChartViewUI : public CPlainControlUI {
 public:
  using CPlainControlUI::CPlainControlUI;
  std::string GetClass() const override { return "ChartView"; }
  void* GetInterface(const std::string& name) override {
    return EqualsNoCase(name, "ChartView") ? this : CPlainControlUI::GetInterface(name);
  }
};

}  // namespace whz
