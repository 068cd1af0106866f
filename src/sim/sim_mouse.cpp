/*
 * Works on the simulated mouse's settings memory the way its own button would. ActiveBlock finds
 * the active slot's block, and both functions read or change that block only inside WithFirmware.
 */
#include "sim/sim_mouse.h"

#include "hid/device_memory.h"

namespace whz {
namespace {

namespace mm = mouse_memory;

constexpr uint16_t kSettingsChanged = 0x401;

// The active slot's block in the settings memory; nullptr when the slot byte names none.
uint8_t* ActiveBlock(SimFirmware& firmware) {
  std::vector<uint8_t>& settings = firmware.Memory(MemoryRegion::Settings);
  if (settings.empty()) return nullptr;
  // The slot byte times kSlotSize gives the block's offset. The whole block must fit inside the
  // memory, otherwise the result is nullptr.
  const size_t at = size_t{settings[mm::kActiveSlotAt]} * mm::kSlotSize;
  return at + mm::kSlotSize <= settings.size() ? settings.data() + at : nullptr;
}

}  // namespace

int PressSimMouseDpiButton(SimDevice& mouse) {
  const int stage = mouse.WithFirmware([](SimFirmware& firmware) {
    uint8_t* block = ActiveBlock(firmware);
    if (block == nullptr) return -1;
    const size_t current = block[mm::kActiveDpiStageAt] % mm::kDpiStageCount;
    // Steps 1 to kDpiStageCount visit every other stage, and the current one last, so a lone
    // enabled stage stays selected. A stage counts as enabled when its first byte is non-zero.
    for (size_t step = 1; step <= mm::kDpiStageCount; ++step) {
      const size_t next = (current + step) % mm::kDpiStageCount;
      if (block[mm::kDpiStagesAt + next * mm::kDpiStageSize] != 0) {
        block[mm::kActiveDpiStageAt] = static_cast<uint8_t>(next);
        return static_cast<int>(next);
      }
    }
    return -1;
  });
  if (stage < 0 || !mouse.RaiseEvent(kSettingsChanged)) return -1;
  return stage;
}

uint8_t SimMouseActiveStage(SimDevice& mouse) {
  return mouse.WithFirmware([](SimFirmware& firmware) -> uint8_t {
    const uint8_t* block = ActiveBlock(firmware);
    return block == nullptr ? 0 : block[mm::kActiveDpiStageAt];
  });
}

}  // namespace whz
