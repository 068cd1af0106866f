#pragma once
// COrvaneImageDevice: what the pages of the mouse pad and the headset share. Both keep the
// device's 21-byte lighting settings image (engine/settings_image.h): the light setting of
// the profile reaches it through ApplyProfileToRuntime, a write sends it as it stands, and a
// read from the device replaces it without touching the profile. The light thread runs the
// image's mode and speed with the colours of the light setting.
//
// Threads: UI thread only; the light thread runs the engine's generators.

#include <memory>
#include <string>

#include "devices/engine/device_protocol.h"
#include "devices/engine/settings_image.h"
#include "devices/kind_device.h"
#include "profile/json_access.h"
#include "profile/json_file.h"
#include "ui/window.h"

namespace whz {

template <class Page, uint16_t KindCode, class EngineT, class ProfileT>
class COrvaneImageDevice : public COrvaneKindDevice<Page, KindCode> {
  using Base = COrvaneKindDevice<Page, KindCode>;

 public:
  COrvaneImageDevice(SettingsImageLayout layout, QWidget* parent)
      : COrvaneImageDevice(std::make_unique<EngineT>(), layout, parent) {}
  // No device thread may run while this kind is destroyed.
  ~COrvaneImageDevice() override { this->Shutdown(); }

  // --- The base's operations
  // The light setting of the profile into the engine and into image bytes 1, 2, 3, 5..8;
  // the per-LED settings and the custom effect's steps.
  void ApplyProfileToRuntime() override {
    const LightSetting light = profile_.GetLightSetting();
    Base::SetLightSettings(light);
    ApplyLightToImage(light, image_);
    ShowImageMode();
    engine_->LoadLedLightSettings(profile_.GetLightList());
    engine_->SetCustomSteps(profile_.GetCustomEffectSteps());
    engine_->ResetCustomProgram();
  }
  // The device's settings again (the light setting and the profile stay), then the main
  // window learns the slot in use (message 0xD00). Nothing is sent when the read fails.
  void OnDeviceSyncRequest() override {
    int slot = 0;
    if (ReadSettingsFromDevice(&slot) != 1) return;
    if (WindowImplBase* window = this->GetMainWindow()) {
      window->SendMessage(device::kMsgActiveSlot, static_cast<UiWParam>(slot), 0);
    }
  }
  // Opens the profile files, loads the current profile (the factory one while there is
  // none) and applies it. Returns 1.
  int LoadProfile() override { return this->LoadChosenProfileSection(); }
  void RestoreDefaultProfile() override { this->RestoreFactoryProfile(); }
  // The catalogues, then the light setting on the lighting panel.
  void RefreshView() override {
    this->LoadCatalogues();
    this->ShowLightOnPanel();
  }
  // Sends the image as it stands to slot (the other arguments are the mouse's). 1 on
  // success; 0 on a closed channel or a failed step.
  int WriteDeviceSettings(int slot, int /*first*/, int /*flag*/, int /*width*/,
                          int /*height*/) override {
    return protocol_.WriteImage(image_, slot);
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
  void SetModelVariant(uint32_t value) override {
    Base::SetModelVariant(value);
    profile_.SetDeviceIndex(0);
  }
  void SetLightSettings(const LightSetting& record) override {
    Base::SetLightSettings(record);
    profile_.SetLightSetting(record);
  }
  void RippleSeed() override { engine_->RippleSeedRing(); }

  // --- Settings image
  // Reads the slot in use and its image from the device; the previous image is kept first.
  // 1 on success (activeSlot gets the slot); 0 when the channel is closed or a read fails,
  // and the image stays. The profile is not changed.
  int ReadSettingsFromDevice(int* activeSlot = nullptr) {
    engine_->SetLightSynced(false);
    return ReadImage(activeSlot);
  }
  const SettingsImage& GetSettingsImage() const { return image_; }
  const SettingsImage& GetPreviousImage() const { return previous_; }
  SettingsImageProtocol& Protocol() { return protocol_; }
  ProfileT& Profile() { return profile_; }
  EngineT& Effects() { return *engine_; }

 protected:
  COrvaneImageDevice(std::unique_ptr<EngineT> engine, SettingsImageLayout layout, QWidget* parent)
      : Base(std::move(engine), parent),
        engine_(static_cast<EngineT*>(&this->Engine())),
        protocol_(this->CommandChannel(), layout) {}

  // The image as the device holds it, read once when the device becomes ready, so that the
  // bytes the program does not own (direction, 9..20) go back as the device has them.
  int ReadImage(int* activeSlot = nullptr) {
    previous_ = image_;
    SettingsImage read;
    if (protocol_.ReadImage(read) != 1) return 0;
    image_ = read;
    ShowImageMode();
    if (activeSlot != nullptr) *activeSlot = image_[settings_image::kActiveSlotAt];
    return 1;
  }
  // Shared by the pages' page builds: the preview buttons, the profile panel, the panels.
  bool BuildImagePage() {
    if (this->GetModelName().empty()) {
      this->SetLedCount(0);
      this->SetKeyCount(0);
      return false;
    }
    Base::InitDeviceView();
    if (this->GetSelectPanel() == nullptr) return false;
    this->BindProfilePanel();
    this->LightPanel();
    return true;
  }

 private:
  void LoadProfileSection(const std::string& path) override {
    OpenProfileFiles();
    profile_.LoadSection(path);
    ApplyProfileToRuntime();
  }
  void ShowImageMode() {
    engine_->SetImageModeSpeed(image_[settings_image::kLightModeAt],
                               image_[settings_image::kSpeedAt]);
  }

  EngineT* engine_;  // owned by the base
  SettingsImageProtocol protocol_;
  ProfileT profile_;
  SettingsImage image_{};
  SettingsImage previous_{};
};

}  // namespace whz
