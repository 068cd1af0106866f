#pragma once
// CKeySetControlUI: the key assignment panel of the mouse and keyboard pages
// ("KeySetControlItem"). It edits the function of the one key selected on the device picture:
// a function combo whose items carry their function id (user data, decimal) with one page of
// "function_switch_tablayout" per id, and the sub-controls of each function. It translates
// between the three bytes of a key function (type, p1, p2) and those controls; the device owns
// the key list, tells the panel which key to show and stores what the panel builds.
//
// A selection outside its row table, an empty macro list and a macro index past the list keep
// the assignment as it was; nothing here reads past a table.
//
// Threads: UI thread only.

#include <map>
#include <string>
#include <vector>

#include "profile/records.h"
#include "ui/containers.h"

namespace whz {

class CComboUI;
class CEditUI;
class COptionUI;

// Function ids: the function combo items' user data and the pages of the function tab layout.
enum KeyFunctionId : int {
  kFnDefault = 0,
  kFnMouseButton = 1,
  kFnSwing = 2,
  kFnWheel = 3,
  kFnDpi = 4,
  kFnFire = 5,
  kFnKeyboard = 6,
  kFnMedia = 7,
  kFnSystem = 8,
  kFnMacro = 9,
  kFnGun = 10,
  kFnCombination = 11,
  kFnCount = 12,
};

// Control names of the panel.
namespace keyset {
inline constexpr const char* kPanelName = "KeySetControlItem";
inline constexpr const char* kLayout = "keyset_layout";
inline constexpr const char* kFunctionCombo = "keyset_function_combo";
inline constexpr const char* kFunctionTabs = "function_switch_tablayout";
inline constexpr const char* kApply = "key_butt_keysave";
inline constexpr const char* kShowDefault = "key_butt_keydefalut";
inline constexpr const char* kCancel = "key_butt_keycancel";
inline constexpr const char* kWrite = "key_butt_prosave";
inline constexpr const char* kMouseCombo = "keyset_mousekey_combo";
inline constexpr const char* kSwingCombo = "keyset_mouseswing_combo";
inline constexpr const char* kSwingNum = "keyset_mouseswing_num_edit";
inline constexpr const char* kSwingDelay = "keyset_mouseswing_delay_edit";
inline constexpr const char* kSwingSpeed = "keyset_mouseswing_speed_edit";
inline constexpr const char* kWheelCombo = "keyset_mousewheel_combo";
inline constexpr const char* kWheelNum = "keyset_mousewheel_num_edit";
inline constexpr const char* kWheelDelay = "keyset_mousewheel_delay_edit";
inline constexpr const char* kWheelSpeed = "keyset_mousewheel_speed_edit";
inline constexpr const char* kDpiCombo = "keyset_mousedpi_combo";
inline constexpr const char* kFireInterval = "keyset_mousefire_interval_edit";
inline constexpr const char* kFireNum = "keyset_mousefire_num_edit";
inline constexpr const char* kKeyEdit = "keyset_keyboard_text_edit";
inline constexpr const char* kModifierOption = "key_ComBox_check_";
inline constexpr const char* kTextTest = "text_test";
inline constexpr const char* kMediaCombo = "keyset_media_combo";
inline constexpr const char* kSystemCombo = "keyset_system_combo";
inline constexpr const char* kMacroCombo = "keyset_macro_combo";
inline constexpr const char* kPlayModeCombo = "keyset_macro_over_combo";
inline constexpr const char* kRepeatLayout = "keyset_macro_cycle_layout";
inline constexpr const char* kRepeatEdit = "keyset_macro_cycle_edit";
inline constexpr const char* kGunCombo = "keyset_gunkey_combo";
inline constexpr const char* kCombinationCombo = "keyset_combokey_combo";
// The play-mode item that stands for "repeat count" (items 0..3 are the play modes).
inline constexpr int kRepeatCountItem = 4;
inline constexpr int kModifierOptions = 5;
inline constexpr int kGunPatterns = 4;
}  // namespace keyset

class CKeySetControlUI : public CVerticalLayoutUI {
 public:
  static constexpr const char* kClassName = "KeySetControl";

