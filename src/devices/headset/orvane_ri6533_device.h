#pragma once
// COrvaneRI6533Device: the device page of the headset. Its protocol fills this class in;
// the base gives it the engine with the kind's mode table, the catalogues and the status poll.

#include "devices/kind_device.h"

namespace whz {

class COrvaneRI6533Device : public COrvaneKindDevice<COrvaneRI6533Device, kKindHeadset> {
 public:
  static constexpr const char* kClassName = "OrvaneRI6533Device";
  using COrvaneKindDevice::COrvaneKindDevice;

  void RippleSeed() override { Engine().RippleSeedRing(); }
};

}  // namespace whz
