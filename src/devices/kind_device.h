#pragma once
// COrvaneKindDevice: what the page of every device kind adds to the base: its class name
// (Page::kClassName), the engine of its kind, the light catalogues and the status poll.
// A kind whose protocol is still to come is this template with its class name and nothing
// else.

#include <memory>
#include <string>

#include "devices/orvane_usb_device.h"

namespace whz {

template <class Page, uint16_t KindCode>
class COrvaneKindDevice : public COrvaneUSBDevice {
 public:
  explicit COrvaneKindDevice(QWidget* parent = nullptr)
      : COrvaneUSBDevice(std::make_unique<DeviceEngine>(EngineConfigForKind(KindCode)), parent) {}
  // No device thread may run while this kind is destroyed.
  ~COrvaneKindDevice() override { Shutdown(); }

  std::string GetClass() const override { return Page::kClassName; }
  void* GetInterface(const std::string& name) override {
    if (EqualsNoCase(name, Page::kClassName)) return static_cast<Page*>(this);
    return COrvaneUSBDevice::GetInterface(name);
  }
  void LoadCatalogues() override { LoadLightCatalogues(); }
  void OnPeriodicPoll() override { PollDeviceStatus(); }

 protected:
  // A kind with an engine of its own.
  COrvaneKindDevice(std::unique_ptr<DeviceEngine> engine, QWidget* parent)
      : COrvaneUSBDevice(std::move(engine), parent) {}
};

}  // namespace whz
