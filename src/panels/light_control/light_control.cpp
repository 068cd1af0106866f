/*
 * Implements the lighting panel as a thin layer over the skin's controls. Each lookup goes through
 * a per-tab cache keyed by the unprefixed name, and typed access casts through GetInterface.
 * Setters skip a control the skin lacks, and getters fall back to neutral values. ShowLightSetting
 * pushes one LightSetting into the controls and ends with UpdateModeLayout, which applies the mode
 * table for the layout kind and tab to enable, hide and relabel groups. SetSyncAvailable stores
 * the flag that ShowSameModeButton reads, then re-lays tab 0 so the button follows it.
 */
#include "panels/light_control/light_control.h"

#include <algorithm>
#include <cctype>

#include "panels/light_control/light_mode_table.h"
#include "ui/basic_controls.h"
#include "ui/dialog_builder.h"
#include "ui/list_controls.h"

namespace whz {
namespace {

namespace lb = light_byte;

// Indexed by tab: tab 0 has an empty prefix, so its controls keep their names as written.
constexpr std::array<const char*, CLightControlUI::kTabCount> kTabPrefixes = {"", "LightTab1_",
                                                                              "LightTab2_"};

constexpr const char* kModeCombo = "light_combo_modeSelect";
constexpr const char* kBrightnessSlider = "deng_light_slider";
constexpr const char* kSpeedSlider = "deng_speed_slider";
constexpr std::array<const char*, 3> kColourEdits = {"deng_edit_R", "deng_edit_G", "deng_edit_B"};
constexpr const char* kPalette = "deng_Color_Pallet";
constexpr const char* kSwatch = "deng_colordp_btn";
constexpr const char* kPresetPrefix = "color_option_";
constexpr const char* kMultiColour = "deng_7color_check";
constexpr const char* kLeft = "deng_FXL_check";
constexpr const char* kRight = "deng_FXR_check";
constexpr const char* kSameMode = "deng_same_mode";
constexpr const char* kCustomGroupCombo = "light_combo_custommodeSelect";
constexpr const char* kZoneCombo = "light_combo_ZZCCmodeSelect";
// Always looked up with tab 0 because the name already carries the logo prefix; passing tab 1
// would prefix it twice and find nothing.
constexpr const char* kLogoRgb = "LightTab1_RGBdeng_check";  // logo tab only, full name
constexpr int kModeItemHeight = 30;
// The tab whose record also carries the logo RGB flag, which ShowLightSetting applies only there.
constexpr int kLogoTab = 1;

// An out-of-range tab falls back to the main tab, so kTabPrefixes and found_ are never indexed
// past their three entries.
int ValidTab(int tab) { return tab >= 0 && tab < CLightControlUI::kTabCount ? tab : 0; }

}  // namespace

// Worked cases: " 300" skips the blank, reads 300 and clamps to 255, so normalised is "255". "-5"
// gives 0 and "0". "12" gives 12 with normalised empty. "abc" has no digits, so it gives 0 and
// "0".
uint8_t ParseColourText(const std::string& text, std::string* normalised) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  // The sign is noted before it is skipped; a minus then forces the result to 0 whatever digits
  // follow.
  const bool negative = i < text.size() && text[i] == '-';
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  long value = 0;
  bool digits = false;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    digits = true;
    // Capping at 1000 after every digit keeps value bounded for any length of digits; everything
    // above 255 ends up clamped anyway.
    value = std::min<long>(value * 10 + (text[i] - '0'), 1000);  // saturates, never overflows
  }
  const long clamped = !digits || negative ? 0 : std::min<long>(value, 255);
  const std::string shown = std::to_string(clamped);
  // Compares with the exact shown text, so "007" gets "7" and " 5" gets "5"; only text already in
  // canonical form leaves normalised empty.
  if (normalised != nullptr) *normalised = text == shown ? std::string() : shown;
  return static_cast<uint8_t>(clamped);
}

CLightControlUI::CLightControlUI(QWidget* parent) : CHorizontalLayoutUI(parent) {
  // Every page has a lighting panel with the same option groups (direction, the keyboard's tabs).
  setProperty(kGroupScopeProperty, true);
}

void* CLightControlUI::GetInterface(const std::string& name) {
  if (name == kClassName) return this;
  return CHorizontalLayoutUI::GetInterface(name);
}

std::string CLightControlUI::TabName(int tab, const std::string& name) {
  return kTabPrefixes[static_cast<size_t>(ValidTab(tab))] + name;
}

// Only successful lookups are cached, so a name the skin lacks is searched again on every call,
// while a found pointer is reused without another search.
CControlUI* CLightControlUI::Control(const std::string& name, int tab) {
  tab = ValidTab(tab);
  auto& found = found_[static_cast<size_t>(tab)];
  const auto it = found.find(name);
  if (it != found.end()) return it->second;
  CControlUI* control = FindSubControl(TabName(tab, name));
  if (control != nullptr) found.emplace(name, control);
  return control;
}

