#include "panels/light_control/light_mode_table.h"

#include <initializer_list>
#include <span>

namespace whz::light_layout {
namespace {

// A row's actions as one letter per group, in the order effect, multicolour, colour, colour
// select, palette, brightness, speed, direction, RGB:
//   E enable, D disable, H disable and hide, V show (enabled state kept), S enable and show,
//   . leave as it is.
using Acts = const char*;

// Direction texts.
constexpr const char* kLeftToRight = "light_set_left_to_right_text";
constexpr const char* kRightToLeft = "light_set_right_to_left_text";
constexpr const char* kClockwise = "light_set_clockwise_text";
constexpr const char* kAnticlockwise = "light_set_anticlockwise_text";
constexpr const char* kUpToDown = "light_set_up_to_down_text";
constexpr const char* kDownToUp = "light_set_down_to_up_text";
constexpr const char* kOutsideIn = "light_set_outside_to_inside_text";
constexpr const char* kInsideOut = "light_set_inside_to_outside_text";

// Extra layouts a row shows (the base of the keyboard's main table hides them).
enum Extra : uint8_t {
  kNoExtra = 0,
  kShowCustom = 1 << 0,  // "lightcustom_layout" and its combo's layout
  kShowZone = 1 << 1,    // the zone-mode combo's layout
};

struct Row {
  std::initializer_list<int> modes;  // empty: every other mode
  Acts acts;
  bool same = false;
  const char* left = nullptr;
  const char* right = nullptr;
  uint8_t extra = kNoExtra;
};

struct Table {
  Acts base;             // the base settings' group actions
  bool hideExtras;       // the base hides the keyboard's custom and zone layouts
  bool baseHidesSame;    // the base hides the same-mode button (rows with "same" show it)
  const char* baseLeft;  // base direction texts (nullptr: left as they are)
  const char* baseRight;
  std::span<const Row> rows;  // the last row (no modes) takes every other mode
};

// Keyboard, main tab.
const Row kKeyboardRows[] = {
    {{1, 2}, "EEEEEEE.."},
    {{3, 27}, "EEEEEEE..", false, kClockwise, kAnticlockwise},
    {{4}, "EDDDDEEDD", true},
    {{5, 26}, "EEEEEEED.", true},
    {{6}, "EEEEEEDD.", true},
    {{7, 8, 9, 10, 13, 15, 21}, "EEEEEEED."},
    {{11}, "EDDDDEEDD"},
    {{12}, "EDDDDEE.D", false, kDownToUp, kUpToDown},
    {{14}, "EEEEEEED."},
    {{16}, "EEEEEEDD."},
    {{17}, "EDDDDEHDD", false, nullptr, nullptr, kShowZone},
    {{18}, "EDDDDED.D", false, kOutsideIn, kInsideOut},
    {{20}, "EDEDEEHH.", false, nullptr, nullptr, kShowCustom},
    {{22, 23}, "EDDDDEED."},
    {{24}, "EDDDDDDD.", true},
    {{}, "EDDDDDDD."},
};

// Mouse (no colour-select or RGB group).
const Row kMouseRows[] = {
    {{0, 5}, "EEE.EEE.."},
    {{1}, "EDD.DEED.", true},
    {{2}, "EEE.EEE..", true},
    {{3}, "EDE.EEDD.", true},
    {{4}, "EEE.EEED.", true},
    {{6, 7}, "EDD.DEED."},
    {{8}, "EDD.DDDD.", true},
    {{}, "EDD.DDDD."},
};

// Mouse pad and headset: the mouse's table, except that mode 2 disables the direction and
// modes 5, 6 and 7 take the last row.
const Row kRingRows[] = {
    {{0}, "EEE.EEE.."},
    {{1}, "EDD.DEED.", true},
    {{2}, "EEE.EEED.", true},
    {{3}, "EDE.EEDD.", true},
    {{4}, "EEE.EEED.", true},
    {{8}, "EDD.DDDD.", true},
    {{}, "EDD.DDDD."},
};

const Row kKind5Rows[] = {
    {{0, 2, 3}, "EEE.EEE.."},
    {{1}, "EDE.EED.."},
    {{4}, "EDD.DEE.."},
    {{}, "EDD.DDD.."},
};

// The keyboard's logo and strip tabs.
const Row kZoneTabRows[] = {
    {{0}, "EEE.EEEE.", true},
    {{1, 2, 3}, "EEE.EEED.", true},
    {{4}, "EEE.EEDD.", true},
    {{5}, "EDD.DDDDD", true},
    {{}, "EDD.DDDD."},
};

// The keyboard's base texts: "deng_FXL_check" right to left, "deng_FXR_check" left to right.
const Table kKeyboardTable{"......VSE", true, true, kRightToLeft, kLeftToRight, kKeyboardRows};
const Table kMouseTable{".......E.", false, true, nullptr, nullptr, kMouseRows};
const Table kRingTable{".......E.", false, true, nullptr, nullptr, kRingRows};
const Table kKind5Table{".........", false, false, nullptr, nullptr, kKind5Rows};
const Table kZoneTabTable{"......VSE", false, true, nullptr, nullptr, kZoneTabRows};

const Table* TableFor(int layoutKind, bool logoOrStrip) {
  if (logoOrStrip) return layoutKind == 1 ? &kZoneTabTable : nullptr;
  switch (layoutKind) {
    case 1: return &kKeyboardTable;
    case 2: return &kMouseTable;
    case 3:
    case 4:
    case 7: return &kRingTable;
    case 5: return &kKind5Table;
    default: return nullptr;
  }
}

// The groups the letters of a row stand for.
constexpr Control kGroups[] = {kEffect,     kMultiColour, kColour,    kColourSelect, kPalette,
                               kBrightness, kSpeed,       kDirection, kRgb};

void Apply(Acts acts, ModeLayout& layout) {
  for (size_t g = 0; g < std::size(kGroups) && acts[g] != '\0'; ++g) {
    ControlState& c = layout.controls[kGroups[g]];
    switch (acts[g]) {
      case 'E': c.enabled = true; break;
      case 'D': c.enabled = false; break;
      case 'H': c.enabled = false; c.visible = false; break;
      case 'V': c.visible = true; break;
      case 'S': c.enabled = true; c.visible = true; break;
      default: break;
    }
  }
}

const Row& RowFor(const Table& table, int mode) {
  for (const Row& row : table.rows) {
    if (row.modes.size() == 0) return row;
    for (int m : row.modes)
      if (m == mode) return row;
  }
  return table.rows.back();
}

}  // namespace

ModeLayout LayoutFor(int layoutKind, bool logoOrStrip, int mode) {
  ModeLayout layout;
  const Table* table = TableFor(layoutKind, logoOrStrip);
  if (table == nullptr) return layout;
  Apply(table->base, layout);
  if (table->hideExtras) {
    for (Control c : {kCustomLayout, kCustomCombo, kZoneCombo}) layout.controls[c].visible = false;
  }
  if (table->baseLeft != nullptr) layout.leftText = table->baseLeft;
  if (table->baseRight != nullptr) layout.rightText = table->baseRight;
  if (table->baseHidesSame) layout.sameMode = false;

  const Row& row = RowFor(*table, mode);
  Apply(row.acts, layout);
  if (row.same) layout.sameMode = true;
  if (row.left != nullptr) layout.leftText = row.left;
  if (row.right != nullptr) layout.rightText = row.right;
  if ((row.extra & kShowCustom) != 0) {
    layout.controls[kCustomLayout].visible = true;
    layout.controls[kCustomCombo].visible = true;
  }
  if ((row.extra & kShowZone) != 0) layout.controls[kZoneCombo].visible = true;
  return layout;
}

}  // namespace whz::light_layout
