#pragma once
// CMacroControlUI: the Macros page of a keyboard or mouse ("MacroControlItem"). The list of the
// device's macros ("macro_name_list", row = macro index, user data = Guid), the actions of the
// selected one ("macro_action_list", one "macro_action" row per event: name, direction or
// distance, and the delay edit "macro_delay", which is what gets saved), and the recorder.
// Files: the device's "macro.config" and "<Guid>.mac" through CMacroStore. The main window's
// routing calls every operation here for the selected device's panel.
//
// Threads: UI thread only (hook events arrive there too).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <json/value.h>

#include "macro/model/macro_action_list.h"
#include "macro/model/macro_recorder.h"
#include "profile/macro_files.h"
#include "ui/containers.h"

namespace whz {

class CEditUI;
class CListUI;

class CMacroControlUI : public CHorizontalLayoutUI {
 public:
  static constexpr const char* kClassName = "MacroControl";
  static constexpr int kMaxMacros = 50;

  explicit CMacroControlUI(QWidget* parent = nullptr);
  ~CMacroControlUI() override;
  std::string GetClass() const override { return kClassName; }
  void* GetInterface(const std::string& name) override;

  // --- Macro list
  void SetMacroFolder(const std::string& folder);
  void LoadMacroList();
  // Shows the actions of the selected macro (none selected: no actions).
  void SelectMacro();
  // Adds the lowest free "macro_N" and selects it; "" (nothing changed) at 50 macros.
  std::string AddMacro();
  // Removes the selected macro, its file and its list entry, then selects macro 0; false (nothing
  // changed) without a selection or when the list file cannot be written.
  bool DeleteMacro();
  enum class RenameResult { NoChange, Blank, Duplicate, Renamed };
  // Renames the selected macro to the text of "macro_edit_macroname".
  RenameResult RenameMacro(std::string* name, int* index);
  // Writes the rows to the selected macro's file, the delay edits first normalised (empty
  // becomes 0, values kept to 0..65535).
  void SaveMacro();
  // Byte copy of the selected macro's file to path; false when nothing was written.
  bool ExportMacro(const std::string& path);
  // A new macro holding path's events when path is a macro file; "" (nothing changed) when it
  // is not or 50 macros exist. The new macro's name.
  std::string ImportMacro(const std::string& path);
  int GetSelectedMacroIndex() const;
  int GetMacroCount() const;

  // --- Actions (the routing saves after each)
  void MoveActionUp();
  void MoveActionDown();
  void MoveActionToTop();
  void MoveActionToBottom();
  void DeleteAction();
  void DeleteAllActions();
  // A mouse button press or release (message 0x201..0x20C, variant 0 forward / 1 back for
  // the extra buttons) or a move (kMouseMoveMessage, variant 0..3 left, right, up, down with
  // the distance of its edit) after the selected action.
  void InsertMouseAction(uint32_t message, int variant);

  // --- Recorder
  // Whether "macro_check_time" asks for fixed delays.
  bool IsFixedDelayChosen();
  // Starts a recording: the delay mode (Fixed reads "macro_fixed_time_edit", corrected in
  // place to 0..65535) and the place of new events; locks the editor.
  void BeginRecording(DelayMode mode, HookMode hookMode);
  // Unlocks the editor; the caller saves.
  void EndRecording();
  bool IsRecording() const { return recorder_.IsRecording(); }
  HookMode RecordingMode() const { return hookMode_; }
  // Hook events while recording (others are ignored).
  void RecordKey(const HookKeyRecord& record);
  void RecordMouse(const HookMouseRecord& record);
  // Shows, while recording, that only input to this window is recorded.
  void ShowWindowOnlyHint(bool shown);
  // The millisecond clock of recorded delays (tests give their own).
  void SetClock(std::function<uint64_t()> clock) { clock_ = std::move(clock); }

  // What the page shows (for tests and the routing).
  const MacroActionList& Actions() const { return actions_; }
  std::string MacroGuid(int index) const;

 private:
  CListUI* NameList() const;
  CListUI* ActionList() const;
  // Takes the list's selection and the delay edits into the model.
  // Appends the row of the store's new macro index named name, selects and shows it; name.
  std::string ShowNewMacro(CListUI& list, const std::string& name, int index);
  void TakeRows();
  // Takes the rows, runs edit on the action list and shows the rows again when it changed them.
  void EditRows(bool (MacroActionList::*edit)());
  // Rebuilds the rows that differ from the model and shows its selection.
  void ShowRows();
  CControlUI* BuildActionRow(const Json::Value& event) const;
  void EnableMacroControls(bool enabled);
  bool StopButtonHit(int x, int y) const;
  void RecordEvent(Json::Value event, uint32_t eventTimeMs);
  int EditValue(const char* name);

  std::unique_ptr<CMacroStore> store_;
  std::string macroFolder_;
  MacroActionList actions_;
  std::vector<Json::Value> shown_;  // the event each action row was built from
  MacroRecorder recorder_;
  HookMode hookMode_ = HookMode::None;
  std::function<uint64_t()> clock_;
};

// The page's macro panel; null when it has none.
CMacroControlUI* MacroPanelOf(CContainerUI& page);

void RegisterMacroControl();

}  // namespace whz
