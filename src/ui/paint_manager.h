#pragma once
// CPaintManagerUI: one per window. Finds controls by name, delivers notifications to the
// window's notifiers, runs per-control timers (startable from any thread, delivered on the
// UI thread to the control's DoEvent), keeps the window's zoom (DPI) and its font table.

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/ui_defs.h"

class QWidget;

namespace whz {

class CControlUI;

struct FontSpec {
  std::string family;
  int pixelSize = 12;  // base size, before the window's zoom
  bool bold = false;
  bool underline = false;
  bool italic = false;
};

class CPaintManagerUI {
 public:
  CPaintManagerUI();
  ~CPaintManagerUI();
  CPaintManagerUI(const CPaintManagerUI&) = delete;
  CPaintManagerUI& operator=(const CPaintManagerUI&) = delete;

  // Attaches the manager to a top-level widget: every control inside it belongs to it.
  void Init(QWidget* window);
  QWidget* GetWindowWidget() const { return window_; }
  // The manager of the window a widget is in; null when none is attached.
  static CPaintManagerUI* FromWidget(const QWidget* widget);
  // The first control in the window (the skin's root); null when there is none.
  CControlUI* GetRoot() const;

  // First control of that name in tree order; null when there is none.
  CControlUI* FindControl(const std::string& name) const;
  static CControlUI* FindSubControlByName(const CControlUI* parent, const std::string& name);
  // Every control of that name within the window.
  std::vector<CControlUI*> FindControls(const std::string& name) const;
  // Every control within the window, in tree order.
  std::vector<CControlUI*> AllControls() const;

  void AddNotifier(INotifyUI* notifier);
  void RemoveNotifier(INotifyUI* notifier);
  void SendNotify(CControlUI* sender, const std::string& type, UiWParam wParam = 0,
                  UiLParam lParam = 0);
  void SendNotify(TNotifyUI& msg);

  // Starts or restarts timer id of a control; callable from any thread. False when the
  // manager is not attached to a window or ms is 0.
  bool SetTimer(CControlUI* control, uint32_t id, uint32_t ms);
  // Stops it (any thread); a timer that is not running is ignored.
  void KillTimer(CControlUI* control, uint32_t id);
  void KillTimers(CControlUI* control);
  // Number of running control timers (UI thread).
  size_t TimerCount() const { return timers_.size(); }

  // Zoom of the window's controls, its style sheet lengths and the fonts: dpi / 96.
  // Values outside 48..384 are refused (false).
  bool SetDPI(int dpi);
  int GetDPI() const { return dpi_; }
  double GetScale() const { return dpi_ / 96.0; }
  int Scale(int value) const;

  // Gives a zoomed window the program's style sheet with its lengths zoomed (a window at 96
  // DPI uses the program's sheet as it is).
  void ApplyStyleSheet();

  // Font table by id; fonts are applied by id, so a face change reaches every control.
  void AddFont(int id, const FontSpec& spec);
  const FontSpec* GetFontSpec(int id) const;
  // The scaled QFont of id; the application's font, scaled, when id is unknown.
  QFont GetFont(int id) const;
  // Changes the face of every font (a language may need another script).
  void SetFontFace(const std::string& family);

 private:
  struct TimerKey {
    QObject* control;
    uint32_t id;
    bool operator<(const TimerKey& o) const {
      return control != o.control ? control < o.control : id < o.id;
    }
  };
  void StartTimerOnUiThread(QPointer<QObject> control, uint32_t id, uint32_t ms);
  void StopTimerOnUiThread(QObject* control, uint32_t id);
  void StopTimersOf(QObject* control);
  void DeliverTimer(QObject* control, uint32_t id);
  std::map<TimerKey, std::unique_ptr<QTimer>>::iterator EraseTimer(
      std::map<TimerKey, std::unique_ptr<QTimer>>::iterator it);

  QPointer<QWidget> window_;
  std::unique_ptr<QObject> context_;  // lives on the UI thread; queued calls target it
  std::vector<INotifyUI*> notifiers_;
  std::map<TimerKey, std::unique_ptr<QTimer>> timers_;
  std::map<QObject*, QMetaObject::Connection> watched_;
  std::map<int, FontSpec> fonts_;
  int dpi_ = 96;
};

}  // namespace whz
