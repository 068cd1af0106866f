#pragma once
// DeviceRouteActions: carries out the operations of the routing table (route_table.h) on the
// selected device and its profile panel: profile dialogs and operations, the delayed profile
// switch, function tabs, the key-selection guard, the mouse's settings controls through the
// device setting pipeline (profile model, SaveProfile, WriteDeviceSettings), and the desktop's
// own mouse and keyboard settings. What it needs of the main window comes through IRouteHost,
// so that it runs without one in tests.
//
// Lighting operations are the lighting panel's handlers (light_actions.h).

#include <functional>
#include <string>
#include <vector>

#include "app/routing/light_actions.h"
#include "app/routing/macro_actions.h"
#include "app/routing/route_table.h"
#include "platform/os/launcher.h"
#include "ui/ui_defs.h"

namespace whz {

class COrvaneUSBDevice;
class CDeviceProfileUI;

class IRouteHost {
 public:
  virtual ~IRouteHost() = default;
  // The device of the selected selector item; null when none.
  virtual COrvaneUSBDevice* SelectedDevice() = 0;
  virtual int ScreenWidth() const = 0;
  virtual int ScreenHeight() const = 0;
  // A message box (a language key, or a finished text); 1 when confirmed.
  virtual int ShowMessage(const std::string& text, bool textIsKey, bool question) = 0;
  virtual std::string Translate(const std::string& key) const = 0;
  // File dialogs of profile import and export; "" when cancelled.
  virtual std::string AskProfileOpenPath() = 0;
  virtual std::string AskProfileSavePath() = 0;
  // (Re)starts the one-shot profile switch timer; when it fires the host calls
  // DeviceRouteActions::RunProfileSwitch.
  virtual void StartProfileSwitchTimer() = 0;
  // The editing state of the main window (set to 1 after a profile was reset or keys saved).
  virtual void SetEditingState(int state) = 0;
  virtual LaunchResult OpenSettingsPage(SettingsPage page) = 0;
  // A line in the window's notice bar, given as its language key (translated again when the
  // language changes); ClearNotice hides it only while it still shows that notice.
  virtual void ShowNotice(const std::string& key) = 0;
  virtual void ClearNotice(const std::string& key) = 0;
  // Every device object of the window (connected or not), in the selector's order.
  virtual std::vector<COrvaneUSBDevice*> AllDevices() = 0;
  // Key capture in the key panel starts (the input hook is installed in single-key mode) or
  // ends.
  virtual void SetKeyCapture(bool /*on*/) {}
  // Gives the sync engine a new common effect.
  virtual void StartLightSync(const SyncState& state) = 0;
  // The selector items show which devices are in the same-mode group now.
  virtual void ShowSyncedDevices() = 0;
  // File dialogs of the Macros and Recoil pages, filtered by filter ("Name(*.ext)"); "" when
  // cancelled.
  virtual std::string AskOpenPath(const std::string& /*filter*/) { return {}; }
  virtual std::string AskSavePath(const std::string& /*filter*/) { return {}; }
  // Opens a menu skin at the pointer; its items come back through the menu item routing.
  virtual void ShowMenuAtCursor(const std::string& /*skin*/) {}
  // Installs the input hook for a recording in mode and locks the device selector and the
  // profile panel; false when no hook could be installed (nothing is locked then).
  virtual bool InstallRecordingHook(HookMode /*mode*/) { return false; }
  // Removes the recording hook and unlocks the window.
  virtual void RemoveRecordingHook() {}
  // False when the hook sees only the window's own input (no session-wide capture).
  virtual bool HookCapturesWholeSession() const { return true; }
};

// Language keys of the messages shown here.
inline constexpr const char* kMsgDuplicateName = "message_text_5";
inline constexpr const char* kMsgLastLeftButton = "message_text_6";
inline constexpr const char* kMsgMacrosFailed = "message_text_7";
inline constexpr const char* kMsgMacrosTooLarge = "message_text_16";
inline constexpr const char* kNoticeSettingNotTaken = "mouse_setting_not_taken";
inline constexpr const char* kNoticeKeyboardSettingNotTaken = "kb_setting_not_taken";
inline constexpr const char* kNoticeKeysNotTaken = "keys_not_taken";
// A mouse on its receiver that the link check did not reach (asleep or out of range).
inline constexpr const char* kNoticeMouseOutOfReach = "mouse_out_of_reach";
inline constexpr const char* kMsgRestoreDefaults = "message_text_22";
inline constexpr const char* kMsgBlankName = "message_text_25";
inline constexpr const char* kMsgNoDesktopSettings = "message_desktop_settings_missing";

// The profile switch's timer.
inline constexpr uint32_t kTimerProfileSwitch = 1055;
inline constexpr uint32_t kProfileSwitchDelayMs = 400;

// DownloadMacros with its message on failure ("message_text_7", or "message_text_16" with the
// count); true when it succeeded (or had nothing to send).
bool DownloadMacrosWithMessage(IRouteHost& host, COrvaneUSBDevice& device);

class DeviceRouteActions {
 public:
  explicit DeviceRouteActions(IRouteHost& host) : host_(host), lights_(host), macros_(host) {}

