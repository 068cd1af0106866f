/*
 * The mouse page: it binds the page's mirror buttons, DPI stage widgets, pointer settings and key
 * labels, and keeps its working copies (dpiStages_, system_, keyList_, decodedLight_) in step with
 * profile_ and the engine. Data from the device comes in through protocol_ into decodedLight_ and
 * profile_, and RefreshView then pushes it onto the controls. Edits go through the Apply and Set
 * methods into the members and profile_. WriteDeviceSettings encodes from profile_ alone, so an
 * edit reaches the device only after it has passed through those setters. On a ready device,
 * ReadDeviceState must come before RefreshView, because it sets the slider and edit ranges that
 * the shown values fall into.
 */
#include "devices/mouse/orvane_mouse_device.h"

#include <algorithm>
#include <cstdlib>

#include "controls/custom_controls.h"
#include "devices/keys/key_labels.h"
#include "devices/keys/key_tables.h"
#include "panels/key_set/key_set_control.h"
#include "profile/folders.h"
#include "profile/json_access.h"
#include "profile/json_file.h"
#include "profile/macro_files.h"
#include "profile/text.h"
#include "ui/basic_controls.h"
#include "ui/containers.h"
#include "ui/list_controls.h"

namespace whz {
namespace {


// Control names of the page.
constexpr const char* kSettingsLayout = "mouse_device_seting_layout";
constexpr const char* kLightSettingsLayout = "Light_seting_layout";
constexpr const char* kOptionLayout = "mouse_option_layout";
constexpr const char* kSettingsOption = "mouse_device_seting_option_";
constexpr const char* kDpiSlider = "DPI_slider_";
constexpr const char* kDpiEdit = "DPI_edit_";
constexpr const char* kDpiCheck = "DPI_enable_check_";
constexpr const char* kDpiLayout = "DPI_layout_";
constexpr const char* kDpiColour = "DPI_color_";
constexpr const char* kPointerSpeed = "pointer_speed_slider";
constexpr const char* kPointerPrecision = "pointer_precision_check";
constexpr const char* kDoubleClick = "double_click_slider";
constexpr const char* kScrollPage = "scrolls_page_check";
constexpr const char* kWheelLines = "scroll_speed_slider";
constexpr const char* kPollingRate = "polling_rate_option_";
constexpr const char* kFunctionHint = "device_tishi_info";
// Key buttons named with this prefix plus an index, such as "light_0_3", mirror the LED of that
// index in the preview.
constexpr const char* kMirrorPrefix = "light_0_";
constexpr const char* kLogoButton = "logo";
constexpr const char* kKeyInfoList = "device_setkeyinfo_list";
// Used as the logo tooltip title as it stands, without translation.
constexpr const char* kLogoTitle = "Logo";
// Rows of the key information list: the key's name, then what it does.
constexpr int kKeyInfoRowHeight = 25;
constexpr int kKeyInfoNameWidth = 120;
constexpr int kKeyInfoTextWidth = 170;
constexpr uint32_t kKeyInfoNameColour = 0xFFFFFFFF;
constexpr uint32_t kKeyInfoTextColour = 0xFF0099FF;
// Light modes below this value name built-in modes; from this value on, mode minus 9 indexes the
// custom light names.
constexpr int kFirstCustomLightMode = 9;
constexpr const char* kMacroPanel = "MacroControlItem";
constexpr const char* kShootPanel = "ShootControlItem";
// Style-sheet classes of the DPI sliders: the active stage's and the others'.
constexpr const char* kActiveSliderStyle = "dpi_slider_active";
constexpr const char* kSliderStyle = "dpi_slider";

// The pointer page's sliders and the labels beside them that show their values.
struct SliderValueLabel {
  const char* slider;
  const char* label;
  const char* unit;
};
// Each slider here drives the text of its label, with the unit appended: a double-click slider at
// 500 shows "500 ms".
constexpr SliderValueLabel kSliderValueLabels[] = {
    {kPointerSpeed, "pointer_speed_value", ""},
    {kDoubleClick, "double_click_value", " ms"},
    {kWheelLines, "scroll_speed_value", ""},
};

// Builds the per-stage or per-option control name, for example ("DPI_slider_", 2) gives
// "DPI_slider_2".
std::string Indexed(const char* prefix, int index) { return prefix + std::to_string(index); }

}  // namespace

// Delegates to the engine constructor with a fresh MouseEngine, which is what makes the downcast
// there valid.
COrvaneMouseDevice::COrvaneMouseDevice(QWidget* parent)
    : COrvaneMouseDevice(std::make_unique<MouseEngine>(), parent) {}

COrvaneMouseDevice::COrvaneMouseDevice(std::unique_ptr<MouseEngine> engine, QWidget* parent)
    : COrvaneKeyedDevice(std::move(engine), parent),
      mouseEngine_(static_cast<MouseEngine*>(&Engine())),
      protocol_(CommandChannel()) {
  // Starts with the same ripple state that ApplyProfileToRuntime restores whenever the light mode
  // changes.
  RippleClear();
  Engine().Ripple().ring[0] = 1;
}

// No device thread may run while this kind is destroyed.
COrvaneMouseDevice::~COrvaneMouseDevice() { Shutdown(); }

// --- Page

void COrvaneMouseDevice::InitDeviceView() {
  // With no model, the LED and key counts drop to zero and the button pointers are dropped, so
  // SendLightFrame and ShowLogoInfo find nothing to paint, and the base view is never built.
  if (GetModelName().empty()) {
    SetLedCount(0);
    SetKeyCount(0);
    mirrorButtons_.clear();
    logoButton_ = nullptr;
    return;
  }
  COrvaneUSBDevice::InitDeviceView();
  // All the binding below searches the select panel, so without it the page stays unbound.
  if (GetSelectPanel() == nullptr) return;
  BindMirrorButtons();
  BindProfilePanel();
  BindMacroPanels();
  BindKeyPanel();
  macroPanel_ = FindSubControl(kMacroPanel);
  shootPanel_ = FindSubControl(kShootPanel);
  BindSliderValueLabels();
  SelectSettingsPage(0);
}

void COrvaneMouseDevice::BindSliderValueLabels() {
  // The lambda keeps the label pointer and its own copy of the unit. Because the label is the
  // connection's context, Qt drops the connection when the label is destroyed. The direct call
  // fills the label before the first change.
  for (const SliderValueLabel& row : kSliderValueLabels) {
    auto* slider = Find<CSliderUI>(row.slider, "Slider");
    auto* label = Find<CLabelUI>(row.label, "Label");
    if (slider == nullptr || label == nullptr) continue;
    const std::string unit = row.unit;
    auto show = [label, unit](int value) { label->SetText(std::to_string(value) + unit); };
    QObject::connect(slider, &QSlider::valueChanged, label, show);
    show(slider->value());
  }
}

void COrvaneMouseDevice::BindMirrorButtons() {
  // Mirrors land at the index in their names and gaps stay null: "light_0_3" alone gives four
  // slots, of which only slot 3 is set.
  mirrorButtons_.clear();
  for (CDeviceKeyButtonUI* button : KeyButtonsIn(GetSelectPanel())) {
    std::string prefix;
    long index = -1;
    if (button->GetName() == kLogoButton) logoButton_ = button;
    if (!SplitIndexedName(button->GetName(), &prefix, &index) || prefix != kMirrorPrefix) continue;
    if (index >= static_cast<long>(mirrorButtons_.size())) mirrorButtons_.resize(index + 1);
    mirrorButtons_[static_cast<size_t>(index)] = button;
  }
}

void COrvaneMouseDevice::SelectSettingsPage(int page) {
  for (const char* name : {kSettingsLayout, kLightSettingsLayout}) {
    auto* tabs = Find<CTabLayoutUI>(name, "TabLayout");
    if (tabs == nullptr) continue;
    // Both tab layouts follow the same page, and a page outside a layout's range shows its first
    // tab.
    tabs->SelectItem(page >= 0 && page < tabs->GetCount() ? page : 0);
  }
  auto* options = Find<CContainerUI>(kOptionLayout, "Container");
  if (options == nullptr) return;
  const std::string wanted = Indexed(kSettingsOption, page);
  for (CControlUI* control : Descendants(options)) {
    auto* option = static_cast<COptionUI*>(control->GetInterface("Option"));
    // Exactly the option named for the page, compared case-insensitively, ends up selected, and
    // every other option is cleared.
    if (option != nullptr) option->Selected(EqualsNoCase(control->GetName(), wanted), false);
  }
}

void COrvaneMouseDevice::ShowFunctionState(int state) {
  COrvaneUSBDevice::ShowFunctionState(state);
  if (CControlUI* hint = FindSubControl(kFunctionHint)) hint->SetVisible(false);
}

void COrvaneMouseDevice::SendLightFrame() {
  // With preview off, no mirror or logo is painted, but the frame still goes to the base sender
  // below.
  const size_t mirrors = IsPreviewEnabled() ? mirrorButtons_.size() : 0;
  for (size_t n = 0; n < mirrors; ++n) {
    CDeviceKeyButtonUI* button = mirrorButtons_[n];
    // Mirror n shows LED n's value. Hidden or unbound slots are skipped.
    if (button != nullptr && button->IsVisible()) ShowLed(button, GetLedValue(static_cast<int>(n)));
  }
  if (IsPreviewEnabled() && logoButton_ != nullptr && logoButton_->IsVisible() && logoLed_ >= 0) {
    ShowLed(logoButton_, GetLedValue(logoLed_));
  }
  COrvaneUSBDevice::SendLightFrame();
}

// --- Life cycle

void COrvaneMouseDevice::OnDeviceReady() {
  // Order matters here: the stage ranges are set before the profile values are shown, and the
  // light thread starts only once the profile is in the engine.
  ReadDeviceState();
  LoadProfile();
  RefreshView();
  StartLightThread();
}

void COrvaneMouseDevice::OnDeviceSyncRequest() {
  // The view is redrawn only when the read returns 1, so a failed read leaves the shown values
  // alone.
  if (ReadSettingsFromDevice() == 1) RefreshView();
}

int COrvaneMouseDevice::ReadDeviceState() {
  // A result other than 1 returns 0 and leaves every range unchanged.
  if (protocol_.ReadDeviceState() != 1) return 0;
  const DpiLimits limits = protocol_.Dpi();
  for (int s = 0; s < kDpiStages; ++s) {
    if (auto* slider = Find<CSliderUI>(Indexed(kDpiSlider, s), "Slider")) {
      // Each stage's slider spans the protocol's slider steps, and its edit spans the matching DPI
      // range.
      slider->SetMinValue(limits.MinSlider());
      slider->SetMaxValue(limits.maxSlider);
    }
    if (auto* edit = Find<CEditUI>(Indexed(kDpiEdit, s), "Edit")) {
      edit->SetRange(limits.minDpi, static_cast<int>(limits.MaxDpi()));
    }
  }
  return 1;
}

int COrvaneMouseDevice::ReadSettingsFromDevice(int* activeSlot) {
  // Light sync is cleared before the read, so it stays cleared even when the read fails.
  Engine().SetLightSynced(false);
  MouseSettingsReadout readout;
  if (protocol_.ReadSettings(readout) != 1) return 0;
  activeSlot_ = readout.activeSlot;
  settingsRaw_ = readout.raw;
  decodedLight_ = readout.decoded;
  LightSetting light = Engine().GetLightSetting(0);
  // The decoded light is merged into the engine's slot-0 setting. That merged setting is then what
  // the profile stores and saves.
  ApplyDecodedLight(decodedLight_, light);
  Engine().SetLightSetting(0, light);
  profile_.SetActiveDpiStage(decodedLight_.activeDpiStage);
  profile_.SetLightSetting(light);
  profile_.Save();
  // The out parameter is optional and is written only on success.
  if (activeSlot != nullptr) *activeSlot = activeSlot_;
  return 1;
}

// --- Profile

void COrvaneMouseDevice::LoadProfileSection(const std::string& path) {
  OpenProfileFiles();
  profile_.LoadSection(path);
  // keyList_ is taken before ApplyProfileToRuntime, and the stages and system settings after it,
  // all from the section just loaded.
  keyList_ = profile_.GetKeyList();
  ApplyProfileToRuntime();
  dpiStages_ = profile_.GetDpiStages();
  system_ = profile_.GetMouseSystem();
}

int COrvaneMouseDevice::LoadProfile() { return LoadChosenProfileSection(); }

void COrvaneMouseDevice::RestoreDefaultProfile() { RestoreFactoryProfile(); }

void COrvaneMouseDevice::ApplyProfileToRuntime() {
  const LightSetting light = profile_.GetLightSetting();
  const uint8_t previousMode = decodedLight_.mode;
  const uint8_t stage = decodedLight_.activeDpiStage;
  // The light is rebuilt from the profile, but the active DPI stage is carried over from what the
  // device last reported.
  decodedLight_ = DecodedOfLight(light);
  decodedLight_.activeDpiStage = stage;
  // The ripple restarts only when the mode changes, and it is done under the engine's state lock
  // so that no other holder of the lock sees it half reset.
  if (decodedLight_.mode != previousMode) {
    std::lock_guard lock(Engine().StateLock());
    RippleClear();
    Engine().Ripple().ring[0] = 1;
  }
  Engine().SetLightSetting(0, light);
  Engine().LoadLedLightSettings(profile_.GetLightList());
  Engine().SetCustomSteps(profile_.GetCustomEffectSteps());
  // The custom program is reset after the new custom steps are loaded.
  mouseEngine_->ResetCustomProgram();
}

void COrvaneMouseDevice::SetLightSettings(const LightSetting& record) {
  // Each setter updates its member and profile_ together. Nothing here saves the profile to disk.
  COrvaneUSBDevice::SetLightSettings(record);
  profile_.SetLightSetting(record);
}

void COrvaneMouseDevice::SetDpiStages(const std::vector<DpiStage>& stages) {
  dpiStages_ = stages;
  profile_.SetDpiStages(stages);
}

void COrvaneMouseDevice::SetMouseSystem(const MouseSystemSettings& settings) {
  system_ = settings;
  profile_.SetMouseSystem(settings);
}

// --- Device writes

int COrvaneMouseDevice::WriteDeviceSettings(int slot, int first, int flag, int width, int height) {
  // Every field comes from profile_, not from the page members.
  MouseSettingsSource source;
  source.light = profile_.GetLightSetting();
  source.system = profile_.GetMouseSystem();
  source.activeDpiStage = profile_.GetActiveDpiStage();
  source.stages = profile_.GetDpiStages();
  source.presets = profile_.GetCorrectionPresets();
  // first and flag are cut to a byte, so a value such as 256 is sent as 0.
  const MouseSettingsFrame frame{static_cast<uint8_t>(first), static_cast<uint8_t>(flag), width,
                                 height};
  return protocol_.WriteSettings(EncodeMouseSettings(source, frame), slot);
}

int COrvaneMouseDevice::WriteKeyTable(int page, const std::vector<KeyAssignment>& list) {
  // Passes the flag left by the latest DownloadMacros call.
  return protocol_.WriteKeyTable(list, page, macroDownloadFailed_);
}

int COrvaneMouseDevice::WriteKeyAssignments() { return WriteKeyTable(0, keyList_); }

int COrvaneMouseDevice::DownloadMacros() {
  const int result = protocol_.DownloadMacros(UserFolder());
  // Any result other than kDownloadDone counts as a failed download.
  macroDownloadFailed_ = result != kDownloadDone;
  return result;
}

int COrvaneMouseDevice::DownloadShootData() { return protocol_.DownloadShootData(UserFolder()); }

// --- View

void COrvaneMouseDevice::RefreshView() {
  // Catalogues load first, so the light and macro names they hold are in place before the labels
  // that read them.
  LoadCatalogues();
  ShowLightOnPanel();
  RefreshMacroList();
  RefreshKeyInfoList();
  ShowSelectedKey();
  ShowStages();
  ShowSystemSettings();
}

void COrvaneMouseDevice::ShowStages() {
  const DpiLimits limits = protocol_.Dpi();
  // Only stages present in both the list and the page are shown, and any others keep their current
  // widgets.
  const int stages = std::min<int>(kDpiStages, static_cast<int>(dpiStages_.size()));
  for (int s = 0; s < stages; ++s) {
    const DpiStage& stage = dpiStages_[static_cast<size_t>(s)];
    ShowStageEnabled(s, stage.enabled != 0);
    if (auto* slider = Find<CSliderUI>(Indexed(kDpiSlider, s), "Slider")) slider->SetValue(stage.x);
    if (CControlUI* colour = FindSubControl(Indexed(kDpiColour, s))) {
      // Opaque ARGB: red 255, green 128 and blue 0 give 0xFFFF8000.
      colour->SetBkColor(0xFF000000u | uint32_t{stage.red} << 16 | uint32_t{stage.green} << 8 |
                         stage.blue);
    }
    if (auto* edit = Find<CEditUI>(Indexed(kDpiEdit, s), "Edit")) {
      // The edit shows the DPI of the x step only.
      edit->SetText(std::to_string(limits.DpiOfSlider(stage.x)));
    }
  }
  // Runs after every check state is set, so the lock-out counts the final states.
  KeepOneStageOn();
  ShowActiveStage(profile_.GetActiveDpiStage());
}

void COrvaneMouseDevice::ShowStageEnabled(int stage, bool enabled) {
  if (CControlUI* layout = FindSubControl(Indexed(kDpiLayout, stage))) layout->SetEnabled(enabled);
  if (auto* check = Find<CCheckBoxUI>(Indexed(kDpiCheck, stage), "CheckBox")) {
    check->SetCheck(enabled);
    // Every shown stage's check is re-enabled here, and KeepOneStageOn may disable one again
    // straight after.
    check->SetEnabled(true);
  }
}

// One stage always stays on: while only one is checked, its check box cannot be cleared.
void COrvaneMouseDevice::KeepOneStageOn() {
  // With stages 0 and 2 checked, both stay clickable. With only stage 1 checked, its box is
  // disabled so it cannot be cleared.
  std::vector<CCheckBoxUI*> checked;
  for (int s = 0; s < kDpiStages; ++s) {
    auto* check = Find<CCheckBoxUI>(Indexed(kDpiCheck, s), "CheckBox");
    if (check == nullptr) continue;
    check->SetEnabled(true);
    if (check->GetCheck()) checked.push_back(check);
  }
  if (checked.size() == 1) checked.front()->SetEnabled(false);
}

void COrvaneMouseDevice::ShowActiveStage(int active) {
  for (int s = 0; s < kDpiStages; ++s) {
    if (auto* slider = Find<CSliderUI>(Indexed(kDpiSlider, s), "Slider")) {
      // An active value outside 0..kDpiStages-1 gives every slider the plain style.
      slider->SetAttribute("style", s == active ? kActiveSliderStyle : kSliderStyle);
    }
  }
}

void COrvaneMouseDevice::ShowSystemSettings() {
  auto setSlider = [this](const char* name, int value) {
    if (auto* slider = Find<CSliderUI>(name, "Slider")) slider->SetValue(value);
  };
  auto setCheck = [this](const char* name, bool on) {
    if (auto* check = Find<CCheckBoxUI>(name, "CheckBox")) check->SetCheck(on);
  };
  setSlider(kPointerSpeed, system_.pointerSpeed);
  setCheck(kPointerPrecision, system_.pointerPrecision != 0);
  setSlider(kDoubleClick, system_.doubleClickTime);
  setCheck(kScrollPage, system_.scrollPage != 0);
  setSlider(kWheelLines, system_.wheelLines);
  // A stored rate outside the option range shows option 0, without changing system_.
  const int rate = system_.reportRate < kPollingRates ? system_.reportRate : 0;
  if (auto* option = Find<COptionUI>(Indexed(kPollingRate, rate), "Option")) option->Selected(true);
}

// --- Settings controls

void COrvaneMouseDevice::StoreDpiStage(int stage, uint16_t slider) {
  // There is no bounds check here, so callers test HasStage first.
  DpiStage& s = dpiStages_[static_cast<size_t>(stage)];
  s.x = slider;
  // Unless x and y are set apart, y follows x.
  if (s.separateXY == 0) s.y = slider;
  SetDpiStages(dpiStages_);
}

void COrvaneMouseDevice::ShowDraggedDpi(int stage) {
  auto* slider = Find<CSliderUI>(Indexed(kDpiSlider, stage), "Slider");
  auto* edit = Find<CEditUI>(Indexed(kDpiEdit, stage), "Edit");
  if (!HasStage(stage) || slider == nullptr) return;
  const DpiLimits limits = protocol_.Dpi();
  // While dragged, the slider's position runs ahead of its value.
  const uint16_t snapped = limits.SnapSlider(slider->sliderPosition());
  if (snapped != slider->sliderPosition()) slider->setSliderPosition(snapped);
  if (edit != nullptr) edit->SetText(std::to_string(limits.DpiOfSlider(snapped)));
}

bool COrvaneMouseDevice::ApplyDpiSlider(int stage) {
  auto* slider = Find<CSliderUI>(Indexed(kDpiSlider, stage), "Slider");
  if (!HasStage(stage) || slider == nullptr) return false;
  ShowDraggedDpi(stage);
  // The value is snapped again before storing, so a value between steps is never stored.
  StoreDpiStage(stage, protocol_.Dpi().SnapSlider(slider->GetValue()));
  return true;
}

bool COrvaneMouseDevice::ApplyDpiEdit(int stage) {
  auto* edit = Find<CEditUI>(Indexed(kDpiEdit, stage), "Edit");
  if (!HasStage(stage) || edit == nullptr) return false;
  // Text that is not a number parses as 0, and SliderOfDpi decides which step that becomes.
  return SetStageDpi(stage, std::strtoll(edit->GetText().c_str(), nullptr, 10));
}

bool COrvaneMouseDevice::SetStageDpi(int stage, int64_t dpi) {
  if (!HasStage(stage)) return false;
  const DpiLimits limits = protocol_.Dpi();
  const uint16_t slider = limits.SliderOfDpi(dpi);
  StoreDpiStage(stage, slider);
  // The edit is rewritten from the stored step, so a typed DPI between steps shows the DPI of the
  // step actually kept.
  if (auto* edit = Find<CEditUI>(Indexed(kDpiEdit, stage), "Edit"))
    edit->SetText(std::to_string(limits.DpiOfSlider(slider)));
  if (auto* s = Find<CSliderUI>(Indexed(kDpiSlider, stage), "Slider")) s->SetValue(slider);
  return true;
}

bool COrvaneMouseDevice::SetActiveStage(int stage) {
  // A disabled stage can never become the active one.
  if (!HasStage(stage) || dpiStages_[static_cast<size_t>(stage)].enabled == 0) return false;
  profile_.SetActiveDpiStage(stage);
  ShowActiveStage(stage);
  return true;
}

bool COrvaneMouseDevice::ApplyDpiEnable(int stage) {
  auto* check = Find<CCheckBoxUI>(Indexed(kDpiCheck, stage), "CheckBox");
  if (!HasStage(stage) || check == nullptr) return false;
  const bool on = check->GetCheck();
  int othersOn = 0;
  // The count comes from dpiStages_, not from the check boxes. With only stage 1 enabled, clearing
  // stage 1 finds 0 others, so its check is set back and false is returned.
  for (int s = 0; s < kDpiStages && s < static_cast<int>(dpiStages_.size()); ++s) {
    othersOn += s != stage && dpiStages_[static_cast<size_t>(s)].enabled != 0;
  }
  if (!on && othersOn == 0) {  // the last stage stays on
    check->SetCheck(true);
    return false;
  }
  dpiStages_[static_cast<size_t>(stage)].enabled = on ? 1 : 0;
  SetDpiStages(dpiStages_);
  ShowStageEnabled(stage, on);
  KeepOneStageOn();
  return true;
}

bool COrvaneMouseDevice::ApplyPollingRate(int index) {
  if (index < 0 || index >= kPollingRates) return false;
  // The option index itself is stored as the rate.
  system_.reportRate = static_cast<uint16_t>(index);
  SetMouseSystem(system_);
  return true;
}

// The pointer to member lets one routine serve the five pointer settings. A slider gives its
// value, a check box gives 1 or 0, and any other control returns false without touching system_.
bool COrvaneMouseDevice::ApplySystemValue(const char* name, uint16_t MouseSystemSettings::*field) {
  CControlUI* control = FindSubControl(name);
  if (control == nullptr) return false;
  int value = 0;
  if (auto* slider = static_cast<CSliderUI*>(control->GetInterface("Slider"))) {
    value = slider->GetValue();
  } else if (auto* check = static_cast<CCheckBoxUI*>(control->GetInterface("CheckBox"))) {
    value = check->GetCheck() ? 1 : 0;
  } else {
    return false;
  }
  // The value is clamped into the 16-bit field, so -5 is stored as 0.
  system_.*field = static_cast<uint16_t>(std::clamp(value, 0, 0xFFFF));
  SetMouseSystem(system_);
  return true;
}

bool COrvaneMouseDevice::ApplyPointerSpeed() {
  return ApplySystemValue(kPointerSpeed, &MouseSystemSettings::pointerSpeed);
}
bool COrvaneMouseDevice::ApplyPointerPrecision() {
  return ApplySystemValue(kPointerPrecision, &MouseSystemSettings::pointerPrecision);
}
bool COrvaneMouseDevice::ApplyDoubleClickTime() {
  return ApplySystemValue(kDoubleClick, &MouseSystemSettings::doubleClickTime);
}
bool COrvaneMouseDevice::ApplyScrollPage() {
  return ApplySystemValue(kScrollPage, &MouseSystemSettings::scrollPage);
}
bool COrvaneMouseDevice::ApplyWheelLines() {
  return ApplySystemValue(kWheelLines, &MouseSystemSettings::wheelLines);
}

// --- Key labels

void COrvaneMouseDevice::RefreshKeyInfoList() {
  // The list is emptied from the end, and ShowKeyInfo then rebuilds rows only for keys whose
  // function has text.
  auto* list = Find<CListUI>(kKeyInfoList, "List");
  if (list != nullptr) {
    while (list->GetCount() > 0) list->RemoveAt(list->GetCount() - 1);
  }
  keys::LabelContext context{Translate, MacroNames(), false};
  for (size_t k = 0; k < keyList_.size(); ++k) {
    const std::string text = keys::FunctionText(keyList_[k].current, context);
    // A key with no text keeps its old tooltip and gets no row.
    if (!text.empty()) ShowKeyInfo(static_cast<int>(k), text, list);
  }
  ShowLogoInfo();
  if (list != nullptr) list->SetVisible(true);
}

void COrvaneMouseDevice::ShowKeyInfo(int k, const std::string& text, CListUI* list) {
  const auto& buttons = KeyButtons();
  const auto names = keys::MouseKeyNames();
  if (k < 0 || k >= static_cast<int>(buttons.size()) || buttons[static_cast<size_t>(k)] == nullptr) return;
  CDeviceKeyButtonUI* button = buttons[static_cast<size_t>(k)];
  const std::string title = k < static_cast<int>(names.size()) ? Translate(names[static_cast<size_t>(k)]) : "";
  button->SetToolTipParts(title, text);
  if (list == nullptr) return;
  // Rows are added until index k exists. On an empty list k=3 adds four rows, and rows 0..2 stay
  // hidden and disabled unless their own keys fill them.
  while (list->GetCount() < k + 1) {
    auto* row = new CListContainerElementUI;
    row->SetFixedHeight(kKeyInfoRowHeight);
    auto* name = new CLabelUI;
    name->SetFixedWidth(kKeyInfoNameWidth);
    name->SetTextColor(kKeyInfoNameColour);
    auto* function = new CLabelUI;
    function->SetFixedWidth(kKeyInfoTextWidth);
    function->SetTextColor(kKeyInfoTextColour);
    function->SetAttribute("endellipsis", "true");
    row->Add(name);
    row->Add(function);
    row->SetVisible(false);
    row->SetEnabled(false);
    list->Add(row);
  }
  auto* row = static_cast<CContainerUI*>(list->GetItemAt(k)->GetInterface("Container"));
  if (row == nullptr || row->GetCount() < 2) return;
  row->GetItemAt(0)->SetText(title);
  row->GetItemAt(1)->SetText(text);
  // A row shows only while its button is itself visible.
  row->SetVisible(button->IsOwnVisible());
}

void COrvaneMouseDevice::ShowLogoInfo() {
  if (logoButton_ == nullptr) return;
  std::string text = Translate("Light_Set") + "\n" + Translate("Overall_Light_Set");
  // Mode 0..8 appends the translated built-in name, mode 11 appends customLightNames[2]
  // untranslated, and a mode past either list appends nothing.
  const size_t mode = GetLightRecord()[light_byte::kMode];
  const LightCatalogues& lists = Catalogues();
  if (mode < kFirstCustomLightMode) {
    if (mode < lists.lightModes.names.size()) text += Translate(lists.lightModes.names[mode]);
  } else if (mode - kFirstCustomLightMode < lists.customLightNames.size()) {
    text += lists.customLightNames[mode - kFirstCustomLightMode];
  }
  logoButton_->SetToolTipParts(kLogoTitle, text);
}

}  // namespace whz