template <class T>
T* CLightControlUI::Typed(const std::string& name, const char* iface, int tab) {
  CControlUI* control = Control(name, tab);
  // The cast is only as good as the iface string; GetInterface returning null, for a control
  // without that interface, yields null here.
  return control == nullptr ? nullptr : static_cast<T*>(control->GetInterface(iface));
}

CComboUI* CLightControlUI::ModeCombo(int tab) { return Typed<CComboUI>(kModeCombo, "Combo", tab); }

// --- Mode list and layout

void CLightControlUI::InitModeList(const std::vector<std::string>& names,
                                   const std::vector<bool>& visible, int maxBrightness,
                                   int maxSpeed, int tab) {
  if (CComboUI* combo = ModeCombo(tab)) {
    // Items are appended in name order and hidden ones stay in the list, so an item's index is its
    // mode number.
    combo->RemoveAll();
    for (size_t i = 0; i < names.size(); ++i) {
      CListLabelElementUI* item = combo->AddItem(names[i], names[i], true);
      if (item == nullptr) continue;
      item->SetFixedHeight(kModeItemHeight);
      // A name with no matching flag, beyond the end of visible, counts as visible.
      item->SetVisible(i >= visible.size() || visible[i]);
    }
  }
  if (auto* slider = Typed<CSliderUI>(kBrightnessSlider, "Slider", tab)) slider->SetMaxValue(maxBrightness);
  if (auto* slider = Typed<CSliderUI>(kSpeedSlider, "Slider", tab)) slider->SetMaxValue(maxSpeed);
}

int CLightControlUI::GetModeCount(int tab) {
  CComboUI* combo = ModeCombo(tab);
  return combo == nullptr ? 0 : combo->GetCount();
}

void CLightControlUI::UpdateModeLayout(int mode, int tab) {
  tab = ValidTab(tab);
  // The layout is the table's base actions overlaid by the row for mode; an unknown layout kind
  // yields an empty layout, which changes nothing below.
  const light_layout::ModeLayout layout = light_layout::LayoutFor(layoutKind_, tab != 0, mode);
  for (size_t c = 0; c < light_layout::kControlCount; ++c) {
    const light_layout::ControlState& state = layout.controls[c];
    CControlUI* control = Control(light_layout::kControlNames[c], tab);
    if (control == nullptr) continue;
    // Only states the table set are applied; an unset optional leaves that control's current
    // enabled or visible state untouched.
    if (state.enabled) control->SetEnabled(*state.enabled);
    if (state.visible) control->SetVisible(*state.visible);
  }
  // An empty text from the table leaves the skin's label as it is; otherwise the table's language
  // key replaces it.
  if (CControlUI* left = Control(kLeft, tab); left != nullptr && !layout.leftText.empty()) {
    left->SetResourceText(true);
    left->SetText(layout.leftText);
  }
  if (CControlUI* right = Control(kRight, tab); right != nullptr && !layout.rightText.empty()) {
    right->SetResourceText(true);
    right->SetText(layout.rightText);
  }
  // Without a sameMode value from the table, the button keeps its current visibility.
  if (layout.sameMode) ShowSameModeButton(*layout.sameMode, tab);
}

void CLightControlUI::SetSyncAvailable(bool available) {
  syncAvailable_ = available;
  // Re-lays tab 0 with its current mode so the same-mode button there follows the new flag; the
  // other tabs pick it up on their next layout.
  UpdateModeLayout(GetMode(0), 0);
}

void CLightControlUI::ShowLightSetting(const LightSetting& record, int tab) {
  // SelectMode already lays out for this mode; the final UpdateModeLayout repeats it after every
  // value is set.
  SelectMode(record[lb::kMode], tab);
  SetBrightness(record[lb::kBrightness], tab);
  SetSpeed(record[lb::kSpeed], tab);
  const uint8_t r = record[lb::kRed], g = record[lb::kGreen], b = record[lb::kBlue];
  ShowColourTexts(r, g, b, tab);
  // Palette and swatch get the same ARGB, e.g. r 255, g 0, b 16 gives 0xFFFF0010.
  SetPaletteColour(ArgbOf(r, g, b), tab);
  SetSwatchColour(ArgbOf(r, g, b), tab);
  SetMultiColour(record[lb::kMultiColour] != 0, tab);
  SetDirection(record[lb::kDirection], tab);
  // ValidTab makes an out-of-range tab count as the main tab, so it never touches the logo check.
  if (ValidTab(tab) == kLogoTab) SetLogoRgb(record[lb::kLogoRgbOn] != 0);
  UpdateModeLayout(record[lb::kMode], tab);
}

// --- Accessors

int CLightControlUI::GetMode(int tab) {
  CComboUI* combo = ModeCombo(tab);
  return combo == nullptr ? -1 : combo->GetCurSel();
}

void CLightControlUI::SelectMode(int mode, int tab) {
  // The layout is updated even when the skin has no mode combo.
  if (CComboUI* combo = ModeCombo(tab)) combo->SelectItem(mode, false);
  UpdateModeLayout(mode, tab);
}

int CLightControlUI::GetBrightness(int tab) {
  auto* slider = Typed<CSliderUI>(kBrightnessSlider, "Slider", tab);
  return slider == nullptr ? 0 : slider->GetValue();
}