  // Runs what the notification asks of the selected device; false when no row matches (the
  // notification is not one of the device pages').
  bool Route(const std::string& type, const std::string& name);
  // Runs a matched operation on device (null: only operations that need no device run).
  void Run(const route::Match& match, COrvaneUSBDevice* device);

  // The delayed profile switch: the panel's choice becomes the device's profile, which is
  // loaded, shown and written; then macros and keys.
  void RunProfileSwitch();
  // The same switch on device, whose panel has chosen its profile already.
  void SwitchProfile(COrvaneUSBDevice& device);

  // The end of a settings edit (the mouse's or keyboard's settings block changed in the
  // profile model): the device written, the notice bar told, the profile saved. The result of
  // the write (1 taken).
  int CommitSettings(COrvaneUSBDevice& device);

  LightRouteActions& Lights() { return lights_; }

  // Told after an operation that edits a device or its profiles ran on it (every operation
  // but those that only show something, and the delayed profile switch when it runs).
  void SetEditListener(std::function<void(COrvaneUSBDevice&)> listener) { edited_ = std::move(listener); }

  // An item of a menu opened for the selected device; false when no operation has that name.
  bool RouteMenuItem(const std::string& name);
  // The Macros and Recoil pages, and the recording.
  MacroRouteActions& Macros() { return macros_; }

 private:
  void RunOn(const route::Match& match, COrvaneUSBDevice* device);
  void Import(COrvaneUSBDevice& device, CDeviceProfileUI& panel);
  void Export(CDeviceProfileUI& panel);
  void Reset(COrvaneUSBDevice& device, CDeviceProfileUI& panel);
  void RestoreDefaults(COrvaneUSBDevice& device);
  void Rename(CDeviceProfileUI& panel);
  void SaveKeys(COrvaneUSBDevice& device);
  void ShowFunctionTab(COrvaneUSBDevice& device, CDeviceProfileUI* panel, int page);
  void SelectKey(COrvaneUSBDevice& device, int index);
  // The key panel's handlers.
  void RunKeyPanel(COrvaneUSBDevice& device, const route::Match& match);
  // The apply step: the panel's function becomes the selected key's.
  void ApplyKey(COrvaneUSBDevice& device);
  void OpenDesktopSettings(int index);
  // The mouse settings controls: the device setting pipeline.
  void RunMouseSetting(COrvaneUSBDevice& device, const route::Match& match);
  // The keyboard's settings controls: the same pipeline with the keyboard's settings block.
  void RunKeyboardSetting(COrvaneUSBDevice& device, const route::Match& match);
  // The headset's audio panels.
  void RunHeadsetAudio(COrvaneUSBDevice& device, const route::Match& match);
  // DownloadMacros with its message; true when it succeeded (or had nothing to send).
  bool DownloadMacrosWithMessage(COrvaneUSBDevice& device);
  // WriteDeviceSettings (0, 0, 1, screen width, screen height); its result.
  int WriteSettings(COrvaneUSBDevice& device);

  IRouteHost& host_;
  LightRouteActions lights_;
  std::function<void(COrvaneUSBDevice&)> edited_;
  MacroRouteActions macros_;
};

}  // namespace whz
