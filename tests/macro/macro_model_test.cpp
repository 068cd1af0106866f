// The macro editor's model without a window: the action list's edits, the recorder's
// translation and placement of hook events in every delay mode and insert position, and the
// renumbering of key bindings when a macro goes.

#include <gtest/gtest.h>

#include "macro/model/macro_action_list.h"
#include "macro/model/macro_bindings.h"
#include "macro/model/macro_recorder.h"
#include "macro/model/mouse_event_table.h"
#include "profile/json_access.h"
#include "profile/macro_files.h"
#include "small_key_table.h"

namespace whz {
namespace {

// Builds a stored action row as the macro files hold it: Button and Type as numbers, Delay as
// text. The default delay "7" lets tests see which rows a recording left untouched.
Json::Value Event(int button, const char* action = "down", int type = kEventKey, const char* delay = "7") {
  Json::Value e(Json::objectValue);
  e["Action"] = action;
  e["Button"] = button;
  e["Type"] = type;
  e["Delay"] = delay;
  return e;
}

// The list A B C D (buttons 1..4) with row selected.
MacroActionList Abcd(int selected) {
  Json::Value events(Json::arrayValue);
  for (int b = 1; b <= 4; ++b) events.append(Event(b));
  MacroActionList list;
  // Load copies the events in, and Select then marks a row; -1 means nothing is selected.
  list.Load(events);
  list.Select(selected);
  return list;
}

// Reads each row's Button in order, so a test can compare the list's whole order at once.
std::vector<int> Buttons(const MacroActionList& list) {
  std::vector<int> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(static_cast<int>(GetInt(list.At(i), "Button")));
  return out;
}

// Delay(i) returns the row's delay as a number, while the row itself keeps it as text.
std::vector<int> Delays(const MacroActionList& list) {
  std::vector<int> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(list.Delay(i));
  return out;
}

TEST(MacroActionListTest, MovesAndDeletesOfTheSelectedRow) {
  enum Op { Up, Down, Top, Bottom, Delete, DeleteAll };
  struct Case {
    Op op;
    int selected;
    bool changed;
    std::vector<int> order;
    int selectedAfter;
  };
  // Each case gives the operation, the row selected before, whether the call reports a change, the
  // buttons after, and the selection after. A move at the list's edge, or with nothing selected,
  // returns false and changes nothing. A move takes the selection along with the row, while a
  // delete clears it to -1.
  const Case cases[] = {
      {Up, 0, false, {1, 2, 3, 4}, 0},       {Up, 2, true, {1, 3, 2, 4}, 1},
      {Down, 3, false, {1, 2, 3, 4}, 3},     {Down, 1, true, {1, 3, 2, 4}, 2},
      {Top, 0, false, {1, 2, 3, 4}, 0},      {Top, 2, true, {3, 1, 2, 4}, 0},
      {Bottom, 3, false, {1, 2, 3, 4}, 3},   {Bottom, 1, true, {1, 3, 4, 2}, 3},
      {Up, -1, false, {1, 2, 3, 4}, -1},     {Bottom, -1, false, {1, 2, 3, 4}, -1},
      {Delete, 2, true, {1, 2, 4}, -1},      {Delete, -1, false, {1, 2, 3, 4}, -1},
      {DeleteAll, 1, true, {}, -1},
  };
  for (const Case& c : cases) {
    MacroActionList list = Abcd(c.selected);
    // DeleteAll returns nothing, so its case relies on this starting value for the expected true.
    bool changed = true;
    switch (c.op) {
      case Up: changed = list.MoveUp(); break;
      case Down: changed = list.MoveDown(); break;
      case Top: changed = list.MoveToTop(); break;
      case Bottom: changed = list.MoveToBottom(); break;
      case Delete: changed = list.DeleteSelected(); break;
      case DeleteAll: list.DeleteAll(); break;
    }
    SCOPED_TRACE(testing::Message() << "op " << c.op << " on row " << c.selected);
    EXPECT_EQ(changed, c.changed);
    EXPECT_EQ(Buttons(list), c.order);
    EXPECT_EQ(list.Selected(), c.selectedAfter);
  }
}

TEST(MacroActionListTest, InsertionsGoAfterTheSelectionAndAClickPairKeepsItsOrder) {
  MacroActionList list;
  // Into an empty list: nothing is selected afterwards, so the release follows the press.
  EXPECT_EQ(list.Insert(MouseRowEvent(0, 1, 0)), 0);
  EXPECT_EQ(list.Selected(), -1);
  EXPECT_EQ(list.Insert(MouseRowEvent(1, 1, 0)), 1);
  EXPECT_EQ(GetString(list.At(0), "Action"), "down");
  EXPECT_EQ(GetString(list.At(1), "Action"), "up");
  // With a selection: right after it, and the new row becomes the selection.
  list = Abcd(1);
  // Row 1 is selected, so the new row goes to index 2 and pushes 3 and 4 down.
  EXPECT_EQ(list.Insert(Event(9)), 2);
  EXPECT_EQ(Buttons(list), (std::vector<int>{1, 2, 9, 3, 4}));
  EXPECT_EQ(list.Selected(), 2);
  // Without one: after row 0.
  list = Abcd(-1);
  EXPECT_EQ(list.Insert(Event(9)), 1);
}

TEST(MacroActionListTest, DelaysAreKeptToTheirRangeAndStoredAsText) {
  MacroActionList list = Abcd(-1);
  // Each pair maps a typed value to the stored one: negatives become 0, and anything above 65535
  // becomes 65535, so 999999 is stored as 65535.
  const std::pair<int64_t, int> cases[] = {{-5, 0}, {0, 0}, {65535, 65535}, {65536, 65535}, {999999, 65535}, {12, 12}};
  for (const auto& [typed, stored] : cases) {
    list.SetDelay(0, typed);
    EXPECT_EQ(list.Delay(0), stored) << typed;
    // The row holds the clamped delay as a decimal string, matching how the files store Delay.
    EXPECT_EQ(list.At(0)["Delay"], Json::Value(std::to_string(stored)));
  }
  // Entries of a stored file that are not objects are left out.
  Json::Value events(Json::arrayValue);
  events.append(7);
  events.append(Event(1));
  events.append("x");
  list.Load(events);
  // Of the three entries only the object survives, so the count is 1.
  EXPECT_EQ(list.Count(), 1);
}

TEST(MouseEventTableTest, InsertAndRecordRowsAndNames) {
  // MouseInsertRow maps a message and its sub-index to a row of the table the insert buttons use.
  // It gives -1 when the sub-index is past the message's rows or the message has no rows.
  EXPECT_EQ(MouseInsertRow(0x201, 0), 0);
  EXPECT_EQ(MouseInsertRow(0x20C, 0), 7);  // forward release
  EXPECT_EQ(MouseInsertRow(0x20B, 1), 8);  // back press
  // The move message has rows only up to sub-index 3: 3 gives 13 and 4 gives -1.
  EXPECT_EQ(MouseInsertRow(kMouseMoveMessage, 3), 13);
  EXPECT_EQ(MouseInsertRow(kMouseMoveMessage, 4), -1);
  EXPECT_EQ(MouseInsertRow(0x20A, 0), -1);
  // MouseRecordRow does the same for the table used while recording, with the same -1 for no row.
  EXPECT_EQ(MouseRecordRow(0x20B, 2), 6);
  EXPECT_EQ(MouseRecordRow(0x20C, 1), 9);
  EXPECT_EQ(MouseRecordRow(0x20B, 3), -1);
  EXPECT_EQ(MouseRecordRow(0x205, 0), 3);
  // Row 12 is a Y move; its amount 40 lands in Button and its delay is stored as text.
  const Json::Value move = MouseRowEvent(12, 40, 5);
  EXPECT_EQ(move["Action"].asString(), "down");
  EXPECT_EQ(move["Type"].asInt(), kEventMoveY);
  EXPECT_EQ(move["Button"].asInt(), 40);
  EXPECT_EQ(move["Delay"].asString(), "5");
  // A move's direction is carried by Action: for a Y move a press names up, and for an X move a
  // release names right.
  EXPECT_EQ(MouseEventName(kEventMoveY, 40, true), "mouse_move_to_up_text");
  EXPECT_EQ(MouseEventName(kEventMoveX, 3, false), "mouse_move_to_right_text");
  EXPECT_EQ(MouseEventName(kEventMouseButton, 0x08, false), "mouse_key_back");
  // A button bit with no name gives an empty string.
  EXPECT_EQ(MouseEventName(kEventMouseButton, 0x40, true), "");
}

using test::SmallKeyTable;

// Key and Mouse shorten the shared record builders; Mouse leaves the position at 0, 0.
HookKeyRecord Key(uint32_t scan, bool press, bool extended = false) { return test::KeyRecord(scan, press, extended); }

HookMouseRecord Mouse(uint32_t message, uint32_t xbutton = 0) { return test::MouseRecord(message, 0, 0, xbutton); }

TEST(MacroRecorderTest, KeysBecomeEventsOnceEachAndOnlyWhileRecording) {
  SmallKeyTable table;
  MacroRecorder recorder;
  // KeyEvent returns an event only between Begin and End; before Begin it returns nothing.
  EXPECT_FALSE(recorder.KeyEvent(Key(0x1E, true), &table)) << "not recording";
  recorder.Begin(DelayMode::Recorded, 0, 0);
  const auto a = recorder.KeyEvent(Key(0x1E, true), &table);
  ASSERT_TRUE(a);
  EXPECT_EQ((*a)["Type"].asInt(), kEventKey);
  // The small table turns scan code 0x1E into usage 4.
  EXPECT_EQ((*a)["Button"].asInt(), 4);
  EXPECT_EQ((*a)["Action"].asString(), "down");
  // A second press with no release in between is dropped, so a held key records once.
  EXPECT_FALSE(recorder.KeyEvent(Key(0x1E, true), &table)) << "auto-repeat";
  EXPECT_TRUE(recorder.KeyEvent(Key(0x1E, false), &table));
  EXPECT_TRUE(recorder.KeyEvent(Key(0x1E, true), &table)) << "a new press after the release";
  const auto shift = recorder.KeyEvent(Key(0x2A, true), &table);
  ASSERT_TRUE(shift);
  // 0x2A becomes a modifier row with button 2, not a key row.
  EXPECT_EQ((*shift)["Type"].asInt(), kEventModifier);
  EXPECT_EQ((*shift)["Button"].asInt(), 2);
  EXPECT_FALSE(recorder.KeyEvent(Key(0x1D, true, false), &table)) << "left ctrl has no row here";
  // With the extended flag the lookup picks a row the table does have.
  EXPECT_TRUE(recorder.KeyEvent(Key(0x1D, true, true), &table));
  EXPECT_FALSE(recorder.KeyEvent(Key(0x1E, true), nullptr)) << "no key table";
  // A key held at the stop records at the next start.
  recorder.Begin(DelayMode::Recorded, 0, 0);
  // The key pressed above was never released, yet its press records again, because Begin forgets
  // which keys are held.
  EXPECT_TRUE(recorder.KeyEvent(Key(0x1D, true, true), &table));
  // After End every event is dropped.
  recorder.End();
  EXPECT_FALSE(recorder.KeyEvent(Key(0x30, true), &table));
}

TEST(MacroRecorderTest, ButtonsBecomeEventsAndRepeatsAreDropped) {
  MacroRecorder recorder;
  recorder.Begin(DelayMode::None, 0, 0);
  // Mouse buttons need no key table; the left press becomes a button row with button 1.
  const auto left = recorder.MouseEvent(Mouse(kHookLeftDown));
  ASSERT_TRUE(left);
  EXPECT_EQ((*left)["Type"].asInt(), kEventMouseButton);
  EXPECT_EQ((*left)["Button"].asInt(), 1);
  EXPECT_FALSE(recorder.MouseEvent(Mouse(kHookLeftDown)));
  // For X-button messages the xbutton value picks the bit: 2 gives 0x10, 1 gives 0x08, and 3 gives
  // no event.
  const auto forward = recorder.MouseEvent(Mouse(kHookXDown, 2));
  ASSERT_TRUE(forward);
  EXPECT_EQ((*forward)["Button"].asInt(), 0x10);
  const auto back = recorder.MouseEvent(Mouse(kHookXUp, 1));
  ASSERT_TRUE(back);
  EXPECT_EQ((*back)["Button"].asInt(), 0x08);
  EXPECT_EQ((*back)["Action"].asString(), "up");
  EXPECT_FALSE(recorder.MouseEvent(Mouse(kHookXDown, 3)));
  // The memory starts empty at each start.
  recorder.Begin(DelayMode::None, 0, 0);
  // xbutton 3 still gives nothing, but the left press, held when the first recording ended,
  // records again.
  EXPECT_TRUE(recorder.MouseEvent(Mouse(kHookXDown, 3)) == std::nullopt);
  EXPECT_TRUE(recorder.MouseEvent(Mouse(kHookLeftDown)));
}

TEST(MacroRecorderTest, PlacementAndDelaysInEveryModeAndPosition) {
  // The list X Y with Y selected; A pressed at 100 ms and released at 250 ms after the start.
  struct Case {
    DelayMode mode;
    int64_t fixed;
    RecordPlace place;
    std::vector<int> order;  // buttons; A is 4
    std::vector<int> delays;
    int selected;
  };
  // Each case gives the delay mode, the fixed delay and the place, then the buttons, delays and
  // selection expected. In Recorded mode the press takes the 150 ms gap to its release (1250 -
  // 1100) and the last row waits 0. Fixed clamps its value into 0..65535, so 70000 gives 65535 and
  // -20 gives 0. Before puts both rows ahead of Y. Replace writes A over Y both times and keeps
  // Y's delay of 7.
  const Case cases[] = {
      {DelayMode::Recorded, 0, RecordPlace::Append, {1, 2, 4, 4}, {7, 7, 150, 0}, 3},
      {DelayMode::Recorded, 0, RecordPlace::Before, {1, 4, 4, 2}, {7, 150, 0, 7}, 3},
      {DelayMode::Recorded, 0, RecordPlace::After, {1, 2, 4, 4}, {7, 7, 150, 0}, 3},
      {DelayMode::Fixed, 70000, RecordPlace::Append, {1, 2, 4, 4}, {7, 7, 65535, 65535}, 3},
      {DelayMode::Fixed, -20, RecordPlace::After, {1, 2, 4, 4}, {7, 7, 0, 0}, 3},
      {DelayMode::None, 0, RecordPlace::Before, {1, 4, 4, 2}, {7, 0, 0, 7}, 3},
      {DelayMode::Recorded, 0, RecordPlace::Replace, {1, 4}, {7, 7}, 1},
  };
  SmallKeyTable table;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(c.mode) << " place " << static_cast<int>(c.place));
    Json::Value events(Json::arrayValue);
    events.append(Event(1));
    events.append(Event(2, "up"));
    MacroActionList list;
    list.Load(events);
    list.Select(1);
    MacroRecorder recorder;
    // Begin takes the mode, the fixed delay and the start time 1000. In every case the loaded rows
    // X and Y keep their 7, so the 100 ms from start to press go to no row.
    recorder.Begin(c.mode, c.fixed, 1000);
    for (auto [press, at] : {std::pair{true, 1100}, std::pair{false, 1250}}) {
      auto event = recorder.KeyEvent(Key(0x1E, press), &table);
      ASSERT_TRUE(event);
      // Place puts the event into the list at the given clock time in ms.
      ASSERT_TRUE(recorder.Place(list, c.place, *event, static_cast<uint64_t>(at)));
    }
    EXPECT_EQ(Buttons(list), c.order);
    EXPECT_EQ(Delays(list), c.delays);
    EXPECT_EQ(list.Selected(), c.selected);
    if (c.place == RecordPlace::Replace) {
      EXPECT_EQ(GetString(list.At(1), "Action"), "up") << "the replaced row keeps its direction";
      EXPECT_EQ(GetInt(list.At(1), "Type"), kEventKey);
    }
  }
}

