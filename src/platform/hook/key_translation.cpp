/*
 * Maps raw key and button events of the input sources onto the hook's records. Keys go through one
 * table sorted by evdev code, searched by TranslateEvdevKey; KeyRecordBuilder adds the running
 * Alt/Ctrl state that picks the system-key messages and fills scan code, virtual-key code and
 * extended flag from the row. Buttons use a separate five-row table searched by TranslateButton.
 * The builder keeps state between calls, so one builder must see the whole stream of one source,
 * in order, for its messages to be right.
 */
#include "platform/hook/key_translation.h"

#include <algorithm>
#include <array>

namespace whz {
namespace {

// Spellings of the table's E0 column, so each row reads as a flag rather than a bare true or
// false.
constexpr bool kE0 = true;
constexpr bool kNo = false;

// evdev code, scan, E0, VK, name. Codes 1..83 equal their set-1 scan codes except right Shift
// and Num Lock, which the hook reports with the extended flag.
constexpr std::array<EvdevKeyRow, 113> kRows = {{
    {1, 0x01, kNo, 0x1B, "KEY_ESC"},
    {2, 0x02, kNo, 0x31, "KEY_1"},
    {3, 0x03, kNo, 0x32, "KEY_2"},
    {4, 0x04, kNo, 0x33, "KEY_3"},
    {5, 0x05, kNo, 0x34, "KEY_4"},
    {6, 0x06, kNo, 0x35, "KEY_5"},
    {7, 0x07, kNo, 0x36, "KEY_6"},
    {8, 0x08, kNo, 0x37, "KEY_7"},
    {9, 0x09, kNo, 0x38, "KEY_8"},
    {10, 0x0A, kNo, 0x39, "KEY_9"},
    {11, 0x0B, kNo, 0x30, "KEY_0"},
    {12, 0x0C, kNo, 0xBD, "KEY_MINUS"},
    {13, 0x0D, kNo, 0xBB, "KEY_EQUAL"},
    {14, 0x0E, kNo, 0x08, "KEY_BACKSPACE"},
    {15, 0x0F, kNo, 0x09, "KEY_TAB"},
    {16, 0x10, kNo, 0x51, "KEY_Q"},
    {17, 0x11, kNo, 0x57, "KEY_W"},
    {18, 0x12, kNo, 0x45, "KEY_E"},
    {19, 0x13, kNo, 0x52, "KEY_R"},
    {20, 0x14, kNo, 0x54, "KEY_T"},
    {21, 0x15, kNo, 0x59, "KEY_Y"},
    {22, 0x16, kNo, 0x55, "KEY_U"},
    {23, 0x17, kNo, 0x49, "KEY_I"},
    {24, 0x18, kNo, 0x4F, "KEY_O"},
    {25, 0x19, kNo, 0x50, "KEY_P"},
    {26, 0x1A, kNo, 0xDB, "KEY_LEFTBRACE"},
    {27, 0x1B, kNo, 0xDD, "KEY_RIGHTBRACE"},
    {28, 0x1C, kNo, 0x0D, "KEY_ENTER"},
    {29, 0x1D, kNo, 0xA2, "KEY_LEFTCTRL"},
    {30, 0x1E, kNo, 0x41, "KEY_A"},
    {31, 0x1F, kNo, 0x53, "KEY_S"},
    {32, 0x20, kNo, 0x44, "KEY_D"},
    {33, 0x21, kNo, 0x46, "KEY_F"},
    {34, 0x22, kNo, 0x47, "KEY_G"},
    {35, 0x23, kNo, 0x48, "KEY_H"},
    {36, 0x24, kNo, 0x4A, "KEY_J"},
    {37, 0x25, kNo, 0x4B, "KEY_K"},
    {38, 0x26, kNo, 0x4C, "KEY_L"},
    {39, 0x27, kNo, 0xBA, "KEY_SEMICOLON"},
    {40, 0x28, kNo, 0xDE, "KEY_APOSTROPHE"},
    {41, 0x29, kNo, 0xC0, "KEY_GRAVE"},
    {42, 0x2A, kNo, 0xA0, "KEY_LEFTSHIFT"},
    {43, 0x2B, kNo, 0xDC, "KEY_BACKSLASH"},
    {44, 0x2C, kNo, 0x5A, "KEY_Z"},
    {45, 0x2D, kNo, 0x58, "KEY_X"},
    {46, 0x2E, kNo, 0x43, "KEY_C"},
    {47, 0x2F, kNo, 0x56, "KEY_V"},
    {48, 0x30, kNo, 0x42, "KEY_B"},
    {49, 0x31, kNo, 0x4E, "KEY_N"},
    {50, 0x32, kNo, 0x4D, "KEY_M"},
    {51, 0x33, kNo, 0xBC, "KEY_COMMA"},
    {52, 0x34, kNo, 0xBE, "KEY_DOT"},
    {53, 0x35, kNo, 0xBF, "KEY_SLASH"},
    {54, 0x36, kE0, 0xA1, "KEY_RIGHTSHIFT"},
    {55, 0x37, kNo, 0x6A, "KEY_KPASTERISK"},
    {56, 0x38, kNo, 0xA4, "KEY_LEFTALT"},
    {57, 0x39, kNo, 0x20, "KEY_SPACE"},
    {58, 0x3A, kNo, 0x14, "KEY_CAPSLOCK"},
    {59, 0x3B, kNo, 0x70, "KEY_F1"},
    {60, 0x3C, kNo, 0x71, "KEY_F2"},
    {61, 0x3D, kNo, 0x72, "KEY_F3"},
    {62, 0x3E, kNo, 0x73, "KEY_F4"},
    {63, 0x3F, kNo, 0x74, "KEY_F5"},
    {64, 0x40, kNo, 0x75, "KEY_F6"},
    {65, 0x41, kNo, 0x76, "KEY_F7"},
    {66, 0x42, kNo, 0x77, "KEY_F8"},
    {67, 0x43, kNo, 0x78, "KEY_F9"},
    {68, 0x44, kNo, 0x79, "KEY_F10"},
    {69, 0x45, kE0, 0x90, "KEY_NUMLOCK"},
    {70, 0x46, kNo, 0x91, "KEY_SCROLLLOCK"},
    {71, 0x47, kNo, 0x67, "KEY_KP7"},
    {72, 0x48, kNo, 0x68, "KEY_KP8"},
    {73, 0x49, kNo, 0x69, "KEY_KP9"},
    {74, 0x4A, kNo, 0x6D, "KEY_KPMINUS"},
    {75, 0x4B, kNo, 0x64, "KEY_KP4"},
    {76, 0x4C, kNo, 0x65, "KEY_KP5"},
    {77, 0x4D, kNo, 0x66, "KEY_KP6"},
    {78, 0x4E, kNo, 0x6B, "KEY_KPPLUS"},
    {79, 0x4F, kNo, 0x61, "KEY_KP1"},
    {80, 0x50, kNo, 0x62, "KEY_KP2"},
    {81, 0x51, kNo, 0x63, "KEY_KP3"},
    {82, 0x52, kNo, 0x60, "KEY_KP0"},
    {83, 0x53, kNo, 0x6E, "KEY_KPDOT"},
    {86, 0x56, kNo, 0xE2, "KEY_102ND"},
    {87, 0x57, kNo, 0x7A, "KEY_F11"},
    {88, 0x58, kNo, 0x7B, "KEY_F12"},
    {89, 0x73, kNo, 0xC1, "KEY_RO"},
    {92, 0x79, kNo, 0xFF, "KEY_HENKAN"},
    {93, 0x70, kNo, 0xFF, "KEY_KATAKANAHIRAGANA"},
    {94, 0x7B, kNo, 0xEB, "KEY_MUHENKAN"},
    {96, 0x1C, kE0, 0x101, "KEY_KPENTER"},
    {97, 0x1D, kE0, 0xA3, "KEY_RIGHTCTRL"},
    {98, 0x35, kE0, 0x6F, "KEY_KPSLASH"},
    {99, 0x37, kE0, 0x2C, "KEY_SYSRQ"},
    {100, 0x38, kE0, 0xA5, "KEY_RIGHTALT"},
    {102, 0x47, kE0, 0x24, "KEY_HOME"},
    {103, 0x48, kE0, 0x26, "KEY_UP"},
    {104, 0x49, kE0, 0x21, "KEY_PAGEUP"},
    {105, 0x4B, kE0, 0x25, "KEY_LEFT"},
    {106, 0x4D, kE0, 0x27, "KEY_RIGHT"},
    {107, 0x4F, kE0, 0x23, "KEY_END"},
    {108, 0x50, kE0, 0x28, "KEY_DOWN"},
    {109, 0x51, kE0, 0x22, "KEY_PAGEDOWN"},
    {110, 0x52, kE0, 0x2D, "KEY_INSERT"},
    {111, 0x53, kE0, 0x2E, "KEY_DELETE"},
    {119, 0x45, kNo, 0x13, "KEY_PAUSE"},
    {121, 0x7E, kNo, 0xC2, "KEY_KPCOMMA"},
    {122, 0x72, kNo, 0xFF, "KEY_HANGEUL"},
    {123, 0x71, kNo, 0xE9, "KEY_HANJA"},
    {124, 0x7D, kNo, 0xFF, "KEY_YEN"},
    {125, 0x5B, kE0, 0x5B, "KEY_LEFTMETA"},
    {126, 0x5C, kE0, 0x5C, "KEY_RIGHTMETA"},
    {127, 0x5D, kE0, 0x5D, "KEY_COMPOSE"},
}};

// TranslateEvdevKey depends on this order for its binary search, so a row added out of order fails
// to compile. It also catches a declared size larger than the row count: the value-initialized
// rows left at the end have evdev code 0 and break the order.
static_assert(std::is_sorted(kRows.begin(), kRows.end(),
                             [](const EvdevKeyRow& a, const EvdevKeyRow& b) { return a.evdevCode < b.evdevCode; }));

// Evdev codes of the four modifiers whose up/down state Build tracks; they equal the codes of the
// matching table rows.
constexpr int kKeyLeftCtrl = 29;
constexpr int kKeyLeftAlt = 56;
constexpr int kKeyRightCtrl = 97;
constexpr int kKeyRightAlt = 100;

// One mouse button: its X number, the messages for press and release, and the xbutton value the
// record carries (0 for the three main buttons).
struct ButtonRow {
  int xButton;
  uint32_t down;
  uint32_t up;
  uint32_t xbutton;
};
// X numbers absent here, such as 4 to 7 and anything above 9, have no row, so TranslateButton
// returns nothing for them.
constexpr std::array<ButtonRow, 5> kButtons = {{
    {1, kHookLeftDown, kHookLeftUp, 0},
    {2, kHookMiddleDown, kHookMiddleUp, 0},
    {3, kHookRightDown, kHookRightUp, 0},
    {8, kHookXDown, kHookXUp, 1},  // back
    {9, kHookXDown, kHookXUp, 2},  // forward
}};

}  // namespace

std::span<const EvdevKeyRow> HookTranslationTable() { return kRows; }

std::optional<EvdevKeyRow> TranslateEvdevKey(int evdevCode) {
  // lower_bound gives the first row whose code is not below the one asked for, and the equality
  // test rejects gaps. Example: code 84 lands on the row of 86, which differs, so nothing is
  // returned.
  auto it = std::lower_bound(kRows.begin(), kRows.end(), evdevCode,
                             [](const EvdevKeyRow& row, int code) { return row.evdevCode < code; });
  if (it == kRows.end() || it->evdevCode != evdevCode) return std::nullopt;
  return *it;
}

// The modifier state is updated first, so the key being reported already counts. Example: left Alt
// down gives SysKeyDown; F4 down then gives SysKeyDown; left Alt up clears altDown_[0] before the
// test and gives a plain KeyUp. With either Ctrl held, Ctrl+Alt+Delete gives plain KeyDown
// messages. The repeat flag is not looked at, so every auto-repeat is another down message.
HookKeyRecord KeyRecordBuilder::Build(const RawKey& key) {
  switch (key.evdevCode) {
    case kKeyLeftAlt: altDown_[0] = key.pressed; break;
    case kKeyRightAlt: altDown_[1] = key.pressed; break;
    case kKeyLeftCtrl: ctrlDown_[0] = key.pressed; break;
    case kKeyRightCtrl: ctrlDown_[1] = key.pressed; break;
    default: break;
  }
  const bool alt = altDown_[0] || altDown_[1];
  const bool ctrl = ctrlDown_[0] || ctrlDown_[1];
  // With Alt held and no Ctrl a key is a "system" key; the release of Alt itself is not.
  const bool system = alt && !ctrl;
  HookKeyRecord r;
  if (key.pressed) r.message = system ? kHookSysKeyDown : kHookKeyDown;
  else r.message = system ? kHookSysKeyUp : kHookKeyUp;
  // Keys without a row keep scan code 0, VK 0 and no extended flag; only the key-up bit can still
  // be set.
  if (const auto row = TranslateEvdevKey(key.evdevCode)) {
    r.vkCode = row->vkCode;
    r.scanCode = row->scanCode;
    if (row->extended) r.flags |= kHookFlagExtended;
  }
  if (!key.pressed) r.flags |= kHookFlagKeyUp;
  r.time = key.time;
  return r;
}

// Linear search; the first row with the same X number wins. Example: button 8 pressed yields
// kHookXDown with xbutton 1, with root position and time copied unchanged.
std::optional<HookMouseRecord> TranslateButton(const RawButton& button) {
  for (const ButtonRow& b : kButtons) {
    if (b.xButton != button.xButton) continue;
    HookMouseRecord r;
    r.message = button.pressed ? b.down : b.up;
    r.x = button.rootX;
    r.y = button.rootY;
    r.xbutton = b.xbutton;
    r.time = button.time;
    return r;
  }
  return std::nullopt;
}

}  // namespace whz
