#pragma once
// What a device page needs of the panels it drives and that live elsewhere: the power panel
// shows the power flag and the status block.

#include <cstddef>
#include <cstdint>

namespace whz {

class IDevicePowerPanel {
 public:
  virtual ~IDevicePowerPanel() = default;
  // The battery area is shown exactly when flag is non-zero.
  virtual void ShowPowerFlag(int flag) = 0;
  // The status block of the status poll (StatusBlock layout).
  virtual void ShowStatus(const uint8_t* bytes, size_t length) = 0;
};

}  // namespace whz
