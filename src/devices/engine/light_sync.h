#pragma once
// Same-mode synchronisation: one device's effect copied to every connected device, then
// driven on all of them from one effect clock.
//
// The mapping between the device kinds' modes and the five common effect types (breathing,
// steady, flash, spectrum, off), and the sync engine: a worker of the main window that, while
// some device is synchronised, steps the common effect and writes its LED value to every LED
// of every synchronised device (their light threads stand aside meanwhile, and their frame
// timers send the values on).
//
// Threads: SetState and the device list are written on the UI thread; Run is the worker's
// body. The state is guarded by a mutex and the devices' flags are atomic.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <vector>

#include "common/event.h"
#include "devices/engine/clock.h"
#include "profile/records.h"

namespace whz {

class DeviceEngine;

enum class SyncType : uint8_t { Breathe = 0, Steady = 1, Flash = 2, Spectrum = 3, Off = 4 };
inline constexpr int kSyncTypeCount = 5;

// The common type of a mode of a device of that kind (kind codes of DeviceKind: 1 keyboard;
// 2 and 6 mouse, 3 mouse pad, 7 headset); nullopt when the mode has none or the kind takes
// part in no sync.
std::optional<SyncType> SyncTypeOfMode(uint16_t kind, uint8_t mode);
// The mode that shows type on a device of that kind (keyboards have modes of their own).
uint8_t SyncModeForType(uint16_t kind, SyncType type);

// What the engine runs: the type and the source's effect parameters.
struct SyncState {
  SyncType type = SyncType::Breathe;
  uint8_t brightness = 0;
  uint8_t speed = 0;
  uint8_t direction = 0;
  uint8_t multiColour = 0;
  uint8_t red = 0, green = 0, blue = 0;
  bool operator==(const SyncState&) const = default;
};
SyncState SyncStateOf(SyncType type, const LightSetting& source);

// Diagnostic line when the engine's thread ends.
inline constexpr const char* kLogLightSyncEnd = "同步灯光线程设定退出";
// With no synchronised device the engine looks again after this long (or when woken).
inline constexpr uint32_t kSyncIdleMs = 1000;

class LightSyncEngine {
 public:
  explicit LightSyncEngine(std::shared_ptr<const LightClock> clock = SteadyLightClock());

  // The devices it may drive; set before the thread starts (they outlive it).
  void SetDevices(std::vector<DeviceEngine*> devices);
  // A new common effect (its cursors restart); wakes the thread.
  void SetState(const SyncState& state);
  SyncState State() const;
  // Makes the thread look at the devices again now.
  void Wake() { wake_.Set(); }

  // One pass at nowMs: runs the steps that are due and writes them to the synchronised
  // devices; returns how long the thread may wait (kSyncIdleMs when nothing is synchronised).
  uint32_t Step(uint32_t nowMs);
  // The thread body: passes until stop is requested; every wait ends on stop at once.
  void Run(std::stop_token stop);

  // The LED value of the last step (r | g << 8 | b << 16 | level << 24).
  uint32_t LastValue() const { return last_.load(std::memory_order_relaxed); }

 private:
  // Whether a device is open and synchronised now.
  static bool Driven(DeviceEngine& device);
  uint32_t NextValue(const SyncState& s, uint32_t nowMs);

  const std::shared_ptr<const LightClock> clock_;
  std::vector<DeviceEngine*> devices_;
  mutable std::mutex stateLock_;
  SyncState state_;
  bool restart_ = true;  // under stateLock_
  Event wake_{Event::Mode::Auto};
  std::atomic<uint32_t> last_{0};

  // Engine thread only.
  bool running_ = false;
  uint32_t lastTickMs_ = 0;
  uint32_t pendingTicks_ = 0;
  uint8_t phase_ = 0;
  uint8_t wheel_ = 0;
  uint8_t flashWheel_ = 0;
  bool flashOn_ = false;
  uint32_t lastToggleMs_ = 0;
};

}  // namespace whz
