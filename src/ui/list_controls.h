#pragma once
// Lists and combos: the list-label element (a text row of a list, or an item of a combo that
// keeps its index when hidden), the list container element (a row of controls), the list
// with selection, scrolling and right-click "menu", and the combo.

#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <vector>

#include "ui/containers.h"

namespace whz {

class CListUI;
class CComboUI;

// What list rows share: owner, selection and hover, and the pointer behaviour of a row.
class CListElementBase {
 public:
  virtual ~CListElementBase() = default;
  CListUI* GetOwnerList() const { return list_; }
  bool IsSelected() const { return selected_; }
  // Whether the row counts as chosen for its hover frame (the default: selected).
  virtual bool IsChosen() const { return selected_; }
  bool IsHot() const { return hot_; }

 protected:
  friend class CListUI;
  // Handles the row's pointer events; true when the event was consumed.
  bool HandleRowEvent(CControlUI* self, QEvent* event);
  void PaintRowFrame(CControlUI* self, QPainter& painter) const;
  void SetSelectedFlag(CControlUI* self, bool selected);

  CListUI* list_ = nullptr;
  bool selected_ = false;
  bool hot_ = false;
};

class CListLabelElementUI : public UiWidget<QLabel>, public CListElementBase {
 public:
  explicit CListLabelElementUI(QWidget* parent = nullptr);
  std::string GetClass() const override { return "ListLabelElement"; }
  void* GetInterface(const std::string& name) override;
  // In a combo the item is data only: its flag decides whether the row can be chosen.
  void SetVisible(bool visible) override;
  CComboUI* GetOwnerCombo() const { return combo_; }

 protected:
  friend class CComboUI;
  void ApplyText(const QString& shown) override;
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  CComboUI* combo_ = nullptr;
};

class CListContainerElementUI : public UiWidget<QWidget, CContainerUI>, public CListElementBase {
 public:
  explicit CListContainerElementUI(QWidget* parent = nullptr);
  std::string GetClass() const override { return "ListContainerElement"; }
  void* GetInterface(const std::string& name) override;
  bool Activate() override;

 protected:
  QBoxLayout::Direction Direction() const override { return QBoxLayout::LeftToRight; }
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};

class CListUI : public UiWidget<QScrollArea, CContainerUI> {
 public:
  explicit CListUI(QWidget* parent = nullptr);
  std::string GetClass() const override { return "List"; }
  void* GetInterface(const std::string& name) override;

  bool AddAt(CControlUI* control, int index) override;
  bool RemoveAt(int index) override;

  int GetCurSel() const { return curSel_; }
  // Selects row index (-1 clears); "itemselect" only when notify is set. False when out of
  // range.
  bool SelectItem(int index, bool notify = false);
  void ClearSelection() { SelectItem(-1); }
  // Scrolls so that row index is shown.
  void EnsureVisible(int index);
  // Takes the rows a skin declared in the list's content widget as the list's own.
  void AdoptSkinRows();
  // Adds a text row with a named style; returns it.
  CListLabelElementUI* AddTextRow(const std::string& text, const std::string& style = "");
  void SetAttribute(const std::string& name, const std::string& value) override;
  void SetHotFrameColor(uint32_t argb) { hotFrame_ = argb; }
  uint32_t GetHotFrameColor() const { return hotFrame_; }

 protected:
  QBoxLayout* Box() override;
  QLayout* ItemLayout() const override;

 private:
  friend class CListElementBase;
  void OnRowPressed(CControlUI* row, bool toggle);
  void AdoptRow(CControlUI* control);
  int curSel_ = -1;
  uint32_t hotFrame_ = 0xFF1F9CFF;
};

class CComboUI : public UiWidget<QComboBox, CContainerUI> {
 public:
  explicit CComboUI(QWidget* parent = nullptr);
  std::string GetClass() const override { return "Combo"; }
  void* GetInterface(const std::string& name) override;

  // Items must be list-label elements (false otherwise).
  bool AddAt(CControlUI* control, int index) override;
  bool RemoveAt(int index) override;
  int GetCount() const override { return static_cast<int>(items_.size()); }
  CControlUI* GetItemAt(int index) const override;
  int GetItemIndex(CControlUI* control) const override;

  int GetCurSel() const { return currentIndex(); }
  // Selects item index; -1 clears; any other out-of-range index changes nothing (false).
  // "itemselect" only when notify is set.
  bool SelectItem(int index, bool notify = false);
  // Adds a text item; returns it.
  CListLabelElementUI* AddItem(const std::string& text, const std::string& userData = "",
                               bool resourceText = false);
  // Wraps the items a skin declared (their texts) into elements; the combo's properties
  // "itemuserdata" ("a|b|c", one per item) and "itemrestext" give their data and flag.
  void AdoptSkinItems(const std::string& userData, bool resourceText);
  void ReloadText() override;

 protected:
  friend class CListLabelElementUI;
  void UpdateItem(CListLabelElementUI* item);
  void wheelEvent(QWheelEvent* event) override;

 private:
  bool silent_ = false;
  std::vector<CListLabelElementUI*> items_;
};

}  // namespace whz
