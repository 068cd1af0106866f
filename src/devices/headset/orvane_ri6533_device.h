#pragma once
// COrvaneRI6533Device: the device page of the headset. Its protocol fills this class in;
// the base gives it the engine with the kind's mode table, the catalogues and the status poll.

#include "devices/orvane_usb_device.h"

namespace whz {

class COrvaneRI6533Device : public COrvaneUSBDevice {
 public:
  static constexpr const char* kClassName = "OrvaneRI6533Device";

  explicit COrvaneRI6533Device(QWidget* parent = nullptr);
  ~COrvaneRI6533Device() override;

  std::string GetClass() const override { return kClassName; }
  void* GetInterface(const std::string& name) override;

  void LoadCatalogues() override { LoadLightCatalogues(); }
  void OnPeriodicPoll() override { PollDeviceStatus(); }
  void RippleSeed() override { Engine().RippleSeedRing(); }
};

}  // namespace whz
