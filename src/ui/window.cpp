/*
 * Runs each program window on a WindowHost widget that forwards Qt events to the WindowImplBase
 * hooks. The host also executes queued MessageEvents, which come in three kinds: closures from
 * Post, fire-and-forget PostMessage, and cross-thread SendMessage calls that meet their handler
 * through a shared SendState. host_ is a QPointer, so once the host is gone (user close, owner
 * deleted, or this object's destructor) most calls return false or 0 or do nothing. HostGone and
 * FinishClose stop timers, call OnDestroy at most once through destroyed_, and leave a running
 * ShowModal loop. Create must come before any other call.
 */
#include "ui/window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QMenu>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <condition_variable>
#include <mutex>

#include "common/log.h"
#include "ui/containers.h"
#include "ui/control.h"
#include "ui/dialog_builder.h"

namespace whz {

// Numbers come from the map size under the mutex, and entries are never removed, so each new name
// gets the next number: "A" gives 0xC000, "B" 0xC001, and "A" again 0xC000.
uint32_t RegisterWindowMessage(const std::string& name) {
  static std::mutex mutex;
  static std::map<std::string, uint32_t> numbers;
  std::lock_guard lock(mutex);
  auto it = numbers.find(name);
  if (it != numbers.end()) return it->second;
  const uint32_t number = 0xC000u + static_cast<uint32_t>(numbers.size());
  numbers.emplace(name, number);
  return number;
}

namespace {

// Rendezvous of a cross-thread Send.
struct SendState {
  // Pending until the UI thread picks the event up, Running while the handler runs, Done once a
  // result (or 0) is set; Abandoned when the sender stopped waiting first. Every change happens
  // under mutex.
  enum class Phase { Pending, Running, Done, Abandoned };
  std::mutex mutex;
  // The _any variant is needed for the wait that takes a std::stop_token.
  std::condition_variable_any cv;
  Phase phase = Phase::Pending;
  intptr_t result = 0;
};

class MessageEvent : public QEvent {
 public:
  static QEvent::Type Kind() {
    // Registered once per process, so every MessageEvent shares one type.
    static const auto kind = static_cast<QEvent::Type>(QEvent::registerEventType());
    return kind;
  }
  MessageEvent(uint32_t m, UiWParam w, UiLParam l, std::function<void()> f, std::shared_ptr<SendState> s)
      : QEvent(Kind()), msg(m), wParam(w), lParam(l), fn(std::move(f)), state(std::move(s)) {}
  // Qt deletes a posted event after delivery or drops it with its receiver; after a run the phase
  // is no longer Pending, so this only wakes a sender whose message never ran, and that sender
  // then gets result 0.
  ~MessageEvent() override {
    // Dropped unhandled (the window went away): release the sender.
    if (!state) return;
    std::lock_guard lock(state->mutex);
    if (state->phase == SendState::Phase::Pending) {
      state->phase = SendState::Phase::Done;
      state->cv.notify_all();
    }
  }
  uint32_t msg;
  UiWParam wParam;
  UiLParam lParam;
  std::function<void()> fn;
  std::shared_ptr<SendState> state;
};

}  // namespace

// The top-level widget of a window: hands window events to its WindowImplBase.
class WindowHost : public QWidget {
 public:
  // The host can die with its parent widget (the owner window) or through ~WindowImplBase; either
  // way the window learns of it here.
  ~WindowHost() override { window_->HostGone(); }
  WindowHost(WindowImplBase* owner, QWidget* parent, Qt::WindowFlags flags)
      : QWidget(parent, flags), window_(owner) {
    setFocusPolicy(Qt::ClickFocus);  // a click on empty space ends an edit's focus
    setProperty("skinClass", "Window");
    // Holds the skin's root widget, added in Create.
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
  }

