#pragma once
// The mouse actions of a macro: one table of the button presses and releases, the four moves
// and the wheel, with the message that the input hook reports for each, the event kind and
// code the device plays, and the language key of its name. The macro editor inserts from it,
// the recorder translates hook messages through it and both name the rows they show with it.

#include <array>
#include <cstdint>
#include <string>

#include <json/value.h>

namespace whz {

struct MouseEventRow {
  uint32_t message;  // the hook's message (0x004 / 0x005 for the horizontal / vertical moves)
  uint8_t kind;      // the key-table kind byte of the action
  uint8_t code;      // "Button" of a button event (0 for moves: the distance goes there)
  uint8_t flag;      // "Type" with bit 7 set for a press ("down")
  const char* name;  // language key
};

inline constexpr int kMouseButtonRows = 10;  // rows 0..9: the five buttons, press then release
inline constexpr int kMouseMoveFirstRow = 10;  // rows 10..13: left, right, up, down
inline constexpr uint32_t kMouseMoveMessage = 0x200;  // InsertMouseAction's message for a move

inline constexpr std::array<MouseEventRow, 15> kMouseEventTable = {{
    {0x201, 0x10, 0x01, 0x81, "mouse_key_left"},
    {0x202, 0x10, 0x01, 0x01, "mouse_key_left"},
    {0x204, 0x10, 0x02, 0x81, "mouse_key_right"},
    {0x205, 0x10, 0x02, 0x01, "mouse_key_right"},
    {0x207, 0x10, 0x04, 0x81, "mouse_key_middle"},
    {0x208, 0x10, 0x04, 0x01, "mouse_key_middle"},
    {0x20B, 0x10, 0x10, 0x81, "mouse_key_forward"},
    {0x20C, 0x10, 0x10, 0x01, "mouse_key_forward"},
    {0x20B, 0x10, 0x08, 0x81, "mouse_key_back"},
    {0x20C, 0x10, 0x08, 0x01, "mouse_key_back"},
    {0x004, 0x15, 0, 0x84, "mouse_move_to_left_text"},
    {0x004, 0x15, 0, 0x04, "mouse_move_to_right_text"},
    {0x005, 0x15, 0, 0x85, "mouse_move_to_up_text"},
    {0x005, 0x15, 0, 0x05, "mouse_move_to_down_text"},
    {0x20A, 0x12, 0, 0x00, "mouse_cursor_text"},
}};

// The row an insertion asks for: a button message (0x201..0x208; 0x20B / 0x20C with variant 0
// forward, 1 back) or a move (kMouseMoveMessage, variant 0 left, 1 right, 2 up, 3 down);
// -1 for anything else.
int MouseInsertRow(uint32_t message, int variant);

// The row of a recorded button: rows 0..5 by message; an extra button (0x20B / 0x20C) by its
// number, 2 forward and 1 back; -1 for anything else.
int MouseRecordRow(uint32_t message, uint32_t extraButton);

// The event of a row: "Action" from bit 7 of the flag, "Button" the code (or distance for a
// move), "Type" the flag without bit 7, "Delay" the decimal text of delay.
Json::Value MouseRowEvent(int row, int button, uint16_t delay);

// The language key naming a mouse event (Type 1 by its code, Types 4 and 5 by direction);
// "" when no row matches.
std::string MouseEventName(int type, int button, bool down);

}  // namespace whz
