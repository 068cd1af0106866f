#pragma once
// DeviceEngine: everything a device page does that needs no window. It owns the device's two
// channels (command and event), its identity, the LED model with its three light settings,
// the effect cursors and ripple cells, the per-LED settings (under ledSettingsLock), the
// custom-effect steps (under effectLock), the light thread with the kind's mode table, the
// event listener, the live LED frame with its back-off, and the status poll.
//
// Threads: the light thread runs the generators; the listener only reads the event
// interface and calls the sync handler; everything else is called on the owner's (UI) thread.
// Kind engines that override virtual functions call Shutdown() in their own destructor, so
// that no thread runs one of their functions while they are destroyed.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <vector>

#include "common/event.h"
#include "devices/engine/clock.h"
#include "devices/engine/device_protocol.h"
#include "devices/engine/effects.h"
#include "devices/engine/event_listener.h"
#include "devices/engine/led_bank.h"
#include "devices/engine/light_frame.h"
#include "devices/engine/status_poll.h"
#include "devices/engine/worker_thread.h"
#include "hid/command_channel.h"
#include "hid/device_tables.h"
#include "profile/records.h"

namespace whz {

// One light tick, the unit in which the effect tables count time (kTickThreshold). Chosen as
// the system tick the tables were tuned on; see docs/lighting.md.
inline constexpr uint32_t kLightTickMs = 16;
// Work due on every tick (custom effect, per-LED effects) is done in batches of this many
// ticks, about one frame period: frames cannot show anything finer.
inline constexpr uint32_t kLightBatchTicks = 3;
// After a long stall (suspend, debugger) at most this many ticks are caught up.
inline constexpr uint32_t kMaxCatchUpTicks = 256;
// While the command channel is closed or the LEDs are driven by the sync engine.
inline constexpr uint32_t kPausedRecheckMs = 250;
// A light frame that failed holds further frames back this long (the UI thread never waits).
inline constexpr uint32_t kFrameBackoffMs = 200;

// What a light mode runs.
enum class LightGen : uint8_t {
  Custom,  // no generator: the custom-effect step, on every tick
  Breathe,
  BreatheFourColour,
  Static,
  Spectrum,
  Flash,
  FlashFourColour,
  Off,
  // Generators of one kind, run by RunKindGenerator.
  KindWave,
  KindComet,
  KindRingComet,
  KindRingChase,
  KindRipple,
  KindRipplePairs,
  KindKeyboard,  // the keyboard's preview of its main mode
};
inline constexpr size_t kModeTableSize = 16;
using LightModeTable = std::array<LightGen, kModeTableSize>;  // modes past the end: Custom

struct EngineConfig {
  LightModeTable modes{};
  bool perLedEveryTick = false;  // apply the per-LED settings after every light step
  uint32_t syncDelayMs = device::kSyncDelayMs;
  bool keyboardEvents = false;  // the listener reads the keyboard's notifications
  const char* lightThreadEndLog = device::kLogLightThreadEnd;
};
// The mode table and habits of a device kind (kind codes of DeviceKind).
EngineConfig EngineConfigForKind(uint16_t kind);

struct ModeSpeed {
  uint8_t mode = 0;
  uint8_t speed = 0;
};

enum class FrameResult {
  Sent,
  Disabled,     // light control is off
  Closed,       // the command channel is closed
  NotStreamed,  // the kind runs its effects in firmware and takes no frames (keyboards)
  NoEffect,     // no effect computes the LEDs: the light thread is not running, no sync drives them
  SlowLink,
  BackingOff,
  Failed,
};

class DeviceEngine {
 public:
  explicit DeviceEngine(EngineConfig config,
                        std::shared_ptr<const LightClock> clock = SteadyLightClock());
  virtual ~DeviceEngine();
  DeviceEngine(const DeviceEngine&) = delete;
  DeviceEngine& operator=(const DeviceEngine&) = delete;

  // Stops the light thread and the listener (joins both). Idempotent.
  void Shutdown();

