/*
 * Drives a macro editor panel made of two lists: the names of the macros held by a CMacroStore in
 * a chosen folder, and the action rows showing the selected macro's events from actions_. Each
 * store operation reloads the store first and then updates the name rows, whose user data holds
 * each macro's guid. Action edits go through TakeRows, which copies typed delays into actions_,
 * then a MacroActionList operation, then ShowRows, which rebuilds only the rows that differ from
 * shown_. While recording, hook key and mouse records go to recorder_, which places events into
 * actions_ before ShowRows runs again.
 */
#include "macro/macro_control.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <chrono>

#include "macro/model/mouse_event_table.h"
#include "profile/folders.h"
#include "profile/json_access.h"
#include "profile/json_file.h"
#include "profile/text.h"
#include "ui/basic_controls.h"
#include "ui/dialog_builder.h"
#include "ui/list_controls.h"

namespace whz {
namespace {

// These are control names searched with FindSubControl. A name that matches no control makes the
// lookup return null, and the step that needs it is skipped.
constexpr const char* kNameList = "macro_name_list";
constexpr const char* kActionList = "macro_action_list";
constexpr const char* kActionRow = "macro_action";
constexpr const char* kDelayEdit = "macro_delay";
constexpr const char* kNameEdit = "macro_edit_macroname";
constexpr const char* kFixedTimeEdit = "macro_fixed_time_edit";
constexpr const char* kFixedTimeCheck = "macro_check_time";
constexpr const char* kStartButton = "macro_btn_starredio";
constexpr const char* kStopButton = "macro_btn_stopredio";
constexpr const char* kWindowOnlyHint = "macro_record_hint";
// Enabled only while a macro is selected.
constexpr const char* kMacroControls[] = {"macro_action_layout", "mouse_move_layout", "macro_btn_export",
                                          "macro_btn_name_sub", "macro_btn_name_edit"};
// Disabled while recording.
constexpr const char* kRecordingLocks[] = {"macro_name_tab", "macro_tab_macroaction_edit",
                                           "macro_tab_macrodelay_edit", kActionList};
// The distance edits of the four moves, by variant.
constexpr const char* kMoveEdits[] = {"mouse_x_left_edit", "mouse_x_right_edit", "mouse_y_up_edit",
                                      "mouse_y_down_edit"};

// Style names passed to SetAttribute on action row labels and edits.
constexpr const char* kKeyboardStyle = "macro_label_keyboard_style";
constexpr const char* kMouseStyle = "macro_label_mouse_style";
constexpr const char* kDownStyle = "macro_label_down_style";
constexpr const char* kUpStyle = "macro_label_up_style";
constexpr const char* kTextStyle = "macro_label_text_style";
// Sizes used for the name rows and by BuildActionRow; kDelayChars limits a delay edit to six
// characters.
constexpr int kRowHeight = 30;
constexpr int kRowPadding = 4;
constexpr int kDelayEditHeight = 25;
constexpr int kDelayEditWidth = 72;
constexpr int kNameWidth = 130;
constexpr int kDirectionWidth = 90;
constexpr int kDirectionHeight = 20;
constexpr int kDelayChars = 6;
constexpr uint32_t kDelayEditBackground = 0xFF444444;
constexpr int kScrollDelayMs = 50;  // the list shows the new row once it is laid out
constexpr const char* kMacroNamePattern = "macro_";

// Milliseconds from the steady clock, which never goes backwards; the constructor installs it as
// clock_.
uint64_t SteadyMs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The language key naming an event.
std::string EventName(int type, int button, bool down) {
  // Without a key table, key and modifier events get an empty name; all other types are named by
  // MouseEventName.
  const IRecordKeyTable* keys = RecordKeyTable();
  if (type == kEventKey) return keys == nullptr ? std::string() : keys->UsageName(button);
  if (type == kEventModifier) return keys == nullptr ? std::string() : keys->ModifierName(button);
  return MouseEventName(type, button, down);
}

// Decimal value of a delay edit's text: empty reads 0, anything past 65535 reads 65535.
int64_t DelayOfText(const std::string& text) {
  // Digits are read until the first non-digit, so "12a3" reads 12 and "-5" reads 0. Capping the
  // running value at kMaxMacroDelay + 1 on every step keeps a long string of digits from
  // overflowing.
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = std::min<int64_t>(value * 10 + (c - '0'), kMaxMacroDelay + 1);
  }
  return value;
}

// The lowest "macro_N" that no row of list is named (letter case ignored).
std::string NextMacroName(const CListUI& list) {
  // Counts up from 1 and rescans every row for each candidate: with macro_1 and MACRO_3 present,
  // it returns macro_2. The loop ends because the list holds finitely many rows.
  for (int k = 1;; ++k) {
    const std::string name = kMacroNamePattern + std::to_string(k);
    bool used = false;
    for (int i = 0; i < list.GetCount() && !used; ++i) used = EqualsIgnoreCase(list.GetItemAt(i)->GetText(), name);
    if (!used) return name;
  }
}

}  // namespace

