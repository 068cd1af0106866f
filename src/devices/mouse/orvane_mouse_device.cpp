#include "devices/mouse/orvane_mouse_device.h"

namespace whz {

COrvaneMouseDevice::COrvaneMouseDevice(QWidget* parent)
    : COrvaneUSBDevice(std::make_unique<DeviceEngine>(EngineConfigForKind(kKindMouse)), parent) {}

// No device thread may run while this kind is destroyed.
COrvaneMouseDevice::~COrvaneMouseDevice() { Shutdown(); }

void* COrvaneMouseDevice::GetInterface(const std::string& name) {
  return EqualsNoCase(name, kClassName) ? this : COrvaneUSBDevice::GetInterface(name);
}

}  // namespace whz
