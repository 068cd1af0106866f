#pragma once
// Which parameter groups of the lighting panel a light mode uses: one table per layout kind
// (keyboard main tab, mouse, mouse pad and headset, kind 5, the keyboard's logo and strip tabs).
// Each table applies its base settings first and then the row of the mode. Plain data: the
// panel turns a resolved layout into enable, show and text calls on its controls.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace whz::light_layout {

// The controls a layout touches, in the order of kControlNames.
enum Control : uint8_t {
  kEffect,          // "lighteffect_layout"
  kMultiColour,     // "deng_7color_check"
  kColour,          // "deng_color_layout"
  kColourSelect,    // "deng_7colorselect_layout" (keyboard)
  kPalette,         // "colorpallet_layout"
  kBrightness,      // "deng_light_layout"
  kSpeed,           // "deng_speed_layout"
  kDirection,       // "deng_fx_layout"
  kRgb,             // "deng_rgb_layout" (keyboard)
  kCustomLayout,    // "lightcustom_layout" (keyboard)
  kCustomCombo,     // "light_combo_custommodeSelectLayout" (keyboard)
  kZoneCombo,       // "light_combo_ZZCCmodeSelectLayout" (keyboard)
  kControlCount,
};
inline constexpr std::array<const char*, kControlCount> kControlNames = {
    "lighteffect_layout", "deng_7color_check",  "deng_color_layout",
    "deng_7colorselect_layout", "colorpallet_layout", "deng_light_layout",
    "deng_speed_layout",  "deng_fx_layout",     "deng_rgb_layout",
    "lightcustom_layout", "light_combo_custommodeSelectLayout",
    "light_combo_ZZCCmodeSelectLayout",
};

// What a layout does to one control; unset members leave it as it is.
struct ControlState {
  std::optional<bool> enabled;
  std::optional<bool> visible;
  bool operator==(const ControlState&) const = default;
};

struct ModeLayout {
  std::array<ControlState, kControlCount> controls{};
  std::string leftText;   // language key of "deng_FXL_check"; "" leaves it
  std::string rightText;  // language key of "deng_FXR_check"; "" leaves it
  // Whether the same-mode button may show; nullopt leaves it as it is.
  std::optional<bool> sameMode;
};

// Layout kinds are device kinds (1 keyboard, 2 mouse, 3 mouse pad, 4 and 7 headset, 5 of its
// own); logoOrStrip selects the table of the keyboard's second and third tabs, used only with
// kind 1. Kinds without a table give an empty layout (nothing changes).
ModeLayout LayoutFor(int layoutKind, bool logoOrStrip, int mode);

}  // namespace whz::light_layout
