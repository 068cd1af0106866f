/*
 * Implements the key assignment panel. It shows one KeyAssignment by decoding its current
 * KeyFunction into the function combo, a function tab and that tab's controls, and it builds a new
 * KeyFunction back from those controls. ShowKey stores the entry in entry_ and decodes it through
 * FunctionIdOf. BuildAssignment encodes through BuildFunction for the function selected in the
 * combo, and CaptureRow takes a keyboard table row directly. Controls are found by name and cached
 * in found_ until BindControls empties the cache.
 */
#include "panels/key_set/key_set_control.h"

#include <algorithm>
#include <cctype>
#include <span>

#include "devices/keys/key_tables.h"
#include "ui/basic_controls.h"
#include "ui/dialog_builder.h"
#include "ui/list_controls.h"
#include "ui/resource_manager.h"

namespace whz {
namespace {

using namespace keyset;
namespace k = keys;

// A device kind of 1 makes SetDeviceKind hide the mouse-only functions, DPI and gun.
constexpr int kKindKeyboardPanel = 1;
constexpr int kMacroItemHeight = 30;
// Upper bound for LeadingNumber; clamping after each digit keeps value * 10 inside int.
constexpr int kMaxNumber = 1000000;

// The row table and combo of the functions that pick a row.
struct RowFunction {
  int id;
  const char* combo;
  std::span<const k::FunctionRow> (*table)();
};
constexpr RowFunction kRowFunctions[] = {
    {kFnMouseButton, kMouseCombo, k::MouseButtonTable}, {kFnDpi, kDpiCombo, k::DpiTable},
    {kFnMedia, kMediaCombo, k::MediaTable},             {kFnSystem, kSystemCombo, k::SystemTable},
    {kFnCombination, kCombinationCombo, k::CombinationTable},
};

// Searches the five entries in order and returns null for any other id, which callers treat as not
// row-based.
const RowFunction* RowFunctionOf(int id) {
  for (const RowFunction& f : kRowFunctions) {
    if (f.id == id) return &f;
  }
  return nullptr;
}

// The function id of each type that picks a row.
int RowFunctionIdOfType(uint8_t type) {
  switch (type) {
    case k::kTypeMouseButton: return kFnMouseButton;
    case k::kTypeDpi: return kFnDpi;
    case k::kTypeConsumer: return kFnMedia;
    case k::kTypeSystem: return kFnSystem;
    default: return -1;
  }
}

// The swing and wheel controls: direction combo, count, and the two nibbles of p1.
struct MotionControls {
  const char* direction;
  const char* count;
  const char* high;
  const char* low;
};
// For swing, the high nibble goes to the delay edit and the low nibble to the speed edit; wheel
// puts its own edits in the same places.
constexpr MotionControls kSwingControls = {kSwingCombo, kSwingNum, kSwingDelay, kSwingSpeed};
constexpr MotionControls kWheelControls = {kWheelCombo, kWheelNum, kWheelDelay, kWheelSpeed};

}  // namespace

// Skips leading whitespace, reads digits and stops at the first other character; no sign is read.
// For example, " 42x" gives 42, "-5" and "" give 0, and "99999999" gives 1000000.
int LeadingNumber(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  int value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    value = std::min(value * 10 + (text[i] - '0'), kMaxNumber);
  }
  return value;
}

CKeySetControlUI::CKeySetControlUI(QWidget* parent) : CVerticalLayoutUI(parent) {
  // The modifier options of the mouse's and the keyboard's panels are separate groups.
  setProperty(kGroupScopeProperty, true);
}

void* CKeySetControlUI::GetInterface(const std::string& name) {
  if (name == kClassName) return this;
  return CVerticalLayoutUI::GetInterface(name);
}

// Only successful lookups are cached, so a control the skin lacks is searched for again on every
// call. Cached pointers stay in use until BindControls clears the map, so BindControls is needed
// whenever the controls are recreated.
CControlUI* CKeySetControlUI::Control(const char* name) {
  const auto it = found_.find(name);
  if (it != found_.end()) return it->second;
  CControlUI* control = FindSubControl(name);
  if (control != nullptr) found_.emplace(name, control);
  return control;
}

template <class T>
T* CKeySetControlUI::Typed(const char* name, const char* iface) {
  CControlUI* control = Control(name);
  return control == nullptr ? nullptr : static_cast<T*>(control->GetInterface(iface));
}

void CKeySetControlUI::BindControls() { found_.clear(); }

