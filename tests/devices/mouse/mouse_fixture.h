/*
 * Gives each mouse protocol test a fresh simulated mouse on a virtual clock, a command channel
 * opened onto it, and a folder under a temporary home. Member initialisers run before SetUp, so
 * the device is already attached and the protocol already bound to the still-closed channel when
 * SetUp installs the backend and opens the interface. The helpers reach the firmware only through
 * WithFirmware, to read or change its frame log, faults and memory regions. TearDown removes the
 * backend, so the next test starts without this one's devices.
 */
#pragma once
// A mouse protocol on the command channel of a simulated mouse (virtual clock), and a user
// folder for its macro and shoot files.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "devices/mouse/protocol/mouse_protocol.h"
#include "hid/command_channel.h"
#include "profile/test_folder.h"
#include "sim/sim_backend.h"

namespace whz::test {

class MouseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetHidBackends({backend_});
    // The channel is marked open only after its interface opens; a failed assert returns from
    // SetUp first, which leaves the channel closed.
    ASSERT_TRUE(channel_.Interface().Open(device_->CommandPath(), true, true, true, false));
    channel_.SetOpen(true);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { SetHidBackends({}); }

  std::vector<SimFrameRecord> Frames() {
    return device_->WithFirmware([](SimFirmware& f) { return f.Frames(); });
  }
  // Only the command byte of each logged frame is kept, in send order, so a test can compare a
  // whole sequence or check its last entry.
  std::vector<uint8_t> Commands() {
    std::vector<uint8_t> out;
    for (const SimFrameRecord& f : Frames()) out.push_back(f.command);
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
  // The bytes overwrite the region in place starting at offset at; the caller must keep at plus
  // the byte count within the region's size.
  void Poke(MemoryRegion region, size_t at, std::vector<uint8_t> bytes) {
    device_->WithFirmware([&](SimFirmware& f) {
      std::copy(bytes.begin(), bytes.end(), f.Memory(region).begin() + static_cast<long>(at));
    });
  }
  uint32_t Violations() {
    return device_->WithFirmware([](SimFirmware& f) { return f.ViolationCount(); });
  }

  TestFolder home_;
  std::string folder_ = home_.Root() + "/mouse/";
  // Order matters: each initialiser uses the member declared above it, so backend_ must precede
  // device_, and channel_ must precede mouse_.
  std::shared_ptr<SimBackend> backend_ = std::make_shared<SimBackend>(SimBackend::Clock::Virtual);
  std::shared_ptr<SimDevice> device_ = backend_->Attach(MouseModel(), "MS1");
  CCommandChannel channel_;
  MouseProtocol mouse_{channel_};
};

}  // namespace whz::test
