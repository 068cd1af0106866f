/*
 * Implements the UI-thread side of a device page: it binds the skin's preview buttons and panels,
 * forwards light, channel and thread work to the DeviceEngine, and resolves profile and catalogue
 * paths. Panels and tab switches are found by name on first use and cached. The engine's listener
 * reaches the page only through RequestSync, which reads the two atomics filled by SetDeviceItem
 * and OpenEventChannel. The profile id comes from the source installed by BindProfilePanel, and
 * the factory profile is used while there is none.
 */
#include "devices/orvane_usb_device.h"

#include <algorithm>

#include <QWidget>

#include "controls/custom_controls.h"
#include "devices/engine/function_state.h"
#include "devices/keys/key_labels.h"
#include "devices/keys/key_tables.h"
#include "macro/macro_control.h"
#include "macro/shoot_control.h"
#include "panels/key_set/key_set_control.h"
#include "panels/light_control/light_control.h"
#include "profile/folders.h"
#include "profile/macro_files.h"
#include "profile/text.h"
#include "ui/basic_controls.h"
#include "ui/paint_manager.h"
#include "ui/resource_manager.h"
#include "ui/window.h"

namespace whz {
namespace {

constexpr const char* kSelectPanelName = "SelectPanel";
constexpr const char* kKeyButtonClass = "DeviceKeyButton";
constexpr const char* kKeyPrefix = "key_";
constexpr const char* kLightPrefix = "light_";
constexpr const char* kLightPanelName = "LightControlItem";
constexpr const char* kProfilePanelName = "DeviceProfileItem";
constexpr const char* kFunctionSwitchName = "device_function_switch";
constexpr const char* kKeyFunctionSwitchName = "device_key_function_switch";
// InitDeviceView paints every bound light button with this value before any frame arrives.
constexpr uint32_t kWhiteFullLevel = PackLed(255, 255, 255, 255);

void Bind(std::vector<CDeviceKeyButtonUI*>& buttons, long index, CDeviceKeyButtonUI* button) {
  // An index outside the vector binds nothing, so SetKeyCount and SetLedCount must run before
  // InitDeviceView for the buttons to bind.
  if (index >= 0 && index < static_cast<long>(buttons.size())) buttons[index] = button;
}

}  // namespace

COrvaneUSBDevice::COrvaneUSBDevice(QWidget* parent)
    : COrvaneUSBDevice(std::make_unique<DeviceEngine>(EngineConfigForKind(0)), parent) {}

COrvaneUSBDevice::COrvaneUSBDevice(std::unique_ptr<DeviceEngine> engine, QWidget* parent)
    : CHorizontalLayoutUI(parent), engine_(std::move(engine)) {
  // The handler runs on the listener thread, so RequestSync touches only the atomic manager and
  // item.
  engine_->SetSyncRequestHandler([this](uint32_t delayMs) { RequestSync(delayMs); });
  // The pages share their skins' group names (function tabs, rates): each page is its own scope.
  setProperty(kGroupScopeProperty, true);
}

// Kinds stop the threads in their own destructors; this covers a base page used as it is.
COrvaneUSBDevice::~COrvaneUSBDevice() { Shutdown(); }

void* COrvaneUSBDevice::GetInterface(const std::string& name) {
  return EqualsNoCase(name, kClassName) ? this : CHorizontalLayoutUI::GetInterface(name);
}

void COrvaneUSBDevice::Shutdown() {
  // The event channel is closed before the engine shuts down its threads.
  engine_->CloseEventChannel();
  engine_->Shutdown();
}

std::vector<CControlUI*> COrvaneUSBDevice::Descendants(CControlUI* root) {
  std::vector<CControlUI*> out;
  if (root == nullptr) return out;
  // findChildren searches recursively and leaves out root itself; widgets without a CControlUI are
  // skipped.
  for (QWidget* w : root->GetWidget()->findChildren<QWidget*>()) {
    if (CControlUI* c = CControlUI::FromWidget(w)) out.push_back(c);
  }
  return out;
}

std::vector<CDeviceKeyButtonUI*> COrvaneUSBDevice::KeyButtonsIn(CControlUI* root) {
  std::vector<CDeviceKeyButtonUI*> out;
  for (CControlUI* control : Descendants(root)) {
    if (control->GetClass() != kKeyButtonClass) continue;
    // The class name is checked first, and a null interface is skipped as well.
    if (auto* button = static_cast<CDeviceKeyButtonUI*>(control->GetInterface(kKeyButtonClass))) {
      out.push_back(button);
    }
  }
  return out;
}

// --- Key panel

const std::vector<KeyAssignment>& COrvaneUSBDevice::GetKeyList() const {
  // A function-local static keeps the returned reference valid; with an empty list SelectKey,
  // ShowSelectedKey and ApplyKeyPanel do nothing.
  static const std::vector<KeyAssignment> kNone;
  return kNone;
}

CKeySetControlUI* COrvaneUSBDevice::KeyPanel() {
  if (keyPanel_ == nullptr) {
    CControlUI* control = FindSubControl(keyset::kPanelName);
    // The cache is filled only once the panel is found, so a missing panel is searched for again
    // on every call.
    if (control != nullptr) keyPanel_ = static_cast<CKeySetControlUI*>(control->GetInterface(CKeySetControlUI::kClassName));
  }
  return keyPanel_;
}

std::string COrvaneUSBDevice::Translate(const std::string& key) { return CResourceManager::GetInstance().Translate(key); }

std::vector<std::string> COrvaneUSBDevice::MacroNames() const {
  std::vector<std::string> names;
  // Without a folder name the list is empty and no macro file is read.
  if (folderName_.empty()) return names;
  CMacroStore store(UserDeviceFolder(folderName_), kMacroListFile);
  store.Load();
  for (const MacroEntry& entry : store.Entries()) names.push_back(entry.name);
  return names;
}

std::vector<std::string> COrvaneUSBDevice::KeyLabels(const std::vector<KeyAssignment>& keys) const {
  // MacroNames reloads the macro file once per call, so a whole key list is labelled from a single
  // read.
  const keys::LabelContext context{Translate, MacroNames(), GetKind() == kKindKeyboard};
  std::vector<std::string> labels;
  for (const KeyAssignment& key : keys) labels.push_back(keys::FunctionText(key.current, context));
  return labels;
}

void COrvaneUSBDevice::BindKeyPanel() {
  // Clearing the cache makes the lookup find the panel of the current skin.
  keyPanel_ = nullptr;
  CKeySetControlUI* panel = KeyPanel();
  if (panel == nullptr) return;
  panel->BindControls();
  panel->SetDeviceKind(GetKind());
  panel->ShowPanel(false);
  panel->EnableEditButtons(false);
  RefreshMacroList();
}

void COrvaneUSBDevice::RefreshMacroList() {
  if (CKeySetControlUI* panel = KeyPanel()) panel->SetMacroList(MacroNames());
}

void COrvaneUSBDevice::MacroListChanged() {
  RefreshMacroList();
  RefreshKeyInfoList();
  ShowSelectedKey();
}

void COrvaneUSBDevice::SelectKey(int index) {
  const std::vector<KeyAssignment>& keys = GetKeyList();
  // An index outside the list leaves the selection and the panel unchanged.
  if (index < 0 || index >= static_cast<int>(keys.size())) return;
  selectedKey_ = index;
  ShowSelectedKey();
}

void COrvaneUSBDevice::ShowSelectedKey() {
  const std::vector<KeyAssignment>& keys = GetKeyList();
  CKeySetControlUI* panel = KeyPanel();
  if (panel == nullptr || selectedKey_ < 0 || selectedKey_ >= static_cast<int>(keys.size())) return;
  panel->ShowKey(keys[static_cast<size_t>(selectedKey_)]);
  const auto& buttons = KeyButtons();
  // The key list can be longer than the bound buttons, or a slot can be unbound; then the title is
  // empty.
  const bool named = selectedKey_ < static_cast<int>(buttons.size()) && buttons[static_cast<size_t>(selectedKey_)] != nullptr;
  panel->ShowKeyTitle(named ? buttons[static_cast<size_t>(selectedKey_)]->GetToolTipTitle() : std::string());
}

bool COrvaneUSBDevice::ApplyKeyPanel() {
  CKeySetControlUI* panel = KeyPanel();
  if (panel == nullptr || selectedKey_ < 0 || selectedKey_ >= static_cast<int>(GetKeyList().size())) return false;
  // The assignment is stored before the labels are rebuilt so that the labels show the new
  // function.
  SetCurrentKeyAssignment(panel->BuildAssignment());
  RefreshKeyInfoList();
  panel->EnableEditButtons(true);
  return true;
}

void COrvaneUSBDevice::OnCaptureKey(const HookKeyRecord& record) {
  // Presses only: a release would overwrite the key with the modifier still held.
  if (!record.IsPress() || (GetKind() != kKindKeyboard && GetKind() != kKindMouse)) return;
  CKeySetControlUI* panel = KeyPanel();
  const int row = keys::FindCaptureRow(record.scanCode, record.IsExtended());
  // The panel decides whether the row is taken; an unknown row or a refused capture stops here
  // without applying anything.
  if (panel == nullptr || !panel->CaptureRow(row)) return;
  // The main window's handler runs only after an apply that succeeded.
  if (ApplyKeyPanel() && keyEdited_) keyEdited_();
}

void COrvaneUSBDevice::InitDeviceView() {
  if (selectPanel_ == nullptr) selectPanel_ = FindSubControl(kSelectPanelName);
  for (CDeviceKeyButtonUI* button : KeyButtonsIn(selectPanel_)) {
    std::string prefix;
    long index = -1;
    // A button named light_3 is split into prefix "light_" and index 3 and binds ledButtons_[3]
    // when there are at least 4 LEDs; names that do not split are skipped.
    if (!SplitIndexedName(button->GetName(), &prefix, &index)) continue;
    if (prefix == kKeyPrefix) Bind(keyButtons_, index, button);
    if (prefix == kLightPrefix) {
      Bind(ledButtons_, index, button);
      // The same bounds check as Bind, so only a button that was bound is painted.
      if (index >= 0 && index < static_cast<long>(ledButtons_.size())) ShowLed(button, kWhiteFullLevel);
    }
  }
}

void COrvaneUSBDevice::ShowLed(CDeviceKeyButtonUI* button, uint32_t packed) {
  const LedColour v = UnpackLed(packed);
  // The packed channels become 0xRRGGBB for the button, and the level is passed separately: red
  // 0x12, green 0x34, blue 0x56 give 0x123456.
  button->SetLight(uint32_t{v.r} << 16 | uint32_t{v.g} << 8 | v.b, v.level, true);
}

void COrvaneUSBDevice::SendLightFrame() {
  if (!engine_->IsLightControlEnabled()) return;
  // Previews are not repainted while the window does not show them (hidden, minimised, or
  // neither active nor hovered).
  const int count = previewEnabled_ ? std::min(engine_->LedCount(), static_cast<int>(ledButtons_.size())) : 0;
  for (int i = 0; i < count; ++i) {
    CDeviceKeyButtonUI* button = ledButtons_[static_cast<size_t>(i)];
    if (button != nullptr && button->IsVisible()) ShowLed(button, engine_->GetLedValue(i));
  }
  // The device frame is sent after the previews, even when no button was painted.
  engine_->SendLightFrame();
}

CTabLayoutUI* COrvaneUSBDevice::FindSwitch(CTabLayoutUI*& cache, const char* name) {
  if (cache == nullptr) {
    // A switch that is missing is not cached and is looked up again on later calls.
    if (CControlUI* c = FindSubControl(name)) cache = static_cast<CTabLayoutUI*>(c->GetInterface("TabLayout"));
  }
  return cache;
}

void COrvaneUSBDevice::ShowFunctionState(int state) {
  functionState_ = state;
  const FunctionPages pages = PagesForFunctionState(state, GetKind());
  // kUnchanged leaves that tab where it is, so a state can move one switch and not the other.
  if (pages.functionPage != FunctionPages::kUnchanged) {
    if (CTabLayoutUI* f = FindSwitch(functionSwitch_, kFunctionSwitchName)) f->SelectItem(pages.functionPage);
  }
  if (pages.keyFunctionPage != FunctionPages::kUnchanged) {
    if (CTabLayoutUI* k = FindSwitch(keyFunctionSwitch_, kKeyFunctionSwitchName)) k->SelectItem(pages.keyFunctionPage);
  }
}

void COrvaneUSBDevice::SetProfileIdSource(std::function<std::string()> chosenUuid) {
  profileIdSource_ = std::move(chosenUuid);
}

const std::string& COrvaneUSBDevice::EnsureProfileId() {
  // The source is asked only while the id is empty; a non-empty id stays until SetProfileId
  // replaces it.
  if (profileId_.empty() && profileIdSource_) profileId_ = profileIdSource_();
  return profileId_;
}

std::string COrvaneUSBDevice::GetProfilePath() {
  const std::string& id = EnsureProfileId();
  const std::string folder = UserDeviceFolder(folderName_);
  if (id.empty() || folder.empty()) return {};
  return ProfileFilePath(folder, id);
}

int COrvaneUSBDevice::LoadChosenProfileSection() {
  const std::string path = GetProfilePath();
  // Always returns 1, even when it falls back to the factory profile.
  LoadProfileSection(path.empty() ? GetDefaultProfilePath() : path);
  return 1;
}

void COrvaneUSBDevice::RestoreFactoryProfile() {
  LoadProfileSection(GetDefaultProfilePath());
  // The factory profile is saved as the device's profile before the page is refreshed.
  SaveProfile();
  RefreshView();
}

std::string COrvaneUSBDevice::GetDefaultProfilePath() const {
  // An override name selects another kind's factory data; otherwise the folder name is used.
  return DefaultProfilePath(factoryDataName_.empty() ? folderName_ : factoryDataName_);
}

std::string COrvaneUSBDevice::GetCataloguePath() const {
  const std::string folder = UserDeviceFolder(folderName_);
  return folder.empty() || configName_.empty() ? std::string() : folder + configName_ + kCatalogueExtension;
}

void COrvaneUSBDevice::SetKeyCount(int count) {
  count = std::max(count, 0);
  // Negative counts become 0. A change in count unbinds every key button, while an unchanged count
  // keeps the bindings.
  if (count != static_cast<int>(keyButtons_.size())) keyButtons_.assign(static_cast<size_t>(count), nullptr);
}

void COrvaneUSBDevice::SetLedCount(int count) {
  engine_->SetLedCount(count);
  // The buttons follow the count the engine actually kept, not the requested one.
  const auto leds = static_cast<size_t>(engine_->LedCount());
  if (leds != ledButtons_.size()) ledButtons_.assign(leds, nullptr);
}

void COrvaneUSBDevice::SetPowerFlag(int flag) {
  powerFlag_ = flag;
  // A panel attached later is shown the stored flag by SetPowerPanel.
  if (powerPanel_ != nullptr) powerPanel_->ShowPowerFlag(flag);
}

void COrvaneUSBDevice::SetPowerPanel(IDevicePowerPanel* panel) {
  powerPanel_ = panel;
  if (powerPanel_ != nullptr) powerPanel_->ShowPowerFlag(powerFlag_);
}

void COrvaneUSBDevice::SetDeviceItem(CControlUI* item) {
  deviceItem_ = item;
  syncTarget_.store(item);
  // The manager is null while the item has no window yet; OpenEventChannel reads it again.
  itemManager_.store(item != nullptr ? item->GetManager() : nullptr);
}

bool COrvaneUSBDevice::OpenEventChannel(const std::string& path) {
  // The item may have joined its window since SetDeviceItem.
  if (deviceItem_ != nullptr) itemManager_.store(deviceItem_->GetManager());
  return engine_->OpenEventChannel(path);
}

bool COrvaneUSBDevice::ReopenEventChannel(const std::string& path) {
  // Closing first stops the old listener before the new one starts.
  engine_->CloseEventChannel();
  return OpenEventChannel(path);
}

// Listener thread: a restarted timer, so that several requests in a row lead to one sync.
void COrvaneUSBDevice::RequestSync(uint32_t delayMs) {
  CPaintManagerUI* manager = itemManager_.load();
  CControlUI* item = syncTarget_.load();
  // No timer is started until both the item and its manager are known; the requests in a row
  // restart the timer, so they lead to one sync.
  if (manager != nullptr && item != nullptr) manager->SetTimer(item, device::kTimerSyncRequest, delayMs);
}

void COrvaneUSBDevice::LoadLightCatalogues() {
  ::whz::LoadCatalogues(catalogues_, CatalogueFilesFor(GetKind(), folderName_), modelVariant_);
}

void COrvaneUSBDevice::PollDeviceStatus() {
  const std::optional<StatusBlock> block = engine_->PollStatus();
  // A poll that returned no block leaves the panel and the window as they are.
  if (!block) return;
  if (powerPanel_ != nullptr) powerPanel_->ShowStatus(block->bytes.data(), block->bytes.size());
  if (mainWindow_ != nullptr) {
    // Only the notify byte of the block reaches the main window, as the message's first parameter.
    mainWindow_->SendMessage(device::kMsgPowerStatus, block->bytes[StatusBlock::kNotify], 0);
  }
}

CControlUI* COrvaneUSBDevice::LightPanel() {
  if (lightPanel_ == nullptr) lightPanel_ = FindSubControl(kLightPanelName);
  return lightPanel_;
}

namespace {
// The zone a lighting tab shows: the main zone, the logo zone (bytes 12..19) of record 1, the
// strip zone (bytes 22..29) of record 2.
size_t ZoneOfTab(int tab) {
  // Any tab other than 1 or 2 maps to the main zone.
  return tab == 1 ? light_byte::kLogoZone : tab == 2 ? light_byte::kStripZone : light_byte::kMainZone;
}
constexpr size_t kZoneBytes = 8;
}  // namespace

LightSetting COrvaneUSBDevice::GetLightRecordOf(int tab) const {
  // Tabs 1 and 2 read their own record; every other tab reads record 0.
  LightSetting record = engine_->GetLightSetting(tab == 1 || tab == 2 ? tab : 0);
  const size_t zone = ZoneOfTab(tab);
  // The zone's 8 bytes are copied to the front: for tab 1, bytes 12..19 become bytes 0..7; the
  // rest of the record keeps its stored bytes.
  std::copy_n(record.bytes.begin() + static_cast<long>(zone), kZoneBytes, record.bytes.begin());
  return record;
}

void COrvaneUSBDevice::SetLightRecordOf(int tab, const LightSetting& shown) {
  // Other tabs store the shown record whole as the main record.
  if (tab != 1 && tab != 2) return SetLightSettings(shown);
  // The tab's zone goes back to its own bytes; everything else is as the tab's record holds it.
  LightSetting record = shown;
  record.bytes = engine_->GetLightSetting(tab).bytes;
  // The stored bytes are the base, and only the edited 8 bytes go back at the zone: for tab 2,
  // shown bytes 0..7 land in 22..29, and the stored bytes 0..7 stay as they are.
  std::copy_n(shown.bytes.begin(), kZoneBytes, record.bytes.begin() + static_cast<long>(ZoneOfTab(tab)));
  // The logo RGB flag is the one byte outside the zone that is taken from the panel.
  record[light_byte::kLogoRgbOn] = shown[light_byte::kLogoRgbOn];
  if (tab == 1) return SetLightSettings2(record);
  SetLightSettings3(record);
}

void COrvaneUSBDevice::ShowLightOnPanel() {
  CLightControlUI* panel = LightPanelOf(*this);
  if (panel == nullptr) return;
  const int kind = GetKind();
  // A mouse on its receiver gets the mouse layout.
  panel->SetLayoutKind(kind == kKindLinkedMouse ? static_cast<int>(kKindMouse) : kind);
  const NamedModes& modes = catalogues_.lightModes;
  // The catalogue is read again on every refresh; the list is rebuilt only when it changed.
  if (modes.names != shownModes_.names || modes.visible != shownModes_.visible) {
    panel->InitModeList(modes.names, modes.visible, kMaxLevel, kMaxLevel);
    shownModes_ = modes;
  }
  // The main record is shown whatever tab the panel is on.
  panel->ShowLightSetting(GetLightRecord());
}

CLightControlUI* LightPanelOf(COrvaneUSBDevice& device) {
  CControlUI* control = device.LightPanel();
  return control == nullptr ? nullptr
                            : static_cast<CLightControlUI*>(control->GetInterface(CLightControlUI::kClassName));
}

CDeviceProfileUI* ProfilePanelOf(COrvaneUSBDevice& device) {
  CControlUI* control = device.ProfilePanel();
  return control == nullptr ? nullptr
                            : static_cast<CDeviceProfileUI*>(control->GetInterface("DeviceProfile"));
}

bool COrvaneUSBDevice::BindProfilePanel() {
  CDeviceProfileUI* panel = ProfilePanelOf(*this);
  if (panel == nullptr) return false;
  panel->SetProfileFolders(UserDeviceFolder(folderName_), GetDefaultProfilePath());
  panel->SetDeviceKind(GetKind());
  panel->SetProfileOwner(this);
  panel->LoadProfileList();
  // The source asks the panel for its chosen uuid each time the id is still empty.
  SetProfileIdSource([panel] { return panel->GetChosenUuid(); });
  return true;
}

void COrvaneUSBDevice::LoadChosenProfile(const std::string& uuid) {
  SetProfileId(uuid);
  // A handler replaces the default load and refresh completely.
  if (profileChosen_) {
    profileChosen_(this);
    return;
  }
  LoadProfile();
  RefreshView();
}

CControlUI* COrvaneUSBDevice::ProfilePanel() {
  if (profilePanel_ == nullptr) profilePanel_ = FindSubControl(kProfilePanelName);
  return profilePanel_;
}

void COrvaneUSBDevice::BindMacroPanels() {
  const std::string folder = UserDeviceFolder(folderName_);
  // Each panel is optional, and a page without it skips that part.
  if (CMacroControlUI* macros = MacroPanelOf(*this)) {
    macros->SetMacroFolder(folder);
    macros->LoadMacroList();
  }
  if (CShootControlUI* shoot = ShootPanelOf(*this)) {
    shoot->SetShootFolder(folder);
    shoot->SetShootFactoryFolder(DefaultDataFolder());
    shoot->InitShootPanel();
    // The shoot panel starts on the first gun and the first bullet.
    shoot->SelectGun(0);
    shoot->SelectBullet(0);
  }
}

void COrvaneUSBDevice::OnRecordedKey(HookMode /*mode*/, const HookKeyRecord& record) {
  if (CMacroControlUI* panel = MacroPanelOf(*this)) panel->RecordKey(record);
}

void COrvaneUSBDevice::OnRecordingAborted() {
  CMacroControlUI* panel = MacroPanelOf(*this);
  // Ending and saving happen only while the panel is recording.
  if (panel == nullptr || !panel->IsRecording()) return;
  panel->EndRecording();
  panel->SaveMacro();
}

void COrvaneUSBDevice::OnRecordedMouse(HookMode /*mode*/, const HookMouseRecord& record) {
  if (CMacroControlUI* panel = MacroPanelOf(*this)) panel->RecordMouse(record);
}

}  // namespace whz
