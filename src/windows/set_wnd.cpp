/*
 * Implements the settings window. The window-init notification fills the language list and starts
 * the update page, whose UpdateSession reports on its own threads through OnItemChanged and
 * OnWindowStatus. Those two calls only hand copies of the data to Post; ShowItem and
 * ShowUpdateStatus then change the controls. HandOver, also called on a session thread, records
 * under handOverMutex_ what showing a file did, and ShowItem reads that record back. The row
 * controls in items_ are indexed by item id, and user actions go back to the session through
 * SetChecked and Confirm.
 */
#include "windows/set_wnd.h"

#include <QWidget>
#include <array>

#include "app/language.h"
#include "common/log.h"
#include "controls/custom_controls.h"
#include "platform/os/screen.h"
#include "ui/basic_controls.h"
#include "ui/containers.h"
#include "ui/dialog_builder.h"
#include "ui/list_controls.h"
#include "ui/resource_manager.h"
#include "windows/window_messages.h"

namespace whz {
namespace {

constexpr int kCaptionHeight = 48;
constexpr int kItemHeight = 50;
// Page indices inside the tab layout: the item list, and the confirmation asked for before any
// download.
constexpr int kListPage = 0;
constexpr int kConfirmPage = 1;
// The firmware updater's progress message; no updater reports back on this platform.
constexpr const char* kUpdaterMessageName = "{4695579F-999A-41d4-9FAF-EFFCE93EBF15}";

// Controls of the page.
constexpr const char* kLanguageCombo = "Language_combox_info";
constexpr const char* kUpdateList = "device_update_list_info";
constexpr const char* kStatusRing = "update_status_ring";
constexpr const char* kStatusImage = "update_status_image";
constexpr const char* kStatusText = "Update_Status_text";
constexpr const char* kDateLabel = "update_date_label";
constexpr const char* kTabLayout = "get_update_tab_layout";
constexpr const char* kUpdateButton = "update_fw_and_ap";
constexpr const char* kTipLayout = "update_tishi_layout";

// Texts of this platform's own states and statuses.
constexpr const char* kNotConfiguredKey = "UpdateNotConfiguredText";
constexpr const char* kCheckDateKey = "UpdateLastCheckLabel";
constexpr const char* kShownInFileManagerKey = "HandedOverFileManagerText";
constexpr const char* kFolderOpenedKey = "HandedOverFolderText";

// The picture beside the status text, by window status.
constexpr std::array<const char*, 6> kStatusImages = {
    "", "images/update/available.svg", "images/update/warning.svg",
    "images/update/download.svg", "images/update/current.svg", "images/update/folder.svg",
};

// Progress as text; for example 37 gives "37%". The value is not clamped.
std::string Percent(int value) { return std::to_string(value) + "%"; }

}  // namespace

CSetWnd::CSetWnd(SetWndOptions options) : options_(std::move(options)) {
  // Without a showFile from the caller, downloaded files are shown through the platform Launcher's
  // ShowFile.
  if (!options_.showFile) options_.showFile = [](const std::string& file) { return Launcher().ShowFile(file); };
}

CSetWnd::~CSetWnd() {
  // The session's threads post to this window: they end before it goes.
  if (session_) session_->Stop();
}

bool CSetWnd::CreateSetWnd(WindowImplBase* owner, int dpi) {
  // SetDpi runs and the resize is tried even when Create fails; the caller learns of the failure
  // only from the returned value.
  const bool built = Create(owner, "SetWnd", kFrameless | kTool, QRect());
  SetDpi(dpi);
  // The size is scaled after the DPI is set, so it matches the DPI just applied.
  if (QWidget* w = GetHWND()) w->resize(m_pm.Scale(kSetWndWidth), m_pm.Scale(kSetWndHeight));
  return built;
}

void CSetWnd::InitWindow() { SetCaptionHeight(kCaptionHeight); }

int CSetWnd::SetDpi(int dpi) {
  if (!IsAcceptedDpi(dpi)) DebugLog("SET_WND DPI SET ERROR");
  const int applied = AcceptedDpiOr96(dpi);
  // Controls are rescaled only when the applied DPI differs from the current one, so a repeated
  // call with the same value changes nothing.
  if (applied != m_pm.GetDPI()) {
    m_pm.SetDPI(applied);
    for (CControlUI* c : m_pm.AllControls()) c->ApplyScale();
  }
  return applied;
}

void CSetWnd::SetOwnerInfo(WindowImplBase* owner, int languageIndex) {
  owner_ = owner;
  languageIndex_ = languageIndex;
}

// The rows are read only when StartUpdatePage builds the session, so a call made after that has no
// effect on the page.
void CSetWnd::SetModelRows(std::vector<UpdateRowInput> rows) { rows_ = std::move(rows); }

CControlUI* CSetWnd::Find(const char* name) const { return m_pm.FindControl(name); }

void CSetWnd::FillLanguageList() {
  auto* combo = dynamic_cast<CComboUI*>(Find(kLanguageCombo));
  if (combo == nullptr) return;
  // An empty catalogue option falls back to the program's own catalogue path.
  const std::string path = options_.languageCatalogue.empty() ? LanguageCataloguePath() : options_.languageCatalogue;
  for (const LanguageEntry& entry : ReadLanguageCatalogue(path)) combo->AddItem(entry.textKey, "", true);
  // An index at or past the number of entries selects -1, and the default -1 passes through
  // unchanged, so a stale index leaves the combo without a selection.
  combo->SelectItem(languageIndex_ < combo->GetCount() ? languageIndex_ : -1, false);
}

void CSetWnd::StartUpdatePage() {
  // Runs at most once: a second window-init finds session_ already set.
  if (session_) return;
  // The window serves as both the session's listener and its hand-over, so the session must be
  // stopped before the window is destroyed, as OnDestroy and the destructor do.
  session_ = std::make_unique<UpdateSession>(options_.config, rows_, *this, *this, options_.paths, options_.http);
  // One row control is added per item before Start, so each item id matches its index in items_
  // before any report can arrive.
  for (const UpdateItem& item : session_->Items()) {
    AddItemControl();
    ShowItem(item);
  }
  ShowCheckDate();
  // The page opens in the checking state; the session's status reports replace it after Start.
  ShowUpdateStatus(kWindowChecking);
  session_->Start();
}

CUpdateInfoListItemUI* CSetWnd::AddItemControl() {
  auto* list = dynamic_cast<CContainerUI*>(Find(kUpdateList));
  if (list == nullptr) return nullptr;
  auto* item = new CUpdateInfoListItemUI;
  CDialogBuilder builder;
  // A failed build is only logged. The row is still added and kept, so ids stay aligned with
  // items_.
  if (builder.Create(kUpdateItemSkin, nullptr, &m_pm, item) == nullptr) {
    DebugLog("update item: %s", builder.GetLastError().c_str());
  }
  item->SetFixedHeight(kItemHeight);
  list->Add(item);
  items_.push_back(item);
  return item;
}

void CSetWnd::ShowItem(const UpdateItem& item) {
  // Reports for ids without a row (negative, or past the end of items_) are dropped.
  if (item.id < 0 || item.id >= static_cast<int>(items_.size())) return;
  CUpdateInfoListItemUI* row = items_[static_cast<size_t>(item.id)];
  const ItemLook& look = LookOfItemState(item.info.status);
  // The row keeps the item's download url as user data.
  row->SetUserData(item.info.downloadUrl);
  if (auto* check = dynamic_cast<CCheckBoxUI*>(row->FindSubControl("check_name_select"))) {
    check->SetText(item.info.name);
    check->SetCheck(item.checked, false);
    check->SetEnabled(item.checkBoxEnabled);
    // A disabled check box takes the look's disabled text colour.
    check->SetTextColor(item.checkBoxEnabled ? look.textColor : look.disabledTextColor);
  }
  if (CControlUI* c = row->FindSubControl("OldRev")) c->SetText(item.info.currentVersionText);
  // The latest version and its arrow are shown only when there is latest-version text.
  const bool hasLatest = !item.info.latestVersionText.empty();
  if (CControlUI* c = row->FindSubControl("updateRev")) {
    c->SetText(item.info.latestVersionText);
    c->SetVisible(hasLatest);
  }
  if (CControlUI* c = row->FindSubControl("update_rev_arrow")) c->SetVisible(hasLatest);
  std::string statusKey = look.statusTextKey;
  // For a handed-over item, the status text becomes the key HandOver recorded for its local file,
  // when there is one. The mutex is needed because HandOver writes the map on a session thread.
  if (item.info.status == kItemHandedOver) {
    std::lock_guard lock(handOverMutex_);
    if (auto it = handOverKeys_.find(item.info.localFile); it != handOverKeys_.end()) statusKey = it->second;
  }
  if (CControlUI* c = row->FindSubControl("update_status_text")) {
    c->SetResourceText(true);
    c->SetText(statusKey);
  }
  if (CControlUI* c = row->FindSubControl("update_status_ing")) c->SetVisible(look.progressShown);
  if (CControlUI* c = row->FindSubControl("update_progress_value")) c->SetText(Percent(item.progress));
  if (auto* bar = dynamic_cast<CProgressUI*>(row->FindSubControl("update_progress_bar"))) bar->SetValue(item.progress);
  if (CControlUI* c = row->FindSubControl("update_status_ok")) c->SetVisible(look.doneMark);
  // Each item change re-evaluates the confirm button.
  UpdateConfirmButton();
}

void CSetWnd::ShowUpdateStatus(int status) {
  // The status is stored so that a language change can rebuild the texts of this same status.
  shownStatus_ = status;
  const WindowLook& look = LookOfWindowStatus(status);
  if (CControlUI* c = Find(kStatusRing)) c->SetVisible(look.ringShown);
  if (CControlUI* c = Find(kStatusImage)) {
    c->SetVisible(look.imageShown);
    // A status outside the image table clears the picture instead of indexing past the end.
    const bool known = status >= 0 && status < static_cast<int>(kStatusImages.size());
    c->SetBkImage(known ? kStatusImages[static_cast<size_t>(status)] : "");
  }
  CControlUI* text = Find(kStatusText);
  if (text == nullptr) return;
  const CResourceManager& resources = CResourceManager::GetInstance();
  if (status == kWindowCurrent || status == kWindowHandedOver) {
    // A language text followed by plain text: rebuilt when the language changes.
    const std::string tail = status == kWindowCurrent ? session_->LastCheckDate() : options_.paths.cacheFolder;
    text->SetResourceText(false);
    text->SetText(resources.Translate(look.textKey) + (status == kWindowCurrent ? "" : " ") + tail);
    // Reaching the current status also tells the owner to turn off its update badge.
    if (status == kWindowCurrent && owner_ != nullptr) owner_->SendMessage(kMsgUpdateBadgeOff);
  } else {
    text->SetResourceText(true);
    // When the server is unreachable and no API base is configured, the not-configured text is
    // shown instead of the generic unreachable text.
    const bool notConfigured = status == kWindowUnreachable && options_.config.apiBase.empty();
    text->SetText(notConfigured ? kNotConfiguredKey : look.textKey);
  }
  // The check-date label is refreshed together with every status.
  ShowCheckDate();
}

void CSetWnd::ShowCheckDate() {
  CControlUI* label = Find(kDateLabel);
  // Before the session exists there is no date to show, so the label keeps the skin's text.
  if (label == nullptr || !session_) return;
  label->SetResourceText(false);
  label->SetText(CResourceManager::GetInstance().Translate(kCheckDateKey) + " " + session_->LastCheckDate());
}

// Shown while an item the user may still choose is ticked: items already confirmed (waiting,
// downloading, handed over) are ticked too but need no second confirmation.
void CSetWnd::UpdateConfirmButton() {
  CControlUI* button = Find(kUpdateButton);
  if (button == nullptr || !session_) return;
  bool any = false;
  // For example, three items with only one ticked and enabled make the button appear; ticked items
  // that are all disabled hide it.
  for (const UpdateItem& item : session_->Items()) any = any || (item.checked && item.checkBoxEnabled);
  button->SetVisible(any);
  // Visibility and enablement change together. This re-enables the button that update_OK_btn
  // disabled as soon as a newly ticked, enabled item appears.
  button->SetEnabled(any);
}

int CSetWnd::ItemIdOf(CControlUI* control) const {
  // Walks up from the sender's widget through its parents until one is a row widget in items_, and
  // returns that row's index; -1 when no ancestor matches.
  for (QWidget* w = control != nullptr ? control->GetWidget() : nullptr; w != nullptr; w = w->parentWidget()) {
    for (size_t i = 0; i < items_.size(); ++i) {
      if (items_[i]->GetWidget() == w) return static_cast<int>(i);
    }
  }
  return -1;
}

void CSetWnd::Notify(TNotifyUI& msg) {
  if (msg.pSender == nullptr) return;
  const std::string name = msg.pSender->GetName();
  // Window-init fills the language list and starts the update page. Clicks handle the title
  // buttons and the two-step flow of choosing and confirming.
  if (msg.sType == notify::kWindowInit) {
    FillLanguageList();
    StartUpdatePage();
  } else if (msg.sType == notify::kClick) {
    if (name == "closebtn" || name == "laterbtn") {
      Close(0);
    } else if (name == "minbtn") {
      GetHWND()->showMinimized();
    } else if (name == "maxbtn") {
      GetHWND()->showMaximized();
    } else if (name == "restorebtn") {
      GetHWND()->showNormal();
    } else if (name == "set_in_update_wnd_btn") {
      // Hides the tip and returns the window to its base size at the current scale.
      if (CControlUI* tip = Find(kTipLayout)) tip->SetVisible(false);
      GetHWND()->resize(m_pm.Scale(kSetWndWidth), m_pm.Scale(kSetWndHeight));
    } else if (name == kUpdateButton) {
      // The update button only opens the confirmation page; nothing is confirmed until
      // update_OK_btn.
      if (auto* tab = dynamic_cast<CTabLayoutUI*>(Find(kTabLayout))) tab->SelectItem(kConfirmPage);
    } else if (name == "update_back_btn") {
      if (auto* tab = dynamic_cast<CTabLayoutUI*>(Find(kTabLayout))) tab->SelectItem(kListPage);
    } else if (name == "update_OK_btn" && session_) {
      session_->Confirm();
      // The update button is disabled after Confirm; a later UpdateConfirmButton may enable it
      // again.
      if (CControlUI* b = Find(kUpdateButton)) b->SetEnabled(false);
      if (auto* tab = dynamic_cast<CTabLayoutUI*>(Find(kTabLayout))) tab->SelectItem(kListPage);
    }
  } else if (msg.sType == notify::kSelectChanged && name == "check_name_select" && session_) {
    const auto* check = dynamic_cast<CCheckBoxUI*>(msg.pSender);
    // Every row's check box has the same name, so the item is found through the widget tree rather
    // than by name.
    const int id = ItemIdOf(msg.pSender);
    if (check != nullptr && id >= 0) session_->SetChecked(id, check->GetCheck());
    UpdateConfirmButton();
  } else if (msg.sType == notify::kItemSelect && name == kLanguageCombo && owner_ != nullptr) {
    const auto* combo = dynamic_cast<CComboUI*>(msg.pSender);
    // A combo without a selection is ignored; otherwise the index is kept and sent to the owner,
    // which switches the language.
    if (combo == nullptr || combo->GetCurSel() < 0) return;
    languageIndex_ = combo->GetCurSel();
    owner_->SendMessage(kMsgLanguageChanged, static_cast<UiWParam>(languageIndex_));
  }
}

intptr_t CSetWnd::HandleCustomMessage(uint32_t msg, UiWParam wParam, UiLParam lParam, bool& handled) {
  // Both messages are left marked as unhandled.
  handled = false;
  if (msg == kMsgLanguageChanged) {
    // Resource texts follow by themselves; the texts made of a language text and a date or
    // folder are built again.
    ShowUpdateStatus(shownStatus_);
  } else if (msg == RegisterWindowMessage(kUpdaterMessageName)) {
    // Nothing is installed by an updater here, so no item waits for its report.
    DebugLog("settings window: updater message %d/%d ignored", static_cast<int>(wParam), static_cast<int>(lParam));
  }
  return 0;
}

// Closing is allowed when there is no session; otherwise the session decides.
bool CSetWnd::OnCloseRequest() { return !session_ || session_->CanClose(); }

bool CSetWnd::ResponseDefaultKeyEvent(int qtKey) {
  if (qtKey != Qt::Key_Escape) return false;
  if (QWidget* w = GetHWND()) w->close();  // refused while busy, as the desktop's close
  return true;
}

void CSetWnd::OnDestroy() {
  // The session is stopped when the window is destroyed; the destructor calls Stop again if
  // session_ is still set.
  if (session_) session_->Stop();
}

void CSetWnd::OnItemChanged(const UpdateItem& item) {
  // Called on a session thread. The item is copied into the lambda, so the posted ShowItem shows
  // the state as reported, even if the session changes it in the meantime.
  Post([this, item] { ShowItem(item); });
}

void CSetWnd::OnWindowStatus(int status) {
  Post([this, status] { ShowUpdateStatus(status); });
}

bool CSetWnd::HandOver(const std::string& file, const UpdateInfo&) {
  // On failure this returns false and records nothing; on success it records which text describes
  // the hand-over of this file.
  const LaunchResult result = options_.showFile(file);
  if (!result.ok()) {
    DebugLog("update: %s could not be shown to the user", file.c_str());
    return false;
  }
  // The file-manager text is used when the launch command's first element is kShowItemsMethod;
  // otherwise the folder text is used.
  const bool fileManager = !result.command.empty() && result.command.front() == kShowItemsMethod;
  std::lock_guard lock(handOverMutex_);
  handOverKeys_[file] = fileManager ? kShownInFileManagerKey : kFolderOpenedKey;
  return true;
}

}  // namespace whz
