/*
 * Turns input hook records into macro event objects and hands them to MacroActionList::Place with
 * delays that depend on the mode. KeyEvent maps keys through the key table interface, and
 * MouseEvent maps buttons through the mouse event table. Place measures the time since the last
 * placed event and moves that mark forward. Begin must come first: while not recording, all three
 * return nothing. The key table is a process-wide pointer, with a built-in keyboard table used
 * when none is set.
 */
#include "macro/model/macro_recorder.h"

#include <algorithm>

#include "devices/keys/key_tables.h"
#include "macro/model/mouse_event_table.h"
#include "profile/macro_files.h"

namespace whz {
namespace {

const IRecordKeyTable* g_keyTable = nullptr;

// The keyboard key table: rows 0..112 by scan code; names of usages from row 8 on and of
// modifier bits from rows 0..7, keyboard-key rows only.
class KeyboardRecordTable : public IRecordKeyTable {
 public:
  // A row whose function is not of the keyboard kind gives nothing, so KeyEvent drops that key.
  std::optional<RecordKey> FindByScanCode(uint32_t scanCode, bool extended) const override {
    const int r = keys::FindCaptureRow(scanCode, extended);
    if (r < 0) return std::nullopt;
    const keys::KeyboardRow& row = keys::KeyboardTable()[static_cast<size_t>(r)];
    if (row.function.type != keys::kTypeKeyboard) return std::nullopt;
    return RecordKey{row.function.p2, row.function.p1, row.name};
  }
  // The search starts after the modifier rows, so a modifier row never names a usage. The first
  // row with p1 == 0 and p2 == usage wins.
  std::string UsageName(int usage) const override {
    const auto table = keys::KeyboardTable();
    for (size_t r = keys::kModifierRows; r < table.size(); ++r) {
      const KeyFunction& f = table[r].function;
      if (f.type == keys::kTypeKeyboard && f.p1 == 0 && f.p2 == usage) return table[r].name;
    }
    return {};
  }
  // Only the modifier rows are searched, matching p1 == bit with p2 == 0.
  std::string ModifierName(int bit) const override {
    const auto table = keys::KeyboardTable();
    for (size_t r = 0; r < static_cast<size_t>(keys::kModifierRows) && r < table.size(); ++r) {
      const KeyFunction& f = table[r].function;
      if (f.type == keys::kTypeKeyboard && f.p1 == bit && f.p2 == 0) return table[r].name;
    }
    return {};
  }
};

uint16_t ClampDelay(int64_t value) {
  return static_cast<uint16_t>(std::clamp<int64_t>(value, 0, kMaxMacroDelay));
}

}  // namespace

void SetRecordKeyTable(const IRecordKeyTable* table) { g_keyTable = table; }
// The keyboard table is a function-local static, built on the first call.
const IRecordKeyTable* RecordKeyTable() {
  static const KeyboardRecordTable keyboard;
  return g_keyTable != nullptr ? g_keyTable : &keyboard;
}

RecordPlace PlaceOfMode(HookMode mode) {
  switch (mode) {
    case HookMode::RecordBefore: return RecordPlace::Before;
    case HookMode::RecordAfter: return RecordPlace::After;
    case HookMode::RecordReplace: return RecordPlace::Replace;
    default: return RecordPlace::Append;
  }
}

// recordedOnce_ is not reset here, so a later recording still updates the delay of the row in
// front of its first event.
void MacroRecorder::Begin(DelayMode mode, int64_t fixedDelay, uint64_t nowMs) {
  recording_ = true;
  mode_ = mode;
  fixedDelay_ = ClampDelay(fixedDelay);
  lastTick_ = nowMs;
  lastEventTime_.reset();
  lastKey_.reset();
  lastMouseMessage_.reset();
}

std::optional<Json::Value> MacroRecorder::KeyEvent(const HookKeyRecord& record,
                                                   const IRecordKeyTable* table) {
  if (!recording_) return std::nullopt;
  const Key key{record.scanCode, record.IsExtended()};
  const bool same = lastKey_ && lastKey_->scan == key.scan && lastKey_->extended == key.extended;
  // Holding A sends repeated presses: the first is recorded and remembered, and the later ones are
  // dropped until A's release clears the memory. A release of another key leaves the memory
  // unchanged.
  if (record.IsPress()) {
    if (same) return std::nullopt;  // auto-repeat of the held key
    lastKey_ = key;
  } else if (same) {
    lastKey_.reset();
  }
  const std::optional<RecordKey> row =
      table == nullptr ? std::nullopt : table->FindByScanCode(key.scan, key.extended);
  // A row with neither a usage nor a modifier gives nothing. When both are set, the usage is used.
  if (!row || (row->usage == 0 && row->modifier == 0)) return std::nullopt;
  Json::Value event(Json::objectValue);
  event["Action"] = record.IsPress() ? "down" : "up";
  event["Button"] = row->usage != 0 ? row->usage : row->modifier;
  event["Type"] = row->usage != 0 ? kEventKey : kEventModifier;
  event["Delay"] = "0";
  return event;
}

std::optional<Json::Value> MacroRecorder::MouseEvent(const HookMouseRecord& record) {
  if (!recording_) return std::nullopt;
  // Only the last message is remembered, so two identical messages in a row give one event. The
  // memory updates even for a message without a row.
  if (lastMouseMessage_ == record.message) return std::nullopt;
  lastMouseMessage_ = record.message;
  const int row = MouseRecordRow(record.message, record.xbutton);
  if (row < 0) return std::nullopt;
  return MouseRowEvent(row, kMouseEventTable[static_cast<size_t>(row)].code, 0);
}

bool MacroRecorder::Place(MacroActionList& list, RecordPlace place, Json::Value event,
                          uint64_t nowMs, uint32_t eventTimeMs) {
  if (!recording_) return false;
  // In None mode both the interval and the fixed delay stay 0.
  uint16_t sinceLast = 0;
  if (mode_ == DelayMode::Fixed) sinceLast = fixedDelay_;
  if (mode_ == DelayMode::Recorded) {
    if (eventTimeMs != 0 && lastEventTime_) {
      // Unsigned difference: a stamp that wrapped around still gives the elapsed time.
      sinceLast = ClampDelay(static_cast<uint32_t>(eventTimeMs - *lastEventTime_));
    } else {
      // std::min turns a clock reading earlier than lastTick_ into 0 instead of a huge unsigned
      // value.
      sinceLast = ClampDelay(static_cast<int64_t>(nowMs - std::min(nowMs, lastTick_)));
    }
  }
  const uint16_t fixed = mode_ == DelayMode::Fixed ? fixedDelay_ : 0;
  if (!list.Place(place, std::move(event), sinceLast, fixed, recordedOnce_)) return false;
  // Only a placed event starts the next interval: a dropped one leaves the gap to the next.
  if (mode_ == DelayMode::Recorded) {
    lastTick_ = nowMs;
    if (eventTimeMs != 0) lastEventTime_ = eventTimeMs;
    else lastEventTime_.reset();
  }
  // A replacement does not count as an earlier event for later placements.
  if (place != RecordPlace::Replace) recordedOnce_ = true;
  return true;
}

}  // namespace whz
