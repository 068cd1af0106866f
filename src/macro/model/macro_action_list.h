#pragma once
// The actions of the macro being edited, with the selected row: the editor's moves, deletes
// and insertions, and the recorder's placements, on plain event objects. The page shows it
// row by row; saving writes Events() as the macro's "Events".

#include <cstdint>
#include <string>
#include <vector>

#include <json/value.h>

namespace whz {

// Where recorded events go (the recording modes of the input hook).
enum class RecordPlace { Append, Before, After, Replace };

inline constexpr int kMaxMacroActions = 2000;  // a recording adds nothing beyond this

class MacroActionList {
 public:
  // The events of a stored macro; entries that are not objects are left out. No selection.
  void Load(const Json::Value& events);
  int Count() const { return static_cast<int>(events_.size()); }
  const Json::Value& At(int index) const { return events_[static_cast<size_t>(index)]; }
  // The "Events" array.
  Json::Value Events() const;

  int Selected() const { return selected_; }
  // Selects index; anything outside the rows clears the selection.
  void Select(int index);

  // The delay of row index, clamped to 0..65535, stored as decimal text.
  void SetDelay(int index, int64_t delay);
  uint16_t Delay(int index) const;

  // Moves of the selected row; false (nothing changes) without a selection or when the row
  // is already at that end. The moved row stays selected.
  bool MoveUp();
  bool MoveDown();
  bool MoveToTop();
  bool MoveToBottom();
  // Removes the selected row (the selection clears); false without one.
  bool DeleteSelected();
  void DeleteAll();

  // An inserted action: at 0 in an empty list (leaving nothing selected, so that a click's
  // release lands after its press), else after the selected row (row 0 without one), which
  // becomes the selection. The index it went to.
  int Insert(const Json::Value& event);

  // A recorded event. delaySinceLast is the time since the previous recorded event (or the
  // start); fixedDelay the delay that fixed-delay recording gives every event (0 otherwise);
  // earlierEvents whether this panel recorded before. False when dropped (the list is full,
  // or before, after and replace have no selected row).
  bool Place(RecordPlace place, Json::Value event, uint16_t delaySinceLast, uint16_t fixedDelay,
             bool earlierEvents);

 private:
  bool MoveSelectedTo(int to);

  std::vector<Json::Value> events_;
  int selected_ = -1;
};

}  // namespace whz
