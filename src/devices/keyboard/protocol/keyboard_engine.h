#pragma once
// KeyboardEngine: the device engine of a keyboard. Three light threads animate the keyboard's
// picture: the main thread (the 126 keys, the engine's own light thread running the preview of
// the main mode), and one thread each for the 15-LED zone and the 6-LED zone. Each sleeps until
// its next step and, when nothing moves, until something changes. The engine keeps the key
// maps for the listener, which reports keys by their physical index, and hands each key report
// to the preview of the current main mode. The keyboard runs its lighting in firmware: nothing
// here sends a light frame.

#include <atomic>
#include <functional>
#include <mutex>

#include "common/event.h"
#include "devices/engine/device_engine.h"
#include "devices/engine/worker_thread.h"
#include "devices/keyboard/protocol/keyboard_keys.h"
#include "devices/keyboard/protocol/keyboard_preview.h"

namespace whz {

class KeyboardEngine : public DeviceEngine {
 public:
  enum Zone { kZoneA = 0, kZoneB = 1 };

  explicit KeyboardEngine(std::shared_ptr<const LightClock> clock = SteadyLightClock());
  ~KeyboardEngine() override;

  // The maps of the last good start-up read (UI thread).
  void SetKeyMaps(const KeyboardKeyMaps& maps);
  KeyboardKeyMaps KeyMaps() const;

  // A key report of the keyboard (listener thread): the first logical key whose physical key
  // is physicalKey receives a press and then a release, whichever the report was; a physical
  // key without logical key is ignored. The logical key, or -1.
  int KeyEvent(int physicalKey, bool press);
  // Called for each logical key event after the preview took it (tests).
  void SetLogicalKeyHandler(std::function<void(int logicalKey, bool press)> handler);

  // The effect reset on a change of main mode, then mode's seeding.
  void ResetEffects(uint8_t mode);
  // A copy of the main preview's state (tests).
  kb_preview::MainState PreviewState();

  void StartLightThread() override;
  void StopLightThread() override;
  bool ZoneThreadsRunning() const { return zoneA_.Running() || zoneB_.Running(); }
  // One pass of a zone's thread at nowMs; how long it may wait (kInfinite when nothing moves).
  uint32_t ZoneStep(Zone zone, uint32_t nowMs);
  // While the picture is not shown (window hidden, minimised, not hovered) nothing is stepped
  // and every thread waits for a change; showing it again redraws it. The LED values stay as
  // they are (they hold the custom colours).
  void SetPreviewShown(bool shown);
  bool PreviewShown() const { return shown_.load(std::memory_order_relaxed); }
  // Passes of every light thread that did work (benchmarks: wake-ups).
  uint64_t Passes() const { return passes_.load(std::memory_order_relaxed); }

 protected:
  LightGen GeneratorFor(uint8_t mode) const override;
  uint32_t StepThreshold(uint8_t mode, uint8_t speed) const override;
  bool KindAnimates(LightGen gen, uint8_t mode) const override;
  bool RunKindGenerator(LightGen gen, uint32_t nowMs) override;
  bool HasKindGenerator(LightGen gen) const override;
  void OnChanged() override;

 private:
  struct ZoneThread {
    kb_preview::ZoneState state;
    uint32_t lastTickMs = 0;
    uint32_t pendingTicks = 0;
    std::atomic<bool> changed{true};
    Event wake{Event::Mode::Auto};
  };
  void RunZone(Zone zone, std::stop_token stop);
  ZoneThread& ZoneOf(Zone zone) { return zone == kZoneA ? zoneAState_ : zoneBState_; }

  mutable std::mutex mapsLock_;
  KeyboardKeyMaps maps_;
  std::function<void(int, bool)> onLogicalKey_;  // set before the listener starts
  kb_preview::MainState preview_;                 // under StateLock()
  std::mutex zoneLock_;
  ZoneThread zoneAState_, zoneBState_;             // state under zoneLock_
  std::atomic<uint64_t> passes_{0};
  std::atomic<bool> shown_{true};
  WorkerThread zoneA_, zoneB_;
};

}  // namespace whz
