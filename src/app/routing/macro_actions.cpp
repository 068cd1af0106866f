/*
 * Dispatches the Macros and Recoil page operations that the routing table names to the selected
 * device's macro or shoot panel, and runs the action menu's items by their names. Run picks the
 * handler by where the operation falls in the Op enumeration, and RunMacro and RunShoot then
 * switch on it; most macro edits end with the panel's SaveMacro. A recording starts in
 * StartRecording, which refuses while any device's panel records and needs the host's hook, and
 * MacroRecordStop removes that hook again. Deleting a macro renumbers key bindings in the current
 * key list and in the device's other profiles, and it writes to the device only when a binding
 * changed.
 */
#include "app/routing/macro_actions.h"

#include <array>

#include "app/routing/device_actions.h"
#include "devices/mouse/orvane_mouse_device.h"
#include "macro/macro_control.h"
#include "macro/model/macro_bindings.h"
#include "macro/model/mouse_event_table.h"
#include "macro/shoot_control.h"
#include "profile/folders.h"

namespace whz {
namespace {

using route::Match;
using route::Op;

// Used as a delay mode, 0 means the choice is read from the panel's fixed-delay check when
// recording starts; StartRecording tests for this value before it treats the number as a
// DelayMode.
constexpr int kDelayModeFromCheck = 0;  // recorded, or fixed when the panel's check asks so

struct RecordItem {
  const char* name;
  int delayMode;
  HookMode mode;
};
// The action menu's recording items, matched by exact name in RunMenuItem. Three delay choices
// record before the selected action and three after it, and the edit item replaces the action with
// no delay.
constexpr std::array<RecordItem, 7> kRecordItems = {{
    {"redio_previous_record_time", kDelayModeFromCheck, HookMode::RecordBefore},
    {"redio_previous_constant_time", static_cast<int>(DelayMode::Fixed), HookMode::RecordBefore},
    {"redio_previous_ignore_time", static_cast<int>(DelayMode::None), HookMode::RecordBefore},
    {"redio_later_record_time", kDelayModeFromCheck, HookMode::RecordAfter},
    {"redio_later_constant_time", static_cast<int>(DelayMode::Fixed), HookMode::RecordAfter},
    {"redio_later_ignore_time", static_cast<int>(DelayMode::None), HookMode::RecordAfter},
    {"macro_action_edit", static_cast<int>(DelayMode::None), HookMode::RecordReplace},
}};

struct InsertItem {
  const char* name;
  uint32_t message;  // the press; its release is the next message
  int variant;
  bool click;        // the press, then the release
  bool release;      // the release alone
};
// The action menu's button items. A release item inserts message + 1 alone, and a click inserts
// message and then message + 1, so left_up inserts 0x202 and left_click inserts 0x201 then 0x202.
// The back items use the forward items' messages and differ from them only by variant 1.
constexpr std::array<InsertItem, 15> kInsertItems = {{
    {"left_down", 0x201, 0, false, false},    {"left_up", 0x201, 0, false, true},
    {"left_click", 0x201, 0, true, false},    {"middle_down", 0x207, 0, false, false},
    {"middle_up", 0x207, 0, false, true},     {"middle_click", 0x207, 0, true, false},
    {"right_down", 0x204, 0, false, false},   {"right_up", 0x204, 0, false, true},
    {"right_click", 0x204, 0, true, false},   {"forward_down", 0x20B, 0, false, false},
    {"forward_up", 0x20B, 0, false, true},    {"forward_click", 0x20B, 0, true, false},
    {"back_down", 0x20B, 1, false, false},    {"back_up", 0x20B, 1, false, true},
    {"back_click", 0x20B, 1, true, false},
}};

// Both ranges rely on the declaration order of Op in route_table.h, so a new Macros or Recoil
// operation must be declared between these ends to reach its handler.
bool IsMacroOp(Op op) { return op >= Op::MacroSelect && op <= Op::MacroActionMenu; }
bool IsShootOp(Op op) { return op >= Op::ShootGun && op <= Op::ShootDownload; }

}  // namespace

// An operation of either page counts as handled even when the device has no such panel, so the
// caller does not try another handler.
bool MacroRouteActions::Run(const Match& match, COrvaneUSBDevice& device) {
  if (IsMacroOp(match.op)) {
    if (CMacroControlUI* panel = MacroPanelOf(device)) RunMacro(match, device, *panel);
    return true;
  }
  if (IsShootOp(match.op)) {
    if (CShootControlUI* panel = ShootPanelOf(device)) RunShoot(match, device, *panel);
    return true;
  }
  return false;
}

void MacroRouteActions::RunMacro(const Match& match, COrvaneUSBDevice& device, CMacroControlUI& panel) {
  switch (match.op) {
    case Op::MacroSelect:
    case Op::MacroCancel:
      return panel.SelectMacro();
    case Op::MacroAdd:
      // An empty result from AddMacro or ImportMacro means nothing was added, so the catalogues
      // and the macro list reload only on success.
      if (!panel.AddMacro().empty()) MacroListChanged(device);
      return;
    case Op::MacroDelete:
      return DeleteMacro(device, panel);
    case Op::MacroRename:
      return RenameMacro(device, panel);
    case Op::MacroSave:
      return panel.SaveMacro();
    case Op::MacroExport:
      // With no macro selected, the save dialog is not opened at all.
      if (panel.GetSelectedMacroIndex() >= 0) panel.ExportMacro(host_.AskSavePath(kMacroFileFilter));
      return;
    case Op::MacroImport:
      if (!panel.ImportMacro(host_.AskOpenPath(kMacroFileFilter)).empty()) MacroListChanged(device);
      return;
    case Op::MacroActionMove: {
      using Move = void (CMacroControlUI::*)();
      constexpr std::array<Move, 4> kMoves = {&CMacroControlUI::MoveActionUp, &CMacroControlUI::MoveActionDown,
                                              &CMacroControlUI::MoveActionToTop,
                                              &CMacroControlUI::MoveActionToBottom};
      // param comes from the table rows (0 up, 1 down, 2 top, 3 bottom). Any other value moves
      // nothing and saves nothing.
      if (match.param < 0 || match.param >= static_cast<int>(kMoves.size())) return;
      (panel.*kMoves[static_cast<size_t>(match.param)])();
      return panel.SaveMacro();
    }
    case Op::MacroActionDelete:
      panel.DeleteAction();
      return panel.SaveMacro();
    case Op::MacroActionDeleteAll:
      panel.DeleteAllActions();
      return panel.SaveMacro();
    case Op::MacroInsertMove:
      panel.InsertMouseAction(kMouseMoveMessage, match.param);
      return panel.SaveMacro();
    case Op::MacroRecordStart:
      return StartRecording(device, panel, kDelayModeFromCheck, HookMode::RecordAppend);
    case Op::MacroRecordStop:
      // Stopping when no recording runs leaves the hook and the macro untouched. Otherwise the
      // panel ends first, then the hook is removed, then the recorded actions are saved.
      if (!panel.IsRecording()) return;
      panel.EndRecording();
      host_.RemoveRecordingHook();
      return panel.SaveMacro();
    case Op::MacroActionMenu:
      // The action menu is not offered while a recording runs.
      if (!panel.IsRecording()) host_.ShowMenuAtCursor(kMacroActionMenu);
      return;
    default:
      return;
  }
}

// device may be null. A recognised item name still returns true then, so the item counts as
// handled even though nothing is done. Record items are checked before insert items, and inserting
// is refused while the panel records.
bool MacroRouteActions::RunMenuItem(const std::string& name, COrvaneUSBDevice* device) {
  CMacroControlUI* panel = device == nullptr ? nullptr : MacroPanelOf(*device);
  for (const RecordItem& item : kRecordItems) {
    if (name != item.name) continue;
    if (panel != nullptr) StartRecording(*device, *panel, item.delayMode, item.mode);
    return true;
  }
  for (const InsertItem& item : kInsertItems) {
    if (name != item.name) continue;
    if (panel != nullptr && !panel->IsRecording()) {
      InsertButton(*panel, item.release ? item.message + 1 : item.message, item.variant, item.click);
    }
    return true;
  }
  return false;
}

// Both actions go in before the single save, so a click is stored as a pair.
void MacroRouteActions::InsertButton(CMacroControlUI& panel, uint32_t message, int variant, bool click) {
  panel.InsertMouseAction(message, variant);
  if (click) panel.InsertMouseAction(message + 1, variant);
  panel.SaveMacro();
}

// Runs after any change to the set or names of macros: the catalogues reload before the macro list
// does.
void MacroRouteActions::MacroListChanged(COrvaneUSBDevice& device) {
  device.LoadCatalogues();
  device.RefreshMacroList();
}

void MacroRouteActions::RenameMacro(COrvaneUSBDevice& device, CMacroControlUI& panel) {
  std::string name;
  int index = -1;
  const CMacroControlUI::RenameResult result = panel.RenameMacro(&name, &index);
  // A duplicate name shows its notice and is then stopped by the next test, because the result is
  // not Renamed. Other results that are not Renamed stop without a notice.
  if (result == CMacroControlUI::RenameResult::Duplicate) host_.ShowMessage(kMsgDuplicateMacroName, true, false);
  if (result != CMacroControlUI::RenameResult::Renamed) return;
  MacroListChanged(device);
  device.RefreshKeyInfoList();
}

void MacroRouteActions::DeleteMacro(COrvaneUSBDevice& device, CMacroControlUI& panel) {
  // Only a result of 1 counts as confirmation; anything else, at either question, abandons the
  // delete.
  if (host_.ShowMessage(kMsgDeleteMacro, true, true) != 1) return;
  const int index = panel.GetSelectedMacroIndex();
  if (index < 0) return;
  std::vector<KeyAssignment> keys = device.GetKeyList();
  // keys is a copy. The in-use question is asked only when some key is bound to this macro, and
  // the copy is written back only when DropMacroBinding reports a change.
  if (HasMacroBinding(keys, index) && host_.ShowMessage(kMsgMacroInUse, true, true) != 1) return;
  // Nothing outside the panel changes unless the panel's own delete succeeds.
  if (!panel.DeleteMacro()) return;
  const bool changed = DropMacroBinding(keys, index);
  if (changed) device.ReplaceKeyList(keys);
  MacroListChanged(device);
  // Every other profile of the device follows the new numbering too, and the one in memory
  // is saved whatever the download does: the macro list on disk has already changed.
  const std::string folder = UserDeviceFolder(device.GetFolderName());
  DropMacroBindingInProfiles(folder, device.GetDefaultProfilePath(), device.GetKind(), index,
                             device.GetProfilePath());
  // When no binding changed in the current key list, nothing is saved or sent to the device.
  if (!changed) return;
  device.SaveProfile();
  device.RefreshKeyInfoList();
  // The key assignments are written and the editing state set only when DownloadMacrosWithMessage
  // returns true.
  if (!DownloadMacrosWithMessage(host_, device)) return;
  device.WriteKeyAssignments();
  host_.SetEditingState(1);
}

// Null entries of the host's device list are skipped.
bool MacroRouteActions::AnyPanelRecording() {
  for (COrvaneUSBDevice* d : host_.AllDevices()) {
    CMacroControlUI* p = d == nullptr ? nullptr : MacroPanelOf(*d);
    if (p != nullptr && p->IsRecording()) return true;
  }
  return false;
}

void MacroRouteActions::StartRecording(COrvaneUSBDevice&, CMacroControlUI& panel, int delayMode, HookMode mode) {
  // Only one recording may run in the whole window, and only for a selected macro. A refused start
  // changes nothing.
  if (panel.IsRecording() || AnyPanelRecording() || panel.GetSelectedMacroIndex() < 0) return;
  DelayMode delay = static_cast<DelayMode>(delayMode);
  // With kDelayModeFromCheck the check chooses Fixed or Recorded; any other value is cast straight
  // to DelayMode.
  if (delayMode == kDelayModeFromCheck) delay = panel.IsFixedDelayChosen() ? DelayMode::Fixed : DelayMode::Recorded;
  panel.BeginRecording(delay, mode);
  if (!host_.InstallRecordingHook(mode)) {
    // Nothing would arrive: the page goes back to editing at once.
    panel.EndRecording();
    host_.ShowMessage(kMsgRecordingUnavailable, true, false);
    return;
  }
  // The hint is shown when the installed hook does not capture the whole session.
  panel.ShowWindowOnlyHint(!host_.HookCapturesWholeSession());
}

void MacroRouteActions::RunShoot(const Match& match, COrvaneUSBDevice& device, CShootControlUI& panel) {
  switch (match.op) {
    case Op::ShootGun:
      return panel.SelectGun(match.index);
    case Op::ShootBullet:
      return panel.SelectBullet(match.index);
    case Op::ShootBulletStep:
      // param 0 (bullet_selected_prev) steps back; any other value steps forward.
      return match.param == 0 ? panel.SelectPreviousBullet() : panel.SelectNextBullet();
    case Op::ShootDirection:
      return panel.ShowDirections();
    case Op::ShootBulletEdit:
      return panel.SaveBullet(panel.CurrentGun(), panel.CurrentBullet());
    case Op::ShootReset:
      return panel.ResetGun(panel.CurrentGun());
    case Op::ShootImport:
      panel.ImportGun(host_.AskOpenPath(kShootFileFilter));
      return;
    case Op::ShootExport:
      panel.ExportGun(host_.AskSavePath(kShootFileFilter));
      return;
    case Op::ShootDownload: {
      // When GetInterface yields null, nothing is downloaded and no notice is shown. The failure
      // notice appears only for a result other than kDownloadDone.
      auto* mouse = static_cast<COrvaneMouseDevice*>(device.GetInterface(COrvaneMouseDevice::kClassName));
      if (mouse != nullptr && mouse->DownloadShootData() != kDownloadDone) {
        host_.ShowMessage(kMsgShootFailed, true, false);
      }
      return;
    }
    default:
      return;
  }
}

}  // namespace whz
