#pragma once
// The routing of the device pages' controls: which operation a notification (type, control
// name) asks of the selected device, as one table of rows instead of a chain of comparisons.
//
// Name rules: a plain name matches without regard to ASCII case, except rows marked exact;
// an indexed name ("DPI_slider_3") is split at its last underscore into its prefix (matched
// without case) and a decimal index; rows of the lighting controls also match their names
// with the prefixes "LightTab1_" and "LightTab2_" (the keyboard's second and third lighting
// records). A row names the device kinds it serves; kind 6 (a mouse on its receiver) is a
// mouse. No window, no Qt: the main window hands each notification to FindRoute and runs
// the operation it names.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace whz::route {

enum class Op : uint8_t {
  // Profile panel and profile file.
  ProfileAdd,
  ProfileDelete,
  ProfileCopy,
  ProfileImport,
  ProfileExport,
  ProfileReset,
  ProfileRename,
  ProfileChosen,    // the combo's choice: the switch runs after a short delay
  RestoreDefaults,
  ProfileMenuToggle,  // "profile_fun_spread_btn" (exact case)
  SaveKeys,         // "key_butt_prosave": macros, then the key table
  FunctionTab,      // param: the function page
  KeySelect,        // a key of the device picture (index)
  // The key panel.
  KeyFunctionChoice,  // the function combo: its page, then apply
  KeyPlayMode,        // the macro play mode: the repeat-count area follows, then apply
  KeyApply,           // a row combo, a number edit left, "key_butt_keysave": apply
  KeyModifier,        // "key_ComBox_check_" N: that modifier, then apply
  KeyShowDefault,     // "key_butt_keydefalut"
  KeyCancel,          // "key_butt_keycancel"
  KeyCaptureOn,       // the key edit took the focus: key capture starts
  KeyCaptureOff,      // the key edit lost it: key capture ends
  // Mouse settings (index: the stage or option).
  DpiSlider,
  DpiSliderDrag,
  DpiEdit,
  DpiEnable,
  PollingRate,
  PointerSpeed,
  PointerPrecision,
  DoubleClickTime,
  ScrollPage,
  WheelLines,
  SettingsPage,     // "mouse_device_seting_option_" N, "keyboard_device_seting_option_" N
  // Keyboard settings (index: the option).
  ScanDelay,
  WinLock,
  WFlag,
  Key6Flag,
  RepeatRate,
  RepeatDelay,
  RepeatReset,      // the repeat test box is emptied
  DesktopSettings,  // "windowdeviceset_" N: 0 the desktop's keyboard settings, 1 its mouse's
  // Lighting controls: the lighting panel runs them.
  LightMode,
  LightBrightness,
  LightSpeed,
  LightPresetColour,
  LightDirectionLeft,
  LightDirectionRight,
  LightMultiColour,
  LightPickedColour,
  LightRedEdit,
  LightGreenEdit,
  LightBlueEdit,
  LightSameMode,
  // The keyboard's lighting: custom colour group and zone mode (main tab), the 15-LED zone's
  // on/off check, all keys coloured or dark, the keys inside the rubber band painted.
  LightCustomGroup,
  LightZoneMode,
  LightLogoRgb,
  CustomFill,
  CustomClear,
  KeyBandSelect,
  // The headset's audio panels (index: the preset, band or voice type).
  HeadsetEqPreset,
  HeadsetEqBand,
  HeadsetCustomEqSelect,
  HeadsetCustomEqSave,
  HeadsetCustomEqDelete,
  HeadsetMicMute,
  HeadsetMicLevel,
  HeadsetMonitorMute,
  HeadsetMonitorLevel,
  HeadsetVoiceChanger,
  HeadsetVoiceType,
  // The Macros page (keyboards and mice).
  MacroSelect,
  MacroAdd,
  MacroDelete,
  MacroRename,
  MacroSave,         // the save button, and a delay edit left
  MacroCancel,       // reloads the macro, dropping unsaved edits
  MacroExport,
  MacroImport,
  MacroActionMove,   // param: 0 up, 1 down, 2 to the top, 3 to the bottom
  MacroActionDelete,
  MacroActionDeleteAll,
  MacroInsertMove,   // param: 0 left, 1 right, 2 up, 3 down
  MacroRecordStart,
  MacroRecordStop,
  MacroActionMenu,   // an action row asks for the action menu
  // The mouse's Recoil page.
  ShootGun,          // index: the gun
  ShootBullet,       // index: the bullet
  ShootBulletStep,   // param: 0 previous, 1 next
  ShootDirection,
  ShootBulletEdit,   // one of the bullet's edits left: the bullet is stored
  ShootReset,
  ShootImport,
  ShootExport,
  ShootDownload,
};

// Device kinds a row serves.
enum KindMask : uint8_t {
  kKeyboards = 1 << 0,
  kMice = 1 << 1,
  kPads = 1 << 2,
  kHeadsets = 1 << 3,
  kAnyKind = kKeyboards | kMice | kPads | kHeadsets,
  kNoDevice = 0,  // the row needs no selected device
};
// The mask of a device kind code (1 keyboard, 2 and 6 mouse, 3 pad, 7 headset); 0 for others.
uint8_t KindMaskOf(uint16_t kind);

enum class NameRule : uint8_t {
  Plain,      // whole name, any letter case
  Exact,      // whole name, exact letter case
  Indexed,    // prefix (any case) + decimal index
};

struct Row {
  const char* type;
  NameRule rule;
  const char* name;
  Op op;
  uint8_t kinds;
  int param = 0;
  bool lightTabs = false;  // also "LightTab1_" + name and "LightTab2_" + name
};

struct Match {
  Op op;
  int index = -1;    // of an indexed name
  int param = 0;
  int lightTab = 0;  // 0 the main record, 1 and 2 the "LightTab1_" / "LightTab2_" records
  bool operator==(const Match&) const = default;
};

std::span<const Row> DeviceRows();

// The operation the notification asks of a device of that kind; nullopt when no row matches
// or the row does not serve that kind.
std::optional<Match> FindRoute(std::string_view type, std::string_view name, uint16_t kind);

// Splits "prefix_12" at its last underscore; false unless a non-empty decimal number (at most
// 9 digits) follows it.
bool SplitAtLastUnderscore(std::string_view name, std::string_view* prefix, int* index);

// A message text with a number: the first "%d" of text becomes number in decimal; nothing
// else of the text is interpreted (a text without "%d" gets the number appended).
std::string SubstituteNumber(const std::string& text, long number);

}  // namespace whz::route
