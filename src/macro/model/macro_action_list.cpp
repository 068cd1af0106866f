/*
 * Keeps the edited macro's events as a vector of JSON objects plus one selected index (-1 for
 * none), and changes them in place for the editor and the recorder. Each move goes through
 * MoveSelectedTo, which leaves the moved row selected. Deletes clear the selection. Insert and
 * Place pick an index from the selection and then move the selection, so that a run of insertions
 * keeps its order. Delays are held as decimal text under "Delay".
 */
#include "macro/model/macro_action_list.h"

#include <algorithm>

#include "profile/json_access.h"
#include "profile/macro_files.h"

namespace whz {

// The selection is cleared before the type check, so a non-array leaves an empty list with nothing
// selected.
void MacroActionList::Load(const Json::Value& events) {
  events_.clear();
  selected_ = -1;
  if (!events.isArray()) return;
  for (const Json::Value& e : events) {
    if (e.isObject()) events_.push_back(e);
  }
}

// An empty list gives an empty array, not a null value.
Json::Value MacroActionList::Events() const {
  Json::Value out(Json::arrayValue);
  for (const Json::Value& e : events_) out.append(e);
  return out;
}

void MacroActionList::Select(int index) { selected_ = index >= 0 && index < Count() ? index : -1; }

// For example, SetDelay(2, 70000) stores "65535" and SetDelay(2, -5) stores "0". An index outside
// the rows is ignored.
void MacroActionList::SetDelay(int index, int64_t delay) {
  if (index < 0 || index >= Count()) return;
  const int64_t clamped = std::clamp<int64_t>(delay, 0, kMaxMacroDelay);
  events_[static_cast<size_t>(index)]["Delay"] = std::to_string(clamped);
}

uint16_t MacroActionList::Delay(int index) const {
  if (index < 0 || index >= Count()) return 0;
  return MacroDelay(Member(events_[static_cast<size_t>(index)], "Delay"));
}

// Erasing first shifts the later rows down, so inserting at `to` lands the row exactly at index
// `to`. For example, A B C D with B selected and to = 3 becomes A C D, then A C D B.
bool MacroActionList::MoveSelectedTo(int to) {
  const int from = selected_;
  if (from < 0 || to < 0 || to >= Count() || to == from) return false;
  Json::Value moved = events_[static_cast<size_t>(from)];
  events_.erase(events_.begin() + from);
  events_.insert(events_.begin() + to, std::move(moved));
  selected_ = to;
  return true;
}

// Up and top need selected_ > 0, so row 0 gives false. Down and bottom from the last row are
// rejected inside MoveSelectedTo, because `to` is then out of range or equal to `from`.
bool MacroActionList::MoveUp() { return selected_ > 0 && MoveSelectedTo(selected_ - 1); }
bool MacroActionList::MoveDown() { return selected_ >= 0 && MoveSelectedTo(selected_ + 1); }
bool MacroActionList::MoveToTop() { return selected_ > 0 && MoveSelectedTo(0); }
bool MacroActionList::MoveToBottom() { return selected_ >= 0 && MoveSelectedTo(Count() - 1); }

bool MacroActionList::DeleteSelected() {
  if (selected_ < 0) return false;
  events_.erase(events_.begin() + selected_);
  selected_ = -1;
  return true;
}

void MacroActionList::DeleteAll() {
  events_.clear();
  selected_ = -1;
}

// With rows A B and nothing selected, at = 1 gives A X B, and X becomes selected. Leaving the
// selection at -1 after the first insertion makes the second one go to index 1, behind it.
int MacroActionList::Insert(const Json::Value& event) {
  if (events_.empty()) {
    events_.push_back(event);
    selected_ = -1;
    return 0;
  }
  const int at = std::max(selected_, 0) + 1;
  events_.insert(events_.begin() + at, event);
  selected_ = at;
  return at;
}

bool MacroActionList::Place(RecordPlace place, Json::Value event, uint16_t delaySinceLast,
                            uint16_t fixedDelay, bool earlierEvents) {
  // Replace keeps the selected row's Action and Delay, copying only Button and Type. It is not
  // held to kMaxMacroActions.
  if (place == RecordPlace::Replace) {
    if (selected_ < 0) return false;
    Json::Value& row = events_[static_cast<size_t>(selected_)];
    row["Button"] = event["Button"];
    row["Type"] = event["Type"];
    return true;
  }
  if (Count() >= kMaxMacroActions) return false;
  if (place != RecordPlace::Append && selected_ < 0) return false;
  int at = Count();
  if (place == RecordPlace::Before) at = selected_;
  if (place == RecordPlace::After) at = selected_ + 1;
  // A row is first only when nothing will come before it. Such a row gets delay 0 and has no
  // earlier row whose delay could be updated; an After placement is never first.
  const bool first = (place == RecordPlace::Append && events_.empty()) ||
                     (place == RecordPlace::Before && at == 0);
  event["Delay"] = std::to_string(first ? 0 : fixedDelay);
  events_.insert(events_.begin() + at, std::move(event));
  // The row in front now waits the time until this event.
  if (!first && earlierEvents) SetDelay(at - 1, delaySinceLast);
  // Before keeps its row selected so that later events go in front of it too; after selects
  // the new row so that later events follow it.
  if (place == RecordPlace::Before) selected_ = at + 1;
  // After and Append select the new row.
  if (place == RecordPlace::After) selected_ = at;
  if (place == RecordPlace::Append) selected_ = at;
  return true;
}

}  // namespace whz
