#pragma once
// The 6-byte status block a device with a power flag is polled for: battery level, charge
// state, the wireless mark (set from the channel's slow-link flag) and the byte the main
// window is told.

#include <array>
#include <cstdint>
#include <optional>

#include "hid/command_channel.h"

namespace whz {

struct StatusBlock {
  static constexpr size_t kSize = 6;
  static constexpr size_t kBattery = 0;   // percent, 0..100
  static constexpr size_t kCharge = 1;    // 0, 1 or 2
  static constexpr size_t kWireless = 3;  // 1 while the device is reached over its receiver
  static constexpr size_t kNotify = 4;    // handed to the main window
  static constexpr size_t kPhone = 5;     // the pad's phone charger
  static constexpr uint8_t kMaxBattery = 100;
  std::array<uint8_t, kSize> bytes{};
};

// Reads the block when the channel is open: battery above 100 reads as 100, the wireless byte
// is the channel's slow-link flag. nullopt when closed or the read failed.
std::optional<StatusBlock> ReadStatusBlock(CCommandChannel& channel);

}  // namespace whz
