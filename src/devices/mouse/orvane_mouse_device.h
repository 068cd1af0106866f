#pragma once
// COrvaneMouseDevice: the device page of the mouse. The protocol (MouseProtocol), the codecs
// and the effects (MouseEngine) live in mouse/protocol without Qt; this class ties them to the
// profile and to the page's controls.
//
// Threads: UI thread only; the light thread runs the engine's generators.

#include <string>
#include <vector>

#include "devices/keyed_device.h"
#include "devices/mouse/protocol/mouse_engine.h"
#include "devices/mouse/protocol/mouse_protocol.h"
#include "profile/profile_data.h"

namespace whz {

class CDeviceKeyButtonUI;
class CListUI;

class COrvaneMouseDevice : public COrvaneKeyedDevice<COrvaneMouseDevice, kKindMouse, CMouseProfiledata> {
 public:
  static constexpr const char* kClassName = "OrvaneMouseDevice";
  static constexpr int kDpiStages = static_cast<int>(mouse_memory::kDpiStageCount);
  static constexpr int kPollingRates = 5;

  explicit COrvaneMouseDevice(QWidget* parent = nullptr);
  ~COrvaneMouseDevice() override;

  // --- The base's operations
  void InitDeviceView() override;  // BuildMousePage
  void ApplyProfileToRuntime() override;
  void SendLightFrame() override;
  void OnDeviceReady() override;
  void OnDeviceSyncRequest() override;
  int LoadProfile() override;
  void RefreshView() override;
  void RestoreDefaultProfile() override;
  // 1 on success; 0 without a complete start-up read of the key table or on a failed step.
  int WriteKeyTable(int page, const std::vector<KeyAssignment>& list) override;
  // The key list; after a failed macro download, keys bound to macros keep the table's value.
  int WriteKeyAssignments() override;
  // 0 sent or nothing to send, -1 any failure, n > 0 the image is n events too large.
  int DownloadMacros() override;
  // 1 on success, 0 on a closed channel or a failed step.
  int WriteDeviceSettings(int slot, int first, int flag, int width, int height) override;
  void ShowFunctionState(int state) override;
  void SetLightSettings(const LightSetting& record) override;

  // --- Mouse operations
  // 1 after a complete read of the device information and key table; 0 otherwise.
  int ReadDeviceState();
  // 1 after both reads; 0 (nothing changed) otherwise. activeSlot gets the mouse's slot.
  int ReadSettingsFromDevice(int* activeSlot = nullptr);
  // Results as DownloadMacros.
  int DownloadShootData();
  void SetLogoLed(int index) { logoLed_ = index; }
  // Labels the key buttons' tool tips, fills "device_setkeyinfo_list" and the logo's tool tip.
  void RefreshKeyInfoList() override;
  void SelectSettingsPage(int page);
  std::vector<DpiStage> GetDpiStages() const { return dpiStages_; }
  void SetDpiStages(const std::vector<DpiStage>& stages);
  MouseSystemSettings GetMouseSystem() const { return system_; }
  void SetMouseSystem(const MouseSystemSettings& settings);

  // --- Settings controls. Each reads its control (index checked), changes the profile
  // model and returns true when a setting changed; the caller then saves and writes.
  bool ApplyDpiSlider(int stage);
  bool ApplyDpiEdit(int stage);
  bool ApplyDpiEnable(int stage);
  bool ApplyPollingRate(int index);
  bool ApplyPointerSpeed();
  bool ApplyPointerPrecision();
  bool ApplyDoubleClickTime();
  bool ApplyScrollPage();
  bool ApplyWheelLines();
  // While the slider of stage is dragged: snaps it and shows its DPI in the stage's edit.
  void ShowDraggedDpi(int stage);
  // The DPI typed for stage (0-based), as ApplyDpiEdit takes it from the stage's edit: raised
  // to the lowest DPI, rounded to the step, shown in the edit and the slider. False (nothing
  // changed) for a stage the mouse does not have.
  bool SetStageDpi(int stage, int64_t dpi);
  // Makes stage (0-based) the active DPI stage in the profile model and on the page; false for
  // a stage the mouse does not have or that is switched off.
  bool SetActiveStage(int stage);
  // Stage index in range and present in the list.
  bool HasDpiStage(int stage) const { return HasStage(stage); }

  MouseProtocol& Protocol() { return protocol_; }
  MouseEngine& Effects() { return *mouseEngine_; }
  const DecodedMouseSettings& DecodedLight() const { return decodedLight_; }
  const MouseSettingsBlock& SettingsRaw() const { return settingsRaw_; }
  int GetActiveSlot() const { return activeSlot_; }

 private:
  COrvaneMouseDevice(std::unique_ptr<MouseEngine> engine, QWidget* parent);
  // Opens the profile files, loads the section of path and takes the page's lists from it.
  void LoadProfileSection(const std::string& path) override;
  // Stage index in range and present in the list; DPI_* controls of other indexes do nothing.
  bool HasStage(int stage) const {
    return stage >= 0 && stage < kDpiStages && stage < static_cast<int>(dpiStages_.size());
  }
  void ShowStages();
  void ShowStageEnabled(int stage, bool enabled);
  void KeepOneStageOn();
  void ShowActiveStage(int active);
  void StoreDpiStage(int stage, uint16_t slider);
  void ShowSystemSettings();
  // Reads the slider or check box name into field of the system settings.
  bool ApplySystemValue(const char* name, uint16_t MouseSystemSettings::*field);
  void BindMirrorButtons();
  // The labels beside the pointer page's sliders follow their values, also while dragged.
  void BindSliderValueLabels();
  // Key k's tool tip and row k of the key information list show text.
  void ShowKeyInfo(int k, const std::string& text, CListUI* list);
  void ShowLogoInfo();

  MouseEngine* mouseEngine_;  // owned by the base
  MouseProtocol protocol_;
  std::vector<DpiStage> dpiStages_;
  MouseSystemSettings system_;
  uint8_t activeSlot_ = 0;
  DecodedMouseSettings decodedLight_;
  MouseSettingsBlock settingsRaw_{};
  bool macroDownloadFailed_ = false;
  int logoLed_ = -1;
  std::vector<CDeviceKeyButtonUI*> mirrorButtons_;
  CDeviceKeyButtonUI* logoButton_ = nullptr;
  CControlUI* macroPanel_ = nullptr;
  CControlUI* shootPanel_ = nullptr;
};

}  // namespace whz