 protected:
  bool event(QEvent* e) override {
    if (e->type() == MessageEvent::Kind()) {
      Run(static_cast<MessageEvent*>(e));
      // Message events are consumed here and never reach QWidget::event.
      return true;
    }
    switch (e->type()) {
      case QEvent::ActivationChange:
        window_->OnActivate(isActiveWindow());
        break;
      case QEvent::Enter:
        window_->OnMouseHover();
        break;
      case QEvent::Leave:
        window_->OnMouseLeave();
        break;
      case QEvent::WindowStateChange: {
        const auto old = static_cast<QWindowStateChangeEvent*>(e)->oldState();
        // Minimized is checked first; OnRestore fires only when leaving a minimized or maximized
        // state, e.g. maximized to normal, while minimized to maximized calls OnMaximize.
        if (isMinimized()) {
          window_->OnMinimize();
        } else if (isMaximized()) {
          window_->OnMaximize();
        } else if (old & (Qt::WindowMinimized | Qt::WindowMaximized)) {
          window_->OnRestore();
        }
        break;
      }
      case QEvent::Resize:
        // Without a root (skin not built) no windowsize notification is sent.
        if (CControlUI* root = window_->m_pm.GetRoot()) root->SendNotify(notify::kWindowSize);
        break;
      default:
        break;
    }
    return QWidget::event(e);
  }
  void closeEvent(QCloseEvent* e) override {
    // Close sets closing_ so its own close cannot be refused; a user or desktop close asks
    // OnCloseRequest and is ignored on false.
    if (!window_->closing_ && !window_->OnCloseRequest()) {
      e->ignore();
      return;
    }
    e->accept();
    window_->FinishClose();
  }
  void keyPressEvent(QKeyEvent* e) override {
    const int key = e->key();
    // Only Return, Enter and Escape are offered to the hook; everything else and unhandled keys go
    // to the default handling.
    const bool isDefaultKey = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
    if (isDefaultKey && window_->ResponseDefaultKeyEvent(key)) return;
    QWidget::keyPressEvent(e);
  }
  void mousePressEvent(QMouseEvent* e) override {
    // A left press inside the caption band hands the drag to the platform; it needs the native
    // window that Create forces into existence.
    if (e->button() == Qt::LeftButton && window_->InCaption(e->position().toPoint()) && windowHandle() != nullptr) {
      windowHandle()->startSystemMove();
      return;
    }
    QWidget::mousePressEvent(e);
  }

 private:
  void Run(MessageEvent* m) {
    // The event's fields select its kind: a closure (Post), no state (PostMessage, result
    // dropped), or a state (SendMessage).
    if (m->fn) {
      m->fn();
      return;
    }
    bool handled = false;
    if (!m->state) {
      window_->HandleCustomMessage(m->msg, m->wParam, m->lParam, handled);
      return;
    }
    {
      std::lock_guard lock(m->state->mutex);
      // Moving Pending to Running under the lock means the sender can no longer abandon a message
      // whose handler has started.
      if (m->state->phase != SendState::Phase::Pending) return;  // the sender gave up
      m->state->phase = SendState::Phase::Running;
    }
    // The handler runs without the lock held.
    const intptr_t result = window_->HandleCustomMessage(m->msg, m->wParam, m->lParam, handled);
    std::lock_guard lock(m->state->mutex);
    m->state->result = result;
    m->state->phase = SendState::Phase::Done;
    m->state->cv.notify_all();
  }

