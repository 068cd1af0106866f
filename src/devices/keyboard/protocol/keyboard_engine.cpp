/*
 * Maps the listener's key reports to logical keys and feeds them to the main preview, which the
 * base light thread steps through GeneratorFor and RunKindGenerator. Two zone threads each loop on
 * ZoneStep, which draws a zone's LED values and returns how long to sleep. mapsLock_ guards the
 * maps, StateLock() guards preview_, and zoneLock_ guards the zone states; no two are ever held
 * together. OnChanged and SetPreviewShown wake the threads, and nothing here talks to the
 * keyboard's lighting.
 */
#include "devices/keyboard/protocol/keyboard_engine.h"

#include <algorithm>

#include "common/log.h"

namespace whz {
namespace {

namespace kp = kb_preview;
namespace lb = light_byte;

}  // namespace

KeyboardEngine::KeyboardEngine(std::shared_ptr<const LightClock> clock)
    : DeviceEngine(EngineConfigForKind(kKindKeyboard), std::move(clock)) {
  SetKeyEventHandler([this](int physicalKey, bool press) { KeyEvent(physicalKey, press); });
  // Seeds the preview for mode 0, so PreviewState is valid before any light setting arrives.
  kp::ResetForMode(0, preview_);
}

KeyboardEngine::~KeyboardEngine() { Shutdown(); }

void KeyboardEngine::SetKeyMaps(const KeyboardKeyMaps& maps) {
  std::lock_guard lock(mapsLock_);
  maps_ = maps;
}

KeyboardKeyMaps KeyboardEngine::KeyMaps() const {
  std::lock_guard lock(mapsLock_);
  return maps_;
}

int KeyboardEngine::KeyEvent(int physicalKey, bool /*press*/) {
  int logical = -1;
  {
    // The maps lock is released before StateLock is taken, so the two locks are never nested.
    std::lock_guard lock(mapsLock_);
    logical = maps_.LogicalKeyOf(physicalKey);
  }
  if (logical < 0) return -1;
  {
    std::lock_guard lock(StateLock());
    const uint8_t mode = GetLightSetting(0)[lb::kMode];
    // The press flag is ignored: every report becomes a tap, a press and then a release.
    kp::KeyEvent(mode, logical, true, preview_);
    kp::KeyEvent(mode, logical, false, preview_);
  }
  // Woken after StateLock is released, so the light thread can step the new state at once.
  WakeLightThread();
  if (onLogicalKey_) {
    onLogicalKey_(logical, true);
    onLogicalKey_(logical, false);
  }
  return logical;
}

void KeyboardEngine::SetLogicalKeyHandler(std::function<void(int, bool)> handler) {
  onLogicalKey_ = std::move(handler);
}

void KeyboardEngine::ResetEffects(uint8_t mode) {
  {
    std::lock_guard lock(StateLock());
    // The preview and the zone states are reset under their own locks, one after the other.
    kp::ResetForMode(mode, preview_);
  }
  {
    std::lock_guard lock(zoneLock_);
    zoneAState_.state.Reset();
    zoneBState_.state.Reset();
  }
  WakeLightThread();
}

kb_preview::MainState KeyboardEngine::PreviewState() {
  std::lock_guard lock(StateLock());
  return preview_;
}

// --- The main thread: the base light thread with the keyboard's modes

void KeyboardEngine::SetPreviewShown(bool shown) {
  // exchange returns the old value, so the thread is woken only when visibility actually flips.
  if (shown_.exchange(shown, std::memory_order_relaxed) != shown) WakeLightThread();
}

LightGen KeyboardEngine::GeneratorFor(uint8_t mode) const {
  // While hidden, RunKindGenerator returns without stepping, so the LED values keep their custom
  // colours.
  if (!PreviewShown()) return LightGen::KindKeyboard;  // holds the values (RunKindGenerator)
  switch (kp::KindOfMode(mode)) {
    case kp::MainKind::Preview: return LightGen::KindKeyboard;
    case kp::MainKind::Spectrum: return LightGen::Spectrum;
    case kp::MainKind::BreatheFour: return LightGen::BreatheFourColour;
    case kp::MainKind::FlashFour: return LightGen::FlashFourColour;
    case kp::MainKind::Off: return LightGen::Off;
    case kp::MainKind::Flash: return LightGen::Flash;
    default: return LightGen::Custom;
  }
}

uint32_t KeyboardEngine::StepThreshold(uint8_t mode, uint8_t speed) const {
  return kp::MainThreshold(mode, speed);
}

bool KeyboardEngine::KindAnimates(LightGen gen, uint8_t mode) const {
  // Only the preview generator animates here, and only while shown and in a mode whose preview
  // moves.
  return gen == LightGen::KindKeyboard && PreviewShown() && kp::MainModeAnimates(mode);
}

bool KeyboardEngine::HasKindGenerator(LightGen gen) const { return gen == LightGen::KindKeyboard; }

bool KeyboardEngine::RunKindGenerator(LightGen gen, uint32_t /*nowMs*/) {
  if (gen != LightGen::KindKeyboard) return false;
  if (!PreviewShown()) return true;
  std::lock_guard lock(StateLock());
  const LightSetting s = GetLightSetting(0);
  // StepMain writes the preview into Leds() under StateLock, the same lock that KeyEvent and
  // ResetEffects use on preview_.
  kp::StepMain(s[lb::kMode], s, preview_, Leds());
  passes_.fetch_add(1, std::memory_order_relaxed);
  return true;
}

void KeyboardEngine::OnChanged() {
  for (ZoneThread* z : {&zoneAState_, &zoneBState_}) {
    // Set before waking, so the woken thread's ZoneStep sees the flag and redraws.
    z->changed.store(true, std::memory_order_relaxed);
    z->wake.Set();
  }
}

// --- The zone threads

void KeyboardEngine::StartLightThread() {
  DeviceEngine::StartLightThread();
  // The zone threads start after the base thread, and StopLightThread stops them first.
  zoneA_.Start([this](std::stop_token stop) { RunZone(kZoneA, stop); });
  zoneB_.Start([this](std::stop_token stop) { RunZone(kZoneB, stop); });
}

void KeyboardEngine::StopLightThread() {
  // The zone threads wait on their events: a stop request ends the wait.
  zoneA_.Stop();
  zoneB_.Stop();
  DeviceEngine::StopLightThread();
}

void KeyboardEngine::RunZone(Zone zone, std::stop_token stop) {
  ZoneThread& z = ZoneOf(zone);
  {
    std::lock_guard lock(zoneLock_);
    // Starts counting ticks from now, so the first step doesn't catch up on time from before the
    // start.
    z.lastTickMs = Clock().NowMs();
    z.pendingTicks = 0;
  }
  z.changed.store(true, std::memory_order_relaxed);
  while (!stop.stop_requested()) z.wake.Wait(stop, ZoneStep(zone, Clock().NowMs()));
  DebugLog("%s", Config().lightThreadEndLog);
}

uint32_t KeyboardEngine::ZoneStep(Zone zone, uint32_t nowMs) {
  ZoneThread& z = ZoneOf(zone);
  std::lock_guard lock(zoneLock_);
  if (!CommandChannel().IsOpen() || CommandChannel().LightSynced()) {
    // lastTickMs follows the clock while paused, so no burst of catch-up steps comes when lighting
    // resumes.
    z.lastTickMs = nowMs;
    return kPausedRecheckMs;
  }
  if (!PreviewShown()) {  // woken again when it shows
    z.lastTickMs = nowMs;
    // Marked changed, so the first pass after showing redraws the zone.
    z.changed.store(true, std::memory_order_relaxed);
    return kInfinite;
  }
  const bool changed = z.changed.exchange(false, std::memory_order_relaxed);
  // Only whole ticks move lastTickMs; for example, with a 10 ms tick and 25 ms elapsed, elapsed is
  // 2, lastTickMs gains 20, and 5 ms carries over.
  const uint32_t elapsed = (nowMs - z.lastTickMs) / kLightTickMs;
  z.lastTickMs += elapsed * kLightTickMs;
  const bool a = zone == kZoneA;
  const LightSetting record = GetLightSetting(a ? 1 : 2);
  const kp::ZoneSetting setting = kp::ZoneSetting::Of(record, a ? lb::kLogoZone : lb::kStripZone);
  const int count = a ? kZoneALeds : kZoneBLeds;
  // The 15-LED zone's wave runs against its direction flag.
  const bool forward = a ? setting.direction == 0 : setting.direction != 0;
  kp::ZoneValues values{};
  auto show = [&] {
    kp::StepZone(setting, count, forward, z.state, nowMs, values);
    for (int i = 0; i < count; ++i) {
      if (a) {
        Leds().SetZoneA(i, values[static_cast<size_t>(i)]);
      } else {
        Leds().SetZoneB(i, values[static_cast<size_t>(i)]);
      }
    }
    passes_.fetch_add(1, std::memory_order_relaxed);
  };
  // Flash keeps its own timing: it draws on a change or when its wait has run out, and the wait is
  // at least 1 ms so the loop never spins.
  if (setting.mode == kp::kZoneFlash) {
    if (changed || kp::ZoneFlashWaitMs(setting, z.state, nowMs) == 0) show();
    return std::max<uint32_t>(kp::ZoneFlashWaitMs(setting, z.state, nowMs), 1);
  }
  const uint32_t threshold = kp::ZoneThreshold(setting.mode, setting.speed);
  if (threshold == 0) {  // static or off: drawn once per change
    if (changed) show();
    return kInfinite;
  }
  // Catch-up is capped twice. For example, with threshold 4, pending 1 and elapsed 10: pending
  // becomes 11, then 2 steps run and 3 ticks remain.
  z.pendingTicks += std::min(elapsed, kMaxCatchUpTicks);
  uint32_t steps = std::min(z.pendingTicks / threshold, kMaxCatchUpTicks);
  z.pendingTicks %= threshold;
  // A change with no step due still draws once, so the new setting shows.
  if (changed && steps == 0) steps = 1;
  for (uint32_t i = 0; i < steps; ++i) show();
  // Time left until pendingTicks reaches threshold, counted from the last whole tick; with 3 of 4
  // ticks pending, that is one tick.
  return z.lastTickMs + (threshold - z.pendingTicks) * kLightTickMs - nowMs;
}

}  // namespace whz