TEST(MacroRecorderTest, ASecondRecordingTimesTheGapFromItsStartAndFirstRowsWaitNothing) {
  SmallKeyTable table;
  MacroActionList list;
  MacroRecorder recorder;
  recorder.Begin(DelayMode::Recorded, 0, 0);
  // The 40 ms from Begin go to no row, since the list has nothing before this event. The new row
  // waits 0 until a later one arrives.
  ASSERT_TRUE(recorder.Place(list, RecordPlace::Append, *recorder.KeyEvent(Key(0x1E, true), &table), 40));
  EXPECT_EQ(Delays(list), (std::vector<int>{0}));
  recorder.End();
  recorder.Begin(DelayMode::Recorded, 0, 5000);
  ASSERT_TRUE(recorder.Place(list, RecordPlace::Append, *recorder.KeyEvent(Key(0x30, true), &table), 5300));
  // The row from the first recording now waits 300 ms, the gap from the second Begin at 5000 to
  // the event at 5300.
  EXPECT_EQ(Delays(list), (std::vector<int>{300, 0}));
  // The gap is kept to 65535 ms.
  ASSERT_TRUE(recorder.Place(list, RecordPlace::Append, *recorder.KeyEvent(Key(0x30, false), &table), 200000));
  // 200000 - 5300 = 194700 ms, which is kept to 65535.
  EXPECT_EQ(Delays(list), (std::vector<int>{300, 65535, 0}));
}

