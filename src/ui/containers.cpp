/*
 * Manages a container's children through its widget's Qt layout. Counts, indexes, inserts and
 * removes all walk the layout's items and skip items that are not controls, and controls marked
 * removed, so spacers and children waiting for deletion never shift a child's index. Box creates a
 * box layout on demand, and ApplySpacing scales padding and inset by the window's zoom whenever
 * the layout or the zoom changes. CTabLayoutUI uses the QStackedWidget's own page list instead and
 * keeps each page's visible flag in step with the current page. Added controls are rescaled at
 * once when their window is not at 96 DPI.
 */
#include "ui/containers.h"

#include <QLayout>

#include "ui/paint_manager.h"

namespace whz {

namespace {

// Applies the window's zoom to a control that just joined a window.
void ScaleSubtree(CControlUI* control) {
  const CPaintManagerUI* pm = control->GetManager();
  // Without a manager there is no window zoom yet; at 96 DPI nothing is rescaled.
  if (pm == nullptr || pm->GetDPI() == 96) return;
  control->ApplyScale();
  // findChildren searches recursively, so controls at every depth are rescaled; plain Qt widgets
  // are skipped because FromWidget returns null for them.
  for (QWidget* w : control->GetWidget()->findChildren<QWidget*>()) {
    if (CControlUI* c = CControlUI::FromWidget(w)) c->ApplyScale();
  }
}

}  // namespace

void* CContainerUI::GetInterface(const std::string& name) {
  return EqualsNoCase(name, "Container") ? this : CControlUI::GetInterface(name);
}

QBoxLayout* CContainerUI::Box() {
  QWidget* w = GetWidget();
  if (auto* box = qobject_cast<QBoxLayout*>(w->layout())) return box;
  // A skin's layout is never replaced, so AddAt returns false for such a container.
  if (w->layout() != nullptr) return nullptr;  // a skin's grid or form layout: left alone
  auto* box = new QBoxLayout(Direction(), w);
  // The defaults are zero margins and spacing; a skin's childpadding or inset overrides them
  // through the ApplySpacing call below.
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(0);
  // This must come after the layout is created, because ApplySpacing does nothing while the widget
  // has no layout; padding set earlier by attributes takes effect here.
  ApplySpacing();
  return box;
}

void CContainerUI::EnsureLayout() {
  QWidget* w = GetWidget();
  if (w->layout() != nullptr) return;
  // The child widgets are collected before Box() runs, because the new layout itself becomes a
  // child object of the widget; windows are left out because a layout cannot hold them.
  std::vector<QWidget*> children;
  for (QObject* o : w->children()) {
    if (o->isWidgetType() && !static_cast<QWidget*>(o)->isWindow()) children.push_back(static_cast<QWidget*>(o));
  }
  QBoxLayout* box = Box();
  for (QWidget* child : children) box->addWidget(child);
}

QLayout* CContainerUI::ItemLayout() const {
  return const_cast<CContainerUI*>(this)->GetWidget()->layout();
}

// Example: items [A, spacer, B (removed), C]. Index 1 gives 3 (C), and index 2 gives 4. For items
// [A, spacer], index 1 gives 1, so an append lands before the spacer.
int CContainerUI::LayoutIndexOf(int index) const {
  // Past the end means after the last child control, before any trailing spacer.
  const QLayout* layout = ItemLayout();
  // With no layout this gives 0, which matches a GetCount of 0.
  if (layout == nullptr) return 0;
  int seen = 0;
  int afterLast = 0;
  for (int i = 0; i < layout->count(); ++i) {
    QWidget* w = layout->itemAt(i)->widget();
    CControlUI* c = w != nullptr ? CControlUI::FromWidget(w) : nullptr;
    if (c == nullptr || c->IsRemoved()) continue;
    if (seen++ == index) return i;
    afterLast = i + 1;
  }
  return afterLast;
}

bool CContainerUI::Add(CControlUI* control) { return AddAt(control, GetCount()); }

bool CContainerUI::AddAt(CControlUI* control, int index) {
  // An index equal to GetCount appends.
  if (control == nullptr || index < 0 || index > GetCount()) return false;
  QBoxLayout* box = Box();
  if (box == nullptr) return false;
  // Insertion reparents the widget into this container, which hides it; the visibility line below
  // re-shows it.
  box->insertWidget(LayoutIndexOf(index), control->GetWidget());
  // Floating was recorded before the control sat in this layout, so setting it again swaps
  // insertWidget's ordinary item for one that takes no room.
  if (control->IsFloat()) control->SetFloat(true);  // its item takes no room
  if (control->IsOwnVisible()) control->GetWidget()->setVisible(true);
  ScaleSubtree(control);
  return true;
}

bool CContainerUI::Remove(CControlUI* control) {
  const int index = GetItemIndex(control);
  return index >= 0 && RemoveAt(index);
}

bool CContainerUI::RemoveAt(int index) {
  CControlUI* control = GetItemAt(index);
  if (control == nullptr) return false;
  // The layout item goes at once; MarkRemoved hides the widget and defers its deletion.
  if (QLayout* layout = ItemLayout()) layout->removeWidget(control->GetWidget());
  control->MarkRemoved();
  return true;
}

void CContainerUI::RemoveAll() {
  while (GetCount() > 0) RemoveAt(GetCount() - 1);
}

// This is a linear scan of the layout, so GetItemAt and GetItemIndex each pay for one or more
// scans.
int CContainerUI::GetCount() const {
  const QLayout* layout = ItemLayout();
  if (layout == nullptr) return 0;
  int count = 0;
  for (int i = 0; i < layout->count(); ++i) {
    QWidget* w = layout->itemAt(i)->widget();
    CControlUI* c = w != nullptr ? CControlUI::FromWidget(w) : nullptr;
    if (c != nullptr && !c->IsRemoved()) ++count;
  }
  return count;
}

CControlUI* CContainerUI::GetItemAt(int index) const {
  if (index < 0) return nullptr;
  const QLayout* layout = ItemLayout();
  if (layout == nullptr || index >= GetCount()) return nullptr;
  return CControlUI::FromWidget(layout->itemAt(LayoutIndexOf(index))->widget());
}

int CContainerUI::GetItemIndex(CControlUI* control) const {
  for (int i = 0, n = GetCount(); i < n; ++i) {
    if (GetItemAt(i) == control) return i;
  }
  return -1;
}

CControlUI* CContainerUI::FindSubControl(const std::string& name) const {
  return CPaintManagerUI::FindSubControlByName(this, name);
}

void CContainerUI::SetChildPadding(int padding) {
  childPadding_ = padding;
  // spacingSet_ keeps a skin's own layout spacing untouched until an attribute or call sets one.
  spacingSet_ = true;
  ApplySpacing();
}

void CContainerUI::SetInset(const QMargins& inset) {
  inset_ = inset;
  spacingSet_ = true;
  ApplySpacing();
}

void CContainerUI::ApplySpacing() {
  QLayout* layout = GetWidget()->layout();
  if (layout == nullptr || !spacingSet_) return;
  const double zoom = Zoom();
  // Rounds half up, e.g. padding 5 at zoom 1.5 gives 7.5 + 0.5, which becomes 8.
  auto s = [zoom](int v) { return static_cast<int>(v * zoom + 0.5); };
  layout->setSpacing(s(childPadding_));
  layout->setContentsMargins(s(inset_.left()), s(inset_.top()), s(inset_.right()), s(inset_.bottom()));
}

void CContainerUI::ApplyScale() {
  CControlUI::ApplyScale();
  // Spacing is rescaled along with sizes and fonts.
  ApplySpacing();
}

void CContainerUI::SetAttribute(const std::string& name, const std::string& value) {
  int v[4];
  // ParseInts zero-fills missing values, so inset "4,2" becomes margins (4,2,0,0); a value with no
  // number falls through to CControlUI, which ignores these names.
  if (name == "childpadding" && ParseInts(value, v, 1)) {
    SetChildPadding(v[0]);
  } else if (name == "inset" && ParseInts(value, v, 4)) {
    SetInset(QMargins(v[0], v[1], v[2], v[3]));
  } else {
    CControlUI::SetAttribute(name, value);
  }
}

CVerticalLayoutUI::CVerticalLayoutUI(QWidget* parent) : UiWidget(parent) {}

void* CVerticalLayoutUI::GetInterface(const std::string& name) {
  return EqualsNoCase(name, "VerticalLayout") ? this : CContainerUI::GetInterface(name);
}

CHorizontalLayoutUI::CHorizontalLayoutUI(QWidget* parent) : UiWidget(parent) {}

void* CHorizontalLayoutUI::GetInterface(const std::string& name) {
  return EqualsNoCase(name, "HorizontalLayout") ? this : CContainerUI::GetInterface(name);
}

CPlainContainerUI::CPlainContainerUI(QWidget* parent) : UiWidget(parent) {}

CTabLayoutUI::CTabLayoutUI(QWidget* parent) : UiWidget(parent) {}

void* CTabLayoutUI::GetInterface(const std::string& name) {
  return EqualsNoCase(name, "TabLayout") ? this : CContainerUI::GetInterface(name);
}

bool CTabLayoutUI::AddAt(CControlUI* control, int index) {
  // The stack's own page count is used, since QStackedWidget holds its pages outside any box
  // layout.
  if (control == nullptr || index < 0 || index > count()) return false;
  insertWidget(index, control->GetWidget());
  // The stack shows only the current page itself; only the recorded flags need updating.
  UpdatePageFlags();
  ScaleSubtree(control);
  return true;
}

bool CTabLayoutUI::RemoveAt(int index) {
  CControlUI* page = GetItemAt(index);
  if (page == nullptr) return false;
  // The stack picks a new current page on its own, so flags are refreshed afterwards.
  removeWidget(page->GetWidget());
  page->MarkRemoved();
  UpdatePageFlags();
  return true;
}

int CTabLayoutUI::GetCount() const { return count(); }

CControlUI* CTabLayoutUI::GetItemAt(int index) const {
  return index < 0 || index >= count() ? nullptr : CControlUI::FromWidget(widget(index));
}

int CTabLayoutUI::GetItemIndex(CControlUI* control) const {
  return control == nullptr ? -1 : indexOf(control->GetWidget());
}

bool CTabLayoutUI::SelectItem(int index) {
  if (index < 0 || index >= count()) return false;
  setCurrentIndex(index);
  UpdatePageFlags();
  return true;
}

// A null control or one that is not a page gives -1, so this returns false.
bool CTabLayoutUI::SelectItem(CControlUI* page) { return SelectItem(GetItemIndex(page)); }

void CTabLayoutUI::UpdatePageFlags() {
  for (int i = 0; i < count(); ++i) {
    // Only the flag is recorded, so IsVisible reports hidden pages correctly while the stack does
    // the actual showing.
    if (CControlUI* page = CControlUI::FromWidget(widget(i))) page->SetVisibleState(i == currentIndex());
  }
}

void CTabLayoutUI::SetAttribute(const std::string& name, const std::string& value) {
  int v[1];
  if (name == "selectedid" && ParseInts(value, v, 1)) {
    // The value is kept for SyncPages because pages may not exist yet when the attribute is read,
    // in which case SelectItem does nothing.
    initialSel_ = v[0];
    SelectItem(v[0]);
  } else {
    CContainerUI::SetAttribute(name, value);
  }
}

void CTabLayoutUI::SyncPages() {
  // A stored selection past the last page falls back to page 0; an empty stack selects nothing,
  // and the flags are still refreshed below.
  SelectItem(initialSel_ < count() ? initialSel_ : 0);
  UpdatePageFlags();
}

}  // namespace whz
