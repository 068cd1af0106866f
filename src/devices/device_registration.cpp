/*
 * Registers the panels that device pages build, then enters each device page class under its
 * kClassName. Each page class gets a factory that default-constructs it.
 */
#include "devices/device_registration.h"

#include "devices/headset/orvane_ri6533_device.h"
#include "devices/keyboard/orvane_keyboard_device.h"
#include "devices/mouse/orvane_mouse_device.h"
#include "devices/mousepad/orvane_mouse_pad_device.h"
#include "macro/macro_control.h"
#include "macro/shoot_control.h"
#include "panels/device_profile/device_profile.h"
#include "panels/headset/headset_panels.h"
#include "panels/key_set/key_set_control.h"
#include "panels/light_control/light_control.h"
#include "ui/dialog_builder.h"

namespace whz {
namespace {

// Factory that fits the builder's registration callback. It takes no parent and returns a new,
// default-constructed T.
template <class T>
CControlUI* Make() {
  return new T();
}

}  // namespace

void RegisterDeviceControls() {
  RegisterDeviceProfileControl();  // the profile panel of the pages
  RegisterLightControl();
  RegisterKeySetControl();
  RegisterHeadsetPanels();
  RegisterMacroControl();
  RegisterShootControl();
  CDialogBuilder::RegisterControl(COrvaneUSBDevice::kClassName, Make<COrvaneUSBDevice>);
  CDialogBuilder::RegisterControl(COrvaneMouseDevice::kClassName, Make<COrvaneMouseDevice>);
  CDialogBuilder::RegisterControl(COrvaneKeyboardDevice::kClassName, Make<COrvaneKeyboardDevice>);
  CDialogBuilder::RegisterControl(COrvaneMousePadDevice::kClassName, Make<COrvaneMousePadDevice>);
  CDialogBuilder::RegisterControl(COrvaneRI6533Device::kClassName, Make<COrvaneRI6533Device>);
}

}  // namespace whz