// clock_ supplies the begin time of a recording and the arrival time of each placed event.
CMacroControlUI::CMacroControlUI(QWidget* parent) : CHorizontalLayoutUI(parent), clock_(SteadyMs) {}

CMacroControlUI::~CMacroControlUI() = default;

// Answers kClassName with itself, which MacroPanelOf relies on; any other name goes to the base
// layout.
void* CMacroControlUI::GetInterface(const std::string& name) {
  if (name == kClassName) return this;
  return CHorizontalLayoutUI::GetInterface(name);
}

// The control's List interface is cast back to CListUI; a missing control gives null.
CListUI* CMacroControlUI::NameList() const {
  CControlUI* c = FindSubControl(kNameList);
  return c == nullptr ? nullptr : static_cast<CListUI*>(c->GetInterface("List"));
}

CListUI* CMacroControlUI::ActionList() const {
  CControlUI* c = FindSubControl(kActionList);
  return c == nullptr ? nullptr : static_cast<CListUI*>(c->GetInterface("List"));
}

// Parses with DelayOfText, so the same digit rules and cap apply; a missing edit reads 0.
int CMacroControlUI::EditValue(const char* name) {
  CControlUI* edit = FindSubControl(name);
  return edit == nullptr ? 0 : static_cast<int>(DelayOfText(edit->GetText()));
}

// --- Macro list

void CMacroControlUI::SetMacroFolder(const std::string& folder) {
  // An empty folder drops the store, and every store-backed operation below then returns early.
  macroFolder_ = folder;
  store_ = folder.empty() ? nullptr : std::make_unique<CMacroStore>(folder, kMacroListFile);
}

void CMacroControlUI::LoadMacroList() {
  CListUI* list = NameList();
  if (list == nullptr || store_ == nullptr) return;
  // Rows are rebuilt from the store's entries, each keeping its entry's guid as user data for
  // MacroGuid.
  list->RemoveAll();
  store_->Load();
  for (const MacroEntry& e : store_->Entries()) {
    CListLabelElementUI* row = list->AddTextRow(e.name);
    row->SetUserData(e.guid);
    row->SetFixedHeight(kRowHeight);
  }
  // Controls are disabled first; SelectMacro enables them again only when the selected row has a
  // guid.
  EnableMacroControls(false);
  // The page opens on the first macro rather than on an empty action list.
  if (list->GetCount() > 0) {
    list->SelectItem(0);
    SelectMacro();
  }
}

int CMacroControlUI::GetSelectedMacroIndex() const {
  const CListUI* list = NameList();
  return list == nullptr ? -1 : list->GetCurSel();
}

int CMacroControlUI::GetMacroCount() const {
  const CListUI* list = NameList();
  return list == nullptr ? 0 : list->GetCount();
}

std::string CMacroControlUI::MacroGuid(int index) const {
  const CListUI* list = NameList();
  CControlUI* row = list == nullptr ? nullptr : list->GetItemAt(index);
  return row == nullptr ? std::string() : row->GetUserData();
}

void CMacroControlUI::EnableMacroControls(bool enabled) {
  for (const char* name : kMacroControls) {
    if (CControlUI* c = FindSubControl(name)) c->SetEnabled(enabled);
  }
}

