/*
 * Holds the static key and function tables behind key labels and key capture, with span accessors
 * and the searches over them. Each row pairs a language key with a function made of type, p1 and
 * p2. Keyboard rows also carry a scan value and an extended flag, which FindCaptureRow matches.
 * FindKeyboardRow and FindRow compare p1 and p2, and FindKeyboardRow can also compare type. Every
 * search returns the first matching index, or -1 when nothing matches.
 */
#include "devices/keys/key_tables.h"

#include <array>

namespace whz::keys {
namespace {

// There are 142 rows, indexed as the trailing comments show. Rows 0-7 each set one bit of p1 with
// p2 at 0, and rows 8-113 have p1 at 0 with a distinct p2. KeyboardText's joining relies on this
// split. From row 113 on, the scan is kNoScan. Some parameter pairs repeat under other types, such
// as {0x01, 0x00} in rows 0, 132 and 140, so row order decides untyped matches.
constexpr KeyboardRow kKeyboard[] = {
    {"keyboard_key_LCtrl", 0xA2, 0x1D, false, {0x20, 0x01, 0x00}},  // 0
    {"keyboard_key_LShift", 0xA0, 0x2A, false, {0x20, 0x02, 0x00}},  // 1
    {"keyboard_key_LAlt", 0xA4, 0x38, false, {0x20, 0x04, 0x00}},  // 2
    {"keyboard_key_LWin", 0x5B, 0x5B, true, {0x20, 0x08, 0x00}},  // 3
    {"keyboard_key_RCtrl", 0xA3, 0x1D, true, {0x20, 0x10, 0x00}},  // 4
    {"keyboard_key_RShift", 0xA1, 0x36, true, {0x20, 0x20, 0x00}},  // 5
    {"keyboard_key_RAlt", 0xA5, 0x38, true, {0x20, 0x40, 0x00}},  // 6
    {"keyboard_key_RWin", 0x5C, 0x5C, true, {0x20, 0x80, 0x00}},  // 7
    {"keyboard_key_A", 0x41, 0x1E, false, {0x20, 0x00, 0x04}},  // 8
    {"keyboard_key_B", 0x42, 0x30, false, {0x20, 0x00, 0x05}},  // 9
    {"keyboard_key_C", 0x43, 0x2E, false, {0x20, 0x00, 0x06}},  // 10
    {"keyboard_key_D", 0x44, 0x20, false, {0x20, 0x00, 0x07}},  // 11
    {"keyboard_key_E", 0x45, 0x12, false, {0x20, 0x00, 0x08}},  // 12
    {"keyboard_key_F", 0x46, 0x21, false, {0x20, 0x00, 0x09}},  // 13
    {"keyboard_key_G", 0x47, 0x22, false, {0x20, 0x00, 0x0A}},  // 14
    {"keyboard_key_H", 0x48, 0x23, false, {0x20, 0x00, 0x0B}},  // 15
    {"keyboard_key_I", 0x49, 0x17, false, {0x20, 0x00, 0x0C}},  // 16
    {"keyboard_key_J", 0x4A, 0x24, false, {0x20, 0x00, 0x0D}},  // 17
    {"keyboard_key_K", 0x4B, 0x25, false, {0x20, 0x00, 0x0E}},  // 18
    {"keyboard_key_L", 0x4C, 0x26, false, {0x20, 0x00, 0x0F}},  // 19
    {"keyboard_key_M", 0x4D, 0x32, false, {0x20, 0x00, 0x10}},  // 20
    {"keyboard_key_N", 0x4E, 0x31, false, {0x20, 0x00, 0x11}},  // 21
    {"keyboard_key_O", 0x4F, 0x18, false, {0x20, 0x00, 0x12}},  // 22
    {"keyboard_key_P", 0x50, 0x19, false, {0x20, 0x00, 0x13}},  // 23
    {"keyboard_key_Q", 0x51, 0x10, false, {0x20, 0x00, 0x14}},  // 24
    {"keyboard_key_R", 0x52, 0x13, false, {0x20, 0x00, 0x15}},  // 25
    {"keyboard_key_S", 0x53, 0x1F, false, {0x20, 0x00, 0x16}},  // 26
    {"keyboard_key_T", 0x54, 0x14, false, {0x20, 0x00, 0x17}},  // 27
    {"keyboard_key_U", 0x55, 0x16, false, {0x20, 0x00, 0x18}},  // 28
    {"keyboard_key_V", 0x56, 0x2F, false, {0x20, 0x00, 0x19}},  // 29
    {"keyboard_key_W", 0x57, 0x11, false, {0x20, 0x00, 0x1A}},  // 30
    {"keyboard_key_X", 0x58, 0x2D, false, {0x20, 0x00, 0x1B}},  // 31
    {"keyboard_key_Y", 0x59, 0x15, false, {0x20, 0x00, 0x1C}},  // 32
    {"keyboard_key_Z", 0x5A, 0x2C, false, {0x20, 0x00, 0x1D}},  // 33
    {"keyboard_key_1", 0x31, 0x02, false, {0x20, 0x00, 0x1E}},  // 34
    {"keyboard_key_2", 0x32, 0x03, false, {0x20, 0x00, 0x1F}},  // 35
    {"keyboard_key_3", 0x33, 0x04, false, {0x20, 0x00, 0x20}},  // 36
    {"keyboard_key_4", 0x34, 0x05, false, {0x20, 0x00, 0x21}},  // 37
    {"keyboard_key_5", 0x35, 0x06, false, {0x20, 0x00, 0x22}},  // 38
    {"keyboard_key_6", 0x36, 0x07, false, {0x20, 0x00, 0x23}},  // 39
    {"keyboard_key_7", 0x37, 0x08, false, {0x20, 0x00, 0x24}},  // 40
    {"keyboard_key_8", 0x38, 0x09, false, {0x20, 0x00, 0x25}},  // 41
    {"keyboard_key_9", 0x39, 0x0A, false, {0x20, 0x00, 0x26}},  // 42
    {"keyboard_key_0", 0x30, 0x0B, false, {0x20, 0x00, 0x27}},  // 43
    {"keyboard_key_Enter", 0x0D, 0x1C, false, {0x20, 0x00, 0x28}},  // 44
    {"keyboard_key_Esc", 0x1B, 0x01, false, {0x20, 0x00, 0x29}},  // 45
    {"keyboard_key_BackSpace", 0x08, 0x0E, false, {0x20, 0x00, 0x2A}},  // 46
    {"keyboard_key_Tab", 0x09, 0x0F, false, {0x20, 0x00, 0x2B}},  // 47
    {"keyboard_key_Space", 0x20, 0x39, false, {0x20, 0x00, 0x2C}},  // 48
    {"keyboard_key_-", 0xBD, 0x0C, false, {0x20, 0x00, 0x2D}},  // 49
    {"keyboard_key_=", 0xBB, 0x0D, false, {0x20, 0x00, 0x2E}},  // 50
    {"keyboard_key_[", 0xDB, 0x1A, false, {0x20, 0x00, 0x2F}},  // 51
    {"keyboard_key_]", 0xDD, 0x1B, false, {0x20, 0x00, 0x30}},  // 52
    {"keyboard_key_xiegang", 0xDC, 0x2B, false, {0x20, 0x00, 0x31}},  // 53
    {"keyboard_key_;", 0xBA, 0x27, false, {0x20, 0x00, 0x33}},  // 54
    {"keyboard_key_'", 0xDE, 0x28, false, {0x20, 0x00, 0x34}},  // 55
    {"keyboard_key_`", 0xC0, 0x29, false, {0x20, 0x00, 0x35}},  // 56
    {"keyboard_key_<", 0xBC, 0x33, false, {0x20, 0x00, 0x36}},  // 57
    {"keyboard_key_.", 0xBE, 0x34, false, {0x20, 0x00, 0x37}},  // 58
    {"keyboard_key_/", 0xBF, 0x35, false, {0x20, 0x00, 0x38}},  // 59
    {"keyboard_key_Caplk", 0x14, 0x3A, false, {0x20, 0x00, 0x39}},  // 60
    {"keyboard_key_F1", 0x70, 0x3B, false, {0x20, 0x00, 0x3A}},  // 61
    {"keyboard_key_F2", 0x71, 0x3C, false, {0x20, 0x00, 0x3B}},  // 62
    {"keyboard_key_F3", 0x72, 0x3D, false, {0x20, 0x00, 0x3C}},  // 63
    {"keyboard_key_F4", 0x73, 0x3E, false, {0x20, 0x00, 0x3D}},  // 64
    {"keyboard_key_F5", 0x74, 0x3F, false, {0x20, 0x00, 0x3E}},  // 65
    {"keyboard_key_F6", 0x75, 0x40, false, {0x20, 0x00, 0x3F}},  // 66
    {"keyboard_key_F7", 0x76, 0x41, false, {0x20, 0x00, 0x40}},  // 67
    {"keyboard_key_F8", 0x77, 0x42, false, {0x20, 0x00, 0x41}},  // 68
    {"keyboard_key_F9", 0x78, 0x43, false, {0x20, 0x00, 0x42}},  // 69
    {"keyboard_key_F10", 0x79, 0x44, false, {0x20, 0x00, 0x43}},  // 70
    {"keyboard_key_F11", 0x7A, 0x57, false, {0x20, 0x00, 0x44}},  // 71
    {"keyboard_key_F12", 0x7B, 0x58, false, {0x20, 0x00, 0x45}},  // 72
    {"keyboard_key_Print Scr", 0x2C, 0x37, true, {0x20, 0x00, 0x46}},  // 73
    {"keyboard_key_Scroll Lock", 0x91, 0x46, false, {0x20, 0x00, 0x47}},  // 74
    {"keyboard_key_Pause", 0x13, 0x45, false, {0x20, 0x00, 0x48}},  // 75
    {"keyboard_key_Insert", 0x2D, 0x52, true, {0x20, 0x00, 0x49}},  // 76
    {"keyboard_key_Home", 0x24, 0x47, true, {0x20, 0x00, 0x4A}},  // 77
    {"keyboard_key_Page Up", 0x21, 0x49, true, {0x20, 0x00, 0x4B}},  // 78
    {"keyboard_key_Delete", 0x2E, 0x53, true, {0x20, 0x00, 0x4C}},  // 79
    {"keyboard_key_End", 0x23, 0x4F, true, {0x20, 0x00, 0x4D}},  // 80
    {"keyboard_key_Page Down", 0x22, 0x51, true, {0x20, 0x00, 0x4E}},  // 81
    {"keyboard_key_Right", 0x27, 0x4D, true, {0x20, 0x00, 0x4F}},  // 82
    {"keyboard_key_Left", 0x25, 0x4B, true, {0x20, 0x00, 0x50}},  // 83
    {"keyboard_key_Down", 0x28, 0x50, true, {0x20, 0x00, 0x51}},  // 84
    {"keyboard_key_Up", 0x26, 0x48, true, {0x20, 0x00, 0x52}},  // 85
    {"keyboard_key_Num Lock", 0x90, 0x45, true, {0x20, 0x00, 0x53}},  // 86
    {"keyboard_key_Num /", 0x6F, 0x35, true, {0x20, 0x00, 0x54}},  // 87
    {"keyboard_key_Num *", 0x6A, 0x37, false, {0x20, 0x00, 0x55}},  // 88
    {"keyboard_key_Num -", 0x6D, 0x4A, false, {0x20, 0x00, 0x56}},  // 89
    {"keyboard_key_Num +", 0x6B, 0x4E, false, {0x20, 0x00, 0x57}},  // 90
    {"keyboard_key_Num Enter", 0x101, 0x1C, true, {0x20, 0x00, 0x58}},  // 91
    {"keyboard_key_Num 1", 0x61, 0x4F, false, {0x20, 0x00, 0x59}},  // 92
    {"keyboard_key_Num 2", 0x62, 0x50, false, {0x20, 0x00, 0x5A}},  // 93
    {"keyboard_key_Num 3", 0x63, 0x51, false, {0x20, 0x00, 0x5B}},  // 94
    {"keyboard_key_Num 4", 0x64, 0x4B, false, {0x20, 0x00, 0x5C}},  // 95
    {"keyboard_key_Num 5", 0x65, 0x4C, false, {0x20, 0x00, 0x5D}},  // 96
    {"keyboard_key_Num 6", 0x66, 0x4D, false, {0x20, 0x00, 0x5E}},  // 97
    {"keyboard_key_Num 7", 0x67, 0x47, false, {0x20, 0x00, 0x5F}},  // 98
    {"keyboard_key_Num 8", 0x68, 0x48, false, {0x20, 0x00, 0x60}},  // 99
    {"keyboard_key_Num 9", 0x69, 0x49, false, {0x20, 0x00, 0x61}},  // 100
    {"keyboard_key_Num 0", 0x60, 0x52, false, {0x20, 0x00, 0x62}},  // 101
    {"keyboard_key_Decimal", 0x6E, 0x53, false, {0x20, 0x00, 0x63}},  // 102
    {"keyboard_key_App", 0x5D, 0x5D, true, {0x20, 0x00, 0x65}},  // 103
    {"keyboard_key_K45", 0xE2, 0x56, false, {0x20, 0x00, 0x64}},  // 104
    {"keyboard_key_K56", 0xC1, 0x73, false, {0x20, 0x00, 0x87}},  // 105
    {"keyboard_key_K14", 0xFF, 0x7D, false, {0x20, 0x00, 0x89}},  // 106
    {"keyboard_key_K107", 0xC2, 0x7E, false, {0x20, 0x00, 0x85}},  // 107
    {"keyboard_key_K131", 0xEB, 0x7B, false, {0x20, 0x00, 0x8B}},  // 108
    {"keyboard_key_K132", 0xFF, 0x79, false, {0x20, 0x00, 0x8A}},  // 109
    {"keyboard_key_K133", 0xFF, 0x70, false, {0x20, 0x00, 0x88}},  // 110
    {"keyboard_key_K150", 0xE9, 0x71, false, {0x20, 0x00, 0x91}},  // 111
    {"keyboard_key_K151", 0xFF, 0x72, false, {0x20, 0x00, 0x90}},  // 112
    {"keyboard_key_K42", 0xBF, kNoScan, false, {0x20, 0x00, 0x32}},  // 113
    {"keyboard_key_Launch App2", 0xB7, kNoScan, false, {0x30, 0x92, 0x01}},  // 114
    {"keyboard_key_Browaer Home", 0xAC, kNoScan, false, {0x30, 0x23, 0x02}},  // 115
    {"keyboard_key_Media Play Pause", 0xB3, kNoScan, false, {0x30, 0xCD, 0x00}},  // 116
    {"keyboard_key_Browser Search", 0xAA, kNoScan, false, {0x30, 0x21, 0x02}},  // 117
    {"keyboard_key_Launch Mail", 0xB4, kNoScan, false, {0x30, 0x8A, 0x01}},  // 118
    {"keyboard_key_Volume Up", 0xAF, kNoScan, false, {0x30, 0xE9, 0x00}},  // 119
    {"keyboard_key_Volume Mute", 0xAD, kNoScan, false, {0x30, 0xE2, 0x00}},  // 120
    {"keyboard_key_Media Stop", 0xB2, kNoScan, false, {0x30, 0xB7, 0x00}},  // 121
    {"keyboard_key_Volume Down", 0xAE, kNoScan, false, {0x30, 0xEA, 0x00}},  // 122
    {"keyboard_key_Browser Favorites", 0xAB, kNoScan, false, {0x30, 0x2A, 0x02}},  // 123
    {"keyboard_key_Browser ForWard", 0xA7, kNoScan, false, {0x30, 0x25, 0x02}},  // 124
    {"keyboard_key_Browser Back", 0xA6, kNoScan, false, {0x30, 0x24, 0x02}},  // 125
    {"keyboard_key_Media Prev Track", 0xB1, kNoScan, false, {0x30, 0xB6, 0x00}},  // 126
    {"keyboard_key_Media Next Track", 0xB0, kNoScan, false, {0x30, 0xB5, 0x00}},  // 127
    {"keyboard_key_Computer", 0xB6, kNoScan, false, {0x30, 0x94, 0x01}},  // 128
    {"keyboard_key_Browser Refresh", 0xA8, kNoScan, false, {0x30, 0x27, 0x02}},  // 129
    {"wed_stop", 0xA9, kNoScan, false, {0x30, 0x26, 0x02}},  // 130
    {"keyboard_key_Launch Media Select", 0xB5, kNoScan, false, {0x30, 0x83, 0x01}},  // 131
    {"keyboard_key_Power", 0x103, kNoScan, false, {0x40, 0x01, 0x00}},  // 132
    {"keyboard_key_Sleep", 0x104, kNoScan, false, {0x40, 0x02, 0x00}},  // 133
    {"keyboard_key_Wakeup", 0x105, kNoScan, false, {0x40, 0x04, 0x00}},  // 134
    {"keyboard_key_M1", 0x00, kNoScan, false, {0xD0, 0xA2, 0x01}},  // 135
    {"keyboard_key_M2", 0x00, kNoScan, false, {0xD0, 0xA2, 0x02}},  // 136
    {"keyboard_key_M3", 0x00, kNoScan, false, {0xD0, 0xA2, 0x03}},  // 137
    {"keyboard_key_M4", 0x00, kNoScan, false, {0xD0, 0xA2, 0x04}},  // 138
    {"keyboard_key_M5", 0x00, kNoScan, false, {0xD0, 0xA2, 0x05}},  // 139
    {"keyboard_key_FN", 0x00, kNoScan, false, {0xA0, 0x01, 0x00}},  // 140
    {"keyboard_key_GM", 0x00, kNoScan, false, {0xA0, 0x1B, 0x00}},  // 141
};
// Keeps kKeyboardRows, the bound of FindKeyboardRow's loop, equal to the table length, so adding a
// row without updating the constant does not compile.
static_assert(std::size(kKeyboard) == kKeyboardRows);

// p1 holds one bit per button. Labels come from RowTextByP1, which compares only p1 and lets a
// later row with the same p1 win.
constexpr FunctionRow kMouseButtons[] = {
    {"mouse_key_left", {kTypeMouseButton, 0x01, 0}},
    {"mouse_key_middle", {kTypeMouseButton, 0x04, 0}},
    {"mouse_key_right", {kTypeMouseButton, 0x02, 0}},
    {"mouse_key_forward", {kTypeMouseButton, 0x10, 0}},
    {"mouse_key_back", {kTypeMouseButton, 0x08, 0}},
};

// The DPI actions are told apart by p1 (1 to 3) alone, which is all RowTextByP1 reads.
constexpr FunctionRow kDpi[] = {
    {"mouse_key_DPI_add", {kTypeDpi, 1, 0}},
    {"mouse_key_DPI_sub", {kTypeDpi, 2, 0}},
    {"mouse_key_DPI_loop", {kTypeDpi, 3, 0}},
};

// RowText matches p1 and p2 here, and p2 is 0 in every row.
constexpr FunctionRow kSystem[] = {
    {"system_power", {kTypeSystem, 0x01, 0}},
    {"system_sleep", {kTypeSystem, 0x02, 0}},
    {"system_wake_up", {kTypeSystem, 0x04, 0}},
};

// Consumer usages travel as low byte in p1, high byte in p2.
constexpr FunctionRow Consumer(const char* name, uint16_t usage) {
  // Example: usage 0x0183 gives p1 0x83 and p2 0x01.
  return {name, {kTypeConsumer, static_cast<uint8_t>(usage & 0xFF), static_cast<uint8_t>(usage >> 8)}};
}

// Each usage appears once, so FindRow's first match is the only match. "wed_stop" is also the name
// of keyboard row 130.
constexpr FunctionRow kMedia[] = {
    Consumer("media_text", 0x0183),   Consumer("media_play", 0x00CD),   Consumer("media_stop", 0x00B7),
    Consumer("media_prev", 0x00B6),   Consumer("media_next", 0x00B5),   Consumer("media_vol_sub", 0x00EA),
    Consumer("media_vol_add", 0x00E9), Consumer("media_mute", 0x00E2),  Consumer("web_text", 0x0223),
    Consumer("web_refresh", 0x0227),  Consumer("wed_stop", 0x0226),     Consumer("wed_back", 0x0224),
    Consumer("wed_forward", 0x0225),  Consumer("wed_favorite", 0x022A), Consumer("web_search", 0x0221),
    Consumer("media_mypc", 0x0194),   Consumer("media_calc", 0x0192),   Consumer("media_mail", 0x018A),
};

// Builds a keyboard-type function with kModLeftCtrl in p1 and the key in p2, the same split the
// key table uses between modifier and key rows.
constexpr FunctionRow CtrlShortcut(const char* name, uint8_t usage) {
  return {name, {kTypeKeyboard, kModLeftCtrl, usage}};
}

// Each usage equals the p2 of the keyboard row for the same key. For example, combokey_ctrl_o uses
// 0x12, like keyboard_key_O, and combokey_ctrl_minus uses 0x2D, like keyboard_key_-.
constexpr FunctionRow kCombination[] = {
    CtrlShortcut("combokey_ctrl_o", 0x12),     CtrlShortcut("combokey_ctrl_n", 0x11),
    CtrlShortcut("combokey_ctrl_z", 0x1D),     CtrlShortcut("combokey_ctrl_s", 0x16),
    CtrlShortcut("combokey_ctrl_c", 0x06),     CtrlShortcut("combokey_ctrl_x", 0x1B),
    CtrlShortcut("combokey_ctrl_v", 0x19),     CtrlShortcut("combokey_ctrl_f", 0x09),
    CtrlShortcut("combokey_ctrl_a", 0x04),     CtrlShortcut("combokey_ctrl_minus", 0x2D),
    CtrlShortcut("combokey_ctrl_equals", 0x2E),
};

// CatalogueText returns the first row of the matching type. The two device-function rows differ
// only in p1, so the p1 comparison picks between them.
constexpr FunctionRow kCatalogue[] = {
    {"mouse_key_DPI_shift", {kTypeDpiShift, 0, 0}},
    {"show_window", {kTypeShowWindow, 0, 0}},
    {"mouse_key_smart_key", {kTypeDeviceFunction, 0x02, 0}},
    {"close_text", {kTypeDeviceFunction, 0x00, 0}},
};

// Only p2 (0 to 8) separates the shortcuts. EditShortcutText matches p1 and p2 and ignores the
// type.
constexpr FunctionRow kEditShortcuts[] = {
    {"custem_cut", {kTypeEditShortcut, 0, 0}},        {"custem_copy", {kTypeEditShortcut, 0, 1}},
    {"custem_paste", {kTypeEditShortcut, 0, 2}},      {"custem_undo", {kTypeEditShortcut, 0, 3}},
    {"custem_select_all", {kTypeEditShortcut, 0, 4}}, {"custem_find", {kTypeEditShortcut, 0, 5}},
    {"custem_new", {kTypeEditShortcut, 0, 6}},        {"custem_save", {kTypeEditShortcut, 0, 7}},
    {"custem_open", {kTypeEditShortcut, 0, 8}},
};

// A gun function's p1 indexes these four names, so a p1 of 4 or more has no name.
constexpr const char* kGunNames[] = {"gun_1_txt", "gun_2_txt", "gun_3_txt", "gun_4_txt"};

// Ten names returned by MouseKeyNames. "keyboard_key_GM" is also the name of keyboard row 141.
constexpr const char* kMouseKeyNames[] = {
    "mouse_key_left",    "mouse_key_right",   "mouse_key_middle",   "mouse_key_forward", "mouse_key_back",
    "mouse_key_DPI_add", "mouse_key_DPI_sub", "mouse_key_DPI_loop", "keyboard_key_GM",   "mouse_key_M8_key",
};

// The type is ignored; FindKeyboardRow adds the type test when asked, and FindRow never does.
bool SameParameters(const KeyFunction& a, const KeyFunction& b) { return a.p1 == b.p1 && a.p2 == b.p2; }

}  // namespace

// Each accessor views a static array, so the span stays valid for the whole program.
std::span<const KeyboardRow> KeyboardTable() { return kKeyboard; }
std::span<const FunctionRow> MouseButtonTable() { return kMouseButtons; }
std::span<const FunctionRow> DpiTable() { return kDpi; }
std::span<const FunctionRow> SystemTable() { return kSystem; }
std::span<const FunctionRow> MediaTable() { return kMedia; }
std::span<const FunctionRow> CombinationTable() { return kCombination; }
std::span<const FunctionRow> FunctionCatalogue() { return kCatalogue; }
std::span<const FunctionRow> EditShortcutTable() { return kEditShortcuts; }
std::span<const char* const> GunNames() { return kGunNames; }
std::span<const char* const> MouseKeyNames() { return kMouseKeyNames; }

// Only the first kCaptureRows rows are searched, and both scan and extended must match. The flag
// separates rows that share a scan: LCtrl and RCtrl are both 0x1D, and Enter and Num Enter are
// both 0x1C.
int FindCaptureRow(uint32_t scan, bool extended) {
  for (int r = 0; r < kCaptureRows; ++r) {
    const KeyboardRow& row = kKeyboard[r];
    if (row.scan == scan && row.extended == extended) return r;
  }
  return -1;
}

// A negative from starts at 0, and a caller can pass a found index plus one to resume. Example:
// {0x40, 0x01, 0x00} without type finds row 0 (LCtrl) before row 132 (Power); with type it finds
// 132.
int FindKeyboardRow(const KeyFunction& function, bool withType, int from) {
  for (int r = from < 0 ? 0 : from; r < kKeyboardRows; ++r) {
    const KeyFunction& f = kKeyboard[r].function;
    if (SameParameters(f, function) && (!withType || f.type == function.type)) return r;
  }
  return -1;
}

// Returns the first row whose p1 and p2 both equal the function's, ignoring the type, or -1 when
// none does.
int FindRow(std::span<const FunctionRow> table, const KeyFunction& function) {
  for (size_t r = 0; r < table.size(); ++r) {
    if (SameParameters(table[r].function, function)) return static_cast<int>(r);
  }
  return -1;
}

}  // namespace whz::keys
