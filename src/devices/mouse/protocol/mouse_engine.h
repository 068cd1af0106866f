#pragma once
// MouseEngine: the device engine of a mouse: its wave and comet generators (modes 0 and 5)
// and the custom-effect step program (modes 9 and up), each with this device's own state.

#include <array>
#include <cstdint>

#include "devices/engine/custom_effect.h"
#include "devices/engine/device_engine.h"

namespace whz {

class MouseEngine : public DeviceEngine {
 public:
  // The comet's columns across the mouse, three LED indexes each (indexes the mouse does not
  // have are skipped).
  static constexpr size_t kCometColumns = 9;
  static constexpr std::array<std::array<uint8_t, 3>, kCometColumns> kColumnMap{{
      {18, 1, 255}, {17, 2, 255}, {16, 3, 255}, {15, 4, 255}, {14, 5, 255},
      {13, 6, 255}, {12, 7, 9}, {11, 8, 9}, {10, 0, 83},
  }};
  // Wheel entries between the colours of two columns of a multicolour comet.
  static constexpr uint8_t kCometColourStride = 12;

  explicit MouseEngine(std::shared_ptr<const LightClock> clock = SteadyLightClock());
  ~MouseEngine() override;

  void StepWave();
  void StepComet();
  // Starts the custom effect's program from the beginning (after new steps).
  void ResetCustomProgram();

 protected:
  bool RunKindGenerator(LightGen gen, uint32_t nowMs) override;
  bool HasKindGenerator(LightGen gen) const override;
  void RunCustomStep(uint32_t nowMs) override;
  bool CustomStepAnimates() const override;

 private:
  CustomEffectProgram program_;  // light thread (or holding StateLock)
};

}  // namespace whz
