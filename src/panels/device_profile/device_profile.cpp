/*
 * Ties a device's profile panel to a CProfileStore. LoadProfileList builds the store from the
 * folders and the device kind, fills the combo with its entries, shows the store's chosen profile,
 * and hides or shows the function tabs for that kind. The profile actions forward to the store
 * using the combo's current row. Add, copy, import and rename rebuild the combo on success.
 * Controls are found by name in the panel and then in each parent, which is how tabs outside the
 * panel are reached. Until LoadProfileList has run, the actions return a failure without calling
 * any store.
 */
#include "panels/device_profile/device_profile.h"

#include <QFileDialog>
#include <QSize>
#include <QWidget>
#include <array>
#include <vector>

#include "common/log.h"
#include "ui/basic_controls.h"
#include "ui/dialog_builder.h"
#include "ui/list_controls.h"
#include "ui/paint_manager.h"
#include "ui/resource_manager.h"

namespace whz {
namespace {

constexpr std::array<const char*, kFunctionTabCount> kFunctionTabs = {
    "deng_Op_tab", "key_Op_tab", "macro_Op_tab", "system_Op_tab",
    "cursor_Op_tab", "6533_voice_Op_tab", "magic_Op_tab", "Virtual7.1_Op_tab",
};

// Tabs hidden and shown per device kind; tabs not named keep the skin's visibility.
struct TabRule {
  int kind;
  std::vector<const char*> hidden;
  std::vector<const char*> shown;
};

const std::vector<TabRule>& TabRules() {
  // Built once on first use. Within a rule, its tabs are hidden first and then its own tabs are
  // shown, as ApplyTabVisibility applies them.
  static const std::vector<TabRule> rules = {
      {1, {"cursor_Op_tab"}, {}},
      {3, {"cursor_Op_tab", "macro_Op_tab", "system_Op_tab", "key_Op_tab"}, {}},
      {4, {"cursor_Op_tab", "macro_Op_tab", "key_Op_tab"}, {}},
      {5, {"cursor_Op_tab", "macro_Op_tab", "system_Op_tab", "key_Op_tab"}, {}},
      {7, {"cursor_Op_tab", "macro_Op_tab", "system_Op_tab", "key_Op_tab"},
       {"6533_voice_Op_tab", "magic_Op_tab", "Virtual7.1_Op_tab"}},
  };  // kinds 2 and 6 (mouse, wired and on its receiver) keep every tab
  return rules;
}

// ReadFailed with index -1 is what the actions return while no store is loaded.
ProfileResult NotLoaded() { return {ProfileStatus::ReadFailed, -1, {}}; }

std::string FileFilter() {
  // The translated label followed by the file patterns in parentheses, the form Qt's file dialogs
  // take as a name filter.
  return CResourceManager::GetInstance().Translate("profile_file_filter_text") + " (" + kProfileFilePatterns + ")";
}

}  // namespace

CDeviceProfileUI::CDeviceProfileUI(QWidget* parent) : CHorizontalLayoutUI(parent) {}

CDeviceProfileUI::~CDeviceProfileUI() = default;

void* CDeviceProfileUI::GetInterface(const std::string& name) {
  return EqualsNoCase(name, "DeviceProfile") ? this : CHorizontalLayoutUI::GetInterface(name);
}

void CDeviceProfileUI::SetProfileFolders(const std::string& userDeviceFolder, const std::string& factoryProfilePath) {
  profileFolder_ = userDeviceFolder;
  defaultProfilePath_ = factoryProfilePath;
}

CControlUI* CDeviceProfileUI::FindNamed(const std::string& name) const {
  // The panel's own controls first; the page around it may hold the function tabs.
  for (const CControlUI* scope = this; scope != nullptr; scope = scope->GetParent()) {
    if (CControlUI* found = CPaintManagerUI::FindSubControlByName(scope, name)) return found;
  }
  return nullptr;
}

CComboUI* CDeviceProfileUI::Combo() const {
  CControlUI* c = FindNamed("device_profile_combo");
  return dynamic_cast<CComboUI*>(c);
}

CEditUI* CDeviceProfileUI::NameEdit() const {
  CControlUI* c = FindNamed("device_profile_name_edit");
  return dynamic_cast<CEditUI*>(c);
}

CControlUI* CDeviceProfileUI::Tab(int n) const {
  // n is 1-based: Tab(1) is "deng_Op_tab", and 0 or anything above kFunctionTabCount gives
  // nullptr.
  return n >= 1 && n <= kFunctionTabCount ? FindNamed(kFunctionTabs[static_cast<size_t>(n - 1)]) : nullptr;
}

bool CDeviceProfileUI::LoadProfileList() {
  // Each call replaces and destroys the previous store, so the folders and device kind must be set
  // before it.
  store_ = std::make_unique<CProfileStore>(profileFolder_, defaultProfilePath_, deviceKind_);
  const bool readable = store_->Load();
  // Without the combo the store still loads and its read result is returned, but no selection or
  // tab rule is applied.
  if (Combo() == nullptr) return readable;
  FillCombo(-1);
  ChooseProfile(store_->SelectedIndex(), false);
  ApplyTabVisibility();
  return readable;
}

void CDeviceProfileUI::FillCombo(int index) {
  CComboUI* combo = Combo();
  if (combo == nullptr || !store_) return;
  combo->RemoveAll();
  const auto& entries = store_->Entries();
  for (size_t i = 0; i < entries.size(); ++i) {
    CListLabelElementUI* item = combo->AddItem(entries[i].name);
    // The height is set on the element and also given as the row's size hint, scaled by the paint
    // manager when there is one.
    item->SetFixedHeight(kProfileComboItemHeight);
    // The name is not a language key: it goes to the tooltip as it is.
    const QString name = QString::fromStdString(entries[i].name);
    item->GetWidget()->setToolTip(name);
    const int row = static_cast<int>(i);
    combo->setItemData(row, name, Qt::ToolTipRole);
    combo->setItemData(row, QSize(0, combo->GetManager() != nullptr
                                         ? combo->GetManager()->Scale(kProfileComboItemHeight)
                                         : kProfileComboItemHeight),
                       Qt::SizeHintRole);
  }
  combo->SelectItem(index, false);
}

void CDeviceProfileUI::ChooseProfile(int index, bool notify) {
  // The combo follows even an out-of-range index; the name edit and the store change only for a
  // valid one.
  if (CComboUI* combo = Combo()) combo->SelectItem(index, notify);
  if (!store_ || index < 0 || index >= store_->Count()) return;
  ShowNameEditText(store_->Entries()[static_cast<size_t>(index)].name);
  const ProfileResult result = store_->Choose(index);
  if (!result.ok()) DebugLog("profile %d: choice not stored", index);
}

int CDeviceProfileUI::GetChosenIndex() const {
  const CComboUI* combo = Combo();
  return combo != nullptr ? combo->GetCurSel() : -1;
}

std::string CDeviceProfileUI::GetChosenUuid() const { return store_ ? store_->CurrentUuid() : std::string(); }

std::string CDeviceProfileUI::GetNameEditText() const {
  const CEditUI* edit = NameEdit();
  return edit != nullptr ? edit->text().toStdString() : std::string();
}

void CDeviceProfileUI::ShowNameEditText(const std::string& text) {
  if (CEditUI* edit = NameEdit()) edit->SetText(text);
}

void CDeviceProfileUI::ShowProfileMenu(bool visible) {
  if (CControlUI* menu = FindNamed("profile_menu_layout")) menu->SetVisible(visible);
}

bool CDeviceProfileUI::IsProfileMenuShown() const {
  const CControlUI* menu = FindNamed("profile_menu_layout");
  return menu != nullptr && menu->IsOwnVisible();
}

ProfileResult CDeviceProfileUI::KeepSelection(const ProfileResult& result, int chosen) {
  // The row chosen before the store call is reselected in the rebuilt combo, so row 2 stays chosen
  // after an add. A failed result leaves the combo as it was.
  if (result.ok()) FillCombo(chosen);
  return result;
}

ProfileResult CDeviceProfileUI::AddProfile() {
  if (!store_) return NotLoaded();
  return KeepSelection(store_->Add(), GetChosenIndex());
}

ProfileResult CDeviceProfileUI::DeleteProfile() {
  const int chosen = GetChosenIndex();
  // No store, no row chosen, or only one profile left all give LastProfile without touching the
  // store.
  if (!store_ || chosen < 0 || store_->Count() <= 1) return {ProfileStatus::LastProfile, -1, {}};
  const ProfileResult result = store_->Delete(chosen);
  if (!result.ok()) return result;
  // The setters are silent: the panel itself moves to the entry the store chose and makes
  // the device load it, so that nothing is saved into the deleted file.
  FillCombo(result.index);
  ShowNameEditText(store_->Entries()[static_cast<size_t>(result.index)].name);
  if (owner_ != nullptr) owner_->LoadChosenProfile(result.uuid);
  return result;
}

ProfileResult CDeviceProfileUI::CopyProfile() {
  if (!store_) return NotLoaded();
  const int chosen = GetChosenIndex();
  return KeepSelection(store_->Copy(chosen), chosen);
}

ProfileResult CDeviceProfileUI::ImportProfile(const std::string& path) {
  if (!store_) return NotLoaded();
  return KeepSelection(store_->Import(path), GetChosenIndex());
}

ProfileResult CDeviceProfileUI::ExportProfile(const std::string& path) {
  if (!store_) return NotLoaded();
  // Export and reset leave the combo as it is.
  return store_->Export(GetChosenIndex(), path);
}

ProfileResult CDeviceProfileUI::ResetProfile() {
  if (!store_) return NotLoaded();
  return store_->Reset(GetChosenIndex());
}

int CDeviceProfileUI::RenameProfile(const std::string& name) {
  if (!store_) return kRenameFailed;
  const int chosen = GetChosenIndex();
  const ProfileResult result = store_->Rename(chosen, name);
  // Only a successful rename rebuilds the combo and updates the name edit. Every status other than
  // the two name errors maps to kRenameFailed.
  switch (result.status) {
    case ProfileStatus::Ok:
      FillCombo(chosen);
      ShowNameEditText(name);
      return kRenameDone;
    case ProfileStatus::DuplicateName:
      return kRenameDuplicate;
    case ProfileStatus::BlankName:
      return kRenameBlank;
    default:
      return kRenameFailed;
  }
}

void CDeviceProfileUI::SelectFunctionTab(int n) {
  const bool inRange = n >= 1 && n <= kFunctionTabCount;
  // With n in range, say n = 3, tab 3 is ticked and the others are cleared, all without notifying.
  // With n out of range the loop stops one short: every tab but the last is cleared and the last
  // keeps its state.
  const int last = inRange ? kFunctionTabCount : kFunctionTabCount - 1;
  for (int i = 1; i <= last; ++i) {
    if (auto* option = dynamic_cast<COptionUI*>(Tab(i))) option->Selected(i == n, false);
  }
}

void CDeviceProfileUI::ApplyTabVisibility() {
  for (const TabRule& rule : TabRules()) {
    if (rule.kind != deviceKind_) continue;
    for (const char* name : rule.hidden) {
      // Tabs are hidden before any are shown. A kind with no rule leaves every tab unchanged.
      if (CControlUI* tab = FindNamed(name)) tab->SetVisible(false);
    }
    for (const char* name : rule.shown) {
      if (CControlUI* tab = FindNamed(name)) tab->SetVisible(true);
    }
  }
}

std::string CDeviceProfileUI::AskImportPath(QWidget* parent) {
  const QString title = QString::fromStdString(CResourceManager::GetInstance().Translate("profile_import_title_text"));
  // Returns an empty string when the user cancels.
  return QFileDialog::getOpenFileName(parent, title, QString(), QString::fromStdString(FileFilter())).toStdString();
}

std::string CDeviceProfileUI::AskExportPath(QWidget* parent) {
  QFileDialog dialog(parent, QString::fromStdString(CResourceManager::GetInstance().Translate("profile_export_title_text")),
                     QString(), QString::fromStdString(FileFilter()));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // A name typed without a suffix gets ".json".
  dialog.setDefaultSuffix("json");
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front().toStdString();
}

void RegisterDeviceProfileControl() {
  // Both names build the same panel; GetInterface matches "DeviceProfile" regardless of case.
  for (const char* name : {"DeviceProfile", "CDeviceProfileUI"}) {
    CDialogBuilder::RegisterControl(name, [] { return new CDeviceProfileUI; });
  }
}

}  // namespace whz