void CMacroControlUI::SelectMacro() {
  // With no selection, the action list is emptied and shown, but the macro controls keep their
  // state.
  const int s = GetSelectedMacroIndex();
  if (s < 0) {
    actions_.Load(Json::Value());
    ShowRows();
    return;
  }
  // A row without a guid, or a missing store, changes nothing and leaves the previous actions
  // shown.
  if (MacroGuid(s).empty() || store_ == nullptr) return;
  EnableMacroControls(true);
  if (CControlUI* edit = FindSubControl(kNameEdit)) edit->SetText(NameList()->GetItemAt(s)->GetText());
  store_->Load();
  // Events are read by the row index s, so the store's entries and the list rows must stay in the
  // same order.
  actions_.Load(store_->ReadEvents(s));
  ShowRows();
}

// The row is appended and selected, then SelectMacro reads events by the list index, which must
// equal index, the new entry's place in the store.
std::string CMacroControlUI::ShowNewMacro(CListUI& list, const std::string& name, int index) {
  CListLabelElementUI* row = list.AddTextRow(name);
  row->SetUserData(store_->Entries()[static_cast<size_t>(index)].guid);
  row->SetFixedHeight(kRowHeight);
  list.SelectItem(list.GetCount() - 1);
  SelectMacro();
  return name;
}

std::string CMacroControlUI::AddMacro() {
  CListUI* list = NameList();
  // An empty name means refused: no list or store, kMaxMacros rows already present, or a failed
  // Create.
  if (list == nullptr || store_ == nullptr || list->GetCount() >= kMaxMacros) return {};
  const std::string name = NextMacroName(*list);
  const int index = store_->Create(name);
  if (index < 0) return {};
  return ShowNewMacro(*list, name, index);
}

bool CMacroControlUI::DeleteMacro() {
  CListUI* list = NameList();
  const int s = GetSelectedMacroIndex();
  if (list == nullptr || store_ == nullptr || s < 0) return false;
  store_->Load();
  // The store entry is deleted before the row, so a failed delete leaves both as they were.
  if (!store_->Delete(s)) return false;
  list->RemoveAt(s);
  // The action list is cleared before another macro is selected, so the deleted macro's rows do
  // not stay on screen.
  actions_.Load(Json::Value());
  ShowRows();
  if (list->GetCount() > 0) {
    list->SelectItem(0);
    SelectMacro();
  } else {
    EnableMacroControls(false);
  }
  return true;
}

CMacroControlUI::RenameResult CMacroControlUI::RenameMacro(std::string* name, int* index) {
  CListUI* list = NameList();
  const int s = GetSelectedMacroIndex();
  CControlUI* edit = FindSubControl(kNameEdit);
  if (list == nullptr || store_ == nullptr || s < 0 || edit == nullptr) return RenameResult::NoChange;
  const std::string text = edit->GetText();
  // Blank names and names equal to any row, ignoring letter case, are refused before the store is
  // touched. The selected row is compared too, so retyping its current name in any case counts as
  // a duplicate.
  if (IsBlankText(text)) return RenameResult::Blank;
  for (int i = 0; i < list->GetCount(); ++i) {
    if (EqualsIgnoreCase(list->GetItemAt(i)->GetText(), text)) return RenameResult::Duplicate;
  }
  store_->Load();
  // name and index are written only after the store accepts the rename.
  if (!store_->Rename(s, text)) return RenameResult::NoChange;
  list->GetItemAt(s)->SetText(text);
  *name = text;
  *index = s;
  return RenameResult::Renamed;
}

void CMacroControlUI::SaveMacro() {
  const int s = GetSelectedMacroIndex();
  if (s < 0 || MacroGuid(s).empty() || store_ == nullptr) return;
  // Typed delays are taken into the model first, so the saved events hold them.
  TakeRows();
  ShowRows();  // the edits show the normalised delays
  store_->Load();
  store_->SaveMacro(s, actions_.Events());
}

bool CMacroControlUI::ExportMacro(const std::string& path) {
  const int s = GetSelectedMacroIndex();
  // Exports the selected macro by its index after a reload; an empty path, no selection or no
  // store fails.
  if (path.empty() || s < 0 || store_ == nullptr) return false;
  store_->Load();
  return store_->Export(s, path);
}

std::string CMacroControlUI::ImportMacro(const std::string& path) {
  CListUI* list = NameList();
  if (path.empty() || list == nullptr || store_ == nullptr || list->GetCount() >= kMaxMacros) return {};
  // The file is checked before anything changes: a refused file adds no macro.
  const std::string name = NextMacroName(*list);
  store_->Load();
  const int index = store_->Import(path, name);
  if (index < 0) return {};
  return ShowNewMacro(*list, name, index);
}

