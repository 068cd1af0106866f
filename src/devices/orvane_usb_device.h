#pragma once
// COrvaneUSBDevice: the common base of every device kind and at the same time the device's
// page in the main window (a horizontal layout built from the device's skin). The page holds
// the identity and panels and shows the LED previews; everything that needs no window (the
// channels, the LED model, the generators, the light thread, the listener, the status poll)
// lives in its DeviceEngine.
//
// Threads: every function here runs on the UI thread. The listener reaches the UI thread only
// by starting the selector item's sync timer. The owner calls Shutdown() before it destroys
// the page; each kind's destructor calls it too, so no device thread outlives the kind.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "devices/device_panels.h"
#include "devices/engine/catalogues.h"
#include "devices/engine/device_engine.h"
#include "hid/command_channel.h"
#include "platform/hook/hook_records.h"
#include "panels/device_profile/device_profile.h"
#include "profile/records.h"
#include "ui/containers.h"

namespace whz {

class CDeviceKeyButtonUI;
class CKeySetControlUI;
class CLightControlUI;
class CPaintManagerUI;
class CTabLayoutUI;
class WindowImplBase;

class COrvaneUSBDevice : public CHorizontalLayoutUI, public IProfileOwner {
 public:
  static constexpr const char* kClassName = "OrvaneUSBDevice";

  explicit COrvaneUSBDevice(QWidget* parent = nullptr);
  ~COrvaneUSBDevice() override;

  std::string GetClass() const override { return kClassName; }
  void* GetInterface(const std::string& name) override;

  // Stops the light thread and the listener and closes the event channel. Idempotent.
  void Shutdown();

  // --- Operations every kind provides (the base behaviour in the comments)
  // Binds the preview buttons: "key_N" and "light_N" DeviceKeyButtons under "SelectPanel"
  // (N below the key or LED count); light buttons show white at full level.
  virtual void InitDeviceView();
  virtual void ApplyProfileToRuntime() {}
  virtual void StepBreathe() { engine_->StepBreathe(); }
  virtual void StepBreatheFourColour() { engine_->StepBreatheFourColour(); }
  virtual void StepStatic() { engine_->StepStatic(); }
  virtual void StepSpectrum() { engine_->StepSpectrum(); }
  virtual void StepFlash() { engine_->StepFlash(); }
  virtual void StepFlashFourColour() { engine_->StepFlashFourColour(); }
  virtual void StepOff() { engine_->StepOff(); }
  // Shows the LED values on the previews and sends them to the device (unless light control
  // is off); a failed frame holds frames back for a while without blocking.
  virtual void SendLightFrame();
  virtual void RefreshZonePreviewA() {}
  virtual void RefreshZonePreviewB() {}
  // packed = red | green << 8 | blue << 16 | level << 24; out of range: ignored / 0.
  virtual void SetLedValue(int index, uint32_t packed) { engine_->SetLedValue(index, packed); }
  virtual uint32_t GetLedValue(int index) const { return engine_->GetLedValue(index); }
  virtual void OnDeviceReady() {}
  virtual void OnDeviceSyncRequest() {}
  virtual void OnTimer1003() {}
  virtual void OnTimer1004() {}
  virtual void OnPeriodicPoll() {}
  // 1 on success, 0 (or the failing primitive's code) on failure; the base returns 0.
  virtual int LoadProfile() { return 0; }
  virtual void RefreshView() {}
  virtual void ValidateMacroBindings() {}
  virtual void RestoreDefaultProfile() {}
  virtual int WriteKeyTable(int /*page*/, const std::vector<KeyAssignment>& /*list*/) { return 0; }
  virtual int WriteKeyAssignments() { return 0; }
  virtual int DownloadMacros() { return 0; }
  virtual int WriteDeviceSettings(int /*slot*/, int /*first*/, int /*flag*/, int /*width*/,
                                  int /*height*/) {
    return 0;
  }
  virtual int SendKeyLightFrame() { return 0; }
  virtual void LoadCatalogues() {}
  virtual void RippleFade(int index, int mode) { engine_->RippleFade(index, mode); }
  virtual void RippleSeed() { engine_->RippleSeed(); }
  virtual void RippleShift(bool forward) { engine_->RippleShift(forward); }
  virtual void RippleClear() { engine_->RippleClear(); }
  // Stores state and selects the pages of "device_function_switch" and
  // "device_key_function_switch" (see PagesForFunctionState).
  virtual void ShowFunctionState(int state);
  virtual int GetFunctionState() const { return functionState_; }
  virtual void OpenProfileFiles() {}
  virtual std::string GetProfileName() const { return {}; }
  virtual void SaveProfile() {}
  virtual void SetModelVariant(uint32_t value) { modelVariant_ = value; }
  virtual uint32_t GetModelVariant() const { return modelVariant_; }
  virtual void SetLightSettings(const LightSetting& record) { engine_->SetLightSetting(0, record); }
  virtual void SetLightSettings2(const LightSetting& record) { engine_->SetLightSetting(1, record); }
  virtual void SetLightSettings3(const LightSetting& record) { engine_->SetLightSetting(2, record); }
  // Selects key index of the key list and shows it on the key panel; an index outside the list
  // changes nothing.
  virtual void SelectKey(int index);
  // The key list (one entry per logical key); empty for kinds without keys.
  virtual const std::vector<KeyAssignment>& GetKeyList() const;
  // Replaces the selected key's entry (ignored unless a key of the list is selected).
  virtual void SetCurrentKeyAssignment(const KeyAssignment& /*assignment*/) {}
  // Labels the key buttons (and the mouse's key list) with the keys' functions.
  virtual void RefreshKeyInfoList() {}
  // Input hook events routed by the main window to the selected mouse or keyboard: a key
  // pressed while the key panel captures (single-key mode), and keys and buttons recorded
  // for the macro panel (the recording modes). A captured press becomes the key panel's key
  // (or modifier) and is applied; releases are ignored.
  virtual void OnCaptureKey(const HookKeyRecord& record);
  // Recorded events go to the page's macro panel, which takes them only while it records.
  virtual void OnRecordedKey(HookMode mode, const HookKeyRecord& record);
  virtual void OnRecordedMouse(HookMode mode, const HookMouseRecord& record);
  // The main window removed the recording hook of this device because the selection moved
  // away from it or the device was lost: the macro panel ends its recording and saves it.
  virtual void OnRecordingAborted();
  // Replaces the whole key list, in the page and the profile in memory (kinds with keys).
  virtual void ReplaceKeyList(const std::vector<KeyAssignment>& /*list*/) {}

