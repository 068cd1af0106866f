#pragma once
// COrvaneKeyboardDevice: the device page of the keyboard. Its protocol fills this class in;
// the base gives it the engine with the kind's mode table, the catalogues and the status poll.

#include "devices/orvane_usb_device.h"

namespace whz {

class COrvaneKeyboardDevice : public COrvaneUSBDevice {
 public:
  static constexpr const char* kClassName = "OrvaneKeyboardDevice";

  explicit COrvaneKeyboardDevice(QWidget* parent = nullptr);
  ~COrvaneKeyboardDevice() override;

  std::string GetClass() const override { return kClassName; }
  void* GetInterface(const std::string& name) override;

  void LoadCatalogues() override { LoadLightCatalogues(); }
  void OnPeriodicPoll() override { PollDeviceStatus(); }
};

}  // namespace whz
