/*
 * Builds each device kind's engine configuration and runs the engine's light loop. The light
 * thread calls LightStep. LightStep turns elapsed clock time into whole light ticks, maps the main
 * setting's mode through the kind's mode table to a generator, runs the generator steps that are
 * due, then applies the per-LED settings and returns how long to sleep. Setters on the owner
 * thread store their data under the matching lock and call MarkChanged. MarkChanged raises the
 * changed flag and wakes the thread, so the next pass redraws even a mode that does not move.
 * SendLightFrame runs on the UI thread: it packs the LED bank into a frame, sends it, and holds
 * frames back for a while after a failure.
 */
#include "devices/engine/device_engine.h"

#include <algorithm>

#include "common/log.h"
#include "devices/engine/light_tables.h"

namespace whz {
namespace {

using G = LightGen;

// Modes 9 and up (past the listed ones) run the custom step in every kind.
constexpr LightModeTable Modes(std::initializer_list<LightGen> listed) {
  // Every index starts as Custom, then the listed generators take indexes 0, 1, 2 and so on. A
  // nine-entry list therefore leaves modes 9 to 15 on the custom step.
  LightModeTable table{};
  table.fill(G::Custom);
  size_t i = 0;
  for (LightGen g : listed) table[i++] = g;
  return table;
}

// On a mouse, mode 5 is the comet, modes 6 and 7 are the four-colour generators and mode 8 is Off;
// no mouse mode below 9 reaches the custom step.
constexpr LightModeTable kMouseModes =
    Modes({G::KindWave, G::Spectrum, G::Breathe, G::Static, G::Flash, G::KindComet,
           G::BreatheFourColour, G::FlashFourColour, G::Off});
// On a pad, mode 5 is the custom step and modes 6 and 7 are the ring generators.
constexpr LightModeTable kPadModes =
    Modes({G::KindWave, G::Spectrum, G::Breathe, G::Static, G::Flash, G::Custom,
           G::KindRingComet, G::KindRingChase, G::Off});
constexpr LightModeTable kHeadsetModes =
    Modes({G::KindWave, G::Spectrum, G::Breathe, G::Static, G::Flash, G::Custom, G::KindRipple,
           G::KindRipplePairs, G::Off});
// Modes whose generators every kind has, at the numbers the mouse, pad and headset share.
constexpr LightModeTable kCommonModes =
    Modes({G::KindWave, G::Spectrum, G::Breathe, G::Static, G::Flash, G::Custom, G::Custom,
           G::Custom, G::Off});

// Relies on the enum's order: every enumerator declared from KindWave onward counts as a kind
// generator, so a shared generator must be declared before KindWave.
bool IsKindGenerator(LightGen gen) { return gen >= G::KindWave; }

}  // namespace

EngineConfig EngineConfigForKind(uint16_t kind) {
  EngineConfig config;
  // Only the pad, headset and keyboard apply per-LED settings on every pass. Unknown kinds get the
  // common table and the default delays and log line.
  switch (kind) {
    case kKindMouse:
    case kKindLinkedMouse:
      config.modes = kMouseModes;
      break;
    case kKindMousePad:
      config.modes = kPadModes;
      config.perLedEveryTick = true;
      break;
    case kKindHeadset:
      config.modes = kHeadsetModes;
      config.perLedEveryTick = true;
      break;
    case kKindKeyboard:
      config.modes = kCommonModes;  // the keyboard's own preview modes replace these
      config.perLedEveryTick = true;
      config.syncDelayMs = device::kKeyboardSyncDelayMs;
      config.keyboardEvents = true;
      config.lightThreadEndLog = device::kLogKeyboardLightThreadEnd;
      break;
    default:
      config.modes = kCommonModes;
      break;
  }
  return config;
}

DeviceEngine::DeviceEngine(EngineConfig config, std::shared_ptr<const LightClock> clock)
    : config_(config), clock_(std::move(clock)) {
  // The handler runs on the listener thread and reads onSyncRequest_ each time a sync arrives,
  // which is why it is set before the listener starts.
  listener_.SetSyncHandler([this] {
    if (onSyncRequest_) onSyncRequest_(config_.syncDelayMs);
  });
  listener_.SetKeyboardEvents(config_.keyboardEvents);
}

// The most-derived destructor stops the threads; this covers an engine used as it is.
DeviceEngine::~DeviceEngine() { Shutdown(); }

void DeviceEngine::Shutdown() {
  // The light thread is stopped before the listener.
  StopLightThread();
  listener_.Stop();
}

void DeviceEngine::SetIdentity(const DeviceSlot& slot) { slot_ = slot; }

// --- Channels

bool DeviceEngine::OpenCommandChannel(const std::string& path) {
  // An interface that is already open is not reopened, but the change is still marked so the light
  // thread leaves its paused state. The second argument is true only for the linked mouse kind.
  if (!command_.IsOpen()) {
    if (!command_.OpenInterface(path, slot_.kind == kKindLinkedMouse)) return false;
  }
  MarkChanged();
  return true;
}

void DeviceEngine::CloseCommandChannel() {
  command_.CloseInterface();
  // Clearing computed_ makes SendLightFrame answer NoEffect until a light pass runs again with the
  // channel open, so no frame carries LED values from before the close.
  computed_.store(false, std::memory_order_relaxed);
  MarkChanged();
}

bool DeviceEngine::OpenEventChannel(const std::string& path) {
  if (!event_.IsOpen()) {
    if (!event_.Interface().Open(path, true, true, true, false)) return false;
    event_.SetOpen(true);
  }
  // The listener is started on every successful call, including when the interface was already
  // open.
  listener_.Start();
  return true;
}

void DeviceEngine::CloseEventChannel() {
  // The listener stops first, so it no longer reads the interface when the interface closes.
  listener_.Stop();
  if (!event_.IsOpen()) return;
  event_.SetOpen(false);
  event_.Interface().Close();
}

void DeviceEngine::SetKeyEventHandler(EventListener::KeyHandler handler) {
  listener_.SetKeyHandler(std::move(handler));
}

void DeviceEngine::SetSyncRequestHandler(std::function<void(uint32_t)> handler) {
  onSyncRequest_ = std::move(handler);
}

void DeviceEngine::SetLightSynced(bool synced) {
  command_.SetLightSynced(synced);
  MarkChanged();
}

// --- LED model

void DeviceEngine::SetLedCount(int count) {
  leds_.SetCount(count);
  // The records are sized from Count() after SetCount, which may limit the count. Each LED gets a
  // zeroed record.
  LoadLedLightSettings(std::vector<LightSetting>(static_cast<size_t>(leds_.Count())));
}

void DeviceEngine::SetLightSetting(int which, const LightSetting& setting) {
  // settings_ always has three entries, so this check needs no lock.
  if (which < 0 || which >= static_cast<int>(settings_.size())) return;
  {
    std::lock_guard lock(settingsLock_);
    settings_[static_cast<size_t>(which)] = setting;
  }
  MarkChanged();
}

LightSetting DeviceEngine::GetLightSetting(int which) const {
  if (which < 0 || which >= static_cast<int>(settings_.size())) return {};
  // Returns a copy, so each generator step works on one consistent record.
  std::lock_guard lock(settingsLock_);
  return settings_[static_cast<size_t>(which)];
}

void DeviceEngine::LoadLedLightSettings(std::vector<LightSetting> records) {
  {
    std::lock_guard lock(ledSettingsLock_);
    // Load also draws the initial look of the new records straight away.
    perLed_.Load(std::move(records), leds_, clock_->NowMs());
  }
  MarkChanged();
}

std::vector<LightSetting> DeviceEngine::LedLightSettings() const {
  std::lock_guard lock(ledSettingsLock_);
  return perLed_.Records();
}

void DeviceEngine::ApplyLedLightSettings() {
  std::lock_guard lock(ledSettingsLock_);
  perLed_.Apply(leds_, clock_->NowMs());
}

void DeviceEngine::SetCustomSteps(std::vector<LedEffectStep> steps) {
  {
    std::lock_guard lock(effectLock_);
    // The cursor is reset under the same lock as the list, so the light thread never pairs an old
    // cursor with a new list.
    customSteps_ = std::move(steps);
    stepCursor_ = 0;
  }
  MarkChanged();
}

size_t DeviceEngine::CustomStepCount() const {
  std::lock_guard lock(effectLock_);
  return customSteps_.size();
}

// --- Effects

void DeviceEngine::StepBreathe() {
  // stateLock_ is recursive: the light thread already holds it in LightStep and takes it again
  // here.
  std::lock_guard lock(stateLock_);
  effects::StepBreathe(GetLightSetting(), cursors_, leds_);
}

void DeviceEngine::StepBreatheFourColour() {
  std::lock_guard lock(stateLock_);
  effects::StepBreatheFourColour(GetLightSetting(), cursors_, leds_);
}

// Static and Off read no cursor or ripple state, so they take no state lock.
void DeviceEngine::StepStatic() { effects::StepStatic(GetLightSetting(), leds_); }

void DeviceEngine::StepSpectrum() {
  std::lock_guard lock(stateLock_);
  effects::StepSpectrum(GetLightSetting(), cursors_, leds_);
}

void DeviceEngine::StepFlash() {
  std::lock_guard lock(stateLock_);
  effects::StepFlash(GetLightSetting(), cursors_, leds_, clock_->NowMs());
}

void DeviceEngine::StepFlashFourColour() {
  std::lock_guard lock(stateLock_);
  effects::StepFlashFourColour(GetLightSetting(), cursors_, leds_, clock_->NowMs());
}

void DeviceEngine::StepOff() { effects::StepOff(leds_); }

void DeviceEngine::RippleSeed() {
  std::lock_guard lock(stateLock_);
  ripple_.Seed();
}

void DeviceEngine::RippleSeedRing() {
  std::lock_guard lock(stateLock_);
  ripple_.SeedRing(LedCount());
}

// The mode argument is ignored.
void DeviceEngine::RippleFade(int index, int /*mode*/) {
  std::lock_guard lock(stateLock_);
  ripple_.Fade(index);
}

void DeviceEngine::RippleShift(bool forward) {
  std::lock_guard lock(stateLock_);
  ripple_.Shift(forward);
}

void DeviceEngine::RippleClear() {
  std::lock_guard lock(stateLock_);
  ripple_.Clear();
}

ModeSpeed DeviceEngine::CurrentModeSpeed() const {
  const LightSetting s = GetLightSetting();
  return {s[light_byte::kMode], s[light_byte::kSpeed]};
}

// In the base, kind modes (for example mode 0, KindWave) draw nothing, and Animates reports them
// as still.
bool DeviceEngine::RunKindGenerator(LightGen, uint32_t) { return false; }
bool DeviceEngine::HasKindGenerator(LightGen) const { return false; }

void DeviceEngine::RunCustomStep(uint32_t) {
  std::lock_guard lock(effectLock_);
  // With steps present, the base leaves the LEDs as they are.
  if (customSteps_.empty()) StepOff();
}

// A still custom step makes the custom mode redraw only after a change.
bool DeviceEngine::CustomStepAnimates() const { return false; }

bool DeviceEngine::CurrentCustomStep(LedEffectStep& out) {
  std::lock_guard lock(effectLock_);
  if (customSteps_.empty()) return false;
  if (stepCursor_ >= customSteps_.size()) stepCursor_ = 0;
  out = customSteps_[stepCursor_];
  return true;
}

void DeviceEngine::NextCustomStep() {
  std::lock_guard lock(effectLock_);
  ++stepCursor_;
  // On an empty list the cursor goes to 1 and then straight back to 0.
  if (stepCursor_ >= customSteps_.size()) stepCursor_ = 0;
}

// --- Light thread

LightGen DeviceEngine::GeneratorFor(uint8_t mode) const {
  // Modes past the 16-entry table also run the custom step; for example, mode 200 gives Custom.
  return mode < config_.modes.size() ? config_.modes[mode] : LightGen::Custom;
}

uint32_t DeviceEngine::StepThreshold(uint8_t, uint8_t speed) const { return light::TickThresholdOf(speed); }

bool DeviceEngine::KindAnimates(LightGen gen, uint8_t) const { return HasKindGenerator(gen); }

bool DeviceEngine::Animates(LightGen gen, uint8_t mode) const {
  // Any generator not listed here moves on every step.
  switch (gen) {
    case G::Static:
    case G::Off:
      return false;
    case G::Custom:
      return CustomStepAnimates();
    default:
      return !IsKindGenerator(gen) || KindAnimates(gen, mode);
  }
}

void DeviceEngine::RunGenerator(LightGen gen, uint32_t nowMs) {
  switch (gen) {
    case G::Breathe: return StepBreathe();
    case G::BreatheFourColour: return StepBreatheFourColour();
    case G::Static: return StepStatic();
    case G::Spectrum: return StepSpectrum();
    case G::Flash: return StepFlash();
    case G::FlashFourColour: return StepFlashFourColour();
    case G::Off: return StepOff();
    case G::Custom: return RunCustomStep(nowMs);
    // The kind generators all come here; the base returns false for them.
    default: RunKindGenerator(gen, nowMs);
  }
}

void DeviceEngine::ResetLightTicks(uint32_t nowMs) {
  // Takes stateLock_ because the owner thread or a test may call this outside the light thread.
  std::lock_guard lock(stateLock_);
  lastTickMs_ = nowMs;
  pendingTicks_ = 0;
}

// Runs the generator steps the ticks make due; returns the ticks until the next step.
uint32_t DeviceEngine::RunGeneratorTicks(LightGen gen, ModeSpeed current, uint32_t ticks,
                                         bool changed, uint32_t nowMs) {
  // The custom step runs once per elapsed tick, and at least once after a change; it keeps no
  // pending ticks. Returning kLightBatchTicks wakes the thread again three ticks later.
  if (gen == G::Custom) {
    const uint32_t runs = std::max(ticks, changed ? 1u : 0u);
    for (uint32_t i = 0; i < runs; ++i) RunCustomStep(nowMs);
    pendingTicks_ = 0;
    return kLightBatchTicks;
  }
  // The threshold is kept at 1 or more so the division below never divides by zero.
  const uint32_t threshold = std::max<uint32_t>(StepThreshold(current.mode, current.speed), 1);
  // For example, threshold 5, 3 pending and 4 new ticks give 7: one step, 2 left pending, and 3
  // ticks until the next step.
  pendingTicks_ += ticks;
  uint32_t steps = pendingTicks_ / threshold;
  pendingTicks_ %= threshold;
  // A colour that does not move is drawn when it changes, not on every step.
  if (!Animates(gen, current.mode)) steps = changed ? 1 : 0;
  // pendingTicks_ can build up while a mode is still.
  steps = std::min(steps, kMaxCatchUpTicks);
  for (uint32_t i = 0; i < steps; ++i) RunGenerator(gen, nowMs);
  return threshold - pendingTicks_;
}

uint32_t DeviceEngine::LightStep(uint32_t nowMs) {
  std::lock_guard lock(stateLock_);
  // While paused, lastTickMs_ follows the clock, so resuming brings no backlog of ticks. changed_
  // is left set, so the first pass after resuming still redraws.
  if (!command_.IsOpen() || command_.LightSynced()) {
    lastTickMs_ = nowMs;
    return kPausedRecheckMs;
  }
  // The exchange consumes the flag; a MarkChanged that lands after this point is seen on the next
  // pass.
  const bool changed = changed_.exchange(false, std::memory_order_relaxed);
  computed_.store(true, std::memory_order_relaxed);
  // Only whole ticks are counted and the remainder carries over. For example, lastTickMs_ 1000 and
  // now 1040 give 2 ticks and a new lastTickMs_ of 1032. The unsigned subtraction still works
  // across a clock wraparound.
  const uint32_t elapsed = (nowMs - lastTickMs_) / kLightTickMs;
  lastTickMs_ += elapsed * kLightTickMs;
  const uint32_t ticks = std::min(elapsed, kMaxCatchUpTicks);

  const ModeSpeed current = CurrentModeSpeed();
  const LightGen gen = GeneratorFor(current.mode);
  uint32_t ticksToNext = RunGeneratorTicks(gen, current, ticks, changed, nowMs);
  bool animates = Animates(gen, current.mode);

  // Per-LED settings are applied after the generator, so they overwrite its values for the LEDs
  // they cover. They run once per tick, and at least once after a change.
  if (config_.perLedEveryTick) {
    std::lock_guard ledLock(ledSettingsLock_);
    const uint32_t runs = std::max(ticks, changed ? 1u : 0u);
    for (uint32_t i = 0; i < runs; ++i) perLed_.Apply(leds_, nowMs);
    if (perLed_.Animates()) {
      animates = true;
      // Animating per-LED records cap the wait at one batch.
      ticksToNext = std::min(ticksToNext, kLightBatchTicks);
    }
  }
  // With nothing moving, the thread sleeps until a MarkChanged wakes it.
  if (!animates) return kInfinite;
  // The wait is measured from the last whole tick. For example, 1032 + 3 × 16 − 1040 gives 40 ms.
  return lastTickMs_ + ticksToNext * kLightTickMs - nowMs;
}

void DeviceEngine::RunLightThread(std::stop_token stop) {
  // Resetting the ticks stops the first pass from catching up from time 0. Marking a change makes
  // that first pass draw even a still mode.
  ResetLightTicks(clock_->NowMs());
  MarkChanged();
  while (!stop.stop_requested()) {
    const uint32_t waitMs = LightStep(clock_->NowMs());
    // MarkChanged sets wake_, so a pass can run before waitMs is over.
    wake_.Wait(stop, waitMs);
  }
  DebugLog("%s", config_.lightThreadEndLog);
}

void DeviceEngine::StartLightThread() {
  light_.Start([this](std::stop_token stop) { RunLightThread(stop); });
}

void DeviceEngine::StopLightThread() {
  light_.Stop();
  // computed_ is cleared after the thread has stopped, so LED values it left behind are not sent
  // as frames.
  computed_.store(false, std::memory_order_relaxed);
}

void DeviceEngine::MarkChanged() {
  changed_.store(true, std::memory_order_relaxed);
  // The flag is stored before the event is set, so the woken pass sees it.
  wake_.Set();
  OnChanged();
}

void DeviceEngine::WakeLightThread() { MarkChanged(); }

// --- Frames and commands

int DeviceEngine::TransmitFrame(const LightFrame& frame) {
  return command_.SendLedFrame(frame.bytes.data(), frame.length);
}

FrameResult DeviceEngine::SendLightFrame() {
  // The checks run in order and the first failing one decides the result.
  if (!IsLightControlEnabled()) return FrameResult::Disabled;
  if (!command_.IsOpen()) return FrameResult::Closed;
  if (Kind() == kKindKeyboard) return FrameResult::NotStreamed;
  // Frames need LED values from either a light pass with the channel open or the sync engine.
  if (!computed_.load(std::memory_order_relaxed) && !command_.LightSynced()) return FrameResult::NoEffect;
  const uint32_t now = clock_->NowMs();
  // For example, a failure at 1000 holds frames back until 1200. The first call at or after 1200
  // clears the flag and tries again.
  if (backingOff_ && now - backoffStartMs_ < kFrameBackoffMs) return FrameResult::BackingOff;
  backingOff_ = false;
  if (command_.SlowMode()) return FrameResult::SlowLink;
  if (TransmitFrame(BuildLightFrame(leds_)) == frame::kOk) return FrameResult::Sent;
  backingOff_ = true;
  backoffStartMs_ = now;
  return FrameResult::Failed;
}

void DeviceEngine::SetLightControl(bool enabled) {
  lightControl_.store(enabled, std::memory_order_relaxed);
  // Disabling light control sends nothing to the device.
  if (enabled && Kind() == kKindKeyboard) command_.NotifyLightControl();
}

std::optional<StatusBlock> DeviceEngine::PollStatus() { return ReadStatusBlock(command_); }

}  // namespace whz