  // --- Key panel (mouse and keyboard pages)
  // The page's "KeySetControlItem"; null when it has none.
  CKeySetControlUI* KeyPanel();
  // Fills the key panel's macro combo from the device's macro list.
  void RefreshMacroList();
  // After the macro list changed (a macro added, renamed, deleted or imported): the macro
  // combo, the shown key and the key labels follow.
  void MacroListChanged();
  // The apply step: the panel's built function becomes the selected key's, the labels follow
  // and the edit buttons are enabled. False without a panel or a selected key.
  bool ApplyKeyPanel();
  // Told after a key was captured and applied (the main window's key-editing flag).
  void SetKeyEditedHandler(std::function<void()> handler) { keyEdited_ = std::move(handler); }

  // What each key of keys does now, as its tool tip says it (in the current language).
  std::vector<std::string> KeyLabels(const std::vector<KeyAssignment>& keys) const;

  // --- Identity and environment (set by the main window when it builds the page)
  void SetModelName(const std::string& name) { modelName_ = name; }
  const std::string& GetModelName() const { return modelName_; }
  void SetMainWindow(WindowImplBase* window) { mainWindow_ = window; }
  WindowImplBase* GetMainWindow() const { return mainWindow_; }
  void SetProfileId(const std::string& id) { profileId_ = id; }
  const std::string& GetProfileId() const { return profileId_; }
  void SetConfigName(const std::string& name) { configName_ = name; }
  const std::string& GetConfigName() const { return configName_; }
  void SetFolderName(const std::string& name) { folderName_ = name; }
  // The factory profile's name in DefaultData when it is not the folder name (a device added
  // by the device-table override uses the factory data of the kind it is like).
  void SetFactoryDataName(const std::string& name) { factoryDataName_ = name; }
  const std::string& GetFolderName() const { return folderName_; }
  // The chosen profile's UUID, asked for whenever the profile id is still empty (the profile
  // panel sets it), so that a profile path never binds an empty id.
  void SetProfileIdSource(std::function<std::string()> chosenUuid);
  // The profile id, taken from the source first when empty; "" when there is none yet.
  const std::string& EnsureProfileId();
  // UserDeviceFolder + profile id + ".Json"; "" while there is no profile id or folder.
  std::string GetProfilePath();
  std::string GetDefaultProfilePath() const;
  // UserDeviceFolder + configName + ".config"; "" without a folder.
  std::string GetCataloguePath() const;

