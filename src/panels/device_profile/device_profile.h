#pragma once
// CDeviceProfileUI: the profile part of a device page. It mirrors the device's profile list
// (CProfileStore) in the combo "device_profile_combo" (entries 30 high, the name as tooltip),
// shows the chosen name in "device_profile_name_edit", shows or hides "profile_menu_layout",
// carries out add, delete, copy, import, export, reset and rename, and owns the row of
// function tabs, whose visibility follows the device kind.

#include <memory>
#include <string>

#include "profile/profile_store.h"
#include "ui/containers.h"

class QWidget;

namespace whz {

class CComboUI;
class CEditUI;

// The device that uses the chosen profile.
class IProfileOwner {
 public:
  virtual ~IProfileOwner() = default;
  // The panel chose another profile by itself (after a delete): the device binds that uuid
  // and loads it (the same sequence as after a selection in the combo).
  virtual void LoadChosenProfile(const std::string& uuid) = 0;
};

// Both spellings: the program writes "<uuid>.Json", other tools write ".json".
inline constexpr const char* kProfileFilePatterns = "*.json *.Json";
inline constexpr int kProfileComboItemHeight = 30;
inline constexpr int kFunctionTabCount = 8;

// Rename results as the main window shows them.
inline constexpr int kRenameDuplicate = 0;
inline constexpr int kRenameDone = 1;
inline constexpr int kRenameBlank = 2;
inline constexpr int kRenameFailed = -1;

class CDeviceProfileUI : public CHorizontalLayoutUI {
 public:
  explicit CDeviceProfileUI(QWidget* parent = nullptr);
  ~CDeviceProfileUI() override;
  std::string GetClass() const override { return "DeviceProfile"; }
  void* GetInterface(const std::string& name) override;

  // Set by the device while it builds its page, before LoadProfileList.
  void SetProfileFolders(const std::string& userDeviceFolder, const std::string& factoryProfilePath);
  // Kind code of the device (1 keyboard, 2 and 6 mouse, 3 pad, 7 headset).
  void SetDeviceKind(int kind) { deviceKind_ = kind; }
  void SetProfileOwner(IProfileOwner* owner) { owner_ = owner; }

  // Reads (and repairs) the list, fills the combo, chooses the stored entry without a
  // notification and applies the tab visibility of the kind. False when the list exists
  // but cannot be read (the combo then shows it, and changes are refused).
  bool LoadProfileList();

  // Selects combo entry index (notify: whether the combo reports the selection), shows its
  // name in the edit, stores it as chosen and makes its uuid current.
  void ChooseProfile(int index, bool notify);
  // The combo selection; -1 when none (or no combo).
  int GetChosenIndex() const;
  // The uuid chosen last; "" before LoadProfileList.
  std::string GetChosenUuid() const;

  // Text of "device_profile_name_edit"; "" without the control.
  std::string GetNameEditText() const;
  void ShowNameEditText(const std::string& text);
  void ShowProfileMenu(bool visible);
  bool IsProfileMenuShown() const;

  // Adds "profile<N>" from the factory profile; the selection stays. LimitReached at 50.
  ProfileResult AddProfile();
  // Deletes the chosen profile (never the last one), then selects the entry the store names,
  // silently, and hands its uuid to the owner, so the device leaves the deleted file at once.
  ProfileResult DeleteProfile();
  // Appends "<name> copy" with the chosen profile's settings; the selection stays.
  ProfileResult CopyProfile();
  // Appends the profile of a file ("(k)" appended while the name is taken). InvalidFile when
  // it is not a profile of this program.
  ProfileResult ImportProfile(const std::string& path);
  // Writes the chosen profile to path.
  ProfileResult ExportProfile(const std::string& path);
  // Replaces the chosen profile by the factory profile (the headset keeps its presets); the
  // device reloads it afterwards.
  ProfileResult ResetProfile();
  // kRenameDone, kRenameDuplicate (another entry has the name, any letter case), kRenameBlank,
  // or kRenameFailed (no selection, or the list cannot be read or written).
  int RenameProfile(const std::string& name);

  // Selects tab n (1..8) and clears the other seven; any other n clears tabs 1..7 and leaves
  // tab 8 as it is.
  void SelectFunctionTab(int n);

  // The open and save dialogs of import and export ("" when cancelled).
  static std::string AskImportPath(QWidget* parent);
  static std::string AskExportPath(QWidget* parent);

  // The list behind the combo; null before LoadProfileList.
  const CProfileStore* GetStore() const { return store_.get(); }

 private:
  CControlUI* FindNamed(const std::string& name) const;
  CComboUI* Combo() const;
  CEditUI* NameEdit() const;
  CControlUI* Tab(int n) const;
  // Rebuilds the combo entries from the store and selects index silently.
  void FillCombo(int index);
  void ApplyTabVisibility();
  // Refills the combo after a successful addition, keeping the selection.
  ProfileResult KeepSelection(const ProfileResult& result, int chosen);

  std::string profileFolder_;
  std::string defaultProfilePath_;
  int deviceKind_ = 0;
  IProfileOwner* owner_ = nullptr;
  std::unique_ptr<CProfileStore> store_;
};

// Registers "DeviceProfile" (and "CDeviceProfileUI") with the skin builder.
void RegisterDeviceProfileControl();

}  // namespace whz
