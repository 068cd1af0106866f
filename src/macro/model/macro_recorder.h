#pragma once
// The macro recorder's state and its translation of input hook events into macro events: the
// delay mode, the time of the last event, and the memories that drop a held key's auto-repeat
// and a repeated button message. Placing the events is MacroActionList::Place.

#include <cstdint>
#include <optional>
#include <string>

#include <json/value.h>

#include "macro/model/macro_action_list.h"
#include "platform/hook/hook_records.h"

namespace whz {

// What the recorder needs of the keyboard key table: the row of a key by its set-1 scan code
// and extended flag (rows 0..112), and the names of HID usages and modifier bits for showing
// keyboard events.
struct RecordKey {
  uint8_t usage = 0;     // HID usage (page 7); 0 for a modifier row
  uint8_t modifier = 0;  // modifier bit; 0 for other keys
  std::string name;      // language key
};

class IRecordKeyTable {
 public:
  virtual ~IRecordKeyTable() = default;
  virtual std::optional<RecordKey> FindByScanCode(uint32_t scanCode, bool extended) const = 0;
  // Language keys; "" when the table has no such key.
  virtual std::string UsageName(int usage) const = 0;
  virtual std::string ModifierName(int bit) const = 0;
};

// The table every macro panel uses: the keyboard key table, unless one was set (tests set
// their own; null goes back to the keyboard key table).
void SetRecordKeyTable(const IRecordKeyTable* table);
const IRecordKeyTable* RecordKeyTable();

enum class DelayMode : int {
  Recorded = 1,  // the real time between events
  Fixed = 2,     // the same delay after every event
  None = 3,      // no delays
};

// The place a recording mode puts its events; Append for modes that do not record.
RecordPlace PlaceOfMode(HookMode mode);

class MacroRecorder {
 public:
  // A new recording: the mode, the fixed delay (clamped to 0..65535; used in Fixed mode), the
  // clock now (ms). The repeat memories start empty so that a key still held at the last
  // stop records at once.
  void Begin(DelayMode mode, int64_t fixedDelay, uint64_t nowMs);
  bool IsRecording() const { return recording_; }
  void End() { recording_ = false; }
  uint16_t FixedDelay() const { return fixedDelay_; }

  // The macro event of a key press or release; nullopt for an auto-repeated press, a key
  // without a row in table, or while not recording.
  std::optional<Json::Value> KeyEvent(const HookKeyRecord& record, const IRecordKeyTable* table);
  // The macro event of a button message; nullopt for a repeated message or a button without
  // a row, or while not recording.
  std::optional<Json::Value> MouseEvent(const HookMouseRecord& record);

  // Places event into list at place with the delays of the mode; false when it was dropped.
  // eventTimeMs is the event's own time stamp from the hook (0: none): between two stamped
  // events the recorded delay is their difference, free of the delivery's jitter; otherwise
  // it is measured with nowMs.
  bool Place(MacroActionList& list, RecordPlace place, Json::Value event, uint64_t nowMs,
             uint32_t eventTimeMs = 0);

 private:
  bool recording_ = false;
  DelayMode mode_ = DelayMode::Recorded;
  uint16_t fixedDelay_ = 0;
  uint64_t lastTick_ = 0;
  std::optional<uint32_t> lastEventTime_;
  bool recordedOnce_ = false;  // for the panel's life, like the rows it already holds
  struct Key {
    uint32_t scan;
    bool extended;
  };
  std::optional<Key> lastKey_;
  std::optional<uint32_t> lastMouseMessage_;
};

}  // namespace whz
