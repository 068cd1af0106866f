#pragma once
// MacroRouteActions: the operations of the Macros page (keyboards and mice) and the mouse's
// Recoil page, the action menu's items, and the recording: which panel records, the hook
// installed for it and removed at its end, and the end of a recording whose device changes
// or goes away (the recorded rows are saved and the window unlocked).

#include <string>

#include "app/routing/route_table.h"
#include "platform/hook/hook_records.h"

namespace whz {

class COrvaneUSBDevice;
class CMacroControlUI;
class CShootControlUI;
class IRouteHost;

inline constexpr const char* kMacroActionMenu = "XML\\Menus\\macro_action_menu.xml";
inline constexpr const char* kMacroFileFilter = "Macro Files(*.mac *.MAC)";
inline constexpr const char* kShootFileFilter = "Shoot Files(*.shoot *.Shoot)";
inline constexpr const char* kMsgDeleteMacro = "message_text_4";
inline constexpr const char* kMsgMacroInUse = "message_text_2";
inline constexpr const char* kMsgDuplicateMacroName = "message_text_5";
inline constexpr const char* kMsgShootFailed = "shoot_download_failed";
inline constexpr const char* kMsgRecordingUnavailable = "macro_record_unavailable";

class MacroRouteActions {
 public:
  explicit MacroRouteActions(IRouteHost& host) : host_(host) {}

  // Runs a Macros or Recoil page operation on device; false when match is not one.
  bool Run(const route::Match& match, COrvaneUSBDevice& device);
  // An item of the action menu; false when name is not one of its items.
  bool RunMenuItem(const std::string& name, COrvaneUSBDevice* device);

  // The device whose panel records now; null when none.
  COrvaneUSBDevice* RecordingDevice() const { return recording_; }
  // Ends the running recording (if any): the panel unlocks and saves, the hook goes.
  void StopRecording();
  // The selected device changed, or device went away: a recording of another device (or of
  // that one) ends.
  void OnSelectionChanged(COrvaneUSBDevice* selected);
  void OnDeviceGone(COrvaneUSBDevice* device);

 private:
  void RunMacro(const route::Match& match, COrvaneUSBDevice& device, CMacroControlUI& panel);
  void RunShoot(const route::Match& match, COrvaneUSBDevice& device, CShootControlUI& panel);
  void DeleteMacro(COrvaneUSBDevice& device, CMacroControlUI& panel);
  void RenameMacro(COrvaneUSBDevice& device, CMacroControlUI& panel);
  void MacroListChanged(COrvaneUSBDevice& device);
  void StartRecording(COrvaneUSBDevice& device, CMacroControlUI& panel, int delayMode, HookMode mode);
  // Inserts a button action (and its release for a click), then saves.
  void InsertButton(CMacroControlUI& panel, uint32_t message, int variant, bool click);

  IRouteHost& host_;
  COrvaneUSBDevice* recording_ = nullptr;
};

}  // namespace whz
