#pragma once
// Records and constants shared by every part of the toolkit layer: notification and event
// records, the notification type names and colour helpers.

#include <QColor>
#include <QPoint>
#include <Qt>
#include <cstdint>
#include <string>

namespace whz {

class CControlUI;

using UiWParam = uintptr_t;
using UiLParam = intptr_t;

// One notification from a control to its window, delivered synchronously.
struct TNotifyUI {
  std::string sType;
  CControlUI* pSender = nullptr;
  uint64_t dwTimestamp = 0;
  QPoint ptMouse;
  UiWParam wParam = 0;
  UiLParam lParam = 0;
};

class INotifyUI {
 public:
  virtual ~INotifyUI() = default;
  virtual void Notify(TNotifyUI& msg) = 0;
};

// Events handed to a control's DoEvent (translated from Qt's events, plus timers).
enum UiEventType {
  UIEVENT_MOUSEMOVE = 1,
  UIEVENT_MOUSELEAVE,
  UIEVENT_MOUSEENTER,
  UIEVENT_BUTTONDOWN,
  UIEVENT_BUTTONUP,
  UIEVENT_RBUTTONDOWN,
  UIEVENT_RBUTTONUP,
  UIEVENT_DBLCLICK,
  UIEVENT_CONTEXTMENU,
  UIEVENT_SCROLLWHEEL,
  UIEVENT_KEYDOWN,
  UIEVENT_SETFOCUS,
  UIEVENT_KILLFOCUS,
  UIEVENT_TIMER,
};

struct TEventUI {
  int Type = 0;
  CControlUI* pSender = nullptr;
  uint64_t dwTimestamp = 0;
  QPoint ptMouse;
  UiWParam wParam = 0;  // timer id for UIEVENT_TIMER, key code for UIEVENT_KEYDOWN
  UiLParam lParam = 0;
  Qt::KeyboardModifiers modifiers;
};

// Notification type names.
namespace notify {
inline constexpr const char* kClick = "click";
inline constexpr const char* kSelectChanged = "selectchanged";
inline constexpr const char* kItemSelect = "itemselect";
inline constexpr const char* kValueChanged = "valuechanged";
inline constexpr const char* kMoveValueChanged = "movevaluechanged";
inline constexpr const char* kKillFocus = "killfocus";
inline constexpr const char* kSetFocus = "setfocus";
inline constexpr const char* kTextChanged = "textchanged";
inline constexpr const char* kReturn = "return";
inline constexpr const char* kWindowInit = "windowinit";
inline constexpr const char* kWindowSize = "windowsize";
inline constexpr const char* kColorChanged = "colorchanged";
inline constexpr const char* kItemActivate = "itemactivate";
inline constexpr const char* kItemClick = "itemclick";
inline constexpr const char* kMenu = "menu";
inline constexpr const char* kTimer = "timer";
inline constexpr const char* kDbClick = "dbclick";
inline constexpr const char* kMouseEnter = "msenter";
inline constexpr const char* kMouseLeave = "msleave";
}  // namespace notify

inline QColor ArgbToColor(uint32_t argb) {
  return QColor::fromRgb((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF, argb >> 24);
}
inline uint32_t ColorToArgb(const QColor& c) { return c.rgba(); }

// Parses "#AARRGGBB", "#RRGGBB" (opaque), "0xAARRGGBB" or decimal; 0 when unreadable.
uint32_t ParseColor(const std::string& text);
// Parses "a,b,c,d" into up to four integers; missing ones are 0. False when none was read.
bool ParseInts(const std::string& text, int* out, int count);
// Case-insensitive ASCII comparison.
bool EqualsNoCase(const std::string& a, const std::string& b);
bool ParseBool(const std::string& text);

}  // namespace whz