  // --- Identity
  void SetIdentity(const DeviceSlot& slot);
  const DeviceSlot& Identity() const { return slot_; }
  uint16_t Kind() const { return slot_.kind; }
  uint16_t Role() const { return slot_.role; }
  const EngineConfig& Config() const { return config_; }
  const LightClock& Clock() const { return *clock_; }

  // --- Channels
  CCommandChannel& CommandChannel() { return command_; }
  CCommandChannel& EventChannel() { return event_; }
  // Opens the command interface and marks the channel open; false when it cannot be opened.
  bool OpenCommandChannel(const std::string& path);
  void CloseCommandChannel();
  // Opens the event interface (when not open) and starts the listener; false when the
  // interface cannot be opened (no listener then).
  bool OpenEventChannel(const std::string& path);
  // Stops the listener, then closes the event interface.
  void CloseEventChannel();
  // Called on the listener thread with the delay after which the UI thread should run
  // OnDeviceSyncRequest. Set before OpenEventChannel.
  void SetSyncRequestHandler(std::function<void(uint32_t delayMs)> handler);
  EventListener& Listener() { return listener_; }
  // Called on the listener thread for each key report of a keyboard (physical key, press).
  // Set before OpenEventChannel.
  void SetKeyEventHandler(EventListener::KeyHandler handler);
  // Marks the LEDs as driven by the sync engine (the light thread stands aside) or not.
  void SetLightSynced(bool synced);

  // --- LED model
  // Sizes the LED values and per-LED settings (at most kMaxLeds) and clears them all.
  void SetLedCount(int count);
  int LedCount() const { return leds_.Count(); }
  LedBank& Leds() { return leds_; }
  const LedBank& Leds() const { return leds_; }
  void SetLedValue(int index, uint32_t packed) { leds_.Set(index, packed); }
  uint32_t GetLedValue(int index) const { return leds_.Get(index); }

  // Light settings: 0 the main record (the generators read it), 1 and 2 the keyboard's zones.
  // An index outside 0..2 reads as a zero record and writes nothing.
  void SetLightSetting(int which, const LightSetting& setting);
  LightSetting GetLightSetting(int which = 0) const;

  // Replaces the per-LED settings (under ledSettingsLock) and shows their initial look.
  void LoadLedLightSettings(std::vector<LightSetting> records);
  std::vector<LightSetting> LedLightSettings() const;
  // Applies the per-LED settings on top of the LED values (under ledSettingsLock).
  void ApplyLedLightSettings();
  std::recursive_mutex& LedSettingsLock() { return ledSettingsLock_; }

  // Custom-effect steps, under effectLock; the step cursor restarts at 0.
  void SetCustomSteps(std::vector<LedEffectStep> steps);
  size_t CustomStepCount() const;
  std::recursive_mutex& EffectLock() { return effectLock_; }

  // --- Effects. The generators and ripple operations run on the light thread; from another
  // thread they take the effect-state lock, which the light thread holds during each step.
  virtual void StepBreathe();
  virtual void StepBreatheFourColour();
  virtual void StepStatic();
  virtual void StepSpectrum();
  virtual void StepFlash();
  virtual void StepFlashFourColour();
  virtual void StepOff();
  virtual void RippleSeed();
  // The LED-ring variant of RippleSeed (mouse pad, headset).
  void RippleSeedRing();
  void RippleFade(int index, int mode);
  void RippleShift(bool forward);
  void RippleClear();
  // Effect-state access for kind code running on the light thread (or holding StateLock).
  EffectCursors& Cursors() { return cursors_; }
  RippleCells& Ripple() { return ripple_; }
  std::recursive_mutex& StateLock() { return stateLock_; }

  // --- Light thread (kinds with threads of their own start and stop them with it)
  virtual void StartLightThread();
  virtual void StopLightThread();
  bool LightThreadRunning() const { return light_.Running(); }
  // Makes the light thread look at its settings again now (after a change it cannot see).
  void WakeLightThread();
  // One pass of the light thread at nowMs: runs the ticks that are due and returns how long
  // the thread may wait before the next pass (kInfinite when nothing animates). Tests call it
  // directly with their own clock instead of starting the thread.
  uint32_t LightStep(uint32_t nowMs);
  // Restarts the tick count at nowMs (the thread does this when it starts).
  void ResetLightTicks(uint32_t nowMs);

