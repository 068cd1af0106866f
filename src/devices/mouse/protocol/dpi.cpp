/*
 * Converts between the slider values a DPI stage stores and the DPI the user sees, using the step,
 * highest slider value and lowest DPI read from the device information record.
 */
#include "devices/mouse/protocol/dpi.h"

#include <algorithm>

#include "hid/device_memory.h"

namespace whz {

namespace mm = mouse_memory;

DpiLimits DpiLimits::FromDeviceInfo(const DeviceInfoRecord& info) {
  const auto& b = info.bytes;
  DpiLimits limits;
  limits.step = b[mm::kInfoDpiStepAt];
  // Both 16-bit fields are stored low byte first, so the second byte is shifted up by 8.
  limits.maxSlider = static_cast<uint16_t>(b[mm::kInfoMaxSliderAt] | b[mm::kInfoMaxSliderAt + 1] << 8);
  limits.minDpi = static_cast<uint16_t>(b[mm::kInfoMinDpiAt] | b[mm::kInfoMinDpiAt + 1] << 8);
  return limits;
}

uint16_t DpiLimits::MinSlider() const {
  const uint32_t unit = EffectiveStep();
  // Rounds up, so the slider never falls below minDpi: minDpi 250 with step 100 gives (250 + 99) /
  // 100 = 3, which is DPI 300.
  return static_cast<uint16_t>((minDpi + unit - 1) / unit);
}

uint16_t DpiLimits::SnapSlider(int64_t slider) const {
  const int64_t high = maxSlider == 0 ? 0xFFFF : maxSlider;
  // The low bound is capped at high because std::clamp needs low not above high, which a large
  // minDpi could otherwise break.
  const int64_t low = std::min<int64_t>(MinSlider(), high);
  return static_cast<uint16_t>(std::clamp<int64_t>(slider, low, high));
}

uint16_t DpiLimits::SliderOfDpi(int64_t dpi) const {
  const int64_t unit = EffectiveStep();
  const int64_t raised = std::max<int64_t>(dpi, minDpi);
  // Adding half a step rounds to the nearest step: 1230 DPI with step 50 gives (1230 + 25) / 50 =
  // 25, which is 1250 DPI.
  return SnapSlider((std::min<int64_t>(raised, 0xFFFFFF) + unit / 2) / unit);
}

}  // namespace whz
