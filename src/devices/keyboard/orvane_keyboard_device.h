#pragma once
// COrvaneKeyboardDevice: the device page of the keyboard. Its protocol fills this class in;
// the base gives it the engine with the kind's mode table, the catalogues and the status poll.

#include "devices/kind_device.h"

namespace whz {

class COrvaneKeyboardDevice : public COrvaneKindDevice<COrvaneKeyboardDevice, kKindKeyboard> {
 public:
  static constexpr const char* kClassName = "OrvaneKeyboardDevice";
  using COrvaneKindDevice::COrvaneKindDevice;
};

}  // namespace whz
