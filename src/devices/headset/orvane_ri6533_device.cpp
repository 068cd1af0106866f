#include "devices/headset/orvane_ri6533_device.h"

namespace whz {

COrvaneRI6533Device::COrvaneRI6533Device(QWidget* parent)
    : COrvaneUSBDevice(std::make_unique<DeviceEngine>(EngineConfigForKind(kKindHeadset)), parent) {}

// No device thread may run while this kind is destroyed.
COrvaneRI6533Device::~COrvaneRI6533Device() { Shutdown(); }

void* COrvaneRI6533Device::GetInterface(const std::string& name) {
  return EqualsNoCase(name, kClassName) ? this : COrvaneUSBDevice::GetInterface(name);
}

}  // namespace whz