  explicit CKeySetControlUI(QWidget* parent = nullptr);
  std::string GetClass() const override { return kClassName; }
  void* GetInterface(const std::string& name) override;

  // Looks up the named controls (again: a rebuilt skin is found anew).
  void BindControls();
  // 1 keyboard, 2 mouse. The keyboard is not offered the DPI and gun-key functions.
  void SetDeviceKind(int kind);
  int GetDeviceKind() const { return deviceKind_; }

  // The macro combo: one item per name, none selected. Call again whenever the device's macro
  // list changed (added, renamed, deleted, imported).
  void SetMacroList(const std::vector<std::string>& names);
  // Keep the combo in step with one change; an index outside the list or an empty name does
  // nothing.
  void RemoveMacroItem(int index);
  void RenameMacroItem(int index, const std::string& name);
  int GetMacroCount();

  // Stores the key's entry (its current and factory functions) and shows the current one.
  void ShowKey(const KeyAssignment& entry);
  // Decodes function into the controls; a function the combo does not offer hides the editing
  // area.
  void ShowAssignment(const KeyFunction& function);
  // The controls' function for the shown key (key index and default as stored); it also becomes
  // the current assignment.
  KeyAssignment BuildAssignment();
  void ShowDefault() { ShowAssignment(entry_.defaults); }
  void ShowCurrent() { ShowAssignment(entry_.current); }
  void StoreCurrent(const KeyFunction& function) { entry_.current = function; }
  const KeyAssignment& Entry() const { return entry_; }

  // Key capture: a pressed key's row of the keyboard key table (capture rows 0..112). An
  // ordinary key becomes the key with the chosen modifier, a modifier key chooses the modifier
  // option (left and right alike). False (nothing changed) for a row outside the capture rows.
  bool CaptureRow(int row);

  // Modifier options 0..4 (none, Ctrl, Shift, Alt, Win); -1 clears them all.
  void SetModifierOption(int option);
  int GetModifierOption();
  // The display text of a language key in the key edit ("" empties it).
  void ShowKeyName(const std::string& nameKey);

  // Index of the first function item whose id is id; -1 when none.
  int FindFunctionItem(int id);
  // The id of item index; -1 for an item without id or an index outside the combo.
  int FunctionOfItem(int index);
  int SelectedFunction();
  void ShowFunctionTab(int id);
  // Enables or disables apply, cancel and write.
  void EnableEditButtons(bool enabled);
  bool AreEditButtonsEnabled();
  // Shows or hides the editing area.
  void ShowPanel(bool shown);
  bool IsPanelShown();
  // The repeat-count area is shown exactly when the play mode is "repeat count".
  void FollowPlayMode();

  CControlUI* Control(const char* name);

 private:
  template <class T>
  T* Typed(const char* name, const char* iface);
  CComboUI* Combo(const char* name) { return Typed<CComboUI>(name, "Combo"); }
  CEditUI* Edit(const char* name) { return Typed<CEditUI>(name, "Edit"); }
  int ComboSelection(const char* name);
  void SelectComboItem(const char* name, int index);
  int EditNumber(const char* name);
  void SetEditNumber(const char* name, int value);
  // Function id of function; also clears p1 and p2 of a keyboard key without a row.
  int FunctionIdOf(KeyFunction& function);
  int ShowKeyboardKey(KeyFunction& function);
  void ShowMacro(const KeyFunction& function);
  // The built function for id, starting from the current one.
  KeyFunction BuildFunction(int id);
  KeyFunction BuildMacro(const KeyFunction& current);

  KeyAssignment entry_;
  int deviceKind_ = 0;
  std::map<std::string, CControlUI*> found_;
};

// The leading decimal number of an edit's text (leading blanks skipped, saturated at
// 1,000,000); 0 when the text starts with no digit.
int LeadingNumber(const std::string& text);

// Registers "KeySetControl" with the skin builder.
void RegisterKeySetControl();

}  // namespace whz
