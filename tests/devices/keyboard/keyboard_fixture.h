/*
 * Gives each keyboard test a simulated keyboard on a virtual-clock backend, a command channel
 * opened on its command path, a KeyboardProtocol driving that channel, and a folder for macro
 * files. The members are declared in dependency order: folder_ is built from home_, device_ from
 * backend_, and keyboard_ holds channel_. The helpers reach the simulated firmware through
 * WithFirmware to list recorded frames, inject faults, and read or overwrite memory regions.
 * Teardown fails the test if the firmware counted any violation, then removes the backend.
 */
#pragma once
// A keyboard protocol on the command channel of a simulated keyboard (virtual clock), and a
// user folder for its macro files.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "devices/keyboard/protocol/keyboard_protocol.h"
#include "hid/command_channel.h"
#include "profile/test_folder.h"
#include "sim/sim_backend.h"

namespace whz::test {

class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetHidBackends({backend_});
    ASSERT_TRUE(channel_.Interface().Open(device_->CommandPath(), true, true, true, false));
    channel_.SetOpen(true);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    EXPECT_EQ(Violations(), 0u) << "every frame well formed, no live LED frame";
    SetHidBackends({});
  }

  // Command 0 returns every recorded frame; any other value keeps only frames with that command.
  std::vector<SimFrameRecord> Frames(uint8_t command = 0) {
    std::vector<SimFrameRecord> out;
    for (const auto& f : device_->WithFirmware([](SimFirmware& fw) { return fw.Frames(); })) {
      if (command == 0 || f.command == command) out.push_back(f);
    }
    return out;
  }
  void ClearFrames() {
    device_->WithFirmware([](SimFirmware& f) { f.ClearFrames(); });
  }
  void Inject(const SimFaultRule& rule) {
    device_->WithFirmware([&rule](SimFirmware& f) { f.InjectFault(rule); });
  }
  std::vector<uint8_t> Memory(MemoryRegion region) {
    return device_->WithFirmware([region](SimFirmware& f) { return f.Memory(region); });
  }
  // Overwrites bytes.size() bytes of the region starting at offset at, leaving the rest as it was.
  void Poke(MemoryRegion region, size_t at, std::vector<uint8_t> bytes) {
    device_->WithFirmware([&](SimFirmware& f) {
      std::copy(bytes.begin(), bytes.end(), f.Memory(region).begin() + static_cast<long>(at));
    });
  }
  uint32_t Violations() {
    return device_->WithFirmware([](SimFirmware& f) { return f.ViolationCount(); });
  }

  TestFolder home_;
  std::string folder_ = home_.Root() + "/keyboard/";
  std::shared_ptr<SimBackend> backend_ = std::make_shared<SimBackend>(SimBackend::Clock::Virtual);
  std::shared_ptr<SimDevice> device_ = backend_->Attach(KeyboardModel(), "KB1");
  CCommandChannel channel_;
  KeyboardProtocol keyboard_{channel_};
};

}  // namespace whz::test