void CLightControlUI::SetBrightness(int value, int tab) {
  if (auto* slider = Typed<CSliderUI>(kBrightnessSlider, "Slider", tab)) slider->SetValue(value);
}

int CLightControlUI::GetSpeed(int tab) {
  auto* slider = Typed<CSliderUI>(kSpeedSlider, "Slider", tab);
  return slider == nullptr ? 0 : slider->GetValue();
}

void CLightControlUI::SetSpeed(int value, int tab) {
  if (auto* slider = Typed<CSliderUI>(kSpeedSlider, "Slider", tab)) slider->SetValue(value);
}

std::string CLightControlUI::GetColourText(int channel, int tab) {
  // Rejected before indexing the three-entry kColourEdits table.
  if (channel < 0 || channel > 2) return {};
  CControlUI* edit = Control(kColourEdits[static_cast<size_t>(channel)], tab);
  return edit == nullptr ? std::string() : edit->GetText();
}

void CLightControlUI::SetColourText(int channel, const std::string& text, int tab) {
  if (channel < 0 || channel > 2) return;
  if (CControlUI* edit = Control(kColourEdits[static_cast<size_t>(channel)], tab)) edit->SetText(text);
}

void CLightControlUI::ShowColourTexts(uint8_t red, uint8_t green, uint8_t blue, int tab) {
  SetColourText(0, std::to_string(red), tab);
  SetColourText(1, std::to_string(green), tab);
  SetColourText(2, std::to_string(blue), tab);
}

uint32_t CLightControlUI::GetPaletteColour(int tab) {
  auto* palette = Typed<CColorPaletteUI>(kPalette, "ColorPalette", tab);
  return palette == nullptr ? kNeutralColour : palette->GetSelectColor();
}

void CLightControlUI::SetPaletteColour(uint32_t argb, int tab) {
  if (auto* palette = Typed<CColorPaletteUI>(kPalette, "ColorPalette", tab)) palette->SetSelectColor(argb);
}

void CLightControlUI::SetSwatchColour(uint32_t argb, int tab) {
  if (CControlUI* swatch = Control(kSwatch, tab)) swatch->SetBkColor(argb);
}

bool CLightControlUI::GetMultiColour(int tab) {
  auto* check = Typed<COptionUI>(kMultiColour, "Option", tab);
  return check != nullptr && check->IsSelected();
}

void CLightControlUI::SetMultiColour(bool on, int tab) {
  if (auto* check = Typed<COptionUI>(kMultiColour, "Option", tab)) check->Selected(on, false);
}

void CLightControlUI::SetDirection(int direction, int tab) {
  auto* left = Typed<COptionUI>(kLeft, "Option", tab);
  auto* right = Typed<COptionUI>(kRight, "Option", tab);
  // Any nonzero direction selects the left check and deselects the right; 0 does the opposite, so
  // exactly one of a present pair is selected.
  if (left != nullptr) left->Selected(direction != 0, false);
  if (right != nullptr) right->Selected(direction == 0, false);
}

int CLightControlUI::GetCustomGroup() {
  // The custom-group and zone combos exist only under their plain names, so both are looked up on
  // tab 0.
  auto* combo = Typed<CComboUI>(kCustomGroupCombo, "Combo", 0);
  return combo == nullptr ? -1 : combo->GetCurSel();
}

void CLightControlUI::SetCustomGroup(int group) {
  if (auto* combo = Typed<CComboUI>(kCustomGroupCombo, "Combo", 0)) combo->SelectItem(group, false);
}

int CLightControlUI::GetZoneMode() {
  auto* combo = Typed<CComboUI>(kZoneCombo, "Combo", 0);
  return combo == nullptr ? -1 : combo->GetCurSel();
}

void CLightControlUI::SetZoneMode(int index) {
  if (auto* combo = Typed<CComboUI>(kZoneCombo, "Combo", 0)) combo->SelectItem(index, false);
}

bool CLightControlUI::GetLogoRgb() {
  auto* check = Typed<COptionUI>(kLogoRgb, "Option", 0);
  return check != nullptr && check->IsSelected();
}

void CLightControlUI::SetLogoRgb(bool on) {
  if (auto* check = Typed<COptionUI>(kLogoRgb, "Option", 0)) check->Selected(on, false);
}

uint32_t CLightControlUI::GetPresetColour(int n, int tab) {
  // The name is built from n, e.g. n 3 gives "color_option_3", then the tab's prefix is added by
  // Control.
  CControlUI* button = Control(kPresetPrefix + std::to_string(n), tab);
  return button == nullptr ? 0 : button->GetBkColor();
}

void CLightControlUI::ShowSameModeButton(bool flag, int tab) {
  // Hidden unless both sync is available and the table asked for the button.
  if (CControlUI* button = Control(kSameMode, tab)) button->SetVisible(syncAvailable_ && flag);
}

void RegisterLightControl() {
  CDialogBuilder::RegisterControl(CLightControlUI::kClassName, MakeControl<CLightControlUI>);
}

}  // namespace whz