// Entries are hidden rather than removed, so combo indexes and their FunctionOfItem ids stay
// aligned for every kind. Any other kind makes every entry visible again.
void CKeySetControlUI::SetDeviceKind(int kind) {
  deviceKind_ = kind;
  CComboUI* combo = Combo(kFunctionCombo);
  if (combo == nullptr) return;
  for (int i = 0; i < combo->GetCount(); ++i) {
    const int id = FunctionOfItem(i);
    const bool mouseOnly = id == kFnDpi || id == kFnGun;
    combo->GetItemAt(i)->SetVisible(!(kind == kKindKeyboardPanel && mouseOnly));
  }
}

// --- Macro combo

void CKeySetControlUI::SetMacroList(const std::vector<std::string>& names) {
  // Dropping the selection before and after the rebuild leaves no stale index. Entries are removed
  // from the end, and each new entry is 30 high.
  CComboUI* combo = Combo(kMacroCombo);
  if (combo == nullptr) return;
  combo->SelectItem(-1);
  while (combo->GetCount() > 0) combo->RemoveAt(combo->GetCount() - 1);
  for (const std::string& name : names) {
    CListLabelElementUI* item = combo->AddItem(name);
    item->SetFixedHeight(kMacroItemHeight);
  }
  combo->SelectItem(-1);
}

void CKeySetControlUI::RemoveMacroItem(int index) {
  CComboUI* combo = Combo(kMacroCombo);
  if (combo == nullptr || index < 0 || index >= combo->GetCount()) return;
  combo->RemoveAt(index);
}

void CKeySetControlUI::RenameMacroItem(int index, const std::string& name) {
  CComboUI* combo = Combo(kMacroCombo);
  // An empty name or an index outside the list is ignored.
  if (combo == nullptr || name.empty() || index < 0 || index >= combo->GetCount()) return;
  combo->GetItemAt(index)->SetText(name);
}

int CKeySetControlUI::GetMacroCount() {
  CComboUI* combo = Combo(kMacroCombo);
  return combo == nullptr ? 0 : combo->GetCount();
}

// --- Small accessors

int CKeySetControlUI::ComboSelection(const char* name) {
  CComboUI* combo = Combo(name);
  return combo == nullptr ? -1 : combo->GetCurSel();
}

// When SelectItem returns false for index, the selection is cleared instead of staying on the
// previous entry.
void CKeySetControlUI::SelectComboItem(const char* name, int index) {
  if (CComboUI* combo = Combo(name)) {
    if (!combo->SelectItem(index)) combo->SelectItem(-1);
  }
}

// Returns 0 when the edit is missing or its text has no leading digits.
int CKeySetControlUI::EditNumber(const char* name) {
  CEditUI* edit = Edit(name);
  return edit == nullptr ? 0 : LeadingNumber(edit->GetText());
}

void CKeySetControlUI::SetEditNumber(const char* name, int value) {
  if (CEditUI* edit = Edit(name)) edit->SetText(std::to_string(value));
}

// All options are cleared first, so an option outside 0..kModifierOptions-1, such as -1, leaves
// none selected.
void CKeySetControlUI::SetModifierOption(int option) {
  for (int n = 0; n < kModifierOptions; ++n) {
    const std::string name = kModifierOption + std::to_string(n);
    if (auto* o = Typed<COptionUI>(name.c_str(), "Option")) o->Selected(false);
  }
  if (option < 0 || option >= kModifierOptions) return;
  const std::string name = kModifierOption + std::to_string(option);
  if (auto* o = Typed<COptionUI>(name.c_str(), "Option")) o->Selected(true);
}

// Returns the lowest selected option, or -1 when none is selected.
int CKeySetControlUI::GetModifierOption() {
  for (int n = 0; n < kModifierOptions; ++n) {
    const std::string name = kModifierOption + std::to_string(n);
    auto* o = Typed<COptionUI>(name.c_str(), "Option");
    if (o != nullptr && o->IsSelected()) return n;
  }
  return -1;
}

// nameKey is a resource key. With the kTextTest probe it is translated through the probe's
// resource text and read back as display text; without the probe it goes through CResourceManager.
// An empty key empties the edit.
void CKeySetControlUI::ShowKeyName(const std::string& nameKey) {
  std::string text;
  if (!nameKey.empty()) {
    if (CControlUI* probe = Control(kTextTest)) {
      probe->SetResourceText(true);
      probe->SetText(nameKey);
      text = probe->GetDisplayText();
    } else {
      text = CResourceManager::GetInstance().Translate(nameKey);
    }
  }
  if (CEditUI* edit = Edit(kKeyEdit)) edit->SetText(text);
}

