#pragma once
// COrvaneMousePadDevice: the device page of the mouse pad. Its protocol fills this class in;
// the base gives it the engine with the kind's mode table, the catalogues and the status poll.

#include "devices/kind_device.h"

namespace whz {

class COrvaneMousePadDevice : public COrvaneKindDevice<COrvaneMousePadDevice, kKindMousePad> {
 public:
  static constexpr const char* kClassName = "OrvaneMousePadDevice";
  using COrvaneKindDevice::COrvaneKindDevice;

  void RippleSeed() override { Engine().RippleSeedRing(); }
};

}  // namespace whz
