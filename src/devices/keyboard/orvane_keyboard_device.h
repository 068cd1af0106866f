#pragma once
// COrvaneKeyboardDevice: the device page of the keyboard. The protocol (KeyboardProtocol), the
// settings codec, the key maps and custom colour pages live in keyboard/protocol without Qt;
// this class ties them to the profile, the three lighting tabs and the page's controls. The
// keyboard runs its lighting in firmware: no light frame is ever sent to it; the light
// threads only animate the preview.
//
// Threads: UI thread only; the listener reaches the engine's key events.

#include <string>
#include <vector>

#include "devices/keyboard/protocol/keyboard_engine.h"
#include "devices/keyboard/protocol/keyboard_protocol.h"
#include "devices/keyed_device.h"
#include "profile/profile_data.h"

namespace whz {

class CDeviceKeyButtonUI;
class CLightControlUI;

class COrvaneKeyboardDevice : public COrvaneKeyedDevice<COrvaneKeyboardDevice, kKindKeyboard, CKeyboardProfiledata> {
 public:
  static constexpr const char* kClassName = "OrvaneKeyboardDevice";
  static constexpr int kRateOptions = 4;     // polling rate and scan delay options
  static constexpr int kRepeatDelays = 4;    // repeat delay check boxes
  static constexpr int kCustomColourMode = 20;

  explicit COrvaneKeyboardDevice(QWidget* parent = nullptr);
  ~COrvaneKeyboardDevice() override;

  // --- The base's operations
  void InitDeviceView() override;  // BuildKeyboardPage
  void ApplyProfileToRuntime() override;
  void OnDeviceReady() override;
  void OnDeviceSyncRequest() override;
  int LoadProfile() override;
  void RefreshView() override;
  void RestoreDefaultProfile() override;
  // 1 on success; 0 without a complete start-up read of the key table or on a failed step.
  int WriteKeyTable(int page, const std::vector<KeyAssignment>& list) override;
  int WriteKeyAssignments() override { return WriteKeyTable(0, keyList_); }
  // 0 sent or nothing to send, -1 any failure, n > 0 the image is n events too large.
  int DownloadMacros() override;
  // Keys bound to macros the macro list no longer has get their factory function back (and the
  // key table is written).
  // 1 on success, 0 on a closed channel or a failed step (only slot and first are used).
  int WriteDeviceSettings(int slot, int first, int flag, int width, int height) override;
  // The custom colour page of the selected group from the LED values (scaled by their
  // levels), in mode 20 only; 1 when written.
  int SendKeyLightFrame() override;
  // Shows the LED values on the key caps and the zone values on their dots; nothing is sent.
  void SendLightFrame() override;
  void RefreshZonePreviewA() override;
  void RefreshZonePreviewB() override;
  void ShowFunctionState(int state) override;
  void SetLightSettings(const LightSetting& record) override;
  void SetLightSettings2(const LightSetting& record) override;
  void SetLightSettings3(const LightSetting& record) override;
  // Replaces the selected key's entry (ignored unless a key of the list is selected).
  // Labels the key buttons' tool tips and shows the keyset image on keys that no longer do
  // what their name says; refreshes the repeat-delay texts.
  void RefreshKeyInfoList() override;

  // --- Keyboard operations
  // 1 after a complete read of the device information, key table and LED table.
  int ReadDeviceState();
  // 1 after both reads (the records, the flags and the profile follow the keyboard); 0 and
  // nothing changed otherwise. activeSlot gets the keyboard's slot.
  int ReadSettingsFromDevice(int* activeSlot = nullptr);
  void SelectSettingsPage(int page);

  // Custom colours (main mode 20). Paint operations do nothing outside mode 20 or without a
  // selected group; a group the keyboard and profile cannot hold (IsCustomGroup) sends and
  // stores nothing.
  void SelectCustomGroup(int group);
  void LoadCustomGroup(int group);
  void ReloadCustomGroup();
  void FillCustomColours(bool on);
  // 1 when the page was written (or slow mode held it back) and stored.
  int PaintKey(int key);
  int PaintKeys(const std::vector<int>& keys);

  // --- Settings controls: each reads its control, changes the profile and returns true when
  // a setting changed; the caller then saves and writes the settings block.
  bool ApplyPollingRate(int index);
  bool ApplyScanDelay(int index);
  bool ApplyWinLock();
  bool ApplyWFlag();
  bool Apply6KeyFlag();
  bool ApplyRepeatRate();
  bool ApplyRepeatDelay(int index);

  KeyboardProtocol& Protocol() { return protocol_; }
  KeyboardEngine& Keys() { return *keyboardEngine_; }
  const KeyboardSettingsBlock& SettingsRaw() const { return settingsRaw_; }
  int GetActiveSlot() const { return activeSlot_; }
  KeyboardSystemSettings GetKeyboardSystem() const { return system_; }
  void SetKeyboardSystem(const KeyboardSystemSettings& settings);

 private:
  COrvaneKeyboardDevice(std::unique_ptr<KeyboardEngine> engine, QWidget* parent);
  void LoadProfileSection(const std::string& path) override;
  CLightControlUI* Panel();
  // The light panel's selected custom group (-1 when none or no panel).
  int PanelGroup();
  bool InCustomMode() const { return GetLightRecord()[0] == kCustomColourMode; }
  // Writes the page of the LED values (unscaled) for group and stores the colours.
  int WriteAndStoreColours(int group);
  // The preview's reset and seeding after a change of main mode; in mode 20 the record's
  // custom group is loaded, shown and written.
  void ModeChanged();
  void ShowZonesOnPanel();
  void BindZoneDots();
  void ShowSystemSettings();
  void ShowRepeatDelay(int index);
  void ShowKeyInfo(int k, const std::string& text);
  // Reads the check box name into field of the system settings; false without the control.
  bool ApplyFlag(const char* name, uint16_t KeyboardSystemSettings::*field);

  KeyboardEngine* keyboardEngine_;  // owned by the base
  KeyboardProtocol protocol_;
  KeyboardSystemSettings system_;
  uint8_t activeSlot_ = 0;
  KeyboardSettingsBlock settingsRaw_{};
  int appliedMode_ = -1;  // the main mode the preview was last reset for
  std::vector<CDeviceKeyButtonUI*> zoneADots_, zoneBDots_;
  NamedModes shownZoneA_, shownZoneB_;
};

}  // namespace whz