int CKeySetControlUI::FindFunctionItem(int id) {
  CComboUI* combo = Combo(kFunctionCombo);
  if (combo == nullptr || id < 0) return -1;
  for (int i = 0; i < combo->GetCount(); ++i) {
    if (FunctionOfItem(i) == id) return i;
  }
  return -1;
}

// The entry's user data holds the function id as leading digits, so "7" gives 7. User data that is
// empty or starts with another character gives -1, as does an index outside the combo.
int CKeySetControlUI::FunctionOfItem(int index) {
  CComboUI* combo = Combo(kFunctionCombo);
  if (combo == nullptr || index < 0 || index >= combo->GetCount()) return -1;
  const std::string id = combo->GetItemAt(index)->GetUserData();
  if (id.empty() || !std::isdigit(static_cast<unsigned char>(id[0]))) return -1;
  return LeadingNumber(id);
}

int CKeySetControlUI::SelectedFunction() { return FunctionOfItem(ComboSelection(kFunctionCombo)); }

// The function id is used directly as the tab index, so the tabs must be ordered by id. An id
// outside the tabs leaves the current tab selected.
void CKeySetControlUI::ShowFunctionTab(int id) {
  auto* tabs = Typed<CTabLayoutUI>(kFunctionTabs, "TabLayout");
  if (tabs != nullptr && id >= 0 && id < tabs->GetCount()) tabs->SelectItem(id);
}

void CKeySetControlUI::EnableEditButtons(bool enabled) {
  for (const char* name : {kApply, kCancel, kWrite}) {
    if (CControlUI* button = Control(name)) button->SetEnabled(enabled);
  }
}

// Only the apply button is read, because EnableEditButtons sets all three buttons together.
// QWidget::isEnabled is also false when an ancestor is disabled.
bool CKeySetControlUI::AreEditButtonsEnabled() {
  CControlUI* apply = Control(kApply);
  return apply != nullptr && apply->GetWidget()->isEnabled();
}

void CKeySetControlUI::ShowPanel(bool shown) {
  if (CControlUI* layout = Control(kLayout)) layout->SetVisible(shown);
}

bool CKeySetControlUI::IsPanelShown() {
  CControlUI* layout = Control(kLayout);
  return layout != nullptr && layout->IsOwnVisible();
}

// The repeat count area is shown only while the play mode combo is on kRepeatCountItem.
void CKeySetControlUI::FollowPlayMode() {
  if (CControlUI* area = Control(kRepeatLayout)) area->SetVisible(ComboSelection(kPlayModeCombo) == kRepeatCountItem);
}

// --- Show

void CKeySetControlUI::ShowKey(const KeyAssignment& entry) {
  // The copy in entry_ supplies the defaults that FunctionIdOf compares against and the values
  // that BuildFunction falls back to.
  entry_ = entry;
  ShowAssignment(entry_.current);
}

// p1 is the modifier mask and p2 the key. f is taken by reference: an unknown unmodified key is
// reset to zeros in both f and entry_.current, so the stored function matches the empty display.
int CKeySetControlUI::ShowKeyboardKey(KeyFunction& f) {
  const auto table = k::KeyboardTable();
  if (f.p1 == 0) {
    const int row = k::FindKeyboardRow(f, false);
    if (row >= 0) {
      SetModifierOption(0);
      ShowKeyName(table[static_cast<size_t>(row)].name);
    } else {
      SetModifierOption(-1);
      ShowKeyName("");
      f.p1 = f.p2 = 0;
      entry_.current = f;
    }
    return kFnKeyboard;
  }
  // A p1 above 128 is taken as a combination row, not as a modifier mask.
  if (f.p1 > 128) {
    SelectComboItem(kCombinationCombo, k::FindRow(k::CombinationTable(), f));
    return kFnCombination;
  }
  int option = 0;  // a mask no modifier row has: shown without modifier
  for (int r = 0; r < k::kModifierRows; ++r) {
    if (table[static_cast<size_t>(r)].function.p1 == f.p1) {
      option = k::ModifierOptionOfRow(r);
      break;
    }
  }
  SetModifierOption(option);
  // A modifier alone has no key: the edit is emptied rather than left with another key's name.
  const int row = f.p2 == 0 ? -1 : k::FindKeyboardRow({k::kTypeKeyboard, 0, f.p2}, true, k::kModifierRows);
  ShowKeyName(row < 0 ? std::string() : table[static_cast<size_t>(row)].name);
  return kFnKeyboard;
}

