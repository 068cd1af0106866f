#pragma once
// COrvaneMousePadDevice: the device page of the mouse pad. Its settings image and the
// exchanges are the engine's (SettingsImageProtocol), its ring effects the PadEngine's
// (mousepad/protocol, without Qt); this class ties them to the profile and the page.
//
// Threads: UI thread only; the light thread runs the engine's generators.

#include "devices/image_device.h"
#include "devices/mousepad/protocol/pad_engine.h"
#include "profile/profile_data.h"

namespace whz {

class COrvaneMousePadDevice
    : public COrvaneImageDevice<COrvaneMousePadDevice, kKindMousePad, PadEngine, CBasicProfiledata> {
 public:
  static constexpr const char* kClassName = "OrvaneMousePadDevice";

  explicit COrvaneMousePadDevice(QWidget* parent = nullptr);
  ~COrvaneMousePadDevice() override;

  void InitDeviceView() override { BuildPadPage(); }
  // The device information, the pad's settings image (its own bytes are carried from here
  // on), the profile applied and shown, then the light thread.
  void OnDeviceReady() override;

  // The preview buttons, the profile panel and the lighting panel of the page; nothing
  // without a skin.
  void BuildPadPage();
  // BeginSession, ReadDeviceInfo, EndSession. 1 on success, 0 otherwise.
  int ReadDeviceState() { return Protocol().ReadDeviceState(); }
  // The page's "mousepad_device_key_light" area (null when the skin has none).
  CControlUI* KeyLightArea() const { return keyLightArea_; }

 private:
  CControlUI* keyLightArea_ = nullptr;
};

}  // namespace whz
