/*
 * Simulates a user changing the pad's or headset's light with its own buttons. The change is
 * written into the active slot's settings image through the firmware, then announced with event
 * 0x401.
 */
#include "sim/sim_light_image.h"

#include <algorithm>

#include "hid/device_memory.h"

namespace whz {
namespace {

namespace si = settings_image;

constexpr uint16_t kSettingsChanged = 0x401;

}  // namespace

// Slot n's image starts at n × kReadStride and must fit kImageSize bytes inside settings. Speed is
// clamped to kMaxLightSpeed and stored inverted, so speed 1 stores 4 - 1 = 3. The event is raised
// only after the write succeeded.
bool ChangeSimLightOnDevice(SimDevice& device, const SimLightChange& change) {
  const bool changed = device.WithFirmware([&change](SimFirmware& firmware) {
    std::vector<uint8_t>& settings = firmware.Memory(MemoryRegion::Settings);
    if (settings.empty() || settings[si::kActiveSlotAt] >= si::kSlotCount) return false;
    const size_t at = size_t{settings[si::kActiveSlotAt]} * si::kReadStride;
    if (at + si::kImageSize > settings.size()) return false;
    uint8_t* image = settings.data() + at;
    image[si::kLightModeAt] = change.mode;
    image[si::kBrightnessAt] = change.brightness;
    image[si::kSpeedAt] = static_cast<uint8_t>(si::kMaxLightSpeed - std::min(change.speed, si::kMaxLightSpeed));
    image[si::kDirectionAt] = change.direction;
    image[si::kMultiColourAt] = change.multiColour;
    image[si::kRedAt] = change.red;
    image[si::kGreenAt] = change.green;
    image[si::kBlueAt] = change.blue;
    return true;
  });
  return changed && device.RaiseEvent(kSettingsChanged);
}

}  // namespace whz
