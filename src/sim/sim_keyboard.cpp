/*
 * Acts on the simulated keyboard as its user would: it changes settings memory through the
 * device's firmware, then raises the event codes the keyboard sends.
 */
#include "sim/sim_keyboard.h"

#include "hid/keyboard_memory.h"

namespace whz {
namespace {

namespace km = keyboard_memory;

constexpr uint16_t kKeyboardChanged = 0x402;
constexpr uint16_t kKeyPressed = 0x500;
constexpr uint16_t kKeyReleased = 0x600;

}  // namespace

// The mode wraps modulo kMaxDeviceLightMode + 1. The slot byte and the computed position are
// checked before writing. If only RaiseEvent fails, the function returns -1 but the memory change
// stays made.
int CycleSimKeyboardMode(SimDevice& keyboard) {
  const int mode = keyboard.WithFirmware([](SimFirmware& firmware) {
    std::vector<uint8_t>& settings = firmware.Memory(MemoryRegion::Settings);
    if (settings.empty()) return -1;
    const size_t at = size_t{settings[km::kActiveSlotAt]} * km::kSlotSize + km::kMainZoneAt;
    if (settings[km::kActiveSlotAt] >= km::kSlotCount || at >= settings.size()) return -1;
    settings[at] = static_cast<uint8_t>((settings[at] + 1) % (km::kMaxDeviceLightMode + 1));
    return int{settings[at]};
  });
  if (mode < 0 || !keyboard.RaiseEvent(kKeyboardChanged)) return -1;
  return mode;
}

// The key count comes from DeviceInfo memory, so valid keys run 0..count-1. Key 3 raises 0x503,
// then 0x603; the release is skipped if the press fails.
bool TapSimKeyboardKey(SimDevice& keyboard, int physicalKey) {
  const int keys = keyboard.WithFirmware([](SimFirmware& firmware) {
    return int{firmware.Memory(MemoryRegion::DeviceInfo)[km::kInfoKeyCountAt]};
  });
  if (physicalKey < 0 || physicalKey >= keys) return false;
  const auto k = static_cast<uint16_t>(physicalKey);
  return keyboard.RaiseEvent(kKeyPressed + k) && keyboard.RaiseEvent(kKeyReleased + k);
}

}  // namespace whz
