/*
 * Turns a skin notification (type, control name) into an action on the selected device.
 * route::FindRoute picks an Op from the name and the device's kind, and RunOn dispatches it.
 * Profile operations go through the page's profile panel, key edits through the device's key
 * panel, and mouse and keyboard values are written as a whole settings block and then saved.
 * Headset audio is handled here too, and anything else goes to the macro actions and then the
 * light actions. The host supplies the selection, dialogs, messages, notices and editing state,
 * and edited_ is told after each edit.
 */
#include "app/routing/device_actions.h"

#include <algorithm>

#include "devices/keyboard/orvane_keyboard_device.h"
#include "devices/headset/orvane_ri6533_device.h"
#include "devices/mouse/orvane_mouse_device.h"
#include "panels/device_profile/device_profile.h"
#include "panels/key_set/key_set_control.h"
#include "profile/json_file.h"

namespace whz {
namespace {

using route::Match;
using route::Op;

// Type and code of the primary mouse button function; IsLeftButton compares a key's current
// function with them and a zero third field.
constexpr uint8_t kMouseButtonType = 0x10;
constexpr uint8_t kLeftButton = 0x01;

// The interface lookup by class name gives the mouse view of a device or null; the static_cast
// depends on that name matching the class.
COrvaneMouseDevice* AsMouse(COrvaneUSBDevice& device) {
  return static_cast<COrvaneMouseDevice*>(device.GetInterface(COrvaneMouseDevice::kClassName));
}

COrvaneKeyboardDevice* AsKeyboard(COrvaneUSBDevice& device) {
  return static_cast<COrvaneKeyboardDevice*>(device.GetInterface(COrvaneKeyboardDevice::kClassName));
}

bool IsLeftButton(const KeyAssignment& key) {
  return key.current == KeyFunction{kMouseButtonType, kLeftButton, 0};
}

// A profile file of this program: it parses and names a profile and its uuid.
bool IsProfileFile(const std::string& path) {
  // An unreadable file or one that is not a JSON object fails; only the presence of the two keys
  // is tested, not their values.
  const Json::Value document = ReadJsonFile(path);
  return document.isObject() && document.isMember("profilename") &&
         document.isMember("profileUUID");
}

// Operations that only show something (or start an edit that runs later).
constexpr Op kViewOnlyOps[] = {Op::ProfileMenuToggle, Op::ProfileChosen, Op::ProfileExport, Op::FunctionTab,
                               Op::KeySelect,         Op::DpiSliderDrag, Op::SettingsPage,  Op::RepeatReset,
                               Op::DesktopSettings};

// Every op missing from kViewOnlyOps counts as an edit, so a new Op is treated as an edit unless
// it is added to that list.
bool IsEdit(Op op) { return std::find(std::begin(kViewOnlyOps), std::end(kViewOnlyOps), op) == std::end(kViewOnlyOps); }

}  // namespace

bool DeviceRouteActions::Route(const std::string& type, const std::string& name) {
  COrvaneUSBDevice* device = host_.SelectedDevice();
  // With no selected device the route is looked up with kind 0; when no route matches, false tells
  // the caller that nothing ran.
  const auto match = route::FindRoute(type, name, device == nullptr ? 0 : device->GetKind());
  if (!match) return false;
  Run(*match, device);
  return true;
}

void DeviceRouteActions::Run(const Match& match, COrvaneUSBDevice* device) {
  RunOn(match, device);
  // edited_ runs after the op, and only for edit ops with a device: KeySelect, which is view-only,
  // never triggers it, while ProfileAdd does.
  if (device != nullptr && edited_ && IsEdit(match.op)) edited_(*device);
}

void DeviceRouteActions::RunOn(const Match& match, COrvaneUSBDevice* device) {
  // DesktopSettings needs no device, so it runs before the null check.
  if (match.op == Op::DesktopSettings) return OpenDesktopSettings(match.index);
  if (device == nullptr) return;
  CDeviceProfileUI* panel = ProfilePanelOf(*device);
  switch (match.op) {
    case Op::ProfileAdd:
      if (panel != nullptr) panel->AddProfile();
      return;
    case Op::ProfileDelete:
      if (panel != nullptr) panel->DeleteProfile();
      return;
    case Op::ProfileCopy:
      if (panel != nullptr) panel->CopyProfile();
      return;
    case Op::ProfileImport:
      if (panel != nullptr) Import(*device, *panel);
      return;
    case Op::ProfileExport:
      if (panel != nullptr) Export(*panel);
      return;
    case Op::ProfileReset:
      if (panel != nullptr) Reset(*device, *panel);
      return;
    case Op::ProfileRename:
      if (panel != nullptr) Rename(*panel);
      return;
    case Op::ProfileMenuToggle:
      if (panel != nullptr) panel->ShowProfileMenu(!panel->IsProfileMenuShown());
      return;
    case Op::ProfileChosen:
      // A profile choice only starts the host's timer; nothing is written to the device here.
      host_.StartProfileSwitchTimer();
      return;
    case Op::RestoreDefaults:
      return RestoreDefaults(*device);
    case Op::SaveKeys:
      return SaveKeys(*device);
    case Op::FunctionTab:
      return ShowFunctionTab(*device, panel, match.param);
    case Op::KeySelect:
      return SelectKey(*device, match.index);
    case Op::KeyFunctionChoice:
    case Op::KeyPlayMode:
    case Op::KeyApply:
    case Op::KeyModifier:
    case Op::KeyShowDefault:
    case Op::KeyCancel:
    case Op::KeyCaptureOn:
    case Op::KeyCaptureOff:
      return RunKeyPanel(*device, match);
    case Op::DpiSlider:
    case Op::DpiSliderDrag:
    case Op::DpiEdit:
    case Op::DpiEnable:
    case Op::PollingRate:
    case Op::PointerSpeed:
    case Op::PointerPrecision:
    case Op::DoubleClickTime:
    case Op::ScrollPage:
    case Op::WheelLines:
    case Op::SettingsPage:
      return RunMouseSetting(*device, match);
    case Op::ScanDelay:
    case Op::WinLock:
    case Op::WFlag:
    case Op::Key6Flag:
    case Op::RepeatRate:
    case Op::RepeatDelay:
    case Op::RepeatReset:
      return RunKeyboardSetting(*device, match);
    case Op::HeadsetEqPreset:
    case Op::HeadsetEqBand:
    case Op::HeadsetCustomEqSelect:
    case Op::HeadsetCustomEqSave:
    case Op::HeadsetCustomEqDelete:
    case Op::HeadsetMicMute:
    case Op::HeadsetMicLevel:
    case Op::HeadsetMonitorMute:
    case Op::HeadsetMonitorLevel:
    case Op::HeadsetVoiceChanger:
    case Op::HeadsetVoiceType:
      return RunHeadsetAudio(*device, match);
    default:
      // Ops not listed above go to the macro actions first; the light actions get them only when
      // the macros did not handle them.
      if (macros_.Run(match, *device)) return;
      lights_.Run(match, *device);
      return;
  }
}

int DeviceRouteActions::WriteSettings(COrvaneUSBDevice& device) {
  // Sends the settings block with the host's screen size.
  return device.WriteDeviceSettings(0, 0, 1, host_.ScreenWidth(), host_.ScreenHeight());
}

// Turns the download result into messages: kDownloadFailed shows an error, and a positive result
// is put into the too-large text through SubstituteNumber (3 gives that text with 3 in it). Only
// kDownloadDone counts as success.
bool DownloadMacrosWithMessage(IRouteHost& host, COrvaneUSBDevice& device) {
  const int result = device.DownloadMacros();
  if (result == kDownloadFailed) {
    host.ShowMessage(kMsgMacrosFailed, true, false);
  } else if (result > 0) {
    host.ShowMessage(route::SubstituteNumber(host.Translate(kMsgMacrosTooLarge), result), false,
                     false);
  }
  return result == kDownloadDone;
}

bool DeviceRouteActions::DownloadMacrosWithMessage(COrvaneUSBDevice& device) {
  return whz::DownloadMacrosWithMessage(host_, device);
}

bool DeviceRouteActions::RouteMenuItem(const std::string& name) {
  return macros_.RunMenuItem(name, host_.SelectedDevice());
}

// Acts on whatever device is selected when it runs and always tells edited_, without Run's filter
// by op.
void DeviceRouteActions::RunProfileSwitch() {
  COrvaneUSBDevice* device = host_.SelectedDevice();
  if (device == nullptr) return;
  SwitchProfile(*device);
  if (edited_) edited_(*device);
}

// The order matters: the panel commits its chosen index so that GetChosenUuid names it, the device
// loads that profile and checks its macro bindings, and only then are the view, settings, macros
// and key table refreshed or sent.
void DeviceRouteActions::SwitchProfile(COrvaneUSBDevice& device) {
  CDeviceProfileUI* panel = ProfilePanelOf(device);
  if (panel == nullptr) return;
  panel->ChooseProfile(panel->GetChosenIndex(), false);
  device.SetProfileId(panel->GetChosenUuid());
  device.LoadProfile();
  device.ValidateMacroBindings();
  device.RefreshView();
  WriteSettings(device);
  DownloadMacrosWithMessage(device);
  device.WriteKeyAssignments();  // keys bound to macros stay as they were after a failure
}

void DeviceRouteActions::Import(COrvaneUSBDevice&, CDeviceProfileUI& panel) {
  // Without a chosen profile (empty uuid) nothing happens, not even the file dialog.
  if (panel.GetChosenUuid().empty()) return;
  const std::string path = host_.AskProfileOpenPath();
  // A cancelled dialog or a file that is not a profile of this program is dropped without a
  // message.
  if (path.empty() || !IsProfileFile(path)) return;
  panel.ImportProfile(path);
}

void DeviceRouteActions::Export(CDeviceProfileUI& panel) {
  if (panel.GetChosenUuid().empty()) return;
  const std::string path = host_.AskProfileSavePath();
  if (!path.empty()) panel.ExportProfile(path);
}

void DeviceRouteActions::Reset(COrvaneUSBDevice& device, CDeviceProfileUI& panel) {
  // Only an answer of 1 goes on; any other answer leaves the profile untouched.
  if (host_.ShowMessage(kMsgRestoreDefaults, true, true) != 1) return;
  panel.ResetProfile();
  device.LoadProfile();
  device.RefreshView();
  WriteSettings(device);
  // Macros and the key table are sent only for keyboards and mice; other kinds get just the
  // settings block.
  const uint8_t kinds = route::KindMaskOf(device.GetKind());
  if ((kinds & (route::kKeyboards | route::kMice)) != 0) {
    DownloadMacrosWithMessage(device);
    device.WriteKeyAssignments();
  }
  // The reset ends any pending key edit.
  host_.SetEditingState(1);
}

void DeviceRouteActions::RestoreDefaults(COrvaneUSBDevice& device) {
  if (host_.ShowMessage(kMsgRestoreDefaults, true, true) != 1) return;
  // Unlike Reset, this uses the device's own default profile and leaves out the macro download and
  // the editing state.
  device.RestoreDefaultProfile();
  device.WriteKeyAssignments();
  WriteSettings(device);
}

void DeviceRouteActions::Rename(CDeviceProfileUI& panel) {
  const std::string name = panel.GetNameEditText();
  if (name.empty()) return;
  // The rename result chooses the message; any other result shows nothing.
  const int result = panel.RenameProfile(name);
  if (result == kRenameDuplicate) host_.ShowMessage(kMsgDuplicateName, true, false);
  if (result == kRenameBlank) host_.ShowMessage(kMsgBlankName, true, false);
}

void DeviceRouteActions::ApplyKey(COrvaneUSBDevice& device) {
  // A change the device's key panel accepts marks an edit as pending (state 0); Save or Cancel
  // sets the state back to 1.
  if (device.ApplyKeyPanel()) host_.SetEditingState(0);
}

void DeviceRouteActions::RunKeyPanel(COrvaneUSBDevice& device, const Match& match) {
  CKeySetControlUI* panel = device.KeyPanel();
  if (panel == nullptr) return;
  switch (match.op) {
    case Op::KeyFunctionChoice: {
      const int id = panel->SelectedFunction();
      panel->ShowFunctionTab(id);
      // Choosing the keyboard function clears the shown key name and the modifier option (-1)
      // before the change is applied.
      if (id == kFnKeyboard) {
        panel->ShowKeyName("");
        panel->SetModifierOption(-1);
      }
      return ApplyKey(device);
    }
    case Op::KeyPlayMode:
      panel->FollowPlayMode();
      return ApplyKey(device);
    case Op::KeyModifier:
      panel->SetModifierOption(match.index);
      return ApplyKey(device);
    case Op::KeyShowDefault:
      // Only loads the defaults into the panel and enables the edit buttons; the device gets
      // nothing until SaveKeys.
      panel->ShowDefault();
      panel->EnableEditButtons(true);
      host_.SetEditingState(0);
      return;
    case Op::KeyCancel:
      // Puts the current assignment back in the panel and ends the pending edit without writing
      // anything.
      panel->ShowCurrent();
      panel->EnableEditButtons(false);
      host_.SetEditingState(1);
      return;
    case Op::KeyCaptureOn:
      return host_.SetKeyCapture(true);
    case Op::KeyCaptureOff:
      return host_.SetKeyCapture(false);
    default:
      // KeyApply and any other key-panel op apply the panel directly.
      return ApplyKey(device);
  }
}

void DeviceRouteActions::SaveKeys(COrvaneUSBDevice& device) {
  // A download that did not finish stops the save before the key table is written or the profile
  // is saved.
  if (!DownloadMacrosWithMessage(device)) return;
  // A key table the device did not take is said so; the profile keeps the assignments.
  const bool written = device.WriteKeyAssignments() == 1;
  if (written) {
    host_.ClearNotice(kNoticeKeysNotTaken);
  } else {
    host_.ShowNotice(kNoticeKeysNotTaken);
  }
  // The buttons stay enabled until the device took the keys, so that the write can be retried.
  if (CKeySetControlUI* panel = device.KeyPanel()) panel->EnableEditButtons(!written);
  // The profile is saved whether or not the device took the keys.
  device.SaveProfile();
  host_.SetEditingState(1);
}

void DeviceRouteActions::ShowFunctionTab(COrvaneUSBDevice& device, CDeviceProfileUI* panel,
                                         int page) {
  device.ShowFunctionState(page);
  if (panel != nullptr) panel->SelectFunctionTab(page);
  // Only keyboards go on: their two settings options are hidden on the key page (2) and shown on
  // every other page.
  if (route::KindMaskOf(device.GetKind()) != route::kKeyboards) return;
  constexpr int kKeyPage = 2;
  for (const char* name : {"keyboard_device_seting_option_1", "keyboard_device_seting_option_2"}) {
    if (CControlUI* option = device.FindSubControl(name)) option->SetVisible(page != kKeyPage);
  }
}

void DeviceRouteActions::SelectKey(COrvaneUSBDevice& device, int index) {
  constexpr int kLightPage = 1;
  constexpr int kKeyPage = 2;
  COrvaneKeyboardDevice* keyboard = AsKeyboard(device);
  // On a keyboard's light page (1) a click paints the key; only the key page (2) selects keys, and
  // other pages ignore the click.
  if (keyboard != nullptr && device.GetFunctionState() == kLightPage) {
    keyboard->PaintKey(index);  // custom colours (mode 20); in other modes nothing happens
    return;
  }
  if (device.GetFunctionState() != kKeyPage) return;
  COrvaneMouseDevice* mouse = AsMouse(device);
  // A device with no mouse view selects the key through its own SelectKey.
  if (mouse == nullptr) return device.SelectKey(index);
  const std::vector<KeyAssignment>& keys = mouse->GetKeyList();
  // Indexes outside the key list are ignored.
  if (index < 0 || index >= static_cast<int>(keys.size())) return;
  // The only key that still holds the left button cannot be selected: keys [left, right, left] let
  // either left key be chosen, but [left, right] show the message instead.
  if (IsLeftButton(keys[static_cast<size_t>(index)])) {
    int leftButtons = 0;
    for (const KeyAssignment& key : keys) leftButtons += IsLeftButton(key) ? 1 : 0;
    if (leftButtons == 1) {
      host_.ShowMessage(kMsgLastLeftButton, true, false);
      return;
    }
  }
  mouse->SelectKey(index);
}

void DeviceRouteActions::OpenDesktopSettings(int index) {
  // Only 0 (keyboard page) and 1 (mouse page) open a desktop settings page.
  if (index != 0 && index != 1) return;
  const LaunchResult result =
      host_.OpenSettingsPage(index == 0 ? SettingsPage::Keyboard : SettingsPage::Mouse);
  if (!result.ok()) host_.ShowMessage(kMsgNoDesktopSettings, true, false);
}

void DeviceRouteActions::RunMouseSetting(COrvaneUSBDevice& device, const Match& match) {
  COrvaneMouseDevice* mouse = AsMouse(device);
  // A device without a mouse view goes to the keyboard handler, which ignores anything that is not
  // a keyboard either.
  if (mouse == nullptr) return RunKeyboardSetting(device, match);
  const int n = match.index;
  bool changed = false;
  switch (match.op) {
    case Op::DpiSliderDrag: return mouse->ShowDraggedDpi(n);  // nothing is sent while dragging
    case Op::SettingsPage: return mouse->SelectSettingsPage(n);
    case Op::DpiSlider: changed = mouse->ApplyDpiSlider(n); break;
    case Op::DpiEdit: changed = mouse->ApplyDpiEdit(n); break;
    case Op::DpiEnable: changed = mouse->ApplyDpiEnable(n); break;
    case Op::PollingRate: changed = mouse->ApplyPollingRate(n); break;
    case Op::PointerSpeed: changed = mouse->ApplyPointerSpeed(); break;
    case Op::PointerPrecision: changed = mouse->ApplyPointerPrecision(); break;
    case Op::DoubleClickTime: changed = mouse->ApplyDoubleClickTime(); break;
    case Op::ScrollPage: changed = mouse->ApplyScrollPage(); break;
    case Op::WheelLines: changed = mouse->ApplyWheelLines(); break;
    default: return;
  }
  // Only a value that actually changed is sent and saved.
  if (changed) CommitSettings(*mouse);
}

int DeviceRouteActions::CommitSettings(COrvaneUSBDevice& device) {
  // Keyboards are tried first; a device that is neither gets 0 and nothing is written or saved.
  COrvaneKeyboardDevice* keyboard = AsKeyboard(device);
  if (keyboard != nullptr) {
    // The repeat rate and delay live in the profile only; the keyboard gets the whole block
    // again all the same (it carries them nowhere).
    const int result = WriteSettings(*keyboard);
    if (result == 1) {
      host_.ClearNotice(kNoticeKeyboardSettingNotTaken);
    } else {
      host_.ShowNotice(kNoticeKeyboardSettingNotTaken);
    }
    keyboard->SaveProfile();
    return result;
  }
  COrvaneMouseDevice* mouse = AsMouse(device);
  if (mouse == nullptr) return 0;
  // The device first: the block is built from the profile model, and the file's atomic write
  // (with its flush to disk) then no longer delays the mouse.
  // A mouse that does not take the block is said so; the profile keeps the value, and the next
  // change sends the whole block again.
  const uint32_t linkFailures = mouse->Protocol().LinkFailures();
  const int result = WriteSettings(*mouse);
  if (result == 1) {
    host_.ClearNotice(kNoticeSettingNotTaken);
    host_.ClearNotice(kNoticeMouseOutOfReach);
  } else {
    // On the receiver's slow link a failed link check stopped the exchange before its next
    // write: the mouse is asleep or out of range, not refusing the setting.
    host_.ShowNotice(mouse->Protocol().LinkFailures() != linkFailures ? kNoticeMouseOutOfReach
                                                                      : kNoticeSettingNotTaken);
  }
  mouse->SaveProfile();
  return result;
}

void DeviceRouteActions::RunKeyboardSetting(COrvaneUSBDevice& device, const Match& match) {
  COrvaneKeyboardDevice* keyboard = AsKeyboard(device);
  if (keyboard == nullptr) return;
  const int n = match.index;
  bool changed = false;
  switch (match.op) {
    case Op::SettingsPage: return keyboard->SelectSettingsPage(n);
    case Op::RepeatReset:
      // Only empties the input field; no value is sent.
      if (CControlUI* input = keyboard->FindSubControl("repeat_input_richedit")) input->SetText("");
      return;
    case Op::PollingRate: changed = keyboard->ApplyPollingRate(n); break;
    case Op::ScanDelay: changed = keyboard->ApplyScanDelay(n); break;
    case Op::WinLock: changed = keyboard->ApplyWinLock(); break;
    case Op::WFlag: changed = keyboard->ApplyWFlag(); break;
    case Op::Key6Flag: changed = keyboard->Apply6KeyFlag(); break;
    case Op::RepeatRate: changed = keyboard->ApplyRepeatRate(); break;
    case Op::RepeatDelay: changed = keyboard->ApplyRepeatDelay(n); break;
    default: return;
  }
  if (changed) CommitSettings(*keyboard);
}

void DeviceRouteActions::RunHeadsetAudio(COrvaneUSBDevice& device, const Match& match) {
  // Headsets are found by dynamic_cast, not by interface name; other devices ignore these ops.
  auto* headset = dynamic_cast<COrvaneRI6533Device*>(&device);
  if (headset == nullptr) return;
  const int n = match.index;
  switch (match.op) {
    case Op::HeadsetEqPreset: return headset->SetEqPreset(n);
    case Op::HeadsetEqBand: return headset->SetEqBand(n);
    case Op::HeadsetCustomEqSelect: return headset->SelectCustomEq();
    case Op::HeadsetCustomEqSave:
      // A save result of 0 is shown as a duplicate name.
      if (headset->SaveCustomEq() == 0) host_.ShowMessage(kMsgDuplicateName, true, false);
      return;
    case Op::HeadsetCustomEqDelete: return headset->DeleteCustomEq();
    case Op::HeadsetMicMute: return headset->ToggleMicInMute();
    case Op::HeadsetMicLevel: return headset->SetMicInVolume();
    case Op::HeadsetMonitorMute: return headset->ToggleMonitorMute();
    case Op::HeadsetMonitorLevel: return headset->SetMonitorVolume();
    case Op::HeadsetVoiceChanger: return headset->SetVoiceChangerEnabled();
    case Op::HeadsetVoiceType: return headset->SetVoiceChangerType(n);
    default: return;
  }
}

}  // namespace whz
