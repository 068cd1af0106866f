/*
 * Implements the headset's two audio panels as views over named skin controls. Each setter looks a
 * control up by name, writes the value and does nothing when the skin lacks the control; each
 * getter reads the value back and returns -1, "" or false when the control is missing. ShowAudio
 * of each panel pushes a whole HeadsetAudioState in one fixed order, and the Sound panel also
 * rebuilds its custom equaliser combo from that state. The only state the panels keep is the type
 * they last showed as selected.
 */
#include "panels/headset/headset_panels.h"

#include "ui/basic_controls.h"
#include "ui/dialog_builder.h"
#include "ui/list_controls.h"

namespace whz {
namespace {

constexpr const char* kEqOption = "6533_eq_option_";      // + 1..13
constexpr const char* kBandSlider = "6533_eq_hz_slider_";  // + 0..9
constexpr const char* kBandValue = "6533_eq_hz_value_";    // + 0..9: the gain as text
constexpr const char* kCustomArea = "hs_EQ_custom_layout";
constexpr const char* kCustomEdit = "custom_eq_name_edit";
constexpr const char* kCustomCombo = "custom_eq_name_combo";
constexpr const char* kMicOption = "6533_MicIn_option";
constexpr const char* kMicSlider = "6533_MicIn_slider";
constexpr const char* kMicValue = "6533_MicIn_value";
constexpr const char* kMonitorRow = "6533_MicMoniter_layout";
constexpr const char* kMonitorOption = "6533_MicMoniter_option";
constexpr const char* kMonitorSlider = "6533_MicMoniter_slider";
constexpr const char* kMonitorValue = "6533_MicMoniter_value";
constexpr const char* kNoEndpoints = "hs_audio_missing_label";
constexpr const char* kMagicEnable = "magic_enable_option";
constexpr const char* kMagicLayout = "magic_option_layout";
constexpr const char* kMagicOption = "magic_option_";  // + 1..4
constexpr int kCustomItemHeight = 30;

// Looks up a named descendant and casts what its GetInterface(iface) returns to T, so iface must
// name T's interface. The result is null when the name is not found, so every caller tests it.
template <class T>
T* Find(const CContainerUI& root, const std::string& name, const char* iface) {
  CControlUI* control = root.FindSubControl(name);
  return control == nullptr ? nullptr : static_cast<T*>(control->GetInterface(iface));
}

// Both helpers skip a control the skin lacks; SetLabel writes the value as decimal text.
void ShowControl(const CContainerUI& root, const std::string& name, bool visible) {
  if (CControlUI* control = root.FindSubControl(name)) control->SetVisible(visible);
}

void SetLabel(const CContainerUI& root, const std::string& name, int value) {
  if (CControlUI* control = root.FindSubControl(name)) control->SetText(std::to_string(value));
}

}  // namespace

// --- Sound panel

CVoice6533ControlUI::CVoice6533ControlUI(QWidget* parent) : CVerticalLayoutUI(parent) {
  setProperty(kGroupScopeProperty, true);
}

// Answering kClassName with this panel lets GetInterface lookups by that name reach it; any other
// name goes to the layout base.
void* CVoice6533ControlUI::GetInterface(const std::string& name) {
  if (name == kClassName) return this;
  return CVerticalLayoutUI::GetInterface(name);
}

template <class T>
T* CVoice6533ControlUI::Typed(const std::string& name, const char* iface) {
  return Find<T>(*this, name, iface);
}

CComboUI* CVoice6533ControlUI::CustomCombo() { return Typed<CComboUI>(kCustomCombo, "Combo"); }

// Clearing every option from 1 to kEqTypeCustom first leaves at most one selected. For example, n
// = 3 selects "6533_eq_option_3", while n = 0 or any n past kEqTypeCustom leaves all options
// cleared and records 0.
void CVoice6533ControlUI::ShowEqType(int n) {
  for (int i = 1; i <= kEqTypeCustom; ++i) {
    if (auto* option = Typed<COptionUI>(kEqOption + std::to_string(i), "Option")) option->Selected(false);
  }
  shownEqType_ = n >= 1 && n <= kEqTypeCustom ? n : 0;
  if (shownEqType_ == 0) return;
  if (auto* option = Typed<COptionUI>(kEqOption + std::to_string(n), "Option")) option->Selected(true);
}

void CVoice6533ControlUI::EnableCustomArea(bool enabled) {
  if (CControlUI* area = FindSubControl(kCustomArea)) area->SetEnabled(enabled);
}

// Setting the slider and its value label together keeps the text in step with the slider; either
// control may be missing.
void CVoice6533ControlUI::SetBandValue(int band, int value) {
  if (auto* slider = Typed<CSliderUI>(kBandSlider + std::to_string(band), "Slider")) slider->SetValue(value);
  SetLabel(*this, kBandValue + std::to_string(band), value);
}

int CVoice6533ControlUI::GetBandValue(int band) {
  auto* slider = Typed<CSliderUI>(kBandSlider + std::to_string(band), "Slider");
  return slider == nullptr ? -1 : slider->GetValue();
}

void CVoice6533ControlUI::ShowMicIn(bool on) {
  if (auto* option = Typed<COptionUI>(kMicOption, "Option")) option->Selected(on);
}

void CVoice6533ControlUI::ShowMonitor(bool on) {
  if (auto* option = Typed<COptionUI>(kMonitorOption, "Option")) option->Selected(on);
}

bool CVoice6533ControlUI::IsMicInShown() {
  auto* option = Typed<COptionUI>(kMicOption, "Option");
  return option != nullptr && option->IsSelected();
}

bool CVoice6533ControlUI::IsMonitorShown() {
  auto* option = Typed<COptionUI>(kMonitorOption, "Option");
  return option != nullptr && option->IsSelected();
}

void CVoice6533ControlUI::SetMicInLevel(int value) {
  if (auto* slider = Typed<CSliderUI>(kMicSlider, "Slider")) slider->SetValue(value);
  SetLabel(*this, kMicValue, value);
}

int CVoice6533ControlUI::GetMicInLevel() {
  auto* slider = Typed<CSliderUI>(kMicSlider, "Slider");
  return slider == nullptr ? -1 : slider->GetValue();
}

void CVoice6533ControlUI::SetMonitorLevel(int value) {
  if (auto* slider = Typed<CSliderUI>(kMonitorSlider, "Slider")) slider->SetValue(value);
  SetLabel(*this, kMonitorValue, value);
}

int CVoice6533ControlUI::GetMonitorLevel() {
  auto* slider = Typed<CSliderUI>(kMonitorSlider, "Slider");
  return slider == nullptr ? -1 : slider->GetValue();
}

std::string CVoice6533ControlUI::GetCustomName() {
  CControlUI* edit = FindSubControl(kCustomEdit);
  return edit == nullptr ? std::string() : edit->GetText();
}

void CVoice6533ControlUI::SetCustomName(const std::string& name) {
  if (CControlUI* edit = FindSubControl(kCustomEdit)) edit->SetText(name);
}

// The name is passed as both of AddItem's first two arguments, and each entry is 30 high.
// GetCustomNameAt reads an entry back through GetUserData, not through its text.
void CVoice6533ControlUI::AddCustomName(const std::string& name) {
  if (CComboUI* combo = CustomCombo()) {
    if (CListLabelElementUI* item = combo->AddItem(name, name, false)) item->SetFixedHeight(kCustomItemHeight);
  }
}

int CVoice6533ControlUI::GetCustomSelection() {
  CComboUI* combo = CustomCombo();
  return combo == nullptr ? -1 : combo->GetCurSel();
}

void CVoice6533ControlUI::SelectCustom(int index) {
  if (CComboUI* combo = CustomCombo()) combo->SelectItem(index, false);
}

int CVoice6533ControlUI::GetCustomCount() {
  CComboUI* combo = CustomCombo();
  return combo == nullptr ? 0 : combo->GetCount();
}

void CVoice6533ControlUI::RemoveCustomAt(int index) {
  if (CComboUI* combo = CustomCombo()) combo->RemoveAt(index);
}

void CVoice6533ControlUI::ClearCustomNames() {
  if (CComboUI* combo = CustomCombo()) combo->RemoveAll();
}

// Returns "" when the combo is missing or index has no entry.
std::string CVoice6533ControlUI::GetCustomNameAt(int index) {
  CComboUI* combo = CustomCombo();
  CControlUI* item = combo == nullptr ? nullptr : combo->GetItemAt(index);
  return item == nullptr ? std::string() : item->GetUserData();
}

// Each option shows the unmuted state, so a muted microphone clears its option. The monitor row
// stays visible while the endpoints are missing, next to the missing note; otherwise it is visible
// only where the monitor works.
void CVoice6533ControlUI::ShowAudio(const HeadsetAudioState& state, int customSelection) {
  const HeadsetSystemSettings& s = state.system;
  ShowControl(*this, kNoEndpoints, !state.endpointsFound);
  ShowMicIn(!state.micMuted);
  SetMicInLevel(s.micInValue);
  ShowControl(*this, kMonitorRow, state.monitorAvailable || !state.endpointsFound);
  ShowMonitor(!state.monitorMuted);
  SetMonitorLevel(s.micMonitorValue);
  ShowEqType(s.eqType);
  // Clearing the names before adding them again keeps repeated calls from piling up entries. The
  // selection is applied only after the entries exist.
  ClearCustomNames();
  for (const std::string& name : state.customEqNames) AddCustomName(name);
  SelectCustom(customSelection);
  EnableCustomArea(s.eqType == kEqTypeCustom);
  // Bands stop at the shorter of kEqBands and eqValues. With six values, for example, bands 0..5
  // are set and the other bands keep their previous sliders and labels.
  for (size_t band = 0; band < kEqBands && band < state.eqValues.size(); ++band) {
    SetBandValue(static_cast<int>(band), state.eqValues[band]);
  }
}

// --- Voice changer panel

CMagicControlUI::CMagicControlUI(QWidget* parent) : CVerticalLayoutUI(parent) {
  setProperty(kGroupScopeProperty, true);
}

void* CMagicControlUI::GetInterface(const std::string& name) {
  if (name == kClassName) return this;
  return CVerticalLayoutUI::GetInterface(name);
}

// The option and the enabled state of the type layout move together, so the type options are
// disabled while the changer is off.
void CMagicControlUI::ShowVoiceChanger(bool on) {
  if (auto* option = Find<COptionUI>(*this, kMagicEnable, "Option")) option->Selected(on);
  if (CControlUI* layout = FindSubControl(kMagicLayout)) layout->SetEnabled(on);
}

bool CMagicControlUI::IsVoiceChangerOn() {
  auto* option = Find<COptionUI>(*this, kMagicEnable, "Option");
  return option != nullptr && option->IsSelected();
}

// Uses the same scheme as ShowEqType: all options are cleared, then n is selected. An n outside
// 1..kVoiceTypes records 0.
void CMagicControlUI::ShowVoiceType(int n) {
  for (int i = 1; i <= kVoiceTypes; ++i) {
    if (auto* option = Find<COptionUI>(*this, kMagicOption + std::to_string(i), "Option")) option->Selected(false);
  }
  shownType_ = n >= 1 && n <= kVoiceTypes ? n : 0;
  if (shownType_ == 0) return;
  if (auto* option = Find<COptionUI>(*this, kMagicOption + std::to_string(n), "Option")) option->Selected(true);
}

// Any nonzero magicEnable counts as on. magicType is shown as it is, so an out-of-range type
// selects nothing.
void CMagicControlUI::ShowAudio(const HeadsetAudioState& state) {
  ShowVoiceChanger(state.system.magicEnable != 0);
  ShowVoiceType(state.system.magicType);
}

// Maps each panel's kClassName to its factory so that skins can create the panels by class.
void RegisterHeadsetPanels() {
  CDialogBuilder::RegisterControl(CVoice6533ControlUI::kClassName, MakeControl<CVoice6533ControlUI>);
  CDialogBuilder::RegisterControl(CMagicControlUI::kClassName, MakeControl<CMagicControlUI>);
}

}  // namespace whz
