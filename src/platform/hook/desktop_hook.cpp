#include "platform/hook/desktop_hook.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>
#include <array>

#include "platform/hook/x11_input_source.h"

namespace whz {
namespace {

// Qt reports the XKB key code, which is the evdev code plus 8, on X11 and on Wayland alike.
constexpr int kXkbOffset = 8;

struct QtButton {
  Qt::MouseButton button;
  int xButton;
};
constexpr std::array<QtButton, 5> kQtButtons = {{
    {Qt::LeftButton, 1},
    {Qt::MiddleButton, 2},
    {Qt::RightButton, 3},
    {Qt::BackButton, 8},
    {Qt::ForwardButton, 9},
}};

bool IsLockKey(int key) { return key == Qt::Key_CapsLock || key == Qt::Key_NumLock || key == Qt::Key_ScrollLock; }

}  // namespace

// --- Fall-back back end --------------------------------------------------------------------

QtWindowInputSource::~QtWindowInputSource() { Stop(); }

bool QtWindowInputSource::Start(InputSink& sink) {
  Stop();
  if (QCoreApplication::instance() == nullptr) return false;
  sink_ = &sink;
  QCoreApplication::instance()->installEventFilter(this);
  return true;
}

void QtWindowInputSource::Stop() {
  if (sink_ == nullptr) return;
  if (QCoreApplication::instance() != nullptr) QCoreApplication::instance()->removeEventFilter(this);
  sink_ = nullptr;
}

bool QtWindowInputSource::eventFilter(QObject* watched, QEvent* event) {
  // A window's input event is handed on to its widgets, which see it again: only the window's
  // copy counts.
  if (sink_ == nullptr || !watched->isWindowType()) return false;
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      const auto* key = static_cast<QKeyEvent*>(event);
      const bool pressed = event->type() == QEvent::KeyPress;
      if (key->isAutoRepeat() && !pressed) break;  // a held key repeats its press only
      sink_->OnRawKey({static_cast<int>(key->nativeScanCode()) - kXkbOffset, pressed, key->isAutoRepeat(),
                       static_cast<uint32_t>(key->timestamp())});
      break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      const auto* window = static_cast<QWindow*>(watched);
      const QPointF at = mouse->globalPosition() * window->devicePixelRatio();
      for (const QtButton& b : kQtButtons) {
        if (b.button != mouse->button()) continue;
        sink_->OnRawButton({b.xButton, event->type() == QEvent::MouseButtonPress, static_cast<int32_t>(at.x()),
                            static_cast<int32_t>(at.y()), static_cast<uint32_t>(mouse->timestamp())});
      }
      break;
    }
    default:
      break;
  }
  return false;
}

// --- Key swallowing ------------------------------------------------------------------------

KeySwallowFilter::~KeySwallowFilter() { SetActive(false); }

void KeySwallowFilter::SetActive(bool active) {
  if (active == active_ || QCoreApplication::instance() == nullptr) return;
  active_ = active;
  if (active) QCoreApplication::instance()->installEventFilter(this);
  else QCoreApplication::instance()->removeEventFilter(this);
}

bool KeySwallowFilter::eventFilter(QObject*, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride) return false;
  if (IsLockKey(static_cast<QKeyEvent*>(event)->key())) return false;
  // An accepted override keeps a shortcut from firing; the key press that follows is eaten.
  if (type == QEvent::ShortcutOverride) event->accept();
  return true;
}

// --- The desktop's platform ----------------------------------------------------------------

HookPlatform DesktopHookPlatform() {
  HookPlatform p;
  // XInput2 serves only a program that is itself an X client: under a Wayland compositor the
  // X server sees input only while an X window has the focus.
  p.sources.push_back([]() -> std::unique_ptr<InputSource> {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    return std::make_unique<X11InputSource>();
  });
  p.sources.push_back([]() -> std::unique_ptr<InputSource> { return std::make_unique<QtWindowInputSource>(); });
  p.postToUi = [](std::function<void()> task) {
    if (QCoreApplication* app = QCoreApplication::instance())
      QMetaObject::invokeMethod(app, std::move(task), Qt::QueuedConnection);
  };
  auto swallow = std::make_shared<KeySwallowFilter>();
  p.swallowKeys = [swallow](bool on) { swallow->SetActive(on); };
  return p;
}

}  // namespace whz