TEST(MacroRecorderTest, StampedEventsAreTimedByTheirStamps) {
  SmallKeyTable table;
  MacroActionList list;
  MacroRecorder recorder;
  recorder.Begin(DelayMode::Recorded, 0, 0);
  // Delivered late and together, stamped 120 and 45 ms apart (the stamp wraps on the way).
  const uint32_t first = 0xFFFFFFF0u;
  for (auto [scan, stamp] : {std::pair{0x1Eu, first}, std::pair{0x30u, first + 120}, std::pair{0x2Au, first + 165}}) {
    ASSERT_TRUE(recorder.Place(list, RecordPlace::Append, *recorder.KeyEvent(Key(scan, true), &table), 500, stamp));
  }
  EXPECT_EQ(Delays(list), (std::vector<int>{120, 45, 0}));
  // Without stamps the clock counts.
  ASSERT_TRUE(recorder.Place(list, RecordPlace::Append, *recorder.KeyEvent(Key(0x1E, false), &table), 530));
  // The unstamped release is timed from the stamped rows' clock time 500: 530 - 500 = 30, set on
  // row 2.
  EXPECT_EQ(list.Delay(2), 30);
}

TEST(MacroRecorderTest, TheKeyboardKeyTableNamesRecordedKeys) {
  // After clearing any table a test set, RecordKeyTable still returns one, which the asserts below
  // use.
  SetRecordKeyTable(nullptr);
  const IRecordKeyTable* keys = RecordKeyTable();
  ASSERT_NE(keys, nullptr);
  const auto a = keys->FindByScanCode(0x1E, false);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->usage, 4);
  EXPECT_EQ(keys->UsageName(4), a->name);
  // Right Ctrl has no usage of its own: it is modifier bit 0x10, named by ModifierName.
  const auto rctrl = keys->FindByScanCode(0x1D, true);
  ASSERT_TRUE(rctrl);
  EXPECT_EQ(rctrl->usage, 0);
  EXPECT_EQ(rctrl->modifier, 0x10);
  EXPECT_EQ(keys->ModifierName(0x10), rctrl->name);
  // Scan code 0x7F with the extended flag has no entry.
  EXPECT_FALSE(keys->FindByScanCode(0x7F, true));
  MacroRecorder recorder;
  recorder.Begin(DelayMode::None, 0, 0);
  const auto shift = recorder.KeyEvent(Key(0x2A, true), keys);
  ASSERT_TRUE(shift);
  EXPECT_EQ((*shift)["Type"].asInt(), kEventModifier);
  EXPECT_EQ((*shift)["Button"].asInt(), 2);
}

