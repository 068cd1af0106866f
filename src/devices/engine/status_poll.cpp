/*
 * Polls a device's status block from memory offset 0, limits the battery byte to kMaxBattery and
 * replaces the wireless byte with the channel's slow-mode flag.
 */
#include "devices/engine/status_poll.h"

#include <algorithm>

#include "hid/device_memory.h"

namespace whz {

std::optional<StatusBlock> ReadStatusBlock(CCommandChannel& channel) {
  static_assert(StatusBlock::kSize == kStatusBlockSize);
  if (!channel.IsOpen()) return std::nullopt;
  StatusBlock block;
  if (channel.ReadMemory(block.bytes.data(), block.bytes.size(), 0) != frame::kOk) {
    return std::nullopt;
  }
  uint8_t& battery = block.bytes[StatusBlock::kBattery];
  battery = std::min(battery, StatusBlock::kMaxBattery);
  block.bytes[StatusBlock::kWireless] = channel.SlowMode() ? 1 : 0;
  return block;
}

}  // namespace whz