void CKeySetControlUI::ShowMacro(const KeyFunction& f) {
  CControlUI* area = Control(kRepeatLayout);
  // A macro index at or past the end of the list is no macro.
  if (f.p1 >= GetMacroCount()) {
    SelectComboItem(kMacroCombo, -1);
    SelectComboItem(kPlayModeCombo, -1);
    if (area != nullptr) area->SetVisible(false);
    return;
  }
  SelectComboItem(kMacroCombo, f.p1);
  // A play mode entry selects play mode p2 and hides the count area. A repeat entry shows the area
  // with p2 as the count and selects kRepeatCountItem.
  if (f.type == k::kTypeMacroMode) {
    SelectComboItem(kPlayModeCombo, f.p2);
    if (area != nullptr) area->SetVisible(false);
  } else {
    if (area != nullptr) area->SetVisible(true);
    SetEditNumber(kRepeatEdit, f.p2);
    SelectComboItem(kPlayModeCombo, kRepeatCountItem);
  }
}

int CKeySetControlUI::FunctionIdOf(KeyFunction& f) {
  // Defaults are checked first, so an assignment equal to them shows as the default function
  // whatever its type.
  if (f == entry_.defaults) return kFnDefault;
  if (const int id = RowFunctionIdOfType(f.type); id >= 0) {
    const RowFunction* rows = RowFunctionOf(id);
    SelectComboItem(rows->combo, k::FindRow(rows->table(), f));
    return id;
  }
  switch (f.type) {
    case k::kTypeSwing:
    case k::kTypeWheel: {
      const bool wheel = f.type == k::kTypeWheel;
      const MotionControls& c = wheel ? kWheelControls : kSwingControls;
      // Bit 7 of p2 selects the second direction, and the count is the low seven bits. A wheel in
      // the second direction instead stores 128 - count: p2 = 0xFD gives 128 - 125 = 3, while
      // swing p2 = 0x83 gives 3.
      const bool second = (f.p2 & 0x80) != 0;
      // For example, p1 = 0x25 shows 2 in the high edit and 5 in the low edit.
      SetEditNumber(c.high, f.p1 >> 4);
      SetEditNumber(c.low, f.p1 & 0x0F);
      SetEditNumber(c.count, wheel && second ? 128 - (f.p2 & 0x7F) : (wheel ? f.p2 : f.p2 & 0x7F));
      SelectComboItem(c.direction, second ? 1 : 0);
      return wheel ? kFnWheel : kFnSwing;
    }
    case k::kTypeFire:
      SetEditNumber(kFireInterval, f.p1);
      SetEditNumber(kFireNum, f.p2);
      return kFnFire;
    case k::kTypeKeyboard:
      return ShowKeyboardKey(f);
    case k::kTypeMacroMode:
    case k::kTypeMacroRepeat:
      ShowMacro(f);
      return kFnMacro;
    case k::kTypeGun:
      SelectComboItem(kGunCombo, f.p1);
      return kFnGun;
    // A combination-type entry shows its function with no row selected.
    case k::kTypeCombination:
      SelectComboItem(kCombinationCombo, -1);
      return kFnCombination;
    // -1 has no combo entry, so ShowAssignment hides the panel.
    default:
      return -1;
  }
}

void CKeySetControlUI::ShowAssignment(const KeyFunction& function) {
  // The function is copied because FunctionIdOf may clear the key of an unknown keyboard entry.
  KeyFunction f = function;
  const int id = FunctionIdOf(f);
  const int item = FindFunctionItem(id);
  if (item < 0) {
    ShowPanel(false);
    return;
  }
  ShowPanel(true);
  if (CComboUI* combo = Combo(kFunctionCombo)) combo->SelectItem(item);
  ShowFunctionTab(id);
}

// --- Build

KeyFunction CKeySetControlUI::BuildMacro(const KeyFunction& current) {
  const int count = GetMacroCount();
  const int index = ComboSelection(kMacroCombo);
  const int mode = ComboSelection(kPlayModeCombo);
  // With no macro selected, or an empty list, the current function is kept.
  if (index < 0 || index >= count || count == 0) return current;
  if (mode == kRepeatCountItem) {
    return {k::kTypeMacroRepeat, static_cast<uint8_t>(index), static_cast<uint8_t>(EditNumber(kRepeatEdit))};
  }
  // A play mode index below kRepeatCountItem becomes a play mode entry; an index past it keeps the
  // current function.
  if (mode < 0 || mode > kRepeatCountItem) return current;
  return {k::kTypeMacroMode, static_cast<uint8_t>(index), static_cast<uint8_t>(mode)};
}

