#include "devices/mousepad/orvane_mouse_pad_device.h"

namespace whz {

COrvaneMousePadDevice::COrvaneMousePadDevice(QWidget* parent)
    : COrvaneUSBDevice(std::make_unique<DeviceEngine>(EngineConfigForKind(kKindMousePad)), parent) {}

// No device thread may run while this kind is destroyed.
COrvaneMousePadDevice::~COrvaneMousePadDevice() { Shutdown(); }

void* COrvaneMousePadDevice::GetInterface(const std::string& name) {
  return EqualsNoCase(name, kClassName) ? this : COrvaneUSBDevice::GetInterface(name);
}

}  // namespace whz
