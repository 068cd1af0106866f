/*
 * Implements list and combo rows on top of Qt widgets. CListElementBase holds the state that rows
 * share: the owning list, the selection flag and the hover flag. The label and container rows
 * route their events through HandleRowEvent and draw a hover frame through PaintRowFrame. CListUI
 * keeps curSel_ in step with inserts and removals, and it turns a row press into a SelectItem
 * call. CComboUI mirrors its label items into QComboBox entries. It sets silent_ around each
 * programmatic model change, so the currentIndexChanged handler sends "itemselect" only for
 * changes the user makes.
 */
#include "ui/list_controls.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QStyle>
#include <QWheelEvent>
#include <sstream>

#include "ui/paint_manager.h"

namespace whz {

// ---- shared row behaviour

bool CListElementBase::HandleRowEvent(CControlUI* self, QEvent* event) {
  // Returns false for every case except the context menu and Enter/Return, so the widget's own
  // event handling still runs after hover, press and release.
  QWidget* w = self->GetWidget();
  switch (event->type()) {
    case QEvent::Enter:
      if (self->IsEnabled()) {
        hot_ = true;
        w->update();
      }
      return false;
    case QEvent::Leave:
      // Leave clears the hover flag even on a disabled row. Otherwise a row disabled while hot
      // would keep its frame.
      hot_ = false;
      w->update();
      return false;
    case QEvent::MouseButtonPress: {
      auto* me = static_cast<QMouseEvent*>(event);
      if (!self->IsEnabled()) return false;
      // Holding Ctrl passes toggle, so Ctrl-clicking the row that is already selected clears the
      // selection instead of selecting it again.
      if (me->button() == Qt::LeftButton && list_ != nullptr) {
        list_->OnRowPressed(self, me->modifiers() & Qt::ControlModifier);
      }
      return false;
    }
    case QEvent::MouseButtonRelease: {
      auto* me = static_cast<QMouseEvent*>(event);
      // Sends "itemclick" only when the release lands inside the row. A press that is dragged off
      // the row and released elsewhere sends nothing.
      if (me->button() == Qt::LeftButton && self->IsEnabled() && w->rect().contains(me->position().toPoint()))
        self->SendNotify(notify::kItemClick);
      return false;
    }
    case QEvent::MouseButtonDblClick:
      if (self->IsEnabled()) self->Activate();
      return false;
    case QEvent::ContextMenu: {
      auto* ce = static_cast<QContextMenuEvent*>(event);
      if (!self->IsEnabled()) return false;
      const QPoint p = ce->globalPos();
      // Sends the global cursor position as the two parameters, x in wParam and y in lParam, so a
      // handler can open a menu at that point.
      self->SendNotify(notify::kMenu, static_cast<UiWParam>(p.x()), static_cast<UiLParam>(p.y()));
      return true;
    }
    case QEvent::KeyPress: {
      auto* ke = static_cast<QKeyEvent*>(event);
      if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) && self->IsEnabled()) {
        // Activate may end with the row's widget being deleted. The guard then skips the "return"
        // notification, which would otherwise be sent from a dead widget.
        QPointer<QWidget> alive(w);
        self->Activate();
        if (alive) self->SendNotify(notify::kReturn);
        return true;
      }
      return false;
    }
    default:
      return false;
  }
}

void CListElementBase::SetSelectedFlag(CControlUI* self, bool selected) {
  // Repeating the current state returns at once and avoids a needless repolish.
  if (selected_ == selected) return;
  selected_ = selected;
  QWidget* w = self->GetWidget();
  // Style sheets can select rows on the "selected" property. Unpolishing and polishing make the
  // style read the new value, which a plain update would not do.
  w->setProperty("selected", selected);
  w->style()->unpolish(w);
  w->style()->polish(w);
  w->update();
}

void CListElementBase::PaintRowFrame(CControlUI* self, QPainter& painter) const {
  // Draws a frame only on a hot row that is not chosen. A selected row is marked by its style
  // instead.
  if (!hot_ || IsChosen()) return;
  // With no owning list, the frame uses the same colour that CListUI starts with.
  const uint32_t colour = list_ != nullptr ? list_->GetHotFrameColor() : 0xFF1F9CFF;
  painter.setPen(QPen(ArgbToColor(colour), 1));
  painter.setBrush(Qt::NoBrush);
  // The rectangle is shrunk by one pixel on the right and bottom so that the 1-pixel pen stays
  // inside the widget.
  painter.drawRect(self->GetWidget()->rect().adjusted(0, 0, -1, -1));
}