  void SetKeyCount(int count);
  int GetKeyCount() const { return static_cast<int>(keyButtons_.size()); }
  void SetLedCount(int count);
  int GetLedCount() const { return engine_->LedCount(); }
  void SetIdentity(const DeviceSlot& slot) { engine_->SetIdentity(slot); }
  DeviceSlot GetIdentity() const { return engine_->Identity(); }
  // A mouse on its receiver (kind 6) is a mouse to everything that asks for the kind.
  uint16_t GetKind() const {
    const uint16_t kind = engine_->Kind();
    return kind == kKindLinkedMouse ? static_cast<uint16_t>(kKindMouse) : kind;
  }
  uint16_t GetRole() const { return engine_->Role(); }
  void SetPowerFlag(int flag);
  int GetPowerFlag() const { return powerFlag_; }
  void SetPowerPanel(IDevicePowerPanel* panel);
  IDevicePowerPanel* GetPowerPanel() const { return powerPanel_; }
  // The selector item that runs this device's timers.
  void SetDeviceItem(CControlUI* item);
  CControlUI* GetDeviceItem() const { return deviceItem_; }
  CControlUI* GetSelectPanel() const { return selectPanel_; }
  LightSetting GetLightRecord() const { return engine_->GetLightSetting(0); }
  LightSetting GetLightRecord2() const { return engine_->GetLightSetting(1); }
  LightSetting GetLightRecord3() const { return engine_->GetLightSetting(2); }
  // The record of a lighting tab (0 main, 1 logo, 2 strip) as the lighting panel shows and edits
  // it: the tab's zone in bytes 0..7 (the logo zone of record 1 lives in bytes 12..19, the
  // strip zone of record 2 in bytes 22..29); the setter puts the zone back in its place. Other
  // tabs: the main record.
  LightSetting GetLightRecordOf(int tab) const;
  void SetLightRecordOf(int tab, const LightSetting& record);
  // Turning light control on tells a keyboard (NotifyLightControl).
  void SetLightControl(bool enabled) { engine_->SetLightControl(enabled); }
  bool IsLightControlEnabled() const { return engine_->IsLightControlEnabled(); }
  void SetPreviewEnabled(bool enabled) { previewEnabled_ = enabled; }
  bool IsPreviewEnabled() const { return previewEnabled_; }
  int GetSelectedKey() const { return selectedKey_; }

  // --- Channels and threads
  CCommandChannel& CommandChannel() { return engine_->CommandChannel(); }
  CCommandChannel& EventChannel() { return engine_->EventChannel(); }
  // Open the interface on path and mark the channel open; false when it cannot be opened.
  bool OpenCommandChannel(const std::string& path) { return engine_->OpenCommandChannel(path); }
  void CloseCommandChannel() { engine_->CloseCommandChannel(); }
  // Opens the event interface and starts the listener, whose sync requests start the
  // selector item's sync timer.
  bool OpenEventChannel(const std::string& path);
  bool ReopenEventChannel(const std::string& path);
  void CloseEventChannel() { engine_->CloseEventChannel(); }
  void StartLightThread() { engine_->StartLightThread(); }
  void StopLightThread() { engine_->StopLightThread(); }