TEST(MacroRecorderTest, DroppedEvents) {
  SmallKeyTable table;
  MacroRecorder recorder;
  recorder.Begin(DelayMode::None, 0, 0);
  MacroActionList list = Abcd(-1);
  for (RecordPlace place : {RecordPlace::Before, RecordPlace::After, RecordPlace::Replace}) {
    // Before, After and Replace need a selected row, so each returns false when nothing is
    // selected.
    EXPECT_FALSE(recorder.Place(list, place, Event(9), 0)) << "nothing selected";
  }
  Json::Value full(Json::arrayValue);
  for (int i = 0; i < kMaxMacroActions; ++i) full.append(Event(1));
  list.Load(full);
  // A full list refuses even an append and keeps its count.
  EXPECT_FALSE(recorder.Place(list, RecordPlace::Append, Event(9), 0)) << "the 2001st row";
  EXPECT_EQ(list.Count(), kMaxMacroActions);
}

TEST(MacroBindingsTest, DeletingAMacroUnbindsItsKeysAndRenumbersLaterOnes) {
  // Each KeyFunction here lists the function type first, then the macro index for the macro types.
  const KeyFunction factory{0x10, 1, 0};
  std::vector<KeyAssignment> keys;
  // Keys 0..3 play macros 0..3, each with keyIndex 7 and the factory function as its defaults.
  for (uint8_t macro : {0, 1, 2, 3}) keys.push_back({macro, {kMacroPlayType, macro, 0}, 7, factory});
  keys.push_back({9, {kMacroRepeatPlayType, 3, 2}, 9, factory});
  keys.push_back({10, {0x20, 1, 0}, 10, factory});  // a plain key with parameter 1 = 1
  ASSERT_TRUE(HasMacroBinding(keys, 1));
  // Dropping macro 1 sends its key back to its defaults while keeping its keyIndex. Keys for
  // macros above 1 move down by one, macro 0 stays, and a plain key whose parameter happens to be
  // 1 is left alone.
  ASSERT_TRUE(DropMacroBinding(keys, 1));
  EXPECT_EQ(keys[0].current, (KeyFunction{kMacroPlayType, 0, 0}));
  EXPECT_EQ(keys[1].current, factory);
  EXPECT_EQ(keys[1].keyIndex, 7);
  EXPECT_EQ(keys[2].current, (KeyFunction{kMacroPlayType, 1, 0}));
  EXPECT_EQ(keys[3].current, (KeyFunction{kMacroPlayType, 2, 0}));
  // The repeat-play binding is renumbered from 3 to 2 and keeps its second parameter 2.
  EXPECT_EQ(keys[4].current, (KeyFunction{kMacroRepeatPlayType, 2, 2}));
  EXPECT_EQ(keys[5].current, (KeyFunction{0x20, 1, 0}));
  // No key refers to macro 3 after the renumbering, and dropping an unbound index returns false.
  EXPECT_FALSE(HasMacroBinding(keys, 3));
  EXPECT_FALSE(DropMacroBinding(keys, 5));
}

}  // namespace
}  // namespace whz
