#pragma once
// The headset's LED output report: 17 bytes, report ID 0xFF, a target, a block code naming
// one colour channel of one half of the LEDs, and up to 7 bytes of data. Twelve reports (two
// targets x three channels x two halves) carry one frame of 13 LEDs.

#include <cstddef>
#include <cstdint>

namespace whz::headset_led {

inline constexpr uint8_t kReportId = 0xFF;
inline constexpr size_t kReportSize = 17;
inline constexpr size_t kTargetAt = 1;
inline constexpr size_t kBlockAt = 2;
inline constexpr size_t kDataAt = 4;
inline constexpr size_t kLedsPerBlock = 7;  // LEDs 0..6, then 7..12

inline constexpr uint8_t kTargets[] = {0x22, 0x44};
inline constexpr uint8_t kFirstBlock = 0xAA;  // AA/AD red, AB/AE green, AC/AF blue
inline constexpr uint8_t kBlockCount = 6;

// Position of a report's 7 data bytes in an image of all twelve blocks (target-major, then
// block code); -1 when the target or block code is not one of the headset's.
constexpr int ImageOffset(uint8_t target, uint8_t block) {
  int t = -1;
  for (int i = 0; i < 2; ++i) {
    if (kTargets[i] == target) t = i;
  }
  if (t < 0 || block < kFirstBlock || block >= kFirstBlock + kBlockCount) return -1;
  return (t * kBlockCount + (block - kFirstBlock)) * static_cast<int>(kLedsPerBlock);
}
inline constexpr size_t kImageSize = 2 * kBlockCount * kLedsPerBlock;

// One frame: 13 LEDs, every colour byte at most kMaxChannel.
inline constexpr size_t kFrameLeds = 13;
inline constexpr uint8_t kMaxChannel = 0xF7;
inline constexpr size_t kReportsPerFrame = 2 * kBlockCount;

// The reports of a frame in the order they are sent: red, green, blue; within a colour the
// first half (LEDs 0..6) and the second (7..12) to target 0x22, then the same to 0x44.
struct ReportSlot {
  uint8_t target;
  uint8_t block;
};
inline constexpr ReportSlot kFrameOrder[kReportsPerFrame] = {
    {0x22, 0xAA}, {0x22, 0xAD}, {0x44, 0xAA}, {0x44, 0xAD},  // red
    {0x22, 0xAB}, {0x22, 0xAE}, {0x44, 0xAB}, {0x44, 0xAE},  // green
    {0x22, 0xAC}, {0x22, 0xAF}, {0x44, 0xAC}, {0x44, 0xAF},  // blue
};
// The colour channel (0 red, 1 green, 2 blue) and the first LED of a block code.
constexpr size_t ChannelOf(uint8_t block) { return (block - kFirstBlock) % 3; }
constexpr size_t FirstLedOf(uint8_t block) { return (block - kFirstBlock) / 3 * kLedsPerBlock; }

}  // namespace whz::headset_led