// ---- list label element

CListLabelElementUI::CListLabelElementUI(QWidget* parent) : UiWidget(parent) {
  setFocusPolicy(Qt::ClickFocus);
  setAttribute(Qt::WA_Hover);
}

void* CListLabelElementUI::GetInterface(const std::string& name) {
  if (EqualsNoCase(name, "ListLabelElement") || EqualsNoCase(name, "ListItem")) return this;
  return CControlUI::GetInterface(name);
}

void CListLabelElementUI::ApplyText(const QString& shown) {
  setText(shown);
  // For a combo item, the new text is copied into the combo's entry at the same index.
  if (combo_ != nullptr) combo_->UpdateItem(this);
}

void CListLabelElementUI::SetVisible(bool visible) {
  // A list row hides in the usual way. A combo item is never shown itself, so only its flag is
  // stored, and the combo then hides and disables the matching entry.
  if (combo_ == nullptr) {
    CControlUI::SetVisible(visible);
    return;
  }
  SetVisibleState(visible);
  combo_->UpdateItem(this);
}

bool CListLabelElementUI::event(QEvent* e) {
  if (HandleRowEvent(this, e)) return true;
  return UiWidget::event(e);
}

void CListLabelElementUI::paintEvent(QPaintEvent* e) {
  UiWidget::paintEvent(e);
  QPainter painter(this);
  PaintRowFrame(this, painter);
}

// ---- list container element

CListContainerElementUI::CListContainerElementUI(QWidget* parent) : UiWidget(parent) {
  setFocusPolicy(Qt::ClickFocus);
  setAttribute(Qt::WA_Hover);
  setAttribute(Qt::WA_StyledBackground);
}

void* CListContainerElementUI::GetInterface(const std::string& name) {
  if (EqualsNoCase(name, "ListContainerElement") || EqualsNoCase(name, "ListItem")) return this;
  return CContainerUI::GetInterface(name);
}

// "itemactivate" is sent only when the base activation succeeds.
bool CListContainerElementUI::Activate() {
  if (!CControlUI::Activate()) return false;
  SendNotify(notify::kItemActivate);
  return true;
}

bool CListContainerElementUI::event(QEvent* e) {
  if (HandleRowEvent(this, e)) return true;
  return UiWidget::event(e);
}

void CListContainerElementUI::paintEvent(QPaintEvent* e) {
  UiWidget::paintEvent(e);
  QPainter painter(this);
  PaintRowFrame(this, painter);
}

// ---- list

CListUI::CListUI(QWidget* parent) : UiWidget(parent) {
  setWidgetResizable(true);
  // Keeps the scroll area out of the focus chain, so clicks give focus to the rows, which use
  // click focus.
  setFocusPolicy(Qt::NoFocus);  // the rows take the focus
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Box();
}

void* CListUI::GetInterface(const std::string& name) {
  return EqualsNoCase(name, "List") ? this : CContainerUI::GetInterface(name);
}

QBoxLayout* CListUI::Box() {
  // Rows live in the scroll area's content widget (the skin's, when it declared one).
  QWidget* content = widget();
  // A skin may already have supplied a content widget. One is created only when there is none.
  if (content == nullptr) {
    content = new QWidget;
    content->setObjectName(QStringLiteral("list_content"));
    setWidget(content);
  }
  // An existing box layout is reused, so repeated calls return the same layout.
  if (auto* box = qobject_cast<QBoxLayout*>(content->layout())) return box;
  auto* box = new QVBoxLayout(content);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(0);
  // The stretch sits after the rows and keeps them packed at the top when they are shorter than
  // the viewport.
  box->addStretch(1);
  return box;
}

QLayout* CListUI::ItemLayout() const { return widget() != nullptr ? widget()->layout() : nullptr; }

void CListUI::AdoptRow(CControlUI* control) {
  if (auto* row = dynamic_cast<CListElementBase*>(control)) {
    // Binds the row to this list and resets its selection flag. A row that comes with its flag set
    // is therefore not taken as selected.
    row->list_ = this;
    row->selected_ = false;
  }
}

