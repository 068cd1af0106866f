/*
 * The keyboard's page. It keeps three light records (main, logo, strip) and the system settings in
 * step between the device, the profile and the engine, and it paints custom colour groups. When
 * the device is ready, the key maps are read, the profile is loaded, and then the device's
 * settings overwrite the profile's records and are saved. Writes to the device are encoded from
 * the profile, not from the engine. Custom colours live in the engine's LED buffer; they go to the
 * device as a custom page and are stored per group in the profile. appliedMode_ remembers which
 * mode the effects were last reset for, so ModeChanged runs only on a change.
 */
#include "devices/keyboard/orvane_keyboard_device.h"

#include <algorithm>

#include "controls/custom_controls.h"
#include "devices/engine/function_state.h"
#include "devices/keys/key_labels.h"
#include "devices/mouse/protocol/mouse_protocol.h"
#include "panels/light_control/light_control.h"
#include "profile/folders.h"
#include "profile/json_access.h"
#include "profile/json_file.h"
#include "profile/text.h"
#include "ui/basic_controls.h"
#include "ui/containers.h"
#include "ui/resource_manager.h"

namespace whz {
namespace {

namespace km = keyboard_memory;
namespace lb = light_byte;

// Control names of the page.
constexpr const char* kSettingsLayout = "keyboard_device_seting_layout";
constexpr const char* kLightSettingsLayout = "Light_seting_layout";
constexpr const char* kOptionLayout = "keyborad_option_layout";
constexpr const char* kSettingsOption = "keyboard_device_seting_option_";
constexpr const char* kKeyTab = "key_Op_tab";
constexpr const char* kKeySetText = "Key_Set";
constexpr const char* kPollingRate = "polling_rate_option_";
constexpr const char* kScanDelay = "delay_rate_option_";
constexpr const char* kWinLock = "winlockflag_option";
constexpr const char* kWFlag = "wflag_option";
constexpr const char* k6Flag = "6flag_option";
constexpr const char* kRepeatRate = "repeat_rate_slider";
constexpr const char* kRepeatDelay = "repeat_delay_check_";
constexpr const char* kRepeatDelayLabel = "repeat_delay_time_label1";
constexpr const char* kRepeatDelayText = "Repeat_Delay_Time";
constexpr const char* kRepeatInput = "repeat_input_richedit";
constexpr const char* kRepeatInputTip = "Repeat_input_text";
// Repeat delay index n is shown as (n + 1) × 250 ms; for example, index 2 shows 750 ms.
constexpr int kRepeatDelayStepMs = 250;
// The light panel's tab numbers for the logo and strip records; the main record is shown through
// ShowLightOnPanel.
constexpr int kLogoTab = 1, kStripTab = 2;
constexpr const char* kZoneADot = "light_zone1_";
constexpr const char* kZoneBDot = "light_zone2_";

// For example, Indexed(kPollingRate, 3) gives "polling_rate_option_3".
std::string Indexed(const char* prefix, int index) { return prefix + std::to_string(index); }

// bytes [from, from + count) of source into target.
void CopyBytes(const LightSetting& source, LightSetting& target, size_t from, size_t count) {
  // The caller keeps from + count within the record's bytes; copy_n does no range check.
  std::copy_n(source.bytes.begin() + static_cast<long>(from), count,
              target.bytes.begin() + static_cast<long>(from));
}

}  // namespace

COrvaneKeyboardDevice::COrvaneKeyboardDevice(QWidget* parent)
    : COrvaneKeyboardDevice(std::make_unique<KeyboardEngine>(), parent) {}

COrvaneKeyboardDevice::COrvaneKeyboardDevice(std::unique_ptr<KeyboardEngine> engine, QWidget* parent)
    : COrvaneKeyedDevice(std::move(engine), parent),
      keyboardEngine_(static_cast<KeyboardEngine*>(&Engine())),
      protocol_(CommandChannel()) {}

// No device thread may run while this kind is destroyed.
COrvaneKeyboardDevice::~COrvaneKeyboardDevice() { Shutdown(); }

CLightControlUI* COrvaneKeyboardDevice::Panel() { return LightPanelOf(*this); }

int COrvaneKeyboardDevice::PanelGroup() {
  CLightControlUI* panel = Panel();
  return panel == nullptr ? -1 : panel->GetCustomGroup();
}

// --- Page

void COrvaneKeyboardDevice::InitDeviceView() {
  // With no model name, both counts are set to zero and nothing on the page is bound.
  if (GetModelName().empty()) {
    SetLedCount(0);
    SetKeyCount(0);
    return;
  }
  COrvaneUSBDevice::InitDeviceView();
  BindZoneDots();
  BindProfilePanel();
  BindMacroPanels();
  BindKeyPanel();
  if (CControlUI* input = FindSubControl(kRepeatInput)) input->SetToolTip(kRepeatInputTip);
  SelectSettingsPage(0);
}

// Both dot lists are reset to null entries of the zone sizes. A button named kZoneADot or
// kZoneBDot followed by N fills entry N of its list. Other names, negative indexes and indexes
// past the zone size are skipped. For example, "light_zone2_3" fills zoneBDots_[3] when the B zone
// has more than 3 LEDs.
void COrvaneKeyboardDevice::BindZoneDots() {
  zoneADots_.assign(kZoneALeds, nullptr);
  zoneBDots_.assign(kZoneBLeds, nullptr);
  for (CDeviceKeyButtonUI* button : KeyButtonsIn(GetSelectPanel())) {
    std::string prefix;
    long index = -1;
    if (!SplitIndexedName(button->GetName(), &prefix, &index) || index < 0) continue;
    auto& dots = prefix == kZoneADot ? zoneADots_ : zoneBDots_;
    // dots points at the B list for any prefix that is not A; this check keeps other names out.
    if ((prefix == kZoneADot || prefix == kZoneBDot) && index < static_cast<long>(dots.size())) {
      dots[static_cast<size_t>(index)] = button;
    }
  }
}

// The engine is told whether the preview is shown. Then the visible key buttons, up to the smaller
// of the LED count and the button count, are painted with their LED values before the base sends
// the frame.
void COrvaneKeyboardDevice::SendLightFrame() {
  keyboardEngine_->SetPreviewShown(IsPreviewEnabled());
  if (IsPreviewEnabled()) {
    const auto& keys = KeyButtons();
    const int count = std::min(GetLedCount(), static_cast<int>(keys.size()));
    for (int i = 0; i < count; ++i) {
      CDeviceKeyButtonUI* key = keys[static_cast<size_t>(i)];
      if (key != nullptr && key->IsVisible()) ShowLed(key, GetLedValue(i));
    }
  }
  COrvaneUSBDevice::SendLightFrame();  // the engine sends nothing to a keyboard
}

void COrvaneKeyboardDevice::RefreshZonePreviewA() {
  if (!IsPreviewEnabled()) return;
  // Dots that were not found stay null and are skipped, so a page without zone dots shows nothing.
  for (size_t n = 0; n < zoneADots_.size(); ++n) {
    if (zoneADots_[n] != nullptr) ShowLed(zoneADots_[n], Engine().Leds().GetZoneA(static_cast<int>(n)));
  }
}

void COrvaneKeyboardDevice::RefreshZonePreviewB() {
  if (!IsPreviewEnabled()) return;
  for (size_t n = 0; n < zoneBDots_.size(); ++n) {
    if (zoneBDots_[n] != nullptr) ShowLed(zoneBDots_[n], Engine().Leds().GetZoneB(static_cast<int>(n)));
  }
}

// Both tab layouts switch to the page, or to tab 0 when page is out of their range. The key tab
// hides on pages 1 and 2. Exactly the option named kSettingsOption plus the page, compared
// ignoring case, is selected; every other option is deselected.
void COrvaneKeyboardDevice::SelectSettingsPage(int page) {
  for (const char* name : {kSettingsLayout, kLightSettingsLayout}) {
    auto* tabs = Find<CTabLayoutUI>(name, "TabLayout");
    if (tabs == nullptr) continue;
    tabs->SelectItem(page >= 0 && page < tabs->GetCount() ? page : 0);
  }
  // This uses the raw page, so a page past the tabs' range shows tab 0 but leaves the key tab
  // visible.
  if (CControlUI* keyTab = FindSubControl(kKeyTab)) keyTab->SetVisible(page != 1 && page != 2);
  auto* options = Find<CContainerUI>(kOptionLayout, "Container");
  if (options == nullptr) return;
  const std::string wanted = Indexed(kSettingsOption, page);
  for (CControlUI* control : Descendants(options)) {
    auto* option = static_cast<COptionUI*>(control->GetInterface("Option"));
    if (option != nullptr) option->Selected(EqualsNoCase(control->GetName(), wanted), false);
  }
}

void COrvaneKeyboardDevice::ShowFunctionState(int state) {
  COrvaneUSBDevice::ShowFunctionState(state);
  // The Macros page has nothing to do with the picture and needs the width: beside the
  // keyboard picture its action buttons do not fit the window's base width.
  const int page = PagesForFunctionState(state, GetKind()).functionPage;
  if (page != FunctionPages::kUnchanged && GetSelectPanel() != nullptr) {
    GetSelectPanel()->SetVisible(page != kMacroFunctionPage);
  }
  // Only states 1 and 2 touch the Fn key: it is enabled in state 1 and disabled in state 2. Other
  // states leave it as it was.
  if (state != 1 && state != 2) return;
  const auto& keys = KeyButtons();
  if (static_cast<size_t>(km::kFnKey) >= keys.size() || keys[km::kFnKey] == nullptr) return;
  keys[km::kFnKey]->SetEnabled(state == 1);
}

// --- Life cycle

void COrvaneKeyboardDevice::OnDeviceReady() {
  // The key maps come first because custom pages are built from them. The device read comes after
  // LoadProfile, so the device's records overwrite the profile's and are saved. The light thread
  // starts only once the engine holds the records.
  ReadDeviceState();
  LoadProfile();
  ReadSettingsFromDevice();
  RefreshView();
  StartLightThread();
}

void COrvaneKeyboardDevice::OnDeviceSyncRequest() {
  // The view is refreshed only when the read succeeds; a failed read leaves the page as it was.
  if (ReadSettingsFromDevice() == 1) RefreshView();
}

int COrvaneKeyboardDevice::ReadDeviceState() {
  // On failure the engine keeps the key maps it had.
  if (protocol_.ReadDeviceState() != 1) return 0;
  keyboardEngine_->SetKeyMaps(protocol_.Maps());
  return 1;
}

// The engine is marked unsynced before the read. A failed read returns 0 and leaves activeSlot,
// the records and system_ untouched. The decoded readout is merged into the current three records,
// so it starts from what the engine holds.
int COrvaneKeyboardDevice::ReadSettingsFromDevice(int* activeSlot) {
  Engine().SetLightSynced(false);
  KeyboardSettingsReadout readout;
  if (protocol_.ReadSettings(readout) != 1) return 0;
  activeSlot_ = readout.activeSlot;
  settingsRaw_ = readout.raw;
  KeyboardLightRecords records = {GetLightRecord(), GetLightRecord2(), GetLightRecord3()};
  ApplyDecodedKeyboard(readout.decoded, records);
  ApplyDecodedFlags(readout.decoded, system_);
  for (int r = 0; r < 3; ++r) Engine().SetLightSetting(r, records[static_cast<size_t>(r)]);
  profile_.SetKeyboardSystem(system_);
  profile_.SetLightSetting(records[kMainRecord]);
  profile_.SetLogoLightSetting(records[kLogoRecord]);
  profile_.SetStripLightSetting(records[kStripRecord]);
  // The device's settings replace the profile's records and are saved at once, not just shown.
  profile_.Save();
  // appliedMode_ decides, not the previous record, so a mode that the effects were already reset
  // for does not reset them again.
  if (records[kMainRecord][lb::kMode] != appliedMode_) ModeChanged();
  if (activeSlot != nullptr) *activeSlot = activeSlot_;
  return 1;
}

// appliedMode_ is updated before the reset. In custom colour mode, the group named in the main
// record is loaded, which also sends its colours.
void COrvaneKeyboardDevice::ModeChanged() {
  const LightSetting main = GetLightRecord();
  appliedMode_ = main[lb::kMode];
  keyboardEngine_->ResetEffects(main[lb::kMode]);
  if (main[lb::kMode] == kCustomColourMode) LoadCustomGroup(main[lb::kCustomGroup]);
}

// --- Profile

void COrvaneKeyboardDevice::LoadProfileSection(const std::string& path) {
  // The key list and system settings are taken from the profile before ApplyProfileToRuntime,
  // which reads only the light records.
  OpenProfileFiles();
  profile_.LoadSection(path);
  keyList_ = profile_.GetKeyList();
  system_ = profile_.GetKeyboardSystem();
  ApplyProfileToRuntime();
}

int COrvaneKeyboardDevice::LoadProfile() { return LoadChosenProfileSection(); }

void COrvaneKeyboardDevice::RestoreDefaultProfile() { RestoreFactoryProfile(); }

void COrvaneKeyboardDevice::ApplyProfileToRuntime() {
  LightSetting main = profile_.GetLightSetting();
  const LightSetting logo = profile_.GetLogoLightSetting();
  const LightSetting strip = profile_.GetStripLightSetting();
  // The main record carries all three zones: the logo's and the strip's kZoneBytes bytes each,
  // plus the logo's RGB-on flag. Logo and strip are also set as records of their own.
  CopyBytes(logo, main, lb::kLogoZone, km::kZoneBytes);
  main[lb::kLogoRgbOn] = logo[lb::kLogoRgbOn];
  CopyBytes(strip, main, lb::kStripZone, km::kZoneBytes);
  Engine().SetLightSetting(kMainRecord, main);
  Engine().SetLightSetting(kLogoRecord, logo);
  Engine().SetLightSetting(kStripRecord, strip);
  Engine().LoadLedLightSettings(profile_.GetLightList());
  Engine().SetCustomSteps(profile_.GetCustomEffectSteps());
  // The handlers set the record before they apply the profile: the mode the preview was last
  // reset for tells a change.
  if (main[lb::kMode] != appliedMode_) ModeChanged();
}

// Each setter updates the base's record and the profile, but nothing is saved or sent here.
void COrvaneKeyboardDevice::SetLightSettings(const LightSetting& record) {
  COrvaneUSBDevice::SetLightSettings(record);
  profile_.SetLightSetting(record);
}

void COrvaneKeyboardDevice::SetLightSettings2(const LightSetting& record) {
  COrvaneUSBDevice::SetLightSettings2(record);
  profile_.SetLogoLightSetting(record);
}

void COrvaneKeyboardDevice::SetLightSettings3(const LightSetting& record) {
  COrvaneUSBDevice::SetLightSettings3(record);
  profile_.SetStripLightSetting(record);
}

void COrvaneKeyboardDevice::SetKeyboardSystem(const KeyboardSystemSettings& settings) {
  system_ = settings;
  profile_.SetKeyboardSystem(settings);
}

// --- Device writes

int COrvaneKeyboardDevice::WriteDeviceSettings(int slot, int first, int /*flag*/, int /*width*/,
                                               int /*height*/) {
  // Encoded from the profile's records, system settings and custom group, not from the engine.
  // flag, width and height are ignored.
  KeyboardSettingsSource source;
  source.records = {profile_.GetLightSetting(), profile_.GetLogoLightSetting(),
                    profile_.GetStripLightSetting()};
  source.system = profile_.GetKeyboardSystem();
  source.customGroup = profile_.GetCustomLightGroup();
  // first is narrowed to 8 bits, so 256 would be passed as 0.
  return protocol_.WriteSettings(EncodeKeyboardSettings(source, static_cast<uint8_t>(first)), slot);
}

int COrvaneKeyboardDevice::WriteKeyTable(int page, const std::vector<KeyAssignment>& list) {
  return protocol_.WriteKeyTable(list, page);
}

int COrvaneKeyboardDevice::DownloadMacros() { return protocol_.DownloadMacros(UserFolder()); }

// --- Custom colours

int COrvaneKeyboardDevice::SendKeyLightFrame() {
  // Outside custom mode nothing is sent and 0 is returned. The page is built from the LED buffer
  // through the key maps' LED map and goes to the panel's group, which is -1 when there is no
  // panel.
  if (!InCustomMode()) return 0;
  const CustomPage page = BuildCustomPage(Engine().Leds(), protocol_.Maps().ledMap, true);
  return protocol_.WriteCustomPage(page, PanelGroup(), kCustomLightGroups);
}

int COrvaneKeyboardDevice::WriteAndStoreColours(int group) {
  // In slow mode the device write is skipped and the result stays 1, but the colours are still
  // stored in the profile and saved.
  if (!IsCustomGroup(group, kCustomLightGroups)) return 0;
  int result = 1;
  if (!CommandChannel().SlowMode()) {
    const CustomPage page = BuildCustomPage(Engine().Leds(), protocol_.Maps().ledMap, false);
    result = protocol_.WriteCustomPage(page, group, kCustomLightGroups);
  }
  profile_.SetCustomLightColours(group, CustomColoursOf(Engine().Leds(), GetLedCount()));
  SaveProfile();
  return result;
}

int COrvaneKeyboardDevice::PaintKey(int key) { return PaintKeys({key}); }

int COrvaneKeyboardDevice::PaintKeys(const std::vector<int>& keys) {
  const int group = PanelGroup();
  // The group comes from the panel, not from the main record. Each key is painted with the main
  // record's colour, and colours are written and stored only if at least one PaintLed call returns
  // true; otherwise the result is 0.
  if (!InCustomMode() || !IsCustomGroup(group, kCustomLightGroups)) return 0;
  const LightSetting light = GetLightRecord();
  bool painted = false;
  for (int key : keys) {
    painted |= PaintLed(Engine().Leds(), key, light[lb::kRed], light[lb::kGreen], light[lb::kBlue]);
  }
  return painted ? WriteAndStoreColours(group) : 0;
}

// Only the panel and the profile learn the group; no colours are loaded, sent or saved.
void COrvaneKeyboardDevice::SelectCustomGroup(int group) {
  if (CLightControlUI* panel = Panel()) panel->SetCustomGroup(group);
  profile_.SetCustomLightGroup(group);
}

// Groups outside kCustomLightGroups are ignored. The LEDs are loaded from the profile, then the
// light thread is woken and the page sent, and only then is the group stored in the profile,
// without saving.
void COrvaneKeyboardDevice::LoadCustomGroup(int group) {
  if (!IsCustomGroup(group, kCustomLightGroups)) return;
  if (CLightControlUI* panel = Panel()) panel->SetCustomGroup(group);
  LoadCustomColours(Engine().Leds(), profile_.GetCustomLightColours(group, GetLedCount()));
  Engine().WakeLightThread();
  SendKeyLightFrame();
  profile_.SetCustomLightGroup(group);
}

void COrvaneKeyboardDevice::ReloadCustomGroup() { LoadCustomGroup(GetLightRecord()[lb::kCustomGroup]); }

// Paints every logical key with the main colour, or black when on is false. There is no
// custom-mode check here: outside custom mode SendKeyLightFrame sends nothing, yet the colours are
// still stored and saved.
void COrvaneKeyboardDevice::FillCustomColours(bool on) {
  const int group = PanelGroup();
  if (!IsCustomGroup(group, kCustomLightGroups)) return;
  const LightSetting light = GetLightRecord();
  for (int key = 0; key < static_cast<int>(km::kLogicalKeys); ++key) {
    if (on) {
      PaintLed(Engine().Leds(), key, light[lb::kRed], light[lb::kGreen], light[lb::kBlue]);
    } else {
      PaintLed(Engine().Leds(), key, 0, 0, 0);
    }
  }
  SendKeyLightFrame();
  profile_.SetCustomLightColours(group, CustomColoursOf(Engine().Leds(), GetLedCount()));
  SaveProfile();
}

// --- View

void COrvaneKeyboardDevice::RefreshView() {
  // Catalogues first, so the panel's mode lists exist before the records are shown on them.
  LoadCatalogues();
  ShowLightOnPanel();
  ShowZonesOnPanel();
  ShowSystemSettings();
  RefreshMacroList();
  RefreshKeyInfoList();
  ShowSelectedKey();
}

// --- Keys

void COrvaneKeyboardDevice::RefreshKeyInfoList() {
  // Keys whose function text is empty keep whatever info their button showed before.
  keys::LabelContext context{Translate, MacroNames(), true};
  for (size_t k = 0; k < keyList_.size(); ++k) {
    const std::string text = keys::FunctionText(keyList_[k].current, context);
    if (!text.empty()) ShowKeyInfo(static_cast<int>(k), text);
  }
  ShowRepeatDelay(system_.repeatDelay);
  if (CControlUI* input = FindSubControl(kRepeatInput)) input->SetToolTip(kRepeatInputTip);
}

// The factory name exists only for keys inside kDefaultFunctions; others get an empty name. The
// keyset marker hides when the assigned text equals the factory name, ignoring case. For example,
// a key still set to its factory function shows no marker.
void COrvaneKeyboardDevice::ShowKeyInfo(int k, const std::string& text) {
  const auto& buttons = KeyButtons();
  if (k < 0 || k >= static_cast<int>(buttons.size()) || buttons[static_cast<size_t>(k)] == nullptr) return;
  CDeviceKeyButtonUI* button = buttons[static_cast<size_t>(k)];
  std::string name;
  if (static_cast<size_t>(k) < km::kDefaultFunctions.size()) {
    const km::KeyEntry& factory = km::kDefaultFunctions[static_cast<size_t>(k)];
    name = keys::KeyboardKeyName({factory.type, factory.p1, factory.p2}, {Translate, {}, true});
  }
  button->SetKeysetHidden(EqualsNoCase(text, name));
  button->SetToolTipParts(name, name + Translate(kKeySetText) + text);
}

void COrvaneKeyboardDevice::ShowZonesOnPanel() {
  CLightControlUI* panel = Panel();
  if (panel == nullptr) return;
  const LightCatalogues& lists = Catalogues();
  // The mode lists are rebuilt only when names or visibility differ from what was last shown; the
  // shown copies are cached in shownZoneA_ and shownZoneB_.
  if (lists.zoneAModes.names != shownZoneA_.names || lists.zoneAModes.visible != shownZoneA_.visible) {
    panel->InitModeList(lists.zoneAModes.names, lists.zoneAModes.visible, kMaxLevel, kMaxLevel, kLogoTab);
    shownZoneA_ = lists.zoneAModes;
  }
  if (lists.zoneBModes.names != shownZoneB_.names || lists.zoneBModes.visible != shownZoneB_.visible) {
    panel->InitModeList(lists.zoneBModes.names, lists.zoneBModes.visible, kMaxLevel, kMaxLevel, kStripTab);
    shownZoneB_ = lists.zoneBModes;
  }
  panel->ShowLightSetting(GetLightRecordOf(kLogoTab), kLogoTab);
  panel->ShowLightSetting(GetLightRecordOf(kStripTab), kStripTab);
  const LightSetting main = GetLightRecord();
  panel->SetZoneMode(main[lb::kZoneMode]);
  // A main record whose custom group is out of range shows group 0.
  panel->SetCustomGroup(IsCustomGroup(main[lb::kCustomGroup], kCustomLightGroups) ? main[lb::kCustomGroup] : 0);
}

void COrvaneKeyboardDevice::ShowSystemSettings() {
  auto select = [this](const char* prefix, int index) {
    // An out-of-range index shows option 0 but leaves system_ unchanged.
    const int shown = index >= 0 && index < kRateOptions ? index : 0;
    if (auto* option = Find<COptionUI>(Indexed(prefix, shown), "Option")) option->Selected(true, false);
  };
  select(kPollingRate, system_.pollingRate);
  select(kScanDelay, system_.scanDelay);
  auto check = [this](const char* name, bool on) {
    if (auto* option = Find<COptionUI>(name, "Option")) option->Selected(on, false);
  };
  check(kWinLock, system_.winFlag != 0);
  check(kWFlag, system_.wFlag != 0);
  check(k6Flag, system_.key6Flag != 0);
  if (auto* slider = Find<CSliderUI>(kRepeatRate, "Slider")) {
    // Blocks the slider's signals while the stored value is set, so showing it emits no change.
    const QSignalBlocker quiet(slider);
    slider->SetValue(system_.repeat);
  }
  ShowRepeatDelay(system_.repeatDelay);
}

void COrvaneKeyboardDevice::ShowRepeatDelay(int index) {
  // An out-of-range index shows check 0 and 250ms; for example, index 1 shows the translated text
  // followed by 500ms.
  const int shown = index >= 0 && index < kRepeatDelays ? index : 0;
  for (int n = 0; n < kRepeatDelays; ++n) {
    if (auto* check = Find<COptionUI>(Indexed(kRepeatDelay, n), "Option")) check->Selected(n == shown, false);
  }
  if (auto* label = Find<CLabelUI>(kRepeatDelayLabel, "Label")) {
    label->SetText(CResourceManager::GetInstance().Translate(kRepeatDelayText) +
                   std::to_string(shown * kRepeatDelayStepMs + kRepeatDelayStepMs) + "ms");
  }
}

// --- Settings controls

bool COrvaneKeyboardDevice::ApplyPollingRate(int index) {
  // Out-of-range indexes are refused. An accepted one goes to system_ and the profile, but is
  // neither saved nor sent to the device.
  if (index < 0 || index >= kRateOptions) return false;
  system_.pollingRate = static_cast<uint16_t>(index);
  SetKeyboardSystem(system_);
  return true;
}

bool COrvaneKeyboardDevice::ApplyScanDelay(int index) {
  if (index < 0 || index >= kRateOptions) return false;
  system_.scanDelay = static_cast<uint16_t>(index);
  SetKeyboardSystem(system_);
  return true;
}

// field points at the settings member to change. The option's current selection becomes 1 or 0,
// and a missing option returns false with nothing changed.
bool COrvaneKeyboardDevice::ApplyFlag(const char* name, uint16_t KeyboardSystemSettings::*field) {
  auto* option = Find<COptionUI>(name, "Option");
  if (option == nullptr) return false;
  system_.*field = option->IsSelected() ? 1 : 0;
  SetKeyboardSystem(system_);
  return true;
}

bool COrvaneKeyboardDevice::ApplyWinLock() { return ApplyFlag(kWinLock, &KeyboardSystemSettings::winFlag); }
bool COrvaneKeyboardDevice::ApplyWFlag() { return ApplyFlag(kWFlag, &KeyboardSystemSettings::wFlag); }
bool COrvaneKeyboardDevice::Apply6KeyFlag() { return ApplyFlag(k6Flag, &KeyboardSystemSettings::key6Flag); }

bool COrvaneKeyboardDevice::ApplyRepeatRate() {
  auto* slider = Find<CSliderUI>(kRepeatRate, "Slider");
  if (slider == nullptr) return false;
  // The slider value is clamped to 0..65535 to fit the 16-bit field.
  system_.repeat = static_cast<uint16_t>(std::clamp(slider->GetValue(), 0, 0xFFFF));
  SetKeyboardSystem(system_);
  return true;
}

bool COrvaneKeyboardDevice::ApplyRepeatDelay(int index) {
  if (index < 0 || index >= kRepeatDelays) return false;
  system_.repeatDelay = static_cast<uint16_t>(index);
  SetKeyboardSystem(system_);
  // Unlike the other setters, this one also updates the delay checks and label, because the delay
  // is shown in two places.
  ShowRepeatDelay(index);
  return true;
}

}  // namespace whz
