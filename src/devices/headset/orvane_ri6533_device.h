#pragma once
// COrvaneRI6533Device: the device page of the headset, its lighting half. Its settings image
// and the exchanges are the engine's (SettingsImageProtocol: read at slot x 44, written at
// slot x 64), its effects and LED output reports the HeadsetEngine's (headset/protocol,
// without Qt); this class ties them to the headset profile and the page. The audio side
// (equaliser, microphone, monitor, voice changer) joins this class with its own operations.
//
// Threads: UI thread only; the light thread runs the engine's generators.

#include "devices/headset/protocol/headset_engine.h"
#include "devices/image_device.h"
#include "profile/profile_data.h"

namespace whz {

class COrvaneRI6533Device : public COrvaneImageDevice<COrvaneRI6533Device, kKindHeadset,
                                                      HeadsetEngine, CRi6533Profiledata> {
 public:
  static constexpr const char* kClassName = "OrvaneRI6533Device";

  explicit COrvaneRI6533Device(QWidget* parent = nullptr);
  ~COrvaneRI6533Device() override;

  // The preview buttons, the profile panel and the lighting panel of the page.
  void InitDeviceView() override;
  // The headset's settings image (its own bytes are carried from here on), the profile
  // applied and shown, then the light thread.
  void OnDeviceReady() override;

  // The headset's settings image again (see ReadSettingsFromDevice).
  int ReadDeviceSettings(int* activeSlot = nullptr) { return ReadSettingsFromDevice(activeSlot); }
};

}  // namespace whz
