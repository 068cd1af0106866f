#include "devices/headset/orvane_ri6533_device.h"

namespace whz {

COrvaneRI6533Device::COrvaneRI6533Device(QWidget* parent)
    : COrvaneImageDevice(kHeadsetImageLayout, parent) {}

// No device thread may run while this kind is destroyed.
COrvaneRI6533Device::~COrvaneRI6533Device() { Shutdown(); }

void COrvaneRI6533Device::InitDeviceView() { BuildImagePage(); }

void COrvaneRI6533Device::OnDeviceReady() {
  ReadImage();
  LoadProfile();
  RefreshView();
  StartLightThread();
}

}  // namespace whz
