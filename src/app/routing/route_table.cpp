/*
 * Maps a control notification (event type and control name) and the selected device's kind to the
 * operation it asks for, using one static table of rows. FindRoute first strips a lighting tab
 * prefix and then scans the rows twice, whole-name rules before indexed ones. The first row whose
 * type and name both match decides: its kinds either accept the device or end the search with no
 * result. The helpers split indexed names at their last underscore and compare names without ASCII
 * case, and a small text helper puts a number into message texts.
 */
#include "app/routing/route_table.h"

#include <array>

#include "profile/text.h"

namespace whz::route {
namespace {

// The notification type strings that a row's type is compared with, exactly and with case.
constexpr const char* kClick = "click";
constexpr const char* kSelect = "selectchanged";
constexpr const char* kValue = "valuechanged";
constexpr const char* kDrag = "movevaluechanged";
constexpr const char* kItem = "itemselect";
constexpr const char* kFocusLost = "killfocus";
constexpr const char* kFocusTaken = "setfocus";
constexpr const char* kReturn = "return";
constexpr const char* kColour = "colorchanged";
constexpr const char* kBandEnd = "click_select_end";
constexpr const char* kActivate = "itemactivate";
constexpr const char* kMenu = "menu";

// One-letter aliases keep each table row on one line; they are used only in kRows.
constexpr NameRule P = NameRule::Plain;
constexpr NameRule I = NameRule::Indexed;
constexpr NameRule E = NameRule::Exact;
// Keyboards and mice both have keys, macros and the key panel, so the rows for those controls
// serve this pair.
constexpr uint8_t kKeyed = kKeyboards | kMice;

// A prefix's position plus one is the tab a match reports: LightTab1_ gives 1 and LightTab2_ gives
// 2.
constexpr std::array<const char*, 2> kLightTabPrefixes = {"LightTab1_", "LightTab2_"};

// Row fields, in order: type, name rule, name, operation, kinds, then optionally the parameter and
// the lightTabs flag. Order matters only within a pass, where the first row matching both type and
// name wins, so a later row with the same type and name would never be reached. One name may
// appear under different types, as DPI_slider_ does for valuechanged and movevaluechanged. Many
// rows may share one Op, as the key panel's KeyApply rows do.
const Row kRows[] = {
    // Profile panel and file.
    {kClick, P, "device_add_btn", Op::ProfileAdd, kAnyKind},
    {kClick, P, "device_sub_btn", Op::ProfileDelete, kAnyKind},
    {kClick, P, "device_copy_btn", Op::ProfileCopy, kAnyKind},
    {kClick, P, "device_export_btn", Op::ProfileExport, kAnyKind},
    {kClick, P, "device_import_btn", Op::ProfileImport, kAnyKind},
    {kClick, P, "device_reset_btn", Op::ProfileReset, kAnyKind},
    {kClick, P, "device_profile_edit_save_btn", Op::ProfileRename, kAnyKind},
    {kClick, P, "default_btn", Op::RestoreDefaults, kAnyKind},
    {kClick, E, "profile_fun_spread_btn", Op::ProfileMenuToggle, kAnyKind},
    {kClick, P, "key_butt_prosave", Op::SaveKeys, kAnyKind},
    {kItem, P, "device_profile_combo", Op::ProfileChosen, kAnyKind},
    {kClick, I, "key_", Op::KeySelect, kKeyed},
    // Key panel.
    {kItem, P, "keyset_function_combo", Op::KeyFunctionChoice, kKeyed},
    {kItem, P, "keyset_macro_over_combo", Op::KeyPlayMode, kKeyed},
    {kItem, P, "keyset_mousekey_combo", Op::KeyApply, kKeyed},
    {kItem, P, "keyset_mouseswing_combo", Op::KeyApply, kKeyed},
    {kItem, P, "keyset_mousewheel_combo", Op::KeyApply, kKeyed},
    {kItem, P, "keyset_mousedpi_combo", Op::KeyApply, kKeyed},
    {kItem, P, "keyset_media_combo", Op::KeyApply, kKeyed},
    {kItem, P, "keyset_system_combo", Op::KeyApply, kKeyed},
    {kItem, P, "keyset_macro_combo", Op::KeyApply, kKeyed},
    {kItem, P, "keyset_gunkey_combo", Op::KeyApply, kKeyed},
    {kItem, P, "keyset_combokey_combo", Op::KeyApply, kKeyed},
    {kFocusLost, P, "keyset_mouseswing_num_edit", Op::KeyApply, kKeyed},
    {kFocusLost, P, "keyset_mouseswing_delay_edit", Op::KeyApply, kKeyed},
    {kFocusLost, P, "keyset_mouseswing_speed_edit", Op::KeyApply, kKeyed},
    {kFocusLost, P, "keyset_mousewheel_num_edit", Op::KeyApply, kKeyed},
    {kFocusLost, P, "keyset_mousewheel_delay_edit", Op::KeyApply, kKeyed},
    {kFocusLost, P, "keyset_mousewheel_speed_edit", Op::KeyApply, kKeyed},
    {kFocusLost, P, "keyset_mousefire_interval_edit", Op::KeyApply, kKeyed},
    {kFocusLost, P, "keyset_mousefire_num_edit", Op::KeyApply, kKeyed},
    {kFocusLost, P, "keyset_macro_cycle_edit", Op::KeyApply, kKeyed},
    {kSelect, I, "key_ComBox_check_", Op::KeyModifier, kKeyed},
    {kClick, P, "key_butt_keysave", Op::KeyApply, kKeyed},
    {kClick, P, "key_butt_keydefalut", Op::KeyShowDefault, kKeyed},
    {kClick, P, "key_butt_keycancel", Op::KeyCancel, kKeyed},
    {kFocusTaken, P, "keyset_keyboard_text_edit", Op::KeyCaptureOn, kKeyed},
    {kFocusLost, P, "keyset_keyboard_text_edit", Op::KeyCaptureOff, kKeyed},
    // Function tabs: the page number is the row's parameter.
    {kSelect, P, "deng_Op_tab", Op::FunctionTab, kAnyKind, 1},
    {kSelect, P, "key_Op_tab", Op::FunctionTab, kAnyKind, 2},
    {kSelect, P, "macro_Op_tab", Op::FunctionTab, kAnyKind, 3},
    {kSelect, P, "system_Op_tab", Op::FunctionTab, kAnyKind, 4},
    {kSelect, P, "cursor_Op_tab", Op::FunctionTab, kAnyKind, 5},
    {kSelect, P, "6533_voice_Op_tab", Op::FunctionTab, kAnyKind, 6},
    {kSelect, P, "magic_Op_tab", Op::FunctionTab, kAnyKind, 7},
    {kSelect, P, "Virtual7.1_Op_tab", Op::FunctionTab, kAnyKind, 8},
    // Mouse settings.
    {kValue, I, "DPI_slider_", Op::DpiSlider, kMice},
    {kDrag, I, "DPI_slider_", Op::DpiSliderDrag, kMice},
    {kFocusLost, I, "DPI_edit_", Op::DpiEdit, kMice},
    {kReturn, I, "DPI_edit_", Op::DpiEdit, kMice},  // Enter applies a typed value at once
    {kSelect, I, "DPI_enable_check_", Op::DpiEnable, kMice},
    {kSelect, I, "polling_rate_option_", Op::PollingRate, kKeyed},
    {kValue, P, "pointer_speed_slider", Op::PointerSpeed, kMice},
    {kSelect, P, "pointer_precision_check", Op::PointerPrecision, kMice},
    {kValue, P, "double_click_slider", Op::DoubleClickTime, kMice},
    {kSelect, P, "scrolls_page_check", Op::ScrollPage, kMice},
    {kValue, P, "scroll_speed_slider", Op::WheelLines, kMice},
    {kSelect, I, "mouse_device_seting_option_", Op::SettingsPage, kMice},
    {kClick, I, "windowdeviceset_", Op::DesktopSettings, kNoDevice},
    // Keyboard settings.
    {kSelect, I, "keyboard_device_seting_option_", Op::SettingsPage, kKeyboards},
    {kSelect, I, "delay_rate_option_", Op::ScanDelay, kKeyboards},
    {kSelect, P, "winlockflag_option", Op::WinLock, kKeyboards},
    {kSelect, P, "wflag_option", Op::WFlag, kKeyboards},
    {kSelect, P, "6flag_option", Op::Key6Flag, kKeyboards},
    {kValue, P, "repeat_rate_slider", Op::RepeatRate, kKeyboards},
    {kSelect, I, "repeat_delay_check_", Op::RepeatDelay, kKeyboards},
    {kClick, P, "reset_repeat_btn", Op::RepeatReset, kKeyboards},
    // Lighting, on each of the three records.
    {kItem, P, "light_combo_modeSelect", Op::LightMode, kAnyKind, 0, true},
    {kValue, P, "deng_light_slider", Op::LightBrightness, kAnyKind, 0, true},
    {kValue, P, "deng_speed_slider", Op::LightSpeed, kAnyKind, 0, true},
    {kClick, I, "color_option_", Op::LightPresetColour, kAnyKind, 0, true},
    {kSelect, P, "deng_FXL_check", Op::LightDirectionLeft, kAnyKind, 0, true},
    {kSelect, P, "deng_FXR_check", Op::LightDirectionRight, kAnyKind, 0, true},
    {kSelect, P, "deng_7color_check", Op::LightMultiColour, kAnyKind, 0, true},
    {kColour, P, "deng_Color_Pallet", Op::LightPickedColour, kAnyKind, 0, true},
    {kFocusLost, P, "deng_edit_R", Op::LightRedEdit, kAnyKind, 0, true},
    {kFocusLost, P, "deng_edit_G", Op::LightGreenEdit, kAnyKind, 0, true},
    {kFocusLost, P, "deng_edit_B", Op::LightBlueEdit, kAnyKind, 0, true},
    {kClick, P, "deng_same_mode", Op::LightSameMode, kAnyKind},
    // The keyboard's lighting.
    {kItem, P, "light_combo_custommodeSelect", Op::LightCustomGroup, kKeyboards},
    {kItem, P, "light_combo_ZZCCmodeSelect", Op::LightZoneMode, kKeyboards},
    {kSelect, P, "LightTab1_RGBdeng_check", Op::LightLogoRgb, kKeyboards},
    {kClick, P, "custom_bright_color_btn", Op::CustomFill, kKeyboards},
    {kClick, P, "custom_off_color_btn", Op::CustomClear, kKeyboards},
    {kBandEnd, P, "SelectPanel", Op::KeyBandSelect, kKeyboards},
    // The headset's Sound and Voice changer pages.
    {kSelect, I, "6533_eq_option_", Op::HeadsetEqPreset, kHeadsets},
    {kValue, I, "6533_eq_hz_slider_", Op::HeadsetEqBand, kHeadsets},
    {kItem, P, "custom_eq_name_combo", Op::HeadsetCustomEqSelect, kHeadsets},
    {kClick, P, "hs_EQ_btn_save", Op::HeadsetCustomEqSave, kHeadsets},
    {kClick, P, "hs_EQ_btn_delete", Op::HeadsetCustomEqDelete, kHeadsets},
    {kSelect, P, "6533_MicIn_option", Op::HeadsetMicMute, kHeadsets},
    {kValue, P, "6533_MicIn_slider", Op::HeadsetMicLevel, kHeadsets},
    {kSelect, P, "6533_MicMoniter_option", Op::HeadsetMonitorMute, kHeadsets},
    {kValue, P, "6533_MicMoniter_slider", Op::HeadsetMonitorLevel, kHeadsets},
    {kSelect, P, "magic_enable_option", Op::HeadsetVoiceChanger, kHeadsets},
    {kSelect, I, "magic_option_", Op::HeadsetVoiceType, kHeadsets},
    // The Macros page.
    {kItem, P, "macro_name_list", Op::MacroSelect, kKeyed},
    {kClick, P, "macro_btn_name_add", Op::MacroAdd, kKeyed},
    {kClick, P, "macro_btn_name_sub", Op::MacroDelete, kKeyed},
    {kClick, P, "macro_btn_name_edit", Op::MacroRename, kKeyed},
    {kClick, P, "macro_btn_save", Op::MacroSave, kKeyed},
    {kFocusLost, P, "macro_delay", Op::MacroSave, kKeyed},
    {kClick, P, "macro_btn_cancel", Op::MacroCancel, kKeyed},
    {kClick, P, "macro_btn_export", Op::MacroExport, kKeyed},
    {kClick, P, "macro_btn_import", Op::MacroImport, kKeyed},
    {kClick, P, "macro_btn_up", Op::MacroActionMove, kKeyed, 0},
    {kClick, P, "macro_btn_down", Op::MacroActionMove, kKeyed, 1},
    {kClick, P, "macro_btn_uptop", Op::MacroActionMove, kKeyed, 2},
    {kClick, P, "macro_btn_downbottom", Op::MacroActionMove, kKeyed, 3},
    {kClick, P, "macro_btn_delete", Op::MacroActionDelete, kKeyed},
    {kClick, P, "macro_btn_deleteall", Op::MacroActionDeleteAll, kKeyed},
    {kClick, E, "macro_inset_moveleftkey_btn", Op::MacroInsertMove, kKeyed, 0},
    {kClick, E, "macro_inset_moverightkey_btn", Op::MacroInsertMove, kKeyed, 1},
    {kClick, E, "macro_inset_moveupkey_btn", Op::MacroInsertMove, kKeyed, 2},
    {kClick, E, "macro_inset_movedownkey_btn", Op::MacroInsertMove, kKeyed, 3},
    {kClick, P, "macro_btn_starredio", Op::MacroRecordStart, kKeyed},
    {kClick, P, "macro_btn_stopredio", Op::MacroRecordStop, kKeyed},
    {kActivate, P, "macro_action", Op::MacroActionMenu, kKeyed},
    {kMenu, P, "macro_action", Op::MacroActionMenu, kKeyed},
    // The Recoil page.
    {kSelect, I, "shoot_gun_op_", Op::ShootGun, kMice},
    {kSelect, I, "bullet_op_", Op::ShootBullet, kMice},
    {kClick, P, "bullet_selected_prev", Op::ShootBulletStep, kMice, 0},
    {kClick, P, "bullet_selected_next", Op::ShootBulletStep, kMice, 1},
    {kSelect, P, "bullet_x_check", Op::ShootDirection, kMice},
    {kSelect, P, "bullet_y_check", Op::ShootDirection, kMice},
    {kFocusLost, P, "bullet_x_eidt", Op::ShootBulletEdit, kMice},
    {kFocusLost, P, "bullet_y_eidt", Op::ShootBulletEdit, kMice},
    {kFocusLost, P, "bullet_delay_eidt", Op::ShootBulletEdit, kMice},
    {kClick, P, "shootdate_reset_btn", Op::ShootReset, kMice},
    {kClick, P, "shootdate_import_btn", Op::ShootImport, kMice},
    {kClick, P, "shootdate_export_btn", Op::ShootExport, kMice},
    {kClick, P, "shootdate_save_btn", Op::ShootDownload, kMice},
};

// The size test keeps substr from asking for more than text holds; the leading part is then
// compared without ASCII case.
bool StartsNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

// The name without its lighting tab prefix, and the tab (0 without one).
std::string_view StripLightTab(std::string_view name, int* tab) {
  // Prefixes are tried in order. For "lighttab2_deng_speed_slider" the second prefix matches in
  // any case, tab becomes 2, and "deng_speed_slider" is returned as a view into the same text.
  for (size_t t = 0; t < kLightTabPrefixes.size(); ++t) {
    const std::string_view prefix = kLightTabPrefixes[t];
    if (StartsNoCase(name, prefix)) {
      *tab = static_cast<int>(t) + 1;
      return name.substr(prefix.size());
    }
  }
  *tab = 0;
  // A name without a prefix is returned whole with tab 0, so it matches the rows of the main
  // record.
  return name;
}

// Only Indexed rules touch index, and a split can write it even when the prefix then fails to
// match; Plain and Exact leave it as the caller set it.
bool NameMatches(const Row& row, std::string_view name, int* index) {
  switch (row.rule) {
    case NameRule::Plain:
      return EqualsIgnoreCase(name, row.name);
    case NameRule::Exact:
      return name == row.name;
    case NameRule::Indexed: {
      std::string_view prefix;
      // The split prefix keeps its underscore, which is why indexed row names end in one:
      // "DPI_slider_3" splits into "DPI_slider_" and 3.
      return SplitAtLastUnderscore(name, &prefix, index) && EqualsIgnoreCase(prefix, row.name);
    }
  }
  // Reached only with a rule value outside the three enumerators.
  return false;
}

}  // namespace

// Kinds 2 and 6 share the mouse mask, so a mouse on its receiver is served by every mouse row. An
// unknown kind gives 0, which only a kNoDevice row accepts.
uint8_t KindMaskOf(uint16_t kind) {
  switch (kind) {
    case 1: return kKeyboards;
    case 2:
    case 6: return kMice;
    case 3: return kPads;
    case 7: return kHeadsets;
    default: return 0;
  }
}

// Exposes the table read-only, in its declared order.
std::span<const Row> DeviceRows() { return kRows; }

// Example: type "valuechanged", name "LightTab1_deng_light_slider", kind 1. The prefix is stripped
// to "deng_light_slider" with tab 1, the whole-name pass finds the LightBrightness row, kAnyKind
// accepts a keyboard, and the result is {LightBrightness, -1, 0, 1}.
std::optional<Match> FindRoute(std::string_view type, std::string_view name, uint16_t kind) {
  int tab = 0;
  const std::string_view untabbed = StripLightTab(name, &tab);
  // Whole names first, then indexed prefixes.
  for (bool indexedPass : {false, true}) {
    for (const Row& row : kRows) {
      // The rule test puts each row in exactly one pass, and the type must match exactly before
      // any name comparison is made.
      if ((row.rule == NameRule::Indexed) != indexedPass || type != row.type) continue;
      // Only lighting rows see the stripped name; other rows compare the full name, so
      // "LightTab1_RGBdeng_check" matches its own plain row with tab 0.
      const std::string_view candidate = row.lightTabs ? untabbed : name;
      int index = -1;
      if (!NameMatches(row, candidate, &index)) continue;
      // A matching row with the wrong kind ends the search at once instead of trying later rows,
      // so a selectchanged on "DPI_enable_check_2" for a keyboard gives nullopt. Rows with
      // kNoDevice accept any kind, even 0.
      if (row.kinds != kNoDevice && (KindMaskOf(kind) & row.kinds) == 0) return std::nullopt;
      // index stays -1 for whole-name rows, and a tab is reported only for lighting rows.
      return Match{row.op, index, row.param, row.lightTabs ? tab : 0};
    }
  }
  return std::nullopt;
}

// Examples: "key_12" gives "key_" and 12, while "key_" (no digits), "key_1a" and "name" (no
// underscore) give false. At most nine digits keep the value at or below 999,999,999, under the
// int maximum, so the sum cannot overflow. The outputs are written only on success.
bool SplitAtLastUnderscore(std::string_view name, std::string_view* prefix, int* index) {
  const size_t at = name.rfind('_');
  if (at == std::string_view::npos) return false;
  const std::string_view digits = name.substr(at + 1);
  if (digits.empty() || digits.size() > 9) return false;
  int value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  *prefix = name.substr(0, at + 1);
  *index = value;
  return true;
}

// Without "%d" the number is appended after a space: ("Saved", 7) gives "Saved 7". The call below
// must name whz:: explicitly, because an unqualified call here would find this same function in
// whz::route and call itself.
std::string SubstituteNumber(const std::string& text, long number) {
  if (text.find("%d") == std::string::npos) return text + " " + std::to_string(number);
  return whz::SubstituteNumber(text, number);
}

}  // namespace whz::route
