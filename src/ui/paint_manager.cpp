/*
 * Gives each top-level window a manager, found again through a property on that window. Control
 * lookups walk the widget tree depth first and skip separate windows and removed controls.
 * Notifications go to a snapshot of the registered notifiers. Control timers are kept in a map
 * keyed by control and id, and each is created, restarted and erased only on the thread of
 * context_, so calls from other threads are queued there. The DPI setting drives the window's
 * style sheet, the controls' scale and the sizes in the font table.
 */
#include "ui/paint_manager.h"

#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QStyle>
#include <QThread>
#include <QWidget>
#include <algorithm>

#include "ui/control.h"
#include "ui/resource_manager.h"

namespace whz {

namespace {

const char kManagerProperty[] = "whz_paint_manager";

// Visits children in pre-order and descends through plain widgets that are not controls. A removed
// control is skipped together with its subtree. With firstOnly set, the search stops at the first
// match.
void CollectControls(const QObject* parent, const QString* name, std::vector<CControlUI*>& out, bool firstOnly) {
  for (QObject* child : parent->children()) {
    if (!child->isWidgetType()) continue;
    auto* widget = static_cast<QWidget*>(child);
    if (widget->isWindow()) continue;  // pop-ups and dialogs have their own manager
    CControlUI* control = CControlUI::FromWidget(child);
    if (control != nullptr && control->IsRemoved()) continue;
    // A null name matches any control.
    if (control != nullptr && (name == nullptr || child->objectName() == *name)) {
      out.push_back(control);
      if (firstOnly) return;
    }
    CollectControls(child, name, out, firstOnly);
    // Stops the sibling loop once a match is found deeper in the tree.
    if (firstOnly && !out.empty()) return;
  }
}

// The first control under root, of that name when name is given; null when none.
CControlUI* FirstControl(const QObject* root, const QString* name) {
  std::vector<CControlUI*> found;
  CollectControls(root, name, found, true);
  return found.empty() ? nullptr : found.front();
}

}  // namespace

CPaintManagerUI::CPaintManagerUI() : context_(std::make_unique<QObject>()) {}

CPaintManagerUI::~CPaintManagerUI() {
  while (!timers_.empty()) EraseTimer(timers_.begin());
  // Clearing the property makes FromWidget return null for this window instead of a pointer to the
  // destroyed manager.
  if (window_) window_->setProperty(kManagerProperty, QVariant());
}

void CPaintManagerUI::Init(QWidget* window) {
  window_ = window;
  window->setProperty(kManagerProperty, QVariant::fromValue(static_cast<void*>(this)));
}

CPaintManagerUI* CPaintManagerUI::FromWidget(const QWidget* widget) {
  if (widget == nullptr) return nullptr;
  const QWidget* top = widget->window();
  // An unset property converts to a null pointer, which gives the "no manager" result.
  return static_cast<CPaintManagerUI*>(top->property(kManagerProperty).value<void*>());
}

CControlUI* CPaintManagerUI::GetRoot() const {
  if (!window_) return nullptr;
  // The window may be a control itself, and then it counts as the root.
  if (CControlUI* self = CControlUI::FromWidget(window_)) return self;
  return FirstControl(window_, nullptr);
}

CControlUI* CPaintManagerUI::FindControl(const std::string& name) const {
  if (!window_) return nullptr;
  const QString wanted = QString::fromStdString(name);
  return FirstControl(window_, &wanted);
}

CControlUI* CPaintManagerUI::FindSubControlByName(const CControlUI* parent, const std::string& name) {
  if (parent == nullptr) return nullptr;
  const QString wanted = QString::fromStdString(name);
  return FirstControl(parent->GetWidget(), &wanted);
}

std::vector<CControlUI*> CPaintManagerUI::FindControls(const std::string& name) const {
  std::vector<CControlUI*> found;
  const QString wanted = QString::fromStdString(name);
  if (window_) CollectControls(window_, &wanted, found, false);
  return found;
}

std::vector<CControlUI*> CPaintManagerUI::AllControls() const {
  std::vector<CControlUI*> found;
  if (window_) CollectControls(window_, nullptr, found, false);
  return found;
}

void CPaintManagerUI::AddNotifier(INotifyUI* notifier) {
  // Adding the same notifier again does nothing, so it is called once per notification.
  if (std::find(notifiers_.begin(), notifiers_.end(), notifier) == notifiers_.end())
    notifiers_.push_back(notifier);
}

void CPaintManagerUI::RemoveNotifier(INotifyUI* notifier) {
  notifiers_.erase(std::remove(notifiers_.begin(), notifiers_.end(), notifier), notifiers_.end());
}

void CPaintManagerUI::SendNotify(CControlUI* sender, const std::string& type, UiWParam wParam,
                                 UiLParam lParam) {
  TNotifyUI msg;
  msg.sType = type;
  msg.pSender = sender;
  msg.wParam = wParam;
  msg.lParam = lParam;
  // The mouse position is taken at send time in window coordinates, not from the event that caused
  // the notification.
  msg.ptMouse = window_ ? window_->mapFromGlobal(QCursor::pos()) : QPoint();
  msg.dwTimestamp = static_cast<uint64_t>(QDateTime::currentMSecsSinceEpoch());
  SendNotify(msg);
}

void CPaintManagerUI::SendNotify(TNotifyUI& msg) {
  // While notifySuspended_ is above zero, notifications are dropped rather than queued.
  if (notifySuspended_ > 0) return;
  // A notifier may remove itself (or another) while it runs.
  const std::vector<INotifyUI*> snapshot = notifiers_;
  for (INotifyUI* n : snapshot) {
    // A notifier removed by an earlier one in this round is skipped. One added during the round is
    // first called on the next notification.
    if (std::find(notifiers_.begin(), notifiers_.end(), n) != notifiers_.end()) n->Notify(msg);
  }
}

bool CPaintManagerUI::SetTimer(CControlUI* control, uint32_t id, uint32_t ms) {
  if (control == nullptr || ms == 0 || !window_) return false;
  // A QPointer lets a queued start detect that the control was destroyed before the request
  // arrived.
  QPointer<QObject> target(control->GetWidget());
  if (QThread::currentThread() == context_->thread()) {
    StartTimerOnUiThread(target, id, ms);
  } else {
    // A queued call to context_ runs the start on context_'s thread, where the timers live.
    QMetaObject::invokeMethod(
        context_.get(), [this, target, id, ms] { StartTimerOnUiThread(target, id, ms); },
        Qt::QueuedConnection);
  }
  return true;
}

void CPaintManagerUI::KillTimer(CControlUI* control, uint32_t id) {
  if (control == nullptr) return;
  QObject* target = control->GetWidget();
  if (QThread::currentThread() == context_->thread()) {
    StopTimerOnUiThread(target, id);
  } else {
    QMetaObject::invokeMethod(
        context_.get(), [this, target, id] { StopTimerOnUiThread(target, id); },
        Qt::QueuedConnection);
  }
}

void CPaintManagerUI::KillTimers(CControlUI* control) {
  if (control != nullptr) StopTimersOf(control->GetWidget());
}

// Restarting an existing id reuses its timer with the new interval.
void CPaintManagerUI::StartTimerOnUiThread(QPointer<QObject> control, uint32_t id, uint32_t ms) {
  if (!control) return;  // destroyed while the request travelled
  QObject* key = control.data();
  auto& timer = timers_[TimerKey{key, id}];
  if (!timer) {
    timer = std::make_unique<QTimer>();
    QObject::connect(timer.get(), &QTimer::timeout, context_.get(),
                     [this, key, id] { DeliverTimer(key, id); });
    // One destroyed-connection per control removes all its timers when the object dies, so
    // DeliverTimer is never given a dead key.
    if (watched_.count(key) == 0) {
      watched_[key] = QObject::connect(key, &QObject::destroyed, context_.get(),
                                       [this, key] { StopTimersOf(key); });
    }
  }
  timer->start(static_cast<int>(ms));
}

void CPaintManagerUI::StopTimerOnUiThread(QObject* control, uint32_t id) {
  auto it = timers_.find(TimerKey{control, id});
  if (it != timers_.end()) EraseTimer(it);
}

std::map<CPaintManagerUI::TimerKey, std::unique_ptr<QTimer>>::iterator CPaintManagerUI::EraseTimer(
    std::map<TimerKey, std::unique_ptr<QTimer>>::iterator it) {
  // The timer may be the one whose timeout is running: delete it once that is over.
  it->second->stop();
  // Disconnecting from context_ stops a timeout that is already queued from reaching DeliverTimer.
  QObject::disconnect(it->second.get(), nullptr, context_.get(), nullptr);
  // deleteLater is used because the erase may happen inside this timer's own timeout.
  it->second.release()->deleteLater();
  return timers_.erase(it);
}

void CPaintManagerUI::StopTimersOf(QObject* control) {
  // Keys sort by control, then id, so id 0 gives the first entry for this control. The loop stops
  // at the next control.
  auto it = timers_.lower_bound(TimerKey{control, 0});
  while (it != timers_.end() && it->first.control == control) it = EraseTimer(it);
  // Drops the destroyed-connection too, so a later timer for the same object installs a new one.
  auto w = watched_.find(control);
  if (w != watched_.end()) {
    QObject::disconnect(w->second);
    watched_.erase(w);
  }
}

void CPaintManagerUI::DeliverTimer(QObject* control, uint32_t id) {
  // The control is alive: its destruction removes its timers before any could fire.
  CControlUI* target = CControlUI::FromWidget(control);
  // Does nothing when the object is no longer registered as a control.
  if (target == nullptr) return;
  TEventUI ev;
  ev.Type = UIEVENT_TIMER;
  ev.pSender = target;
  ev.wParam = id;
  ev.dwTimestamp = static_cast<uint64_t>(QDateTime::currentMSecsSinceEpoch());
  target->DoEvent(ev);
}

bool CPaintManagerUI::SetDPI(int dpi) {
  // Accepts a zoom from half size to four times. For example, 144 gives a scale of 1.5.
  if (dpi < 48 || dpi > 384) return false;
  if (dpi == dpi_) return true;
  dpi_ = dpi;
  // Applying the sheet recomputes the widgets' fonts from the inherited one, so the zoomed
  // fonts are set after it; named styles are polished once more so that a font size of
  // their own wins over the zoomed default.
  ApplyStyleSheet();
  const auto controls = AllControls();
  for (CControlUI* c : controls) c->ApplyScale();
  for (CControlUI* c : controls) {
    QWidget* w = c->GetWidget();
    // Only widgets with a named style are repolished.
    if (w->property("skinStyle").toString().isEmpty()) continue;
    w->style()->unpolish(w);
    w->style()->polish(w);
  }
  return true;
}

void CPaintManagerUI::ApplyStyleSheet() {
  if (!window_) return;
  const CResourceManager& rm = CResourceManager::GetInstance();
  // At 96 DPI the window gets an empty sheet, so the program's own sheet applies unchanged.
  const QString sheet = dpi_ == 96 ? QString() : QString::fromStdString(rm.StyleSheetFor(GetScale()));
  // Sets the sheet only when it changed, because setting it restyles the whole window.
  if (window_->styleSheet() != sheet) window_->setStyleSheet(sheet);
}

int CPaintManagerUI::Scale(int value) const { return static_cast<int>(value * GetScale() + 0.5); }

void CPaintManagerUI::AddFont(int id, const FontSpec& spec) { fonts_[id] = spec; }

const FontSpec* CPaintManagerUI::GetFontSpec(int id) const {
  auto it = fonts_.find(id);
  return it == fonts_.end() ? nullptr : &it->second;
}

QFont CPaintManagerUI::GetFont(int id) const {
  const FontSpec* spec = GetFontSpec(id);
  if (spec == nullptr) {
    QFont font = QApplication::font();
    // Keeps the unit the application font uses. A pixel size of 12 at DPI 120 gives 12 × 1.25 =
    // 15.
    if (font.pixelSize() > 0) {
      font.setPixelSize(std::max(1, Scale(font.pixelSize())));
    } else {
      font.setPointSizeF(font.pointSizeF() * GetScale());
    }
    return font;
  }
  QFont font(QString::fromStdString(spec->family));
  // Sizes never fall below one pixel, even at a scale of 0.5.
  font.setPixelSize(std::max(1, Scale(spec->pixelSize)));
  font.setBold(spec->bold);
  font.setUnderline(spec->underline);
  font.setItalic(spec->italic);
  return font;
}

void CPaintManagerUI::SetFontFace(const std::string& family) {
  for (auto& [id, spec] : fonts_) spec.family = family;
  for (CControlUI* c : AllControls()) {
    // Applies the same font id again, so controls pick up the new family from the table. Controls
    // without an id, shown by a negative value, are left alone.
    if (c->GetFont() >= 0) c->SetFont(c->GetFont());
  }
}

}  // namespace whz
