#pragma once
// The LED values of one device: colour and level per LED, packed as red | green << 8 |
// blue << 16 | level << 24 in one atomic word, so that the light thread writes while the UI
// thread reads without a lock (a frame may mix two steps; no value is ever torn). Storage is
// fixed at the largest frame, so a count change never moves memory another thread reads.

#include <array>
#include <atomic>
#include <cstdint>

#include "devices/engine/light_tables.h"

namespace whz {

// A live LED frame carries 3 bytes per LED in 512 bytes: at most 170 LEDs.
inline constexpr int kMaxLeds = 170;
inline constexpr int kZoneALeds = 15;
inline constexpr int kZoneBLeds = 6;

struct LedColour {
  uint8_t r = 0, g = 0, b = 0, level = 0;
  bool operator==(const LedColour&) const = default;
};

constexpr uint32_t PackLed(uint8_t r, uint8_t g, uint8_t b, uint8_t level) {
  return uint32_t{r} | uint32_t{g} << 8 | uint32_t{b} << 16 | uint32_t{level} << 24;
}
constexpr uint32_t PackLed(light::Rgb c, uint8_t level) { return PackLed(c.r, c.g, c.b, level); }
constexpr LedColour UnpackLed(uint32_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 24)};
}

class LedBank {
 public:
  // Sets the count (limited to 0..kMaxLeds) and clears every value, zones included.
  void SetCount(int count) {
    count_.store(count < 0 ? 0 : (count > kMaxLeds ? kMaxLeds : count), std::memory_order_relaxed);
    Clear(main_);
    Clear(zoneA_);
    Clear(zoneB_);
  }
  int Count() const { return count_.load(std::memory_order_relaxed); }

  // Out-of-range indexes are ignored (Set) or read as 0 (Get).
  void Set(int i, uint32_t packed) { Store(main_, Count(), i, packed); }
  uint32_t Get(int i) const { return Load(main_, Count(), i); }
  void Fill(uint32_t packed) {
    for (int i = 0; i < Count(); ++i) main_[i].store(packed, std::memory_order_relaxed);
  }
  void SetZoneA(int i, uint32_t packed) { Store(zoneA_, kZoneALeds, i, packed); }
  uint32_t GetZoneA(int i) const { return Load(zoneA_, kZoneALeds, i); }
  void SetZoneB(int i, uint32_t packed) { Store(zoneB_, kZoneBLeds, i, packed); }
  uint32_t GetZoneB(int i) const { return Load(zoneB_, kZoneBLeds, i); }

 private:
  template <size_t N>
  static void Clear(std::array<std::atomic<uint32_t>, N>& values) {
    for (auto& v : values) v.store(0, std::memory_order_relaxed);
  }
  template <size_t N>
  static void Store(std::array<std::atomic<uint32_t>, N>& values, int count, int i, uint32_t v) {
    if (i >= 0 && i < count) values[static_cast<size_t>(i)].store(v, std::memory_order_relaxed);
  }
  template <size_t N>
  static uint32_t Load(const std::array<std::atomic<uint32_t>, N>& values, int count, int i) {
    return i >= 0 && i < count ? values[static_cast<size_t>(i)].load(std::memory_order_relaxed)
                               : 0;
  }

  std::atomic<int> count_{0};
  std::array<std::atomic<uint32_t>, kMaxLeds> main_{};
  std::array<std::atomic<uint32_t>, kZoneALeds> zoneA_{};
  std::array<std::atomic<uint32_t>, kZoneBLeds> zoneB_{};
};

}  // namespace whz