// --- Action rows

CControlUI* CMacroControlUI::BuildActionRow(const Json::Value& event) const {
  // Left to right, the row holds the event name, the direction or distance, a filler and the delay
  // edit.
  auto* row = new CListContainerElementUI;
  row->SetName(kActionRow);
  row->SetFixedHeight(kRowHeight);
  row->SetChildPadding(kRowPadding);
  const int type = static_cast<int>(GetInt(event, "Type"));
  const int button = static_cast<int>(GetInt(event, "Button"));
  const bool down = GetString(event, "Action") == "down";

  auto* name = new CLabelUI;
  // Key and modifier events get the keyboard style; every other type gets the mouse style.
  name->SetAttribute("style", type == kEventKey || type == kEventModifier ? kKeyboardStyle : kMouseStyle);
  name->SetResourceText(true);
  name->SetText(EventName(type, button, down));
  name->SetFixedWidth(kNameWidth);
  row->Add(name);

  auto* direction = new CLabelUI;
  if (type == kEventMoveX || type == kEventMoveY) {
    direction->SetAttribute("style", kTextStyle);
    // For the two move types, the label shows the Button field, which InsertMouseAction fills with
    // the distance.
    direction->SetText(std::to_string(button));
  } else if (type == 2 || type == 3) {
    direction->SetAttribute("style", kTextStyle);
  } else {
    // Remaining types show the down or up style from the Action field.
    direction->SetAttribute("style", down ? kDownStyle : kUpStyle);
  }
  direction->SetFixedWidth(kDirectionWidth);
  direction->SetFixedHeight(kDirectionHeight);
  row->Add(direction);
  auto* filler = new CLabelUI;  // keeps the delay edit at the row's right end
  row->Add(filler);

  auto* delay = new CEditUI;
  delay->SetName(kDelayEdit);
  delay->SetAttribute("style", kTextStyle);
  delay->SetBkColor(kDelayEditBackground);
  delay->SetFixedHeight(kDelayEditHeight);
  delay->SetFixedWidth(kDelayEditWidth);
  // The edit limits input to digits, six characters and the delay range, yet TakeRows still parses
  // its text with DelayOfText.
  delay->SetMaxChar(kDelayChars);
  delay->SetNumberOnly(true);
  delay->SetRange(0, kMaxMacroDelay);
  delay->SetText(std::to_string(MacroDelay(Member(event, "Delay"))));
  row->Add(delay);
  // The event's JSON text is kept on the row as user data.
  row->SetUserData(event.toStyledString());
  return row;
}

void CMacroControlUI::TakeRows() {
  CListUI* list = ActionList();
  if (list == nullptr) return;
  // Only rows that have a model event are read, so extra rows in a longer list are left alone.
  const int count = std::min(list->GetCount(), actions_.Count());
  for (int i = 0; i < count; ++i) {
    auto* row = static_cast<CContainerUI*>(list->GetItemAt(i)->GetInterface("Container"));
    CControlUI* edit = row == nullptr ? nullptr : row->FindSubControl(kDelayEdit);
    if (edit == nullptr) continue;
    // The parsed text, already capped at kMaxMacroDelay + 1, goes to the model.
    actions_.SetDelay(i, DelayOfText(edit->GetText()));
    // The row stays (its edit may be the one losing the focus now); it records the new delay.
    shown_[static_cast<size_t>(i)] = actions_.At(i);
    row->SetUserData(actions_.At(i).toStyledString());
  }
  // The on-screen selection is copied into the model, so the Move and Delete operations act on the
  // selected row.
  actions_.Select(list->GetCurSel());
}