  WindowImplBase* window_;
};

WindowImplBase::WindowImplBase() = default;

// Timers go first so no timeout reaches a half-destroyed object; destroyed_ is set before the host
// is deleted so the HostGone this triggers skips the virtual OnDestroy.
WindowImplBase::~WindowImplBase() {
  timers_.clear();
  m_pm.RemoveNotifier(this);
  // The controls go with the host; pending messages to it are dropped (releasing senders).
  // OnDestroy is not called from here: the derived object is gone already.
  destroyed_ = true;
  delete host_.data();
}

void WindowImplBase::HostGone() {
  // Timers are stopped but kept; host_ is cleared so later calls become no-ops.
  for (auto& [id, timer] : timers_) timer->stop();
  host_ = nullptr;
  if (!destroyed_) {
    destroyed_ = true;
    OnDestroy();
  }
  // Leaves a ShowModal loop with the current result (kIdCancel unless Close set another).
  if (modalLoop_ != nullptr) modalLoop_->exit(modalResult_);
}

CControlUI* WindowImplBase::CreateControl(const std::string&) { return nullptr; }

void WindowImplBase::Notify(TNotifyUI&) {}

intptr_t WindowImplBase::HandleCustomMessage(uint32_t, UiWParam, UiLParam, bool& handled) {
  handled = false;
  return 0;
}

namespace {

Qt::WindowFlags FlagsFor(uint32_t style) {
  Qt::WindowFlags flags = Qt::Window;
  // Tool and Popup replace the base window type, and Popup wins when both are set; Frameless and
  // Topmost only add hints, e.g. kTool|kTopmost gives Qt::Tool with WindowStaysOnTopHint.
  if (style & WindowImplBase::kTool) flags = Qt::Tool;
  if (style & WindowImplBase::kPopup) flags = Qt::Popup;
  if (style & WindowImplBase::kFrameless) flags |= Qt::FramelessWindowHint;
  if (style & WindowImplBase::kTopmost) flags |= Qt::WindowStaysOnTopHint;
  return flags;
}

// Adapts a window to the builder's callback.
struct WindowCallback : IDialogBuilderCallback {
  explicit WindowCallback(WindowImplBase* w) : window(w) {}
  CControlUI* CreateControl(const std::string& className) override { return window->CreateControl(className); }
  WindowImplBase* window;
};

}  // namespace

bool WindowImplBase::Create(WindowImplBase* owner, const std::string& title, uint32_t style, const QRect& rect) {
  // Re-creating deletes the old host first, which may call OnDestroy for the previous window
  // before destroyed_ is reset.
  delete host_.data();
  destroyed_ = false;
  // The owner's host becomes the Qt parent, so deleting the owner also deletes this host.
  host_ = new WindowHost(this, owner != nullptr ? owner->GetHWND() : nullptr, FlagsFor(style));
  host_->setWindowTitle(QString::fromStdString(title));
  if (!rect.isEmpty()) host_->setGeometry(rect);
  m_pm.Init(host_);
  m_pm.AddNotifier(this);
  bool built = true;
  const std::string skin = GetSkinFile();
  if (!skin.empty()) {
    CDialogBuilder builder;
    WindowCallback callback(this);
    CControlUI* root = builder.Create(skin, &callback, &m_pm);
    if (root != nullptr) {
      host_->layout()->addWidget(root->GetWidget());
      // Scaling runs once the whole tree is in place.
      for (CControlUI* c : m_pm.AllControls()) c->ApplyScale();
    } else {
      DebugLog("window %s: %s", title.c_str(), builder.GetLastError().c_str());
      // A failed build still leaves a usable, empty window: InitWindow runs and windowinit is
      // posted.
      built = false;
    }
  }
  host_->winId();  // the native window exists from now on, shown or not
  // The lambda's context is the host, so the connection ends with it; each screen move rewatches
  // the new screen and reports its logical DPI truncated to int.
  if (QWindow* handle = host_->windowHandle()) {
    WatchScreen(handle->screen());
    QObject::connect(handle, &QWindow::screenChanged, host_, [this](QScreen* screen) {
      WatchScreen(screen);
      OnScreenChanged();
      if (screen != nullptr) OnDpiChanged(static_cast<int>(screen->logicalDotsPerInch()));
    });
  }
  InitWindow();
  // Posted rather than sent, so windowinit arrives through the event loop after Create has
  // returned and InitWindow has run.
  Post([this] {
    CControlUI* root = m_pm.GetRoot();
    m_pm.SendNotify(root, notify::kWindowInit);
  });
  return built;
}

void WindowImplBase::WatchScreen(QScreen* screen) {
  // Deleting the old context object cuts its connections; the new one is a child of the host and
  // dies with it.
  delete screenWatch_.data();  // drops the links to the previous screen
  if (screen == nullptr) return;
  screenWatch_ = new QObject(host_);
  QObject::connect(screen, &QScreen::geometryChanged, screenWatch_, [this] { OnScreenChanged(); });
  QObject::connect(screen, &QScreen::logicalDotsPerInchChanged, screenWatch_,
                   [this](qreal dpi) { OnDpiChanged(static_cast<int>(dpi)); });
}

QWidget* WindowImplBase::GetHWND() const { return host_; }

intptr_t WindowImplBase::SendMessage(uint32_t msg, UiWParam wParam, UiLParam lParam, std::stop_token stop) {
  if (!host_) return 0;
  // On the UI thread the handler is called directly, since waiting for the own event loop would
  // never end.
  if (QThread::currentThread() == host_->thread()) {
    bool handled = false;
    return HandleCustomMessage(msg, wParam, lParam, handled);
  }
  auto state = std::make_shared<SendState>();
  QCoreApplication::postEvent(host_, new MessageEvent(msg, wParam, lParam, {}, state));
  std::unique_lock lock(state->mutex);
  using Phase = SendState::Phase;
  // Returns when the handler finished or a stop was requested; a default stop_token cannot be
  // stopped, so then it waits until Done.
  state->cv.wait(lock, stop, [&] { return state->phase == Phase::Done; });
  // Still Pending under the same lock: marking Abandoned makes Run skip the message.
  if (state->phase == Phase::Pending) {
    state->phase = Phase::Abandoned;  // never handled now
    return 0;
  }
  // Already running: its parameters may point at the sender's data, so wait for the end.
  state->cv.wait(lock, [&] { return state->phase == Phase::Done; });
  // 0 as well when the event was dropped without running.
  return state->result;
}

bool WindowImplBase::PostMessage(uint32_t msg, UiWParam wParam, UiLParam lParam) {
  if (!host_) return false;
  QCoreApplication::postEvent(host_, new MessageEvent(msg, wParam, lParam, {}, nullptr));
  return true;
}

bool WindowImplBase::Post(std::function<void()> fn) {
  if (!host_ || !fn) return false;
  // The message fields are unused when a closure is set.
  QCoreApplication::postEvent(host_, new MessageEvent(0, 0, 0, std::move(fn), nullptr));
  return true;
}

bool WindowImplBase::SetTimer(uint32_t id, uint32_t ms) {
  if (!host_ || ms == 0) return false;
  // A new id makes an empty slot that is filled below; an existing id reuses its timer, so
  // SetTimer(1, 500) then SetTimer(1, 200) leaves one timer at 200 ms.
  auto& timer = timers_[id];
  if (!timer) {
    timer = std::make_unique<QTimer>();
    // The host is the connection context, so no timeout is delivered once the host is gone.
    QObject::connect(timer.get(), &QTimer::timeout, host_, [this, id] { DispatchWindowTimer(id); });
  }
  timer->start(static_cast<int>(ms));
  return true;
}

void WindowImplBase::KillTimer(uint32_t id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return;
  // It may be the timer whose timeout runs now: delete it afterwards.
  it->second->stop();
  // Ownership leaves the unique_ptr and deleteLater frees the timer from the event loop, after any
  // running timeout handler has returned.
  it->second.release()->deleteLater();
  timers_.erase(it);
}

void WindowImplBase::DispatchWindowTimer(uint32_t id) {
  bool handled = false;
  // Timeouts reach the window synchronously as kWmTimer with the id in wParam.
  HandleCustomMessage(kWmTimer, id, 0, handled);
}

void WindowImplBase::ShowWindow(bool show, bool takeFocus) {
  if (!host_) return;
  if (!show) {
    host_->hide();
    return;
  }
  if (!takeFocus) host_->setAttribute(Qt::WA_ShowWithoutActivating);
  // The window itself holds the focus until the user picks a control (no edit starts focused).
  if (host_->focusWidget() == nullptr) host_->setFocus(Qt::OtherFocusReason);
  host_->show();
  if (takeFocus) {
    // Raising and activating happen only when focus is wanted.
    host_->raise();
    host_->activateWindow();
  }
}

bool WindowImplBase::IsWindowVisible() const { return host_ && host_->isVisible(); }

void WindowImplBase::CenterWindow() {
  if (!host_) return;
  const QWidget* parent = host_->parentWidget();
  // A child window centres on its parent's window, a top-level one on its screen's available area;
  // with neither there is nothing to centre on.
  const QRect area = parent != nullptr ? parent->window()->geometry()
                                       : (host_->screen() != nullptr ? host_->screen()->availableGeometry() : QRect());
  if (area.isEmpty()) return;
  // The frame geometry is used so that the title bar and borders are centred too.
  QRect frame = host_->frameGeometry();
  frame.moveCenter(area.center());
  host_->move(frame.topLeft());
}

void WindowImplBase::Close(int result) {
  if (!host_) return;
  // The result is stored before closing so FinishClose can hand it to a modal loop.
  modalResult_ = result;
  closing_ = true;
  // close() delivers closeEvent synchronously, so closing_ is still set while it is checked.
  host_->close();
  closing_ = false;
}

void WindowImplBase::FinishClose() {
  // Closing hides the host without deleting it, so timers are only stopped and OnDestroy runs once
  // through destroyed_.
  for (auto& [id, timer] : timers_) timer->stop();
  if (!destroyed_) {
    destroyed_ = true;
    OnDestroy();
  }
  if (modalLoop_ != nullptr) modalLoop_->exit(modalResult_);
}

int WindowImplBase::ShowModal() {
  if (!host_) return kIdCancel;
  // Reset so a close without Close(result) returns kIdCancel.
  modalResult_ = kIdCancel;
  host_->setWindowModality(Qt::ApplicationModal);
  ShowWindow(true);
  QEventLoop loop;
  modalLoop_ = &loop;
  // A nested loop that FinishClose or HostGone leaves.
  loop.exec();
  modalLoop_ = nullptr;
  return modalResult_;
}

bool WindowImplBase::InCaption(const QPoint& point) const {
  // captionHeight_ is in base units and scaled by the paint manager; 0 turns the drag band off.
  return captionHeight_ > 0 && point.y() < m_pm.Scale(captionHeight_);
}

QMenu* WindowImplBase::CreateMenu(const std::string& skin) {
  CDialogBuilder builder;
  // Built without a paint manager or callback; the root must be a container whose children become
  // the menu.
  CControlUI* root = builder.Create(skin);
  auto* items = dynamic_cast<CContainerUI*>(root);
  if (items == nullptr) {
    DebugLog("menu %s: %s", skin.c_str(), builder.GetLastError().c_str());
    delete root;
    return nullptr;
  }
  auto* menu = new QMenu(host_);
  for (int i = 0; i < items->GetCount(); ++i) {
    CControlUI* item = items->GetItemAt(i);
    // Children of class ListLabelElement become actions; any other child becomes a separator.
    if (item->GetClass() != "ListLabelElement") {
      menu->addSeparator();
      continue;
    }
    QAction* action = menu->addAction(QString::fromStdString(item->GetDisplayText()));
    const std::string name = item->GetName();
    action->setObjectName(QString::fromStdString(name));
    action->setEnabled(item->IsEnabled());
    action->setVisible(item->IsOwnVisible());
    // Only the name is captured, since the controls are deleted below.
    QObject::connect(action, &QAction::triggered, menu, [this, name] { OnMenuItemClick(name); });
  }
  // The menu is a child of the host, so it also goes away with the window.
  delete root;
  return menu;
}

bool WindowImplBase::ShowMenu(const std::string& skin, const QPoint& screenPoint) {
  QMenu* menu = CreateMenu(skin);
  if (menu == nullptr) return false;
  // popup returns at once, and the menu deletes itself when it closes.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(screenPoint);
  return true;
}

}  // namespace whz
