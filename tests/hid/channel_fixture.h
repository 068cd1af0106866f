#pragma once
// A command channel opened on the command collection of a simulated keyboard whose clock is
// virtual, so that time-outs take no time.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "hid/command_channel.h"
#include "sim/sim_backend.h"

namespace whz {

// The channel's own tests send every command, live LED frames included, which the keyboard
// itself refuses.
inline SimDeviceModel FramesAllowed(SimDeviceModel model) {
  model.firmware.refusedCommands.clear();
  return model;
}

class ChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetHidBackends({backend_});
    ASSERT_TRUE(channel_.Interface().Open(device_->CommandPath(), true, true, true, false))
        << channel_.Interface().LastOpenError();
    channel_.SetOpen(true);
  }
  void TearDown() override { SetHidBackends({}); }

  std::vector<SimFrameRecord> Frames() {
    return device_->WithFirmware([](SimFirmware& f) { return f.Frames(); });
  }
  void Inject(const SimFaultRule& rule) {
    device_->WithFirmware([&rule](SimFirmware& f) { f.InjectFault(rule); });
  }
  std::vector<uint8_t> Memory(MemoryRegion region) {
    return device_->WithFirmware([region](SimFirmware& f) { return f.Memory(region); });
  }
  void SetMemory(MemoryRegion region, const std::vector<uint8_t>& bytes) {
    device_->WithFirmware([&](SimFirmware& f) {
      std::copy(bytes.begin(), bytes.end(), f.Memory(region).begin());
    });
  }
  uint32_t Violations() {
    return device_->WithFirmware([](SimFirmware& f) { return f.ViolationCount(); });
  }
  // Transfers asked of the command collection.
  std::vector<SimTransfer> CommandTransfers() {
    std::vector<SimTransfer> out;
    const SimInterface& command = device_->Model().interfaces[1];
    for (const SimTransfer& t : device_->Transfers()) {
      if (t.interfaceNumber == command.number && t.collection == command.commandCollection) {
        out.push_back(t);
      }
    }
    return out;
  }

  std::shared_ptr<SimBackend> backend_ = std::make_shared<SimBackend>(SimBackend::Clock::Virtual);
  std::shared_ptr<SimDevice> device_ = backend_->Attach(FramesAllowed(KeyboardModel()), "KB1");
  CCommandChannel channel_;
};

}  // namespace whz
