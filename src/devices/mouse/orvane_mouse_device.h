#pragma once
// COrvaneMouseDevice: the device page of the mouse. Its protocol fills this class in;
// the base gives it the engine with the kind's mode table, the catalogues and the status poll.

#include "devices/orvane_usb_device.h"

namespace whz {

class COrvaneMouseDevice : public COrvaneUSBDevice {
 public:
  static constexpr const char* kClassName = "OrvaneMouseDevice";

  explicit COrvaneMouseDevice(QWidget* parent = nullptr);
  ~COrvaneMouseDevice() override;

  std::string GetClass() const override { return kClassName; }
  void* GetInterface(const std::string& name) override;

  void LoadCatalogues() override { LoadLightCatalogues(); }
  void OnPeriodicPoll() override { PollDeviceStatus(); }
};

}  // namespace whz
