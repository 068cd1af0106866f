#include "sim/sim_memory_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>

#include "sim/sim_mouse.h"

namespace whz {
namespace {

class SimMemoryFileTest : public ::testing::Test {
 protected:
  SimMemoryFileTest() {
    std::string pattern = (std::filesystem::temp_directory_path() / "whz04-sim-XXXXXX").string();
    folder_ = std::string(::mkdtemp(pattern.data())) + "/";
  }
  ~SimMemoryFileTest() override { std::filesystem::remove_all(folder_); }

  static void Send(HidConnection& connection, uint8_t command, uint16_t offset,
                   const std::vector<uint8_t>& payload = {}) {
    frame::Bytes request;
    frame::BuildRequest(request, command, offset, payload.data(), static_cast<uint8_t>(payload.size()));
    ASSERT_EQ(connection.Write(request.data(), request.size(), 1000), 64);
  }
  static std::vector<uint8_t> Settings(SimDevice& mouse) {
    return mouse.WithFirmware([](SimFirmware& f) { return f.Memory(MemoryRegion::Settings); });
  }

  std::string folder_;
};

// A demo run writes the mouse's settings; the next run's mouse starts with them.
TEST_F(SimMemoryFileTest, TheDemoMouseKeepsWhatASessionStored) {
  std::vector<uint8_t> written;
  {
    auto backend = MakeDemoBackend(folder_);
    auto mouse = backend->Find("DEMO2");
    auto connection = backend->Open(mouse->CommandPath(), true, true, nullptr);
    ASSERT_NE(connection, nullptr);
    Send(*connection, frame::kBeginSession, 0);
    Send(*connection, frame::kWriteSettings, 11, {2, 3});  // polling index 2, active stage 3
    // Until the session ends nothing is kept: a half-done change never survives a restart.
    EXPECT_FALSE(std::filesystem::exists(folder_ + "DEMO2.mem"));
    Send(*connection, frame::kEndSession, 0);
    written = Settings(*mouse);
    ASSERT_EQ(written[11], 2);
  }
  auto again = MakeDemoBackend(folder_);
  EXPECT_EQ(Settings(*again->Find("DEMO2")), written);
  EXPECT_EQ(SimMouseActiveStage(*again->Find("DEMO2")), 3);
  // Devices that stored nothing start from the factory.
  EXPECT_FALSE(std::filesystem::exists(folder_ + "DEMO1.mem"));
}

// The demo pad and headset start from their factory images (with bytes of their own); what a
// session stores, those bytes included, is there on the next run.
TEST_F(SimMemoryFileTest, TheDemoPadAndHeadsetKeepTheirImages) {
  namespace si = settings_image;
  for (const char* serial : {"DEMO3", "DEMO4"}) {
    SCOPED_TRACE(serial);
    std::vector<uint8_t> written;
    {
      auto backend = MakeDemoBackend(folder_);
      auto device = backend->Find(serial);
      const std::vector<uint8_t> factory = Settings(*device);
      EXPECT_NE(factory[si::kDirectionAt], 0);
      EXPECT_NE(factory[si::kImageSize - 1], 0);
      auto connection = backend->Open(device->CommandPath(), true, true, nullptr);
      ASSERT_NE(connection, nullptr);
      Send(*connection, frame::kBeginSession, 0);
      Send(*connection, frame::kWriteSettings, si::kLightModeAt, {6, 1});
      Send(*connection, frame::kEndSession, 0);
      written = Settings(*device);
      ASSERT_EQ(written[si::kLightModeAt], 6);
      EXPECT_TRUE(std::equal(written.begin() + si::kCarriedFrom, written.begin() + si::kImageSize,
                             factory.begin() + si::kCarriedFrom));
    }
    EXPECT_EQ(Settings(*MakeDemoBackend(folder_)->Find(serial)), written);
  }
}

TEST_F(SimMemoryFileTest, AFileThatDoesNotFitKeepsTheFactoryMemory) {
  const SimDeviceModel model = MouseModel();
  SimFirmware stored(model.firmware);
  stored.Memory(MemoryRegion::Settings)[12] = 4;
  const std::string path = folder_ + "mouse.mem";
  ASSERT_TRUE(SaveSimMemory(stored, path, nullptr));
  const auto size = std::filesystem::file_size(path);

  struct Case {
    const char* name;
    std::function<void()> damage;
  };
  const Case cases[] = {
      {"truncated", [&] { std::filesystem::resize_file(path, size - 1); }},
      {"another format", [&] { std::ofstream(path, std::ios::binary) << "not a memory file"; }},
      {"missing", [&] { std::filesystem::remove(path); }},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(SaveSimMemory(stored, path, nullptr));
    c.damage();
    SimFirmware fresh(model.firmware);
    EXPECT_FALSE(LoadSimMemory(fresh, path)) << c.name;
    EXPECT_EQ(fresh.Memory(MemoryRegion::Settings), SimFirmware(model.firmware).Memory(MemoryRegion::Settings))
        << c.name;
  }
  // A file of another kind's layout (the keyboard's memories have other sizes) is refused too.
  ASSERT_TRUE(SaveSimMemory(SimFirmware(KeyboardModel().firmware), path, nullptr));
  SimFirmware mouse(model.firmware);
  EXPECT_FALSE(LoadSimMemory(mouse, path));
}

}  // namespace
}  // namespace whz
