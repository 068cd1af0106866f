#pragma once
// Containers: the container interface and the horizontal, vertical and tab layouts. A
// container lays its children out with a Qt box layout (the skin's own layout when it has
// one); removed children are hidden at once and deleted once the event loop runs again, so
// that a control may remove itself from inside its own notification.

#include <QBoxLayout>
#include <QMargins>
#include <QStackedWidget>

#include "ui/control.h"

namespace whz {

class CContainerUI : public CControlUI {
 public:
  std::string GetClass() const override { return "Container"; }
  void* GetInterface(const std::string& name) override;

  // Add and AddAt take ownership; false when the control is null or the index is out of range.
  virtual bool Add(CControlUI* control);
  virtual bool AddAt(CControlUI* control, int index);
  // Remove and RemoveAt delete the control; false when it is not a child.
  virtual bool Remove(CControlUI* control);
  virtual bool RemoveAt(int index);
  virtual void RemoveAll();
  virtual int GetCount() const;
  // Null when index is out of range.
  virtual CControlUI* GetItemAt(int index) const;
  // -1 when the control is not a child.
  virtual int GetItemIndex(CControlUI* control) const;

  // First control of that name inside this container (any depth); null when none.
  CControlUI* FindSubControl(const std::string& name) const;

  void SetChildPadding(int padding);
  int GetChildPadding() const { return childPadding_; }
  void SetInset(const QMargins& inset);
  QMargins GetInset() const { return inset_; }

  void SetAttribute(const std::string& name, const std::string& value) override;
  void ApplyScale() override;
  // Gives a container built without a layout its kind's box layout holding its children.
  void EnsureLayout();

 protected:
  virtual QBoxLayout::Direction Direction() const { return QBoxLayout::TopToBottom; }
  // The box layout children go into; created on first use.
  virtual QBoxLayout* Box();
  // The layout that holds the child controls; null while there is none.
  virtual QLayout* ItemLayout() const;
  // Layout index of the index-th child control, or the layout's count when past the end.
  int LayoutIndexOf(int index) const;

 private:
  void ApplySpacing();
  int childPadding_ = 0;
  QMargins inset_;
  bool spacingSet_ = false;
};

class CVerticalLayoutUI : public UiWidget<QWidget, CContainerUI> {
 public:
  explicit CVerticalLayoutUI(QWidget* parent = nullptr);
  std::string GetClass() const override { return "VerticalLayout"; }
  void* GetInterface(const std::string& name) override;
};

class CHorizontalLayoutUI : public UiWidget<QWidget, CContainerUI> {
 public:
  explicit CHorizontalLayoutUI(QWidget* parent = nullptr);
  std::string GetClass() const override { return "HorizontalLayout"; }
  void* GetInterface(const std::string& name) override;

 protected:
  QBoxLayout::Direction Direction() const override { return QBoxLayout::LeftToRight; }
};

// The skins' plain "Container": children stacked vertically.
class CPlainContainerUI : public UiWidget<QWidget, CContainerUI> {
 public:
  explicit CPlainContainerUI(QWidget* parent = nullptr);
};

// Tab layout (also the "switch layout"): one page shown at a time. The pages that are not
// selected have their visible flag cleared.
class CTabLayoutUI : public UiWidget<QStackedWidget, CContainerUI> {
 public:
  explicit CTabLayoutUI(QWidget* parent = nullptr);
  std::string GetClass() const override { return "TabLayout"; }
  void* GetInterface(const std::string& name) override;

  bool AddAt(CControlUI* control, int index) override;
  bool RemoveAt(int index) override;
  int GetCount() const override;
  CControlUI* GetItemAt(int index) const override;
  int GetItemIndex(CControlUI* control) const override;

  // Shows page index; false (nothing changes) when it is out of range.
  bool SelectItem(int index);
  bool SelectItem(CControlUI* page);
  int GetCurSel() const { return currentIndex(); }
  void SetAttribute(const std::string& name, const std::string& value) override;
  // Takes the pages a skin placed in the stack and applies the selected page.
  void SyncPages();

 private:
  void UpdatePageFlags();
  int initialSel_ = 0;
};

}  // namespace whz
