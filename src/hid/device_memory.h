#pragma once
// The firmware memories that the command primitives address, which command reaches which
// memory, and their sizes per device kind. Device code and the simulated firmware read the
// same table; what the bytes inside a memory mean belongs to each device kind.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "hid/command_frame.h"

namespace whz {

enum class MemoryRegion : uint8_t {
  DeviceInfo,  // 34 bytes, read by command 0x03
  Settings,    // settings slots, 0x05 / 0x06
  KeyTable,    // 3 bytes per key, 0x07 / 0x09
  LightTable,  // LED position of each key, 0x1B
  KeyLight,    // per-key colour pages, 0x0B
  LedFrame,    // the last live LED frame, 0x12
  Macro,       // macro image, 0x15
  Shoot,       // shoot pattern image, 0x17
  Status,      // status block and other small memory, 0x1A
};
inline constexpr size_t kMemoryRegionCount = 9;

enum class MemoryAccess : uint8_t { Read, Write };

struct CommandMemory {
  uint8_t command;
  MemoryRegion region;
  MemoryAccess access;
};

inline constexpr std::array<CommandMemory, 11> kCommandMemories{{
    {frame::kReadDeviceInfo, MemoryRegion::DeviceInfo, MemoryAccess::Read},
    {frame::kReadSettings, MemoryRegion::Settings, MemoryAccess::Read},
    {frame::kWriteSettings, MemoryRegion::Settings, MemoryAccess::Write},
    {frame::kReadKeyTable, MemoryRegion::KeyTable, MemoryAccess::Read},
    {frame::kWriteKeyTable, MemoryRegion::KeyTable, MemoryAccess::Write},
    {frame::kReadLightTable, MemoryRegion::LightTable, MemoryAccess::Read},
    {frame::kWriteKeyLightBlock, MemoryRegion::KeyLight, MemoryAccess::Write},
    {frame::kSendLedFrame, MemoryRegion::LedFrame, MemoryAccess::Write},
    {frame::kWriteMacroMemory, MemoryRegion::Macro, MemoryAccess::Write},
    {frame::kWriteShootMemory, MemoryRegion::Shoot, MemoryAccess::Write},
    {frame::kReadMemory, MemoryRegion::Status, MemoryAccess::Read},
}};

// The memory a command reads or writes; nullopt for commands without one (sessions, links).
constexpr std::optional<CommandMemory> MemoryOf(uint8_t command) {
  for (const CommandMemory& entry : kCommandMemories) {
    if (entry.command == command) return entry;
  }
  return std::nullopt;
}

// Size in bytes of each memory, indexed by MemoryRegion.
struct DeviceMemoryLayout {
  std::array<uint32_t, kMemoryRegionCount> size{};
  constexpr uint32_t SizeOf(MemoryRegion region) const {
    return size[static_cast<size_t>(region)];
  }
};

inline constexpr uint32_t kStatusBlockSize = 6;  // the status poll reads bytes 0..5 of Status

// The keyboard: 4 settings slots of 44 bytes (a read moves 46), a key table of up to 170
// keys, 8 custom colour pages of 512 bytes, macro memory of 32 units of 128 bytes.
inline constexpr DeviceMemoryLayout kKeyboardMemory{{
    frame::kDeviceInfoSize,  // DeviceInfo
    256,              // Settings
    512,              // KeyTable
    170,              // LightTable
    8 * 512,          // KeyLight
    512,              // LedFrame
    32 * 128,         // Macro
    4096,             // Shoot
    64,               // Status
}};

// The mouse: 4 settings slots of 128 bytes (mouse_memory below), a key table of up to 170
// keys, live frames of up to 170 LEDs, macro memory of 16 units of 128 bytes, 4 shoot patterns.
inline constexpr DeviceMemoryLayout kMouseMemory{{
    frame::kDeviceInfoSize,  // DeviceInfo
    4 * 128,                 // Settings
    512,                     // KeyTable
    0,                       // LightTable
    0,                       // KeyLight
    512,                     // LedFrame
    16 * 128,                // Macro
    4096,                    // Shoot
    64,                      // Status
}};

// The mouse pad: 4 settings slots of 44 bytes (a read moves 46), live frames, no keys.
inline constexpr DeviceMemoryLayout kMousePadMemory{{
    frame::kDeviceInfoSize, 256, 0, 0, 0, 512, 0, 0, 64,
}};

// The headset: 4 settings slots (read at slot x 44, written at slot x 64); its LEDs take
// output reports (headset_led_report.h), whose image the LedFrame memory holds.
inline constexpr DeviceMemoryLayout kHeadsetMemory{{
    frame::kDeviceInfoSize, 256, 0, 0, 0, 84, 0, 0, 64,
}};

// What the mouse's memories hold: read by the mouse's protocol code and by its simulated
// firmware alike.
namespace mouse_memory {

// Settings memory: one block per slot at slot x kSlotSize; byte 0 of the memory is the slot
// the mouse uses. A write sends the first kWriteLength bytes of a block, a read takes
// kReadLength.
inline constexpr uint32_t kSlotSize = 128;
inline constexpr uint32_t kSlotCount = 4;
inline constexpr size_t kWriteLength = 66;
inline constexpr size_t kReadLength = 71;

// Byte positions within a settings block.
inline constexpr size_t kActiveSlotAt = 0;
inline constexpr size_t kLightModeAt = 1;
inline constexpr size_t kBrightnessAt = 2;
inline constexpr size_t kSpeedAt = 3;  // 4 - speed
inline constexpr size_t kDirectionAt = 4;
inline constexpr size_t kMultiColourAt = 5;
inline constexpr size_t kRedAt = 6;
inline constexpr size_t kGreenAt = 7;
inline constexpr size_t kBlueAt = 8;
inline constexpr size_t kClearedOnReadAt = 9;
inline constexpr size_t kPollingRateAt = 11;
inline constexpr size_t kActiveDpiStageAt = 12;
inline constexpr size_t kDpiStagesAt = 14;  // stage s at kDpiStagesAt + s x kDpiStageSize
inline constexpr size_t kDpiStageSize = 9;  // enabled, separate X/Y, X (LE16), Y (LE16), R, G, B
inline constexpr size_t kDpiStageCount = 5;
inline constexpr size_t kFlagAt = 59;
inline constexpr size_t kScreenWidthAt = 60;   // LE16
inline constexpr size_t kScreenHeightAt = 62;  // LE16
inline constexpr size_t kCorrectMinSqAt = 64;
inline constexpr size_t kCorrectPixThreshAt = 65;

// Light modes the settings block carries (higher modes are the program's own and go out as 0).
inline constexpr uint8_t kMaxDeviceLightMode = 8;
inline constexpr uint8_t kMaxLightSpeed = 4;

// Device information bytes.
inline constexpr size_t kInfoKeyCountAt = 5;
inline constexpr size_t kInfoMacroUnitsAt = 6;  // macro capacity in kMacroUnitSize units
inline constexpr size_t kInfoDpiStepAt = 11;
inline constexpr size_t kInfoMaxSliderAt = 12;  // LE16
inline constexpr size_t kInfoMinDpiAt = 14;     // LE16
inline constexpr uint32_t kMacroUnitSize = 128;

// Key table: 3 bytes per physical key (type, parameter 1, parameter 2).
inline constexpr size_t kKeyEntrySize = 3;
inline constexpr int kMaxKeys = 170;

struct KeyEntry {
  uint8_t type = 0, p1 = 0, p2 = 0;
  bool operator==(const KeyEntry&) const = default;
};

// The factory function of each logical key, in logical key order. The firmware's table holds
// them at physical positions of its own.
inline constexpr size_t kLogicalKeys = 10;
inline constexpr std::array<KeyEntry, kLogicalKeys> kDefaultFunctions{{
    {0x10, 0x01, 0x00},  // left button
    {0x10, 0x02, 0x00},  // right button
    {0x10, 0x04, 0x00},  // middle button
    {0x10, 0x10, 0x00},  // forward
    {0x10, 0x08, 0x00},  // back
    {0x13, 0x01, 0x00},  // DPI up
    {0x13, 0x02, 0x00},  // DPI down
    {0x13, 0x03, 0x00},  // DPI cycle
    {0xA0, 0x1B, 0x00},  // device function
    {0x16, 0x90, 0x01},  // DPI shift
}};

}  // namespace mouse_memory

// The lighting settings image of the mouse pad and the headset: 21 bytes per slot, read by
// the device code and by their simulated firmware alike. Byte 0 of the settings memory is the
// slot in use; a read takes kReadLength bytes at slot x kReadStride and keeps the first
// kImageSize; a write sends kImageSize bytes at slot x the kind's write stride.
namespace settings_image {

inline constexpr size_t kImageSize = 21;
inline constexpr size_t kReadLength = 46;
inline constexpr uint32_t kReadStride = 44;
inline constexpr uint32_t kPadWriteStride = 44;
inline constexpr uint32_t kHeadsetWriteStride = 64;
inline constexpr uint32_t kSlotCount = 4;

// Byte positions within the image.
inline constexpr size_t kActiveSlotAt = 0;
inline constexpr size_t kLightModeAt = 1;
inline constexpr size_t kBrightnessAt = 2;
inline constexpr size_t kSpeedAt = 3;  // the device stores 4 - speed
inline constexpr size_t kDirectionAt = 4;  // the device's own; carried as last read
inline constexpr size_t kMultiColourAt = 5;
inline constexpr size_t kRedAt = 6;
inline constexpr size_t kGreenAt = 7;
inline constexpr size_t kBlueAt = 8;
inline constexpr size_t kCarriedFrom = 9;  // bytes 9..20: the device's own, carried as read

inline constexpr uint8_t kMaxLightSpeed = 4;

}  // namespace settings_image

}  // namespace whz
