#include "devices/keyboard/orvane_keyboard_device.h"

namespace whz {

COrvaneKeyboardDevice::COrvaneKeyboardDevice(QWidget* parent)
    : COrvaneUSBDevice(std::make_unique<DeviceEngine>(EngineConfigForKind(kKindKeyboard)), parent) {}

// No device thread may run while this kind is destroyed.
COrvaneKeyboardDevice::~COrvaneKeyboardDevice() { Shutdown(); }

void* COrvaneKeyboardDevice::GetInterface(const std::string& name) {
  return EqualsNoCase(name, kClassName) ? this : COrvaneUSBDevice::GetInterface(name);
}

}  // namespace whz
