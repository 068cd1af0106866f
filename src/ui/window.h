#pragma once
// WindowImplBase: a window of the program on Qt's event loop. It owns the host widget, the
// paint manager and the skin's control tree, turns window events into overridable hooks,
// carries numeric messages (Send blocks until the UI thread handled them and is released by
// a stop request; Post queues) and window timers, and runs modal windows and pop-up menus.

#include <QPointer>
#include <QRect>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stop_token>
#include <string>

#include "ui/paint_manager.h"
#include "ui/ui_defs.h"

class QMenu;
class QEventLoop;
class QScreen;
class QTimer;
class QWidget;

namespace whz {

class CControlUI;
class WindowHost;

inline constexpr uint32_t kWmTimer = 0x0113;
inline constexpr uint32_t kWmUser = 0x0400;
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;

// Process-wide number of a message name: the same name always gives the same number
// (0xC000 and up, in order of first registration).
uint32_t RegisterWindowMessage(const std::string& name);

class WindowImplBase : public INotifyUI {
 public:
  enum Style : uint32_t {
    kFrameless = 1,  // no title bar; moved by its caption area
    kTool = 2,       // secondary window
    kPopup = 4,      // closes when it loses the focus
    kTopmost = 8,
  };

  WindowImplBase();
  ~WindowImplBase() override;
  WindowImplBase(const WindowImplBase&) = delete;
  WindowImplBase& operator=(const WindowImplBase&) = delete;

  // Creates the window hidden, builds its skin, calls InitWindow and posts "windowinit".
  // False when the skin cannot be built (the window then has no controls).
  bool Create(WindowImplBase* owner, const std::string& title, uint32_t style, const QRect& rect);
  QWidget* GetHWND() const;
  CPaintManagerUI& GetPaintManager() { return m_pm; }

  // The skin's file or index name ("" builds nothing).
  virtual std::string GetSkinFile() { return {}; }
  // Creation callback for classes the toolkit does not know; null when unknown.
  virtual CControlUI* CreateControl(const std::string& className);
  // Called once the controls exist (before "windowinit" arrives).
  virtual void InitWindow() {}
  void Notify(TNotifyUI& msg) override;

  // Numeric messages (window timers arrive as kWmTimer with the id in wParam).
  virtual intptr_t HandleCustomMessage(uint32_t msg, UiWParam wParam, UiLParam lParam, bool& handled);
  // Hooks of window events; the defaults do nothing.
  virtual void OnActivate(bool /*active*/) {}
  virtual void OnMouseHover() {}
  virtual void OnMouseLeave() {}
  // False refuses a close request of the user or the desktop.
  virtual bool OnCloseRequest() { return true; }
  // Enter and Escape; true when handled.
  virtual bool ResponseDefaultKeyEvent(int /*qtKey*/) { return false; }
  virtual void OnMinimize() {}
  virtual void OnMaximize() {}
  virtual void OnRestore() {}
  // The window was closed for good, or its host widget was deleted without a close (its
  // owner went away): called once, not from the destructor of this object.
  virtual void OnDestroy() {}
  // The window moved to another screen or its screen changed size.
  virtual void OnScreenChanged() {}
  // The logical DPI of the window's screen changed (or the window moved to another screen).
  virtual void OnDpiChanged(int /*dpi*/) {}
  // A pop-up menu item was clicked.
  virtual void OnMenuItemClick(const std::string& /*itemName*/) {}

  // Handles msg on the UI thread and returns its result. From another thread it blocks until
  // then; a stop request releases it (returning 0, and the message is then never handled
  // unless it already runs, in which case the call waits for it). 0 when the window is gone.
  intptr_t SendMessage(uint32_t msg, UiWParam wParam = 0, UiLParam lParam = 0,
                       std::stop_token stop = {});
  // Queues msg (any thread). False when the window does not exist.
  bool PostMessage(uint32_t msg, UiWParam wParam = 0, UiLParam lParam = 0);
  // Runs fn on the UI thread (any thread). False when the window does not exist.
  bool Post(std::function<void()> fn);

  // Window timers by id (UI thread); re-arming restarts.
  bool SetTimer(uint32_t id, uint32_t ms);
  void KillTimer(uint32_t id);

  void ShowWindow(bool show = true, bool takeFocus = true);
  bool IsWindowVisible() const;
  void CenterWindow();
  // Closes the window (no refusal); a modal run returns result.
  void Close(int result = kIdOk);
  // Shows the window modal and returns the result given to Close (kIdCancel when the user
  // closed it otherwise).
  int ShowModal();
  // Height of the caption area from the top, in base units: pressing there moves the window.
  void SetCaptionHeight(int height) { captionHeight_ = height; }

  // Builds a Qt menu from a menu skin; its item clicks reach OnMenuItemClick by item name.
  // Null when the skin cannot be built. The menu belongs to the caller.
  QMenu* CreateMenu(const std::string& skin);
  // Shows such a menu at a screen point; false when the skin cannot be built.
  bool ShowMenu(const std::string& skin, const QPoint& screenPoint);

 protected:
  CPaintManagerUI m_pm;

 private:
  friend class WindowHost;
  void DispatchWindowTimer(uint32_t id);
  void FinishClose();
  void HostGone();
  void WatchScreen(QScreen* screen);
  bool InCaption(const QPoint& point) const;

  // Owned, but deleted with its parent widget when the owner window goes first.
  QPointer<WindowHost> host_;
  QPointer<QObject> screenWatch_;
  std::map<uint32_t, std::unique_ptr<QTimer>> timers_;
  QEventLoop* modalLoop_ = nullptr;
  int modalResult_ = kIdCancel;
  int captionHeight_ = 0;
  bool closing_ = false;
  bool destroyed_ = false;
};

}  // namespace whz
