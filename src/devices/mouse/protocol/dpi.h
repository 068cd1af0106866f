#pragma once
// DPI values of the mouse: a stage stores a slider value in DPI steps; the user sees
// slider value x step. The limits come from the device information.

#include <cstdint>

#include "hid/command_channel.h"

namespace whz {

struct DpiLimits {
  uint8_t step = 0;        // DPI per slider unit; 0 when unknown (values then pass unconverted)
  uint16_t maxSlider = 0;  // highest slider value
  uint16_t minDpi = 0;     // lowest DPI value

  static DpiLimits FromDeviceInfo(const DeviceInfoRecord& info);
  // The step used for conversions: 1 while the device reported none.
  uint32_t EffectiveStep() const { return step == 0 ? 1u : step; }
  // Highest DPI value: maxSlider x step.
  uint32_t MaxDpi() const { return maxSlider * EffectiveStep(); }
  // Lowest slider value whose DPI is not below minDpi.
  uint16_t MinSlider() const;

  uint32_t DpiOfSlider(uint32_t slider) const { return slider * EffectiveStep(); }
  // The slider value within MinSlider()..maxSlider (no upper limit while maxSlider is 0).
  uint16_t SnapSlider(int64_t slider) const;
  // The slider value of a typed DPI: raised to minDpi, rounded to the nearest step, then
  // snapped as a slider value.
  uint16_t SliderOfDpi(int64_t dpi) const;
};

}  // namespace whz