void CListUI::AdoptSkinRows() {
  for (int i = 0, n = GetCount(); i < n; ++i) AdoptRow(GetItemAt(i));
}

bool CListUI::AddAt(CControlUI* control, int index) {
  if (!CContainerUI::AddAt(control, index)) return false;
  AdoptRow(control);
  // Keeps the selected row the same after an insert. For example, with row 3 selected, inserting
  // at 1 makes it row 4. A selection of -1 is never moved.
  if (curSel_ >= index) ++curSel_;
  return true;
}

bool CListUI::RemoveAt(int index) {
  if (!CContainerUI::RemoveAt(index)) return false;
  // Removing the selected row clears the selection. Removing an earlier row moves it down, so with
  // row 3 selected, removing row 1 leaves row 2.
  if (curSel_ == index) {
    curSel_ = -1;
  } else if (curSel_ > index) {
    --curSel_;
  }
  return true;
}

bool CListUI::SelectItem(int index, bool notify) {
  if (index < -1 || index >= GetCount()) return false;
  const int old = curSel_;
  if (old >= 0) {
    // Clears the old row's flag before curSel_ changes, so at most one row carries the selected
    // flag.
    if (auto* row = dynamic_cast<CListElementBase*>(GetItemAt(old))) row->SetSelectedFlag(GetItemAt(old), false);
  }
  curSel_ = index;
  if (index >= 0) {
    CControlUI* control = GetItemAt(index);
    if (auto* row = dynamic_cast<CListElementBase*>(control)) row->SetSelectedFlag(control, true);
  }
  // The notification carries the new index in wParam and the previous index in lParam. Selecting
  // the row that is already current sends nothing.
  if (notify && old != index)
    SendNotify(notify::kItemSelect, static_cast<UiWParam>(index), static_cast<UiLParam>(old));
  return true;
}

void CListUI::OnRowPressed(CControlUI* row, bool toggle) {
  const int index = GetItemIndex(row);
  // A press from a row that is not in this list is ignored.
  if (index < 0) return;
  if (toggle && index == curSel_) {
    SelectItem(-1, true);
  } else {
    SelectItem(index, true);
  }
}

void CListUI::EnsureVisible(int index) {
  if (CControlUI* row = GetItemAt(index)) ensureWidgetVisible(row->GetWidget(), 0, 0);
}

CListLabelElementUI* CListUI::AddTextRow(const std::string& text, const std::string& style) {
  auto* row = new CListLabelElementUI;
  row->SetText(text);
  if (!style.empty()) row->SetAttribute("style", style);
  Add(row);
  return row;
}

void CListUI::SetAttribute(const std::string& name, const std::string& value) {
  // Both attribute names set the same hover-frame colour.
  if (name == "itemhotframecolor" || name == "itemlinecolor") {
    SetHotFrameColor(ParseColor(value));
  } else {
    CContainerUI::SetAttribute(name, value);
  }
}

// ---- combo

CComboUI::CComboUI(QWidget* parent) : UiWidget(parent) {
  TakeFocusOnClick();
  // A styled delegate lets the style sheet reach the entries of the pop-up list.
  setItemDelegate(new QStyledItemDelegate(this));  // pop-up rows follow the style sheet
  connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
    // Programmatic changes set silent_ around themselves, so this reports only changes the user
    // makes, with the new index alone.
    if (!silent_) SendNotify(notify::kItemSelect, static_cast<UiWParam>(index));
  });
}

void* CComboUI::GetInterface(const std::string& name) {
  return EqualsNoCase(name, "Combo") ? this : CContainerUI::GetInterface(name);
}

bool CComboUI::AddAt(CControlUI* control, int index) {
  auto* item = dynamic_cast<CListLabelElementUI*>(control);
  // Refuses anything that is not a label element, and any index past the end. Inserting at
  // GetCount() appends.
  if (item == nullptr || index < 0 || index > GetCount()) return false;
  item->setParent(this);
  item->hide();  // data only; the combo shows the text in its own list
  item->combo_ = this;
  items_.insert(items_.begin() + index, item);
  // QComboBox may change its current index when an entry is inserted, for example to 0 when the
  // first entry goes into an empty combo. silent_ keeps that from being reported as a user
  // selection.
  silent_ = true;
  insertItem(index, QString::fromStdString(item->GetDisplayText()));
  silent_ = false;
  UpdateItem(item);
  return true;
}