void CMacroControlUI::ShowRows() {
  CListUI* list = ActionList();
  if (list == nullptr) return;
  // Only the rows between the first and the last difference are rebuilt: a recorded event
  // touches one or two rows of a list that may hold thousands.
  const int have = static_cast<int>(shown_.size());
  const int want = actions_.Count();
  int head = 0;
  while (head < have && head < want && shown_[static_cast<size_t>(head)] == actions_.At(head)) ++head;
  int tail = 0;
  while (tail < have - head && tail < want - head &&
         shown_[static_cast<size_t>(have - 1 - tail)] == actions_.At(want - 1 - tail)) {
    ++tail;
  }
  // The selection is cleared before rows are removed and set from the model afterwards, so no
  // removed row stays selected.
  list->SelectItem(-1);
  // Rows are removed from the back so the indices still to remove stay valid.
  for (int i = have - tail - 1; i >= head; --i) list->RemoveAt(i);
  shown_.erase(shown_.begin() + head, shown_.begin() + (have - tail));
  for (int i = head; i < want - tail; ++i) {
    list->AddAt(BuildActionRow(actions_.At(i)), i);
    shown_.insert(shown_.begin() + i, actions_.At(i));
  }
  list->SelectItem(actions_.Selected());
  // Edits whose text differs from the model (a value typed and normalised) show the model.
  for (int i = 0; i < want; ++i) {
    auto* row = static_cast<CContainerUI*>(list->GetItemAt(i)->GetInterface("Container"));
    CControlUI* edit = row == nullptr ? nullptr : row->FindSubControl(kDelayEdit);
    const std::string text = std::to_string(actions_.Delay(i));
    if (edit != nullptr && edit->GetText() != text) edit->SetText(text);
  }
}

// TakeRows runs first so typed delays move with their rows; ShowRows runs only when the operation
// reports a change.
void CMacroControlUI::EditRows(bool (MacroActionList::*edit)()) {
  TakeRows();  // the delays typed into the rows first
  if ((actions_.*edit)()) ShowRows();
}

void CMacroControlUI::MoveActionUp() { EditRows(&MacroActionList::MoveUp); }
void CMacroControlUI::MoveActionDown() { EditRows(&MacroActionList::MoveDown); }
void CMacroControlUI::MoveActionToTop() { EditRows(&MacroActionList::MoveToTop); }
void CMacroControlUI::MoveActionToBottom() { EditRows(&MacroActionList::MoveToBottom); }
void CMacroControlUI::DeleteAction() { EditRows(&MacroActionList::DeleteSelected); }

void CMacroControlUI::DeleteAllActions() {
  // Unlike EditRows, this shows the rows again whether or not anything was deleted.
  TakeRows();
  actions_.DeleteAll();
  ShowRows();
}

void CMacroControlUI::InsertMouseAction(uint32_t message, int variant) {
  // A message and variant with no row in the mouse event table, or no selected macro, insert
  // nothing.
  const int row = MouseInsertRow(message, variant);
  if (row < 0 || GetSelectedMacroIndex() < 0) return;
  int button = kMouseEventTable[static_cast<size_t>(row)].code;
  // For moves, the Button field holds the distance typed into that variant's edit, kept to its low
  // eight bits, so 300 becomes 44. variant indexes kMoveEdits and must be 0 to 3 here.
  if (message == kMouseMoveMessage) button = EditValue(kMoveEdits[variant]) & 0xFF;
  TakeRows();
  // The new event takes the recorder's current fixed delay.
  actions_.Insert(MouseRowEvent(row, button, recorder_.FixedDelay()));
  ShowRows();
}

// --- Recorder

bool CMacroControlUI::IsFixedDelayChosen() {
  CControlUI* c = FindSubControl(kFixedTimeCheck);
  auto* option = c == nullptr ? nullptr : static_cast<COptionUI*>(c->GetInterface("Option"));
  return option != nullptr && option->IsSelected();
}

void CMacroControlUI::BeginRecording(DelayMode mode, HookMode hookMode) {
  // Typed delays are taken in before recorded events start changing the model.
  TakeRows();
  // Outside fixed mode, the recorder keeps its previous fixed delay.
  int64_t fixed = recorder_.FixedDelay();
  if (mode == DelayMode::Fixed) {
    if (CControlUI* edit = FindSubControl(kFixedTimeEdit)) {
      const std::string text = edit->GetText();
      // A minus sign reads as 0: a negative delay has no meaning here.
      fixed = DelayOfText(text);
      fixed = std::min<int64_t>(fixed, kMaxMacroDelay);
      // When the text was not already the plain number, as with "007" or "-5", the edit is
      // rewritten with the value used and the caret is moved to its end.
      if (std::to_string(fixed) != text) {
        edit->SetText(std::to_string(fixed));
        if (auto* e = static_cast<CEditUI*>(edit->GetInterface("Edit"))) e->SetCaretToEnd();
      }
    }
  }
  recorder_.Begin(mode, fixed, clock_());
  hookMode_ = hookMode;
  // The controls in kRecordingLocks are disabled for the length of the recording.
  for (const char* name : kRecordingLocks) {
    if (CControlUI* c = FindSubControl(name)) c->SetEnabled(false);
  }
  if (CControlUI* c = FindSubControl(kStartButton)) c->SetVisible(false);
  if (CControlUI* c = FindSubControl(kStopButton)) c->SetVisible(true);
}

