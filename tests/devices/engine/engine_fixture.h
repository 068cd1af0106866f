/*
 * Test fixture that attaches one simulated device to a virtual-clock backend and drives a
 * DeviceEngine with a manual light clock shared with the test. Attach has to run after SetUp has
 * installed the backend. It opens the command channel, resets the light ticks and runs the first
 * light pass at kStartMs. RunTicks then advances the clock by kLightTickMs per pass, while Frames
 * and Firmware read what the simulated firmware recorded. TearDown shuts the engine down before it
 * removes the backends.
 */
#pragma once
// A device engine on a simulated device (virtual sim clock) with a manual light clock.

#include <gtest/gtest.h>

#include <memory>

#include "devices/engine/device_engine.h"
#include "hid/slot_list.h"
#include "sim/sim_backend.h"

namespace whz::test {

// Builds a present, command-role slot for the given kind and path, which Attach hands to
// SetIdentity.
inline DeviceSlot SlotFor(uint16_t kind, const std::string& path) {
  DeviceSlot slot;
  slot.kind = kind;
  slot.role = kRoleCommand;
  slot.path = path;
  slot.present = 1;
  return slot;
}

class EngineTest : public ::testing::Test {
 protected:
  static constexpr uint32_t kStartMs = 100000;

  void Attach(SimDeviceModel model, uint16_t kind, int ledCount) {
    device_ = backend_->Attach(std::move(model), "DEV1");
    ASSERT_NE(device_, nullptr);
    engine_ = std::make_unique<DeviceEngine>(EngineConfigForKind(kind), clock_);
    engine_->SetIdentity(SlotFor(kind, device_->CommandPath()));
    engine_->SetLedCount(ledCount);
    ASSERT_TRUE(engine_->OpenCommandChannel(device_->CommandPath()));
    engine_->ResetLightTicks(clock_->NowMs());
    engine_->LightStep(clock_->NowMs());  // the first pass, as the light thread's
  }
  void SetUp() override { SetHidBackends({backend_}); }
  void TearDown() override {
    if (engine_) engine_->Shutdown();
    engine_.reset();
    SetHidBackends({});
  }
  // Moves the light clock tick by tick, as the light thread would see it.
  void RunTicks(uint32_t ticks) {
    for (uint32_t i = 0; i < ticks; ++i) {
      clock_->Advance(kLightTickMs);
      engine_->LightStep(clock_->NowMs());
    }
  }
  std::vector<SimFrameRecord> Frames(uint8_t command) {
    std::vector<SimFrameRecord> out;
    for (const auto& f : device_->WithFirmware([](SimFirmware& fw) { return fw.Frames(); })) {
      if (f.command == command) out.push_back(f);
    }
    return out;
  }
  template <class F>
  auto Firmware(F&& f) {
    return device_->WithFirmware(std::forward<F>(f));
  }

  std::shared_ptr<SimBackend> backend_ = std::make_shared<SimBackend>(SimBackend::Clock::Virtual);
  std::shared_ptr<ManualLightClock> clock_ = std::make_shared<ManualLightClock>(kStartMs);
  std::shared_ptr<SimDevice> device_;
  std::unique_ptr<DeviceEngine> engine_;
};

}  // namespace whz::test