bool CComboUI::RemoveAt(int index) {
  if (index < 0 || index >= GetCount()) return false;
  CListLabelElementUI* item = items_[static_cast<size_t>(index)];
  items_.erase(items_.begin() + index);
  silent_ = true;
  removeItem(index);
  silent_ = false;
  item->combo_ = nullptr;
  // The item leaves items_ and loses its link to this combo before it is marked removed.
  item->MarkRemoved();
  return true;
}

CControlUI* CComboUI::GetItemAt(int index) const {
  return index < 0 || index >= GetCount() ? nullptr : items_[static_cast<size_t>(index)];
}

int CComboUI::GetItemIndex(CControlUI* control) const {
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i] == control) return static_cast<int>(i);
  }
  return -1;
}

bool CComboUI::SelectItem(int index, bool notify) {
  if (index < -1 || index >= GetCount()) return false;
  // Unlike CListUI, the previous index comes from QComboBox itself, so selections the user made
  // are counted.
  const int old = currentIndex();
  silent_ = true;
  setCurrentIndex(index);
  silent_ = false;
  if (notify && old != index)
    SendNotify(notify::kItemSelect, static_cast<UiWParam>(index), static_cast<UiLParam>(old));
  return true;
}

CListLabelElementUI* CComboUI::AddItem(const std::string& text, const std::string& userData, bool resourceText) {
  auto* item = new CListLabelElementUI;
  item->SetResourceText(resourceText);
  item->SetText(text);
  item->SetUserData(userData);
  Add(item);
  return item;
}

void CComboUI::AdoptSkinItems(const std::string& userData, bool resourceText) {
  std::vector<std::string> values;
  std::stringstream in(userData);
  // Splits the data on '|'. For example, "a||c" gives "a", "", "c". Items past the end of the list
  // get an empty string.
  for (std::string part; std::getline(in, part, '|');) values.push_back(part);
  // The skin's items are in the model only; rebuild them as elements.
  std::vector<std::string> texts;
  // Model entries past items_.size() were declared by the skin and have no element yet. Their
  // texts are kept before those entries are dropped.
  for (int i = static_cast<int>(items_.size()); i < count(); ++i) texts.push_back(itemText(i).toStdString());
  silent_ = true;
  while (count() > static_cast<int>(items_.size())) removeItem(count() - 1);
  silent_ = false;
  for (size_t i = 0; i < texts.size(); ++i) AddItem(texts[i], i < values.size() ? values[i] : "", resourceText);
}

void CComboUI::UpdateItem(CListLabelElementUI* item) {
  const int index = GetItemIndex(item);
  if (index < 0) return;
  silent_ = true;
  setItemText(index, QString::fromStdString(item->GetDisplayText()));
  silent_ = false;
  // A hidden item keeps its index; it leaves the list and cannot be reached by wheel or keys.
  const bool shown = item->IsOwnVisible();
  if (auto* model = qobject_cast<QStandardItemModel*>(this->model())) {
    // A hidden or disabled item's entry is disabled in the model, so it cannot be chosen. Its
    // index stays the same, so indices still match items_.
    if (QStandardItem* row = model->item(index)) row->setEnabled(shown && item->isEnabled());
  }
  if (auto* list = qobject_cast<QListView*>(view())) list->setRowHidden(index, !shown);
}

void CComboUI::wheelEvent(QWheelEvent* event) {
  // Only a focused combo reacts to the wheel, so that scrolling a page does not change it.
  if (!hasFocus()) {
    // Ignoring the event lets the wheel reach the parent, which then scrolls the page.
    event->ignore();
    return;
  }
  UiWidget::wheelEvent(event);
}

void CComboUI::ReloadText() {
  CControlUI::ReloadText();
  // Besides the combo's own text, every item reloads its text. Through ApplyText, each item then
  // rewrites its entry.
  for (CListLabelElementUI* item : items_) item->ReloadText();
}

}  // namespace whz
