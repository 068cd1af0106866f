#pragma once
// Records and modes of the input hook: the desktop-wide key and mouse-button capture used by key
// capture in the key panel and by the macro recorder. The records keep the shape the key tables
// and the macro format are written in (virtual-key code, set-1 scan code with the extended flag,
// key-down/key-up message numbers), whatever the back end reads underneath.
#include <cstdint>

namespace whz {

// Install modes. Only one installation is active at a time.
enum class HookMode : int {
  None = 0,
  SingleKey = 1,      // key capture in the key panel; keys only
  RecordAppend = 4,   // macro recording: append at the end
  RecordBefore = 8,   // insert before the selected action
  RecordAfter = 16,   // insert after the selected action
  RecordReplace = 32  // put in place of the selected action
};

inline bool IsRecordingMode(HookMode mode) {
  return mode == HookMode::RecordAppend || mode == HookMode::RecordBefore ||
         mode == HookMode::RecordAfter || mode == HookMode::RecordReplace;
}

// Key message numbers carried in HookKeyRecord::message.
constexpr uint32_t kHookKeyDown = 0x100;
constexpr uint32_t kHookKeyUp = 0x101;
constexpr uint32_t kHookSysKeyDown = 0x104;
constexpr uint32_t kHookSysKeyUp = 0x105;

// Flag bits of HookKeyRecord::flags.
constexpr uint32_t kHookFlagExtended = 0x01;  // the key's scan code has the E0 prefix
constexpr uint32_t kHookFlagKeyUp = 0x80;

struct HookKeyRecord {
  uint32_t message = kHookKeyDown;  // kHookKeyDown/Up or kHookSysKeyDown/Up
  uint32_t vkCode = 0;              // virtual-key code; 0 for keys without a table row
  uint32_t scanCode = 0;            // set-1 make code without the E0 prefix
  uint32_t flags = 0;               // kHookFlagExtended | kHookFlagKeyUp
  uint32_t time = 0;                // milliseconds, monotonic within one installation

  bool IsPress() const { return message == kHookKeyDown || message == kHookSysKeyDown; }
  bool IsExtended() const { return (flags & kHookFlagExtended) != 0; }
};

// Mouse-button message numbers carried in HookMouseRecord::message.
constexpr uint32_t kHookLeftDown = 0x201;
constexpr uint32_t kHookLeftUp = 0x202;
constexpr uint32_t kHookRightDown = 0x204;
constexpr uint32_t kHookRightUp = 0x205;
constexpr uint32_t kHookMiddleDown = 0x207;
constexpr uint32_t kHookMiddleUp = 0x208;
constexpr uint32_t kHookXDown = 0x20B;
constexpr uint32_t kHookXUp = 0x20C;

struct HookMouseRecord {
  uint32_t message = kHookLeftDown;
  int32_t x = 0;  // screen position in device pixels at the time of the event
  int32_t y = 0;
  uint32_t xbutton = 0;  // for kHookXDown/Up: 1 back, 2 forward
  uint32_t time = 0;
};

// Receives the hook's events on the UI thread, in event order. Mouse events come only in the
// recording modes.
class IHookReceiver {
 public:
  virtual ~IHookReceiver() = default;
  virtual void OnHookKey(HookMode mode, const HookKeyRecord& record) = 0;
  virtual void OnHookMouse(HookMode mode, const HookMouseRecord& record) = 0;
};

}  // namespace whz