  // --- Lists
  const LightCatalogues& Catalogues() const { return catalogues_; }
  const std::vector<CDeviceKeyButtonUI*>& LedButtons() const { return ledButtons_; }
  const std::vector<CDeviceKeyButtonUI*>& KeyButtons() const { return keyButtons_; }
  DeviceEngine& Engine() { return *engine_; }
  // The page's "LightControlItem" and "DeviceProfileItem" (null when the skin has none).
  CControlUI* LightPanel();
  // Shows the main light record on the page's lighting panel (its mode list from the light
  // catalogue, the kind's layout); nothing without a panel. Kinds call it from RefreshView.
  void ShowLightOnPanel();
  CControlUI* ProfilePanel();
  // Points the page's macro panel at the device's macro files and loads its list, and the
  // shoot panel (mice) at the pattern files, seeding them from the factory copies.
  void BindMacroPanels();
  // Binds the page's profile panel to this device (folders, kind, owner), loads its list and
  // takes the chosen profile's uuid as the profile id source. False without a panel.
  bool BindProfilePanel();
  // The panel chose another profile by itself: the id becomes uuid, then the handler runs
  // the profile switch (without one: LoadProfile and RefreshView).
  void LoadChosenProfile(const std::string& uuid) override;
  void SetProfileChosenHandler(std::function<void(COrvaneUSBDevice*)> handler) {
    profileChosen_ = std::move(handler);
  }

 protected:
  // For kinds with a profile model: opens the profile files, loads the section of path and
  // takes the page's lists from it (the base has no model: nothing).
  virtual void LoadProfileSection(const std::string& /*path*/) {}
  // Binds the key panel to this kind (hidden editing area, macro list).
  void BindKeyPanel();
  // Shows the selected key's entry again (after the key list or the language changed).
  void ShowSelectedKey();
  // The translation of language key in the current language.
  static std::string Translate(const std::string& key);
  // The names of the device's macro list, in order.
  std::vector<std::string> MacroNames() const;

  // LoadProfileSection of the chosen profile (the factory one while none is chosen); 1.
  int LoadChosenProfileSection();
  // LoadProfileSection of the factory profile, then saved and shown.
  void RestoreFactoryProfile();

  // Kinds pass their own engine.
  COrvaneUSBDevice(std::unique_ptr<DeviceEngine> engine, QWidget* parent);

  // Fills the catalogues from the kind's files (the LoadCatalogues of every kind).
  void LoadLightCatalogues();
  // The status poll: the block goes to the power panel and byte 4 to the main window.
  void PollDeviceStatus();
  // Shows a packed LED value on a preview button.
  static void ShowLed(CDeviceKeyButtonUI* button, uint32_t packed);
  // Every control inside root, in tree order (none when root is null).
  static std::vector<CControlUI*> Descendants(CControlUI* root);
  // Every DeviceKeyButton inside root, in tree order.
  static std::vector<CDeviceKeyButtonUI*> KeyButtonsIn(CControlUI* root);

 private:
  CTabLayoutUI* FindSwitch(CTabLayoutUI*& cache, const char* name);
  void RequestSync(uint32_t delayMs);

  std::unique_ptr<DeviceEngine> engine_;
  std::string modelName_;
  std::string profileId_;
  std::string configName_;
  std::string folderName_;
  std::string factoryDataName_;
  std::function<std::string()> profileIdSource_;
  std::function<void(COrvaneUSBDevice*)> profileChosen_;
  std::function<void()> keyEdited_;
  WindowImplBase* mainWindow_ = nullptr;
  uint32_t modelVariant_ = 0;
  int powerFlag_ = 0;
  IDevicePowerPanel* powerPanel_ = nullptr;
  CControlUI* deviceItem_ = nullptr;
  // The item's window manager, read by the listener thread to start the sync timer.
  std::atomic<CPaintManagerUI*> itemManager_{nullptr};
  std::atomic<CControlUI*> syncTarget_{nullptr};

  CControlUI* selectPanel_ = nullptr;
  CControlUI* lightPanel_ = nullptr;
  CControlUI* profilePanel_ = nullptr;
  CKeySetControlUI* keyPanel_ = nullptr;
  CTabLayoutUI* functionSwitch_ = nullptr;
  CTabLayoutUI* keyFunctionSwitch_ = nullptr;
  int functionState_ = 1;
  int selectedKey_ = -1;
  bool previewEnabled_ = true;

  std::vector<CDeviceKeyButtonUI*> ledButtons_;
  std::vector<CDeviceKeyButtonUI*> keyButtons_;
  LightCatalogues catalogues_;
  NamedModes shownModes_;  // the mode list the lighting panel shows
};

// The page's profile panel; null when it has none.
CDeviceProfileUI* ProfilePanelOf(COrvaneUSBDevice& device);
// The page's lighting panel; null when it has none.
CLightControlUI* LightPanelOf(COrvaneUSBDevice& device);

}  // namespace whz
