#include "devices/mousepad/orvane_mouse_pad_device.h"

namespace whz {
namespace {

constexpr const char* kKeyLightArea = "mousepad_device_key_light";

}  // namespace

COrvaneMousePadDevice::COrvaneMousePadDevice(QWidget* parent)
    : COrvaneImageDevice(kPadImageLayout, parent) {}

// No device thread may run while this kind is destroyed.
COrvaneMousePadDevice::~COrvaneMousePadDevice() { Shutdown(); }

void COrvaneMousePadDevice::BuildPadPage() {
  if (!BuildImagePage()) return;
  keyLightArea_ = FindSubControl(kKeyLightArea);
}

void COrvaneMousePadDevice::OnDeviceReady() {
  ReadDeviceState();
  ReadImage();
  LoadProfile();
  RefreshView();
  StartLightThread();
}

}  // namespace whz
