#pragma once
// The back ends of the input hook: a source reads key and mouse-button events from somewhere
// (the X server, the program's own windows) and hands them to a sink in event order. Events
// carry what the source knows natively (evdev key codes, X button numbers, root position);
// the translator turns them into the hook's records.
#include <cstdint>

namespace whz {

struct RawKey {
  int evdevCode = 0;     // Linux input key code (KEY_*); X keycode - 8
  bool pressed = true;   // false: released
  bool repeat = false;   // an auto-repeated press
  uint32_t time = 0;     // milliseconds, from the source's clock
};

struct RawButton {
  int xButton = 0;  // X button number: 1 left, 2 middle, 3 right, 8 back, 9 forward
  bool pressed = true;
  int32_t rootX = 0;  // screen position in device pixels when the event happened
  int32_t rootY = 0;
  uint32_t time = 0;
};

// Called by a source, on whatever thread it reads on, one event at a time.
class InputSink {
 public:
  virtual ~InputSink() = default;
  virtual void OnRawKey(const RawKey& key) = 0;
  virtual void OnRawButton(const RawButton& button) = 0;
};

class InputSource {
 public:
  virtual ~InputSource() = default;
  // Starts reading into sink; false when this source cannot capture here (then nothing runs).
  virtual bool Start(InputSink& sink) = 0;
  // Stops reading; when it returns the sink is no longer called. Safe to call when not started.
  virtual void Stop() = 0;
  // True when the source sees the whole desktop session, false when only our own windows.
  virtual bool SessionWide() const = 0;
  virtual const char* Name() const = 0;
};

}  // namespace whz
