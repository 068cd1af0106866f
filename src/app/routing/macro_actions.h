#pragma once
// MacroRouteActions: the operations of the Macros page (keyboards and mice) and the mouse's
// Recoil page, the action menu's items, and the start and stop of a recording with the hook
// installed for it. A recording belongs to its panel: only that panel takes hook events, and
// when the main window ends it (the selection moved, the device went) the device's
// OnRecordingAborted ends the panel's side.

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

 private:
  void RunMacro(const route::Match& match, COrvaneUSBDevice& device, CMacroControlUI& panel);
  void RunShoot(const route::Match& match, COrvaneUSBDevice& device, CShootControlUI& panel);
  void DeleteMacro(COrvaneUSBDevice& device, CMacroControlUI& panel);
  void RenameMacro(COrvaneUSBDevice& device, CMacroControlUI& panel);
  void MacroListChanged(COrvaneUSBDevice& device);
  void StartRecording(COrvaneUSBDevice& device, CMacroControlUI& panel, int delayMode, HookMode mode);
  // Inserts a button action (and its release for a click), then saves.
  void InsertButton(CMacroControlUI& panel, uint32_t message, int variant, bool click);

  // True when the panel of any device of the window records.
  bool AnyPanelRecording();

  IRouteHost& host_;
};

}  // namespace whz