  // --- Frames and commands (UI thread)
  // Builds the frame from the LED values and sends it, unless light control is off, the
  // channel is closed, the kind takes no frames, nothing computes the LED values (neither the
  // light thread nor the sync engine), or a failed frame is less than kFrameBackoffMs ago.
  FrameResult SendLightFrame();
  // Turns light frames on or off; turning them on tells a keyboard (NotifyLightControl).
  void SetLightControl(bool enabled);
  bool IsLightControlEnabled() const { return lightControl_.load(std::memory_order_relaxed); }
  // The status block, when the command channel is open and the read succeeds.
  std::optional<StatusBlock> PollStatus();

 protected:
  // Mode and speed the light thread reads; the base takes them from the main light setting.
  virtual ModeSpeed CurrentModeSpeed() const;
  // What a mode runs; the base reads the kind's mode table.
  virtual LightGen GeneratorFor(uint8_t mode) const;
  // Light ticks per generator step of mode at speed (at least 1); the base: TickThreshold.
  virtual uint32_t StepThreshold(uint8_t mode, uint8_t speed) const;
  // Whether a kind generator moves the LEDs in mode (else it is run only after a change).
  virtual bool KindAnimates(LightGen gen, uint8_t mode) const;
  // After any change the light thread must see (settings, LED count, channel, sync flag).
  virtual void OnChanged() {}
  // Runs a kind generator; false when this kind has none (nothing changes).
  virtual bool RunKindGenerator(LightGen gen, uint32_t nowMs);
  virtual bool HasKindGenerator(LightGen gen) const;
  // The custom-effect step, on every tick of a mode without generator. The base shows every
  // LED dark while there are no steps; kinds add the step program.
  virtual void RunCustomStep(uint32_t nowMs);
  virtual bool CustomStepAnimates() const;
  // Under effectLock: copies the step at the cursor (a cursor at or past the count restarts
  // at 0); false when there are no steps.
  bool CurrentCustomStep(LedEffectStep& out);
  // Moves the cursor to the next step (0 after the last).
  void NextCustomStep();
  // Sends the frame on the device; 1 when sent.
  virtual int TransmitFrame(const LightFrame& frame);

 private:
  bool Animates(LightGen gen, uint8_t mode) const;
  void RunGenerator(LightGen gen, uint32_t nowMs);
  uint32_t RunGeneratorTicks(LightGen gen, ModeSpeed current, uint32_t ticks, bool changed,
                             uint32_t nowMs);
  void RunLightThread(std::stop_token stop);
  void MarkChanged();

  const EngineConfig config_;
  const std::shared_ptr<const LightClock> clock_;
  DeviceSlot slot_;

  CCommandChannel command_;
  CCommandChannel event_;

  LedBank leds_;
  mutable std::mutex settingsLock_;
  std::array<LightSetting, 3> settings_{};

  mutable std::recursive_mutex ledSettingsLock_;
  PerLedEffects perLed_;
  mutable std::recursive_mutex effectLock_;
  std::vector<LedEffectStep> customSteps_;
  size_t stepCursor_ = 0;

  std::recursive_mutex stateLock_;
  EffectCursors cursors_;
  RippleCells ripple_;
  uint32_t lastTickMs_ = 0;    // light thread
  uint32_t pendingTicks_ = 0;  // light thread: ticks towards the next generator step

  std::atomic<bool> lightControl_{true};
  std::atomic<bool> changed_{true};
  // The LED values were computed by a pass with the channel open since the light thread last
  // stopped or the channel last closed: only then do frames carry an effect.
  std::atomic<bool> computed_{false};
  Event wake_{Event::Mode::Auto};
  bool backingOff_ = false;  // UI thread
  uint32_t backoffStartMs_ = 0;

  std::function<void(uint32_t)> onSyncRequest_;
  EventListener listener_{event_};
  WorkerThread light_;
};

}  // namespace whz