void CMacroControlUI::EndRecording() {
  // Ending mirrors BeginRecording: the hook mode returns to None, the locks are lifted, the start
  // button is shown again and the hint is hidden.
  recorder_.End();
  hookMode_ = HookMode::None;
  for (const char* name : kRecordingLocks) {
    if (CControlUI* c = FindSubControl(name)) c->SetEnabled(true);
  }
  if (CControlUI* c = FindSubControl(kStopButton)) c->SetVisible(false);
  if (CControlUI* c = FindSubControl(kStartButton)) c->SetVisible(true);
  ShowWindowOnlyHint(false);
}

void CMacroControlUI::ShowWindowOnlyHint(bool shown) {
  if (CControlUI* c = FindSubControl(kWindowOnlyHint)) c->SetVisible(shown);
}

bool CMacroControlUI::StopButtonHit(int x, int y) const {
  CControlUI* c = FindSubControl(kStopButton);
  if (c == nullptr || !c->IsOwnVisible()) return false;
  QWidget* w = c->GetWidget();
  // The hook reports device pixels; the widget's rectangle is in logical ones.
  const qreal ratio = w->devicePixelRatioF();
  const QRect logical(w->mapToGlobal(QPoint(0, 0)), w->size());
  // At ratio 2, the device point (400, 300) is tested as logical (200, 150).
  const QPoint point(static_cast<int>(x / ratio), static_cast<int>(y / ratio));
  return logical.contains(point);
}

void CMacroControlUI::RecordEvent(Json::Value event, uint32_t eventTimeMs) {
  // Events that arrive with no macro selected are dropped.
  if (GetSelectedMacroIndex() < 0) return;
  // Place uses the hook mode's place and the two times to put the event into actions_; when it
  // places nothing, the rows are not redrawn.
  if (!recorder_.Place(actions_, PlaceOfMode(hookMode_), std::move(event), clock_(), eventTimeMs)) return;
  ShowRows();
  // Scrolling is deferred by kScrollDelayMs and tied to the widget as context, so Qt drops the
  // call if the widget is destroyed first.
  QTimer::singleShot(kScrollDelayMs, GetWidget(), [this] {
    if (CListUI* list = ActionList(); list != nullptr && list->GetCurSel() >= 0) list->EnsureVisible(list->GetCurSel());
  });
}

void CMacroControlUI::RecordKey(const HookKeyRecord& record) {
  // Records that arrive outside a recording are ignored, and KeyEvent may also decline a record.
  if (!recorder_.IsRecording()) return;
  if (auto event = recorder_.KeyEvent(record, RecordKeyTable())) RecordEvent(std::move(*event), record.time);
}

void CMacroControlUI::RecordMouse(const HookMouseRecord& record) {
  if (!recorder_.IsRecording()) return;
  // Only the two messages taken as left-button ones are tested against the stop button.
  const bool left = record.message == 0x201 || record.message == 0x202;
  if (left && StopButtonHit(record.x, record.y)) return;  // the click that stops the recording
  if (auto event = recorder_.MouseEvent(record)) RecordEvent(std::move(*event), record.time);
}

// Finds the panel by its control name within a page and asks for it by kClassName; returns null
// when absent.
CMacroControlUI* MacroPanelOf(CContainerUI& page) {
  CControlUI* c = page.FindSubControl("MacroControlItem");
  return c == nullptr ? nullptr : static_cast<CMacroControlUI*>(c->GetInterface(CMacroControlUI::kClassName));
}

// Registers the factory under kClassName so the dialog builder can create the panel by that class
// name.
void RegisterMacroControl() {
  CDialogBuilder::RegisterControl(CMacroControlUI::kClassName, MakeControl<CMacroControlUI>);
}

}  // namespace whz
