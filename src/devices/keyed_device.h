#pragma once
// COrvaneKeyedDevice: what the pages of the mouse and the keyboard share. Both keep a profile
// model of their kind and the key list it holds; the key list is checked against the macro
// list, edited through the key panel, and labelled again on a language switch.
//
// Threads: UI thread only.

#include <string>
#include <vector>

#include "devices/kind_device.h"
#include "devices/mouse/protocol/mouse_protocol.h"
#include "profile/folders.h"
#include "profile/json_access.h"
#include "profile/json_file.h"

namespace whz {

template <class Page, uint16_t KindCode, class ProfileT>
class COrvaneKeyedDevice : public COrvaneKindDevice<Page, KindCode> {
  using Base = COrvaneKindDevice<Page, KindCode>;

 public:
  using Base::Base;

  // --- The base's operations
  // Keys bound to macros that no longer exist get their default back, in the profile and on
  // the device.
  void ValidateMacroBindings() override {
    this->LoadCatalogues();
    if (!ResetStaleMacroBindings(keyList_, UserFolder())) return;
    profile_.SetKeyList(keyList_);
    this->WriteKeyTable(0, keyList_);
    this->RefreshKeyInfoList();
  }
  void OpenProfileFiles() override {
    profile_.SetDefaultPath(this->GetDefaultProfilePath());
    profile_.SetProfilePath(this->GetProfilePath());
    profile_.SetCataloguePath(this->GetCataloguePath());
  }
  std::string GetProfileName() const override {
    return GetString(ReadJsonFile(profile_.GetProfilePath()), "profilename");
  }
  void SaveProfile() override { profile_.Save(); }
  void ReplaceKeyList(const std::vector<KeyAssignment>& list) override {
    keyList_ = list;
    profile_.SetKeyList(list);
  }
  void SetModelVariant(uint32_t value) override {
    COrvaneUSBDevice::SetModelVariant(value);
    profile_.SetDeviceIndex(0);
  }
  const std::vector<KeyAssignment>& GetKeyList() const override { return keyList_; }
  // The key panel's edit of the selected key, into the key list and the profile.
  void SetCurrentKeyAssignment(const KeyAssignment& assignment) override {
    const int key = this->GetSelectedKey();
    if (key < 0 || key >= static_cast<int>(keyList_.size())) return;
    keyList_[static_cast<size_t>(key)] = assignment;
    profile_.SetKeyList(keyList_);
  }
  // Language switch: the key labels and the key panel follow.
  void ReloadText() override {
    COrvaneUSBDevice::ReloadText();
    this->RefreshKeyInfoList();
    this->ShowSelectedKey();
  }

  ProfileT& Profile() { return profile_; }

 protected:
  template <class T>
  T* Find(const std::string& name, const char* interfaceName) const {
    CControlUI* control = this->FindSubControl(name);
    return control == nullptr ? nullptr : static_cast<T*>(control->GetInterface(interfaceName));
  }
  std::string UserFolder() const { return UserDeviceFolder(this->GetFolderName()); }

  ProfileT profile_;
  std::vector<KeyAssignment> keyList_;
};

}  // namespace whz