KeyFunction CKeySetControlUI::BuildFunction(int id) {
  const KeyFunction current = entry_.current;
  if (const RowFunction* rows = RowFunctionOf(id)) {
    const int selection = ComboSelection(rows->combo);
    const auto table = rows->table();
    // An unselected or out-of-range row keeps the current function.
    if (selection < 0 || selection >= static_cast<int>(table.size())) return current;
    return table[static_cast<size_t>(selection)].function;
  }
  switch (id) {
    case kFnSwing:
    case kFnWheel: {
      const bool wheel = id == kFnWheel;
      const MotionControls& c = wheel ? kWheelControls : kSwingControls;
      KeyFunction f = current;
      f.type = wheel ? k::kTypeWheel : k::kTypeSwing;
      // Each edit is masked to four bits: high 2 and low 5 give p1 = 0x25, while 17 keeps only 1.
      f.p1 = static_cast<uint8_t>(((EditNumber(c.high) & 0x0F) << 4) | (EditNumber(c.low) & 0x0F));
      const int count = EditNumber(c.count);
      const int direction = ComboSelection(c.direction);
      // This is the inverse of the decoding in FunctionIdOf: wheel count 3 in direction 1 gives
      // 125 | 0x80 = 0xFD. A direction that is neither 0 nor 1 keeps current.p2.
      if (direction == 1) f.p2 = static_cast<uint8_t>((wheel ? 128 - count : count) | 0x80);
      if (direction == 0) f.p2 = static_cast<uint8_t>(count & 0x7F);
      return f;
    }
    case kFnFire:
      return {k::kTypeFire, static_cast<uint8_t>(EditNumber(kFireInterval)), static_cast<uint8_t>(EditNumber(kFireNum))};
    case kFnKeyboard: {
      // The key code comes from entry_.current, not from the edit text. An empty edit means no
      // key, so p2 becomes 0.
      CEditUI* edit = Edit(kKeyEdit);
      const bool empty = edit == nullptr || edit->GetText().empty();
      return {k::kTypeKeyboard, k::ModifierBitOfOption(GetModifierOption()), empty ? uint8_t{0} : current.p2};
    }
    case kFnMacro:
      return BuildMacro(current);
    case kFnGun: {
      const int selection = ComboSelection(kGunCombo);
      if (selection < 0 || selection >= kGunPatterns) return current;
      return {k::kTypeGun, static_cast<uint8_t>(selection), 0};
    }
    // kFnDefault and any unknown id, including -1 when nothing is selected, give the defaults.
    default:
      return entry_.defaults;
  }
}

// The built function replaces entry_.current before the copy is returned, so a later build falls
// back to it.
KeyAssignment CKeySetControlUI::BuildAssignment() {
  entry_.current = BuildFunction(SelectedFunction());
  return entry_;
}

// --- Capture

bool CKeySetControlUI::CaptureRow(int row) {
  // Only capture rows of keyboard type are accepted; a false result leaves the panel unchanged.
  if (row < 0 || row >= k::kCaptureRows) return false;
  const k::KeyboardRow& key = k::KeyboardTable()[static_cast<size_t>(row)];
  if (key.function.type != k::kTypeKeyboard) return false;
  KeyFunction f = key.function;
  // Rows from kModifierRows on are keys: a modifier option is made selected (0 when none was) and
  // its mask becomes p1. Lower rows are modifiers alone: their option is selected, the key name is
  // emptied and the row's function is kept.
  if (row >= k::kModifierRows) {
    if (GetModifierOption() == -1) SetModifierOption(0);
    f.p1 = k::ModifierBitOfOption(GetModifierOption());
    ShowKeyName(key.name);
  } else {
    SetModifierOption(k::ModifierOptionOfRow(row));
    ShowKeyName("");
  }
  StoreCurrent(f);
  return true;
}

// Maps kClassName to its factory so that skins can create the panel.
void RegisterKeySetControl() {
  CDialogBuilder::RegisterControl(CKeySetControlUI::kClassName, MakeControl<CKeySetControlUI>);
}

}  // namespace whz
