#pragma once
// COrvaneMousePadDevice: the device page of the mouse pad. Its protocol fills this class in;
// the base gives it the engine with the kind's mode table, the catalogues and the status poll.

#include "devices/orvane_usb_device.h"

namespace whz {

class COrvaneMousePadDevice : public COrvaneUSBDevice {
 public:
  static constexpr const char* kClassName = "OrvaneMousePadDevice";

  explicit COrvaneMousePadDevice(QWidget* parent = nullptr);
  ~COrvaneMousePadDevice() override;

  std::string GetClass() const override { return kClassName; }
  void* GetInterface(const std::string& name) override;

  void LoadCatalogues() override { LoadLightCatalogues(); }
  void OnPeriodicPoll() override { PollDeviceStatus(); }
  void RippleSeed() override { Engine().RippleSeedRing(); }
};

}  // namespace whz
