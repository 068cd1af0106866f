// Macro and shoot downloads: the image as the mouse stores it, the capacity limit, and every
// failure reported as such.

#include <json/value.h>

#include "devices/mouse/mouse_fixture.h"
#include "hid/event_image.h"
#include "profile/folders.h"
#include "profile/json_file.h"
#include "profile/macro_files.h"

namespace whz::test {
namespace {

namespace mm = mouse_memory;

// Builds count key events that alternate down and up, with buttons counting up from firstButton
// and delays 5, 15, 25 and so on, stored as strings. For example, Events(2, 16) gives down 16 with
// delay "5" and then up 17 with delay "15".
Json::Value Events(int count, int firstButton) {
  Json::Value events(Json::arrayValue);
  for (int i = 0; i < count; ++i) {
    Json::Value e;
    e["Action"] = i % 2 == 0 ? "down" : "up";
    e["Button"] = firstButton + i;
    e["Type"] = kEventKey;
    e["Delay"] = std::to_string(10 * i + 5);
    events.append(e);
  }
  return events;
}

// Adds helpers that lay out macro and shoot files in folder_ and read back what the simulated
// mouse stored.
class MouseDownloadTest : public MouseTest {
 protected:
  // Writes the macro list and one ".mac" file per entry with that many events.
  void WriteMacros(const std::vector<int>& eventCounts) {
    // Guids are "macro0", "macro1" and so on, and macro i's buttons start at i * 16, so events
    // from different macros differ.
    Json::Value list;
    list["MacroInfo"] = Json::Value(Json::arrayValue);
    for (size_t i = 0; i < eventCounts.size(); ++i) {
      const std::string guid = "macro" + std::to_string(i);
      Json::Value entry;
      entry["MacroName"] = guid;
      entry["Guid"] = guid;
      list["MacroInfo"].append(entry);
      Json::Value document;
      document["Events"] = Events(eventCounts[i], static_cast<int>(i * 16));
      ASSERT_TRUE(WriteJsonFile(folder_ + guid + kMacroExtension, document));
    }
    // The list is written after every ".mac" file it names already exists.
    ASSERT_TRUE(WriteJsonFile(folder_ + kMacroListFile, list));
  }
  void WriteShoot(int pattern, int events) {
    Json::Value document;
    document["Events"] = Events(events, pattern);
    ASSERT_TRUE(WriteJsonFile(folder_ + ShootFileName(pattern), document));
  }
  // Returns nullopt when event_image::Parse rejects the region's bytes as an image.
  std::optional<std::vector<event_image::Record>> Stored(MemoryRegion region) {
    const std::vector<uint8_t> memory = Memory(region);
    return event_image::Parse(memory.data(), memory.size());
  }
  // Sets the device-info byte that gives the mouse's macro capacity. The capacity test below
  // treats one unit as 128 bytes.
  void SetMacroUnits(uint8_t units) { Poke(MemoryRegion::DeviceInfo, mm::kInfoMacroUnitsAt, {units}); }
  bool Sent(uint8_t command) {
    for (const SimFrameRecord& f : Frames()) {
      if (f.command == command) return true;
    }
    return false;
  }
};

// A 16-byte header holds 0xAA 0x55, the total 60 and the record count 2 as 16-bit little-endian
// values. Then comes a 2-byte offset per record (20 and 36), and each record is a 4-byte count
// field plus 4 bytes per event: 20 + 4 + 3 x 4 = 36, and 36 + 4 + 5 x 4 = 60.
TEST(EventImage, LayoutOfTwoMacros) {
  const std::vector<event_image::Record> records = {
      event_image::Record(3, {1, 2, 3, 4}), event_image::Record(5, {5, 6, 7, 8})};
  const std::vector<uint8_t> image = event_image::Build(records);
  ASSERT_EQ(image.size(), 60u);
  const std::vector<uint8_t> header = {0xAA, 0x55, 60, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                       20,   0,    36, 0, 3, 0, 0, 0, 1, 2, 3, 4};
  EXPECT_TRUE(std::equal(header.begin(), header.end(), image.begin()));
  EXPECT_EQ(image[36], 5);
  EXPECT_EQ(event_image::Parse(image.data(), image.size()), records);

  // An image whose 16-bit fields would wrap is not built.
  const std::vector<event_image::Record> huge = {event_image::Record(16379)};
  // 16 + 2 + 4 + 4 x 16379 = 65538 = 0x10002 does not fit the 16-bit size field, so Build returns
  // an empty image.
  EXPECT_EQ(event_image::ImageSize(huge), 0x10002u);
  EXPECT_TRUE(event_image::Build(huge).empty());
}

// The image is 16 + 4 + (4 + 12) + (4 + 20) = 60 bytes. The expected traffic is one device-info
// read and a session around two macro-memory writes.
TEST_F(MouseDownloadTest, MacrosArriveAsTheImage) {
  WriteMacros({3, 5});
  ASSERT_EQ(mouse_.DownloadMacros(folder_), kDownloadDone);
  EXPECT_EQ(Commands(), (std::vector<uint8_t>{frame::kReadDeviceInfo, frame::kBeginSession,
                                               frame::kWriteMacroMemory, frame::kWriteMacroMemory,
                                               frame::kEndSession}));
  const auto stored = Stored(MemoryRegion::Macro);
  ASSERT_TRUE(stored.has_value());
  ASSERT_EQ(stored->size(), 2u);
  EXPECT_EQ((*stored)[1].size(), 5u);
  // Event 1 of macro 1: delay 15, key event released, button 17.
  EXPECT_EQ((*stored)[1][1], (event_image::PackedEvent{15, 0, kEventKey, 17}));
  // A down is marked by 0x80 OR-ed into the type. Macro 0's buttons start at 0, so its first event
  // has button 0.
  EXPECT_EQ((*stored)[0][0], (event_image::PackedEvent{5, 0, kEventKey | 0x80, 0}));
  EXPECT_EQ(Violations(), 0u);
}

// A damaged list naming one file again and again (read once) keeps every place: each entry
// carries that file's events, an entry without a usable Guid none.
TEST_F(MouseDownloadTest, RepeatedGuidsKeepTheirPlacesAndEvents) {
  // The list becomes macro0, one entry whose Guid is "../x", and then 3000 copies of entry 0,
  // which makes 3002 entries.
  WriteMacros({3});
  Json::Value list = ReadJsonFile(folder_ + kMacroListFile);
  Json::Value unsafe;
  unsafe["Guid"] = "../x";
  list["MacroInfo"].append(unsafe);
  for (int i = 0; i < 3000; ++i) list["MacroInfo"].append(list["MacroInfo"][0]);
  ASSERT_TRUE(WriteJsonFile(folder_ + kMacroListFile, list));
  const std::vector<event_image::Record> records = ReadMacroRecords(folder_);
  ASSERT_EQ(records.size(), 3002u);
  EXPECT_EQ(records[0].size(), 3u);
  EXPECT_TRUE(records[1].empty());
  EXPECT_EQ(records.back(), records[0]);
  // Only the return value is checked: it is positive, and no done code is returned for an image
  // far past the capacity.
  EXPECT_GT(mouse_.DownloadMacros(folder_), 0);  // far beyond the capacity: refused, counted
}

TEST_F(MouseDownloadTest, CapacityIsTheDevicesMacroUnits) {
  SetMacroUnits(1);  // 128 bytes
  // 16 + 4 offset bytes + (4 + 20 x 4) + (4 + 5 x 4) = 128 bytes, which is exactly one unit.
  WriteMacros({20, 5});  // 16 + 12 + 100 = 128: exactly full
  EXPECT_EQ(mouse_.DownloadMacros(folder_), kDownloadDone);
  EXPECT_EQ(Stored(MemoryRegion::Macro)->size(), 2u);

  ClearFrames();
  WriteMacros({21, 5});  // 132 bytes: one event too many, plus one
  // With one more event the image is 132 bytes, so it is refused before any session begins. The
  // frame checks below prove that the size check comes first.
  EXPECT_EQ(mouse_.DownloadMacros(folder_), 2);
  EXPECT_FALSE(Sent(frame::kBeginSession));
  EXPECT_FALSE(Sent(frame::kWriteMacroMemory));
}

TEST_F(MouseDownloadTest, NothingToSendIsDoneWithoutTraffic) {
  // A missing list and an empty list both count as done and send no frames at all.
  EXPECT_EQ(mouse_.DownloadMacros(folder_), kDownloadDone);  // no list at all
  WriteMacros({});
  EXPECT_EQ(mouse_.DownloadMacros(folder_), kDownloadDone);
  EXPECT_TRUE(Frames().empty());
}

TEST_F(MouseDownloadTest, EveryFailureIsReported) {
  WriteMacros({2});
  const struct {
    const char* name;
    SimFaultRule fault;
    bool slow;
  } cases[] = {
      {"device information unanswered", {SimFault::NoReply, frame::kReadDeviceInfo}, false},
      {"session refused", {SimFault::StatusRefused, frame::kBeginSession}, false},
      {"write failed", {SimFault::StatusFailed, frame::kWriteMacroMemory}, false},
      {"session not ended", {SimFault::StatusFailed, frame::kEndSession}, false},
      {"receiver link down", {SimFault::LinkDown, frame::kCheckLink}, true},
      {"link lost before the write", {SimFault::LinkDown, frame::kCheckLink, 2}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Faults from the previous case are cleared first, so each case fails only on its own injected
    // fault.
    device_->WithFirmware([](SimFirmware& f) { f.ClearFaults(); });
    // Slow mode is on only for the link cases.
    channel_.SetSlowMode(c.slow);
    Inject(c.fault);
    EXPECT_EQ(mouse_.DownloadMacros(folder_), kDownloadFailed);
    EXPECT_EQ(mouse_.DownloadShootData(folder_), kDownloadDone) << "only one frame fails";
  }
  // With the channel closed and no fault injected, both downloads fail.
  channel_.SetOpen(false);
  EXPECT_EQ(mouse_.DownloadMacros(folder_), kDownloadFailed);
  EXPECT_EQ(mouse_.DownloadShootData(folder_), kDownloadFailed);
}

TEST_F(MouseDownloadTest, ShootPatternsWithAMissingFile) {
  WriteShoot(0, 6);
  WriteShoot(1, 12);
  WriteShoot(3, 1);
  // Pattern 2 has no file, yet the image still holds four records, and that pattern gets an empty
  // one.
  ASSERT_EQ(mouse_.DownloadShootData(folder_), kDownloadDone);
  const auto stored = Stored(MemoryRegion::Shoot);
  ASSERT_TRUE(stored.has_value());
  ASSERT_EQ(stored->size(), 4u);
  EXPECT_EQ((*stored)[1].size(), 12u);
  EXPECT_TRUE((*stored)[2].empty());
  const std::vector<uint8_t> memory = Memory(MemoryRegion::Shoot);
  // Record offsets sit at 16 + 2 x pattern as 16-bit little-endian values. Pattern 2 starts at 16
  // + 8 + (4 + 6 x 4) + (4 + 12 x 4) = 104.
  const size_t record2 = memory[16 + 4] | memory[16 + 5] << 8;
  EXPECT_EQ(record2, 16u + 8 + 4 + 24 + 4 + 48);  // pattern 2's record: count 0, 4 bytes
  const size_t record3 = memory[16 + 6] | memory[16 + 7] << 8;
  // An empty record is only its 4-byte count field, so pattern 3 starts 4 bytes later.
  EXPECT_EQ(record3, record2 + 4);
}

TEST_F(MouseDownloadTest, OversizedShootImageIsRefused) {
  WriteShoot(0, 16370);  // 16 + 24 + 4 x 16370 = 65520 bytes: fits the 16-bit fields
  WriteShoot(1, 4);      // 65536 in all: does not
  // The oversized image is refused before any frame goes out, as the next check shows.
  EXPECT_EQ(mouse_.DownloadShootData(folder_), 1);
  EXPECT_TRUE(Frames().empty());
}

}  // namespace
}  // namespace whz::test
