/*
 * Runs the light sync shared by all devices: Run loops on Step, which, while at least one device
 * is driven (command channel open and light synced), computes one packed value per effect step
 * from the SyncState and writes it to every LED of every driven device. SetState replaces the
 * state under stateLock_, marks a restart and wakes the loop; the effect cursors and tick counts
 * are moved only by Step and NextValue.
 */
#include "devices/engine/light_sync.h"

#include <algorithm>
#include <array>

#include "common/log.h"
#include "devices/engine/device_engine.h"
#include "devices/engine/light_tables.h"

namespace whz {
namespace {

namespace lb = light_byte;

// Modes of each common type, in SyncType order.
constexpr std::array<uint8_t, kSyncTypeCount> kKeyboardModes = {5, 6, 26, 4, 24};
// Every taking-part kind other than the keyboard uses these modes.
constexpr std::array<uint8_t, kSyncTypeCount> kOtherModes = {2, 3, 4, 1, 8};

constexpr uint8_t kBreathWheelStride = 16;
constexpr uint8_t kFlashWheelStride = 14;
constexpr uint8_t kWheelEnd = 192;

bool TakesPart(uint16_t kind) {
  return kind == kKindKeyboard || kind == kKindMouse || kind == kKindLinkedMouse ||
         kind == kKindMousePad || kind == kKindHeadset;
}

const std::array<uint8_t, kSyncTypeCount>& ModesOf(uint16_t kind) {
  return kind == kKindKeyboard ? kKeyboardModes : kOtherModes;
}

uint8_t NextWheel(uint8_t position, uint8_t stride) {
  const uint32_t next = uint32_t{position} + stride;
  // Reaching kWheelEnd wraps to 0 rather than taking a modulo: 180 + 16 gives 0, not 4.
  return next >= kWheelEnd ? 0 : static_cast<uint8_t>(next);
}

}  // namespace

std::optional<SyncType> SyncTypeOfMode(uint16_t kind, uint8_t mode) {
  // Kinds that do not take part, and modes not in the kind's list, give nullopt.
  if (!TakesPart(kind)) return std::nullopt;
  const auto& modes = ModesOf(kind);
  for (size_t t = 0; t < modes.size(); ++t)
    if (modes[t] == mode) return static_cast<SyncType>(t);
  return std::nullopt;
}

uint8_t SyncModeForType(uint16_t kind, SyncType type) {
  return ModesOf(kind)[static_cast<size_t>(type)];
}

SyncState SyncStateOf(SyncType type, const LightSetting& s) {
  return {type,         s[lb::kBrightness], s[lb::kSpeed], s[lb::kDirection], s[lb::kMultiColour],
          s[lb::kRed], s[lb::kGreen],       s[lb::kBlue]};
}

LightSyncEngine::LightSyncEngine(std::shared_ptr<const LightClock> clock) : clock_(std::move(clock)) {}

void LightSyncEngine::SetDevices(std::vector<DeviceEngine*> devices) { devices_ = std::move(devices); }

void LightSyncEngine::SetState(const SyncState& state) {
  {
    std::lock_guard lock(stateLock_);
    state_ = state;
    restart_ = true;
  }
  wake_.Set();
}

SyncState LightSyncEngine::State() const {
  std::lock_guard lock(stateLock_);
  return state_;
}

bool LightSyncEngine::Driven(DeviceEngine& device) {
  return device.CommandChannel().IsOpen() && device.CommandChannel().LightSynced();
}

uint32_t LightSyncEngine::NextValue(const SyncState& s, uint32_t nowMs) {
  const uint8_t level = light::BrightnessOf(s.brightness);
  const light::Rgb own{s.red, s.green, s.blue};
  switch (s.type) {
    case SyncType::Breathe: {
      phase_ = light::Advance(s.direction, light::kBreathLength, phase_);
      light::Rgb colour = own;
      if (s.multiColour != 0) {
        // With multicolour on, the wheel moves one stride while the phase is at 0 or 1, near the
        // start of a breath.
        if (phase_ <= 1) wheel_ = NextWheel(wheel_, kBreathWheelStride);
        colour = light::kColourWheel[wheel_];
      }
      return PackLed(colour, light::Scale(light::BreathAt(phase_), level));
    }
    case SyncType::Steady:
      return PackLed(own, level);
    case SyncType::Flash:
      // Unsigned subtraction keeps the interval right across a clock wrap.
      if (nowMs - lastToggleMs_ >= light::FlashHalfPeriodMs(s.speed)) {
        flashOn_ = !flashOn_;
        lastToggleMs_ = nowMs;
        flashWheel_ = NextWheel(flashWheel_, kFlashWheelStride);
      }
      if (!flashOn_) return 0;
      return PackLed(s.multiColour != 0 ? light::kColourWheel[flashWheel_] : own, level);
    case SyncType::Spectrum:
      wheel_ = light::Advance(1, light::kWheelCycle, wheel_);
      return PackLed(light::kColourWheel[wheel_], level);
    case SyncType::Off:
    default:
      return 0;
  }
}

uint32_t LightSyncEngine::Step(uint32_t nowMs) {
  const bool any = std::any_of(devices_.begin(), devices_.end(),
                               [](DeviceEngine* d) { return d != nullptr && Driven(*d); });
  SyncState s;
  bool restart = false;
  {
    std::lock_guard lock(stateLock_);
    s = state_;
    restart = restart_;
    restart_ = false;
  }
  // Clearing running_ makes the next Step with a driven device start the effect afresh.
  if (!any) {
    running_ = false;
    return kSyncIdleMs;
  }
  if (restart || !running_) {
    // A new sync starts its effect from the beginning and shows it at once.
    running_ = true;
    phase_ = wheel_ = flashWheel_ = 0;
    flashOn_ = false;
    lastToggleMs_ = nowMs;
    lastTickMs_ = nowMs;
    // Starting at the threshold lets this very Step produce a value.
    pendingTicks_ = light::TickThresholdOf(s.speed);
  }
  const uint32_t elapsed = (nowMs - lastTickMs_) / kLightTickMs;
  // Only whole ticks move lastTickMs_, so a part tick carries over: 2.5 ticks elapsed counts 2 and
  // leaves the half for the next Step.
  lastTickMs_ += elapsed * kLightTickMs;
  const uint32_t threshold = light::TickThresholdOf(s.speed);
  // At most kMaxCatchUpTicks count per Step after a long gap.
  pendingTicks_ += std::min(elapsed, kMaxCatchUpTicks);
  if (pendingTicks_ >= threshold) {
    pendingTicks_ = 0;
    const uint32_t value = NextValue(s, nowMs);
    last_.store(value, std::memory_order_relaxed);
    for (DeviceEngine* d : devices_) {
      if (d == nullptr || !Driven(*d)) continue;
      for (int i = 0; i < d->LedCount(); ++i) d->SetLedValue(i, value);
    }
  }
  // Milliseconds until the tick that reaches the threshold: with threshold 4 and 1 pending, three
  // ticks after lastTickMs_, less the time already past it.
  return lastTickMs_ + (threshold - pendingTicks_) * kLightTickMs - nowMs;
}

void LightSyncEngine::Run(std::stop_token stop) {
  while (!stop.stop_requested()) {
    const uint32_t waitMs = Step(clock_->NowMs());
    // SetState wakes the wait early; otherwise it lasts at most kSyncIdleMs.
    wake_.Wait(stop, std::min(waitMs, kSyncIdleMs));
  }
  DebugLog("%s", kLogLightSyncEnd);
}

}  // namespace whz
