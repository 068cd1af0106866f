/*
 * Checks the command channel against a simulated keyboard with a virtual clock: which frames each
 * primitive sends, how it splits data into chunks, and how it handles stale, late, short, failing
 * or missing replies and an unplug. A table of LayoutCase entries drives one parameterised test
 * that compares the command, length and offset of every recorded frame and requires the firmware
 * to count no malformed frame. Further parameterised suites vary slow mode, status faults and link
 * faults. Frame observers run while a transaction is on the wire, which lets tests send LED frames
 * or start a second command in the middle of the first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "channel_fixture.h"
#include "common/log.h"

namespace whz {
namespace {

// Returns n bytes counting up from first and wrapping past 255, so a byte's position in the buffer
// can be recognised in a frame.
std::vector<uint8_t> Sequence(size_t n, uint8_t first = 1) {
  std::vector<uint8_t> bytes(n);
  std::iota(bytes.begin(), bytes.end(), first);
  return bytes;
}

// Only the fields compared by the layout test; payload and checksum are covered by the firmware's
// violation count.
struct FrameShape {
  uint8_t command;
  uint8_t length;
  uint16_t offset;
  bool operator==(const FrameShape&) const = default;
};

// Lets gtest print a FrameShape readably in failure messages.
void PrintTo(const FrameShape& f, std::ostream* os) {
  *os << "{cmd " << int{f.command} << ", len " << int{f.length} << ", @" << f.offset << "}";
}

struct LayoutCase {
  std::string name;
  std::function<int(CCommandChannel&)> call;
  int result;
  std::vector<FrameShape> frames;
};

// 512 bytes, enough for the largest transfer in any case.
const std::vector<uint8_t> kData = Sequence(512);

// The cases show a payload limit of 56: 57 settings bytes at 0x40 go as 56 at 0x40 then 1 at
// 0x40+56=0x78, 100 key-light bytes on page 2 of 512 start at 1024 and split 56+44, and 60
// shoot-memory bytes split 56+4. Empty writes succeed with no frame, key-table index 1 gives -201
// with nothing sent, and reads over 56 bytes or past offset 0xFFFF return 0 without sending.
const std::vector<LayoutCase> kLayoutCases = {
    {"SettingsAcrossChunk", [](CCommandChannel& c) { return c.WriteSettings(kData.data(), 57, 0x40); },
     1, {{0x06, 56, 0x40}, {0x06, 1, 0x78}}},
    {"EmptySettings", [](CCommandChannel& c) { return c.WriteSettings(kData.data(), 0, 0); }, 1, {}},
    {"EmptyMacro", [](CCommandChannel& c) { return c.WriteMacroMemory(kData.data(), 0); }, 1, {}},
    {"EmptyLedFrame", [](CCommandChannel& c) { return c.SendLedFrame(kData.data(), 0); }, 1, {}},
    {"KeyTableBlock99",
     [](CCommandChannel& c) {
       uint8_t buf[512];
       // -999 marks a refused block size, a value no case expects.
       return c.SetBlockSize(99) ? c.ReadKeyTable(buf) : -999;
     },
     1, {{0x07, 56, 0}, {0x07, 43, 56}}},
    {"LightTableBlock99",
     [](CCommandChannel& c) {
       uint8_t buf[512];
       return c.SetBlockSize(99) ? c.ReadLightTable(buf) : -999;
     },
     1, {{0x1B, 33, 0}}},
    {"KeyLightPage",
     [](CCommandChannel& c) { return c.WriteKeyLightBlock(kData.data(), 100, 2, 512); }, 1,
     {{0x0B, 56, 1024}, {0x0B, 44, 1080}}},
    {"ShootMemory", [](CCommandChannel& c) { return c.WriteShootMemory(kData.data(), 60); }, 1,
     {{0x17, 56, 0}, {0x17, 4, 56}}},
    {"LedFrame", [](CCommandChannel& c) { return c.SendLedFrame(kData.data(), 45); }, 1,
     {{0x12, 45, 0}}},
    {"DeviceInfo",
     [](CCommandChannel& c) {
       DeviceInfoRecord info;
       return c.ReadDeviceInfo(info);
     },
     1, {{0x03, 34, 0}}},
    {"Sessions", [](CCommandChannel& c) { return c.BeginSession() == 1 && c.EndSession() == 1 ? 1 : 0; }, 1,
     {{0x01, 0, 0}, {0x02, 0, 0}}},
    {"NotifyAndLink",
     [](CCommandChannel& c) { return c.NotifyLightControl() == 1 && c.CheckLink() ? 1 : 0; }, 1,
     {{0x1C, 0, 0}, {0xAA, 0, 0}}},
    {"StatusRead",
     [](CCommandChannel& c) {
       uint8_t buf[56];
       return c.ReadMemory(buf, 6, 0);
     },
     1, {{0x1A, 6, 0}}},
    {"KeyTableIndex1", [](CCommandChannel& c) { return c.WriteKeyTable(kData.data(), 1); }, -201, {}},
    {"ReadMemoryOver56",
     [](CCommandChannel& c) {
       uint8_t buf[64];
       return c.ReadMemory(buf, 57, 0);
     },
     0, {}},
    {"ReadMemoryPastOffsets",
     [](CCommandChannel& c) {
       uint8_t buf[56];
       // The sum is 0 when both reads fail, and the empty frame list shows neither sent anything.
       return c.ReadMemory(buf, 2, 0xFFFF) + c.ReadMemory(buf, 1, 0x10000);
     },
     0, {}},
    {"SettingsPastOffsets", [](CCommandChannel& c) { return c.WriteSettings(kData.data(), 2, 0xFFFF); },
     0, {}},
};

class ChannelLayoutTest : public ChannelTest, public ::testing::WithParamInterface<LayoutCase> {};

// Frames() holds every frame the firmware received since the fixture opened the channel, so the
// list covers the whole exchange of the one call.
TEST_P(ChannelLayoutTest, SendsTheseFramesAndAllAreWellFormed) {
  EXPECT_EQ(GetParam().call(channel_), GetParam().result);
  std::vector<FrameShape> sent;
  for (const SimFrameRecord& f : Frames()) sent.push_back({f.command, f.length, f.offset});
  EXPECT_EQ(sent, GetParam().frames);
  EXPECT_EQ(Violations(), 0u);  // checksum, zero fill, length and byte 7 of every frame
}

// Names each instance after its case, so a failure reports which primitive broke.
INSTANTIATE_TEST_SUITE_P(Primitives, ChannelLayoutTest, ::testing::ValuesIn(kLayoutCases),
                         [](const auto& test) { return test.param.name; });

// After the leading 0x04 come the command, a zero and then the command again, so with no payload
// the checksum byte equals the command byte.
TEST_F(ChannelTest, ChecksumBytesOfEmptyFrames) {
  channel_.EndSession();
  channel_.CheckLink();
  const std::vector<SimFrameRecord> frames = Frames();
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(std::vector<uint8_t>(frames[0].raw.begin(), frames[0].raw.begin() + 4),
            (std::vector<uint8_t>{0x04, 0x02, 0x00, 0x02}));
  EXPECT_EQ(std::vector<uint8_t>(frames[1].raw.begin(), frames[1].raw.begin() + 4),
            (std::vector<uint8_t>{0x04, 0xAA, 0x00, 0xAA}));
}

// 100 bytes written at settings offset 44 must read back equal and sit in the firmware's settings
// memory from byte 44; the device info must unpack byte 5 as the key count and the 32-bit word as
// the version.
TEST_F(ChannelTest, WrittenBytesReadBackAndDeviceInfoIsUnpacked) {
  const std::vector<uint8_t> block = Sequence(100, 7);
  ASSERT_EQ(channel_.WriteSettings(block.data(), block.size(), 44), 1);
  std::vector<uint8_t> back(block.size());
  ASSERT_EQ(channel_.ReadSettings(back.data(), back.size(), 44), 1);
  EXPECT_EQ(back, block);
  EXPECT_TRUE(std::equal(block.begin(), block.end(), Memory(MemoryRegion::Settings).begin() + 44));

  DeviceInfoRecord info;
  ASSERT_EQ(channel_.ReadDeviceInfo(info), 1);
  EXPECT_EQ(info.bytes[5], kKeyboardKeyCount);
  EXPECT_EQ(info.word32, kKeyboardVersion);
}

// 513 is refused and leaves the size at 99; 512 is the largest accepted.
TEST_F(ChannelTest, BlockSizeLimit) {
  EXPECT_TRUE(channel_.SetBlockSize(99));
  EXPECT_FALSE(channel_.SetBlockSize(513));
  EXPECT_EQ(channel_.BlockSize(), 99);
  EXPECT_TRUE(channel_.SetBlockSize(512));
  EXPECT_EQ(channel_.BlockSize(), 512);
}

// With the channel marked closed every call returns 0 and no frame reaches the firmware, although
// the interface underneath is still open.
TEST_F(ChannelTest, ClosedChannelSendsNothing) {
  channel_.SetOpen(false);
  uint8_t reply[64];
  EXPECT_EQ(channel_.Transact(kData.data(), 64, reply, 64, nullptr), 0);
  EXPECT_EQ(channel_.BeginSession(), 0);
  EXPECT_EQ(channel_.SendLedFrame(kData.data(), 10), 0);
  EXPECT_TRUE(Frames().empty());
}

// A reply counts only when it names the request's command; a second mismatch fails.
struct StaleCase {
  bool slow;
  uint32_t staleReplies;
  int result;
};

class ChannelStaleTest : public ChannelTest, public ::testing::WithParamInterface<StaleCase> {};

// Either way the channel makes exactly one write and two reads, so it never reads a third time,
// and each transfer uses 5000 ms in slow mode and 1000 ms otherwise.
TEST_P(ChannelStaleTest, ReadsOnceMoreAtMostWithTheModesTimeout) {
  const StaleCase& c = GetParam();
  channel_.SetSlowMode(c.slow);
  Inject({SimFault::StaleReply, frame::kBeginSession, 0, 1, c.staleReplies});
  EXPECT_EQ(channel_.BeginSession(), c.result);
  const uint32_t timeout = c.slow ? 5000 : 1000;
  const std::vector<SimTransfer> transfers = CommandTransfers();
  ASSERT_EQ(transfers.size(), 3u);  // one write, two reads
  EXPECT_TRUE(transfers[0].write);
  for (const SimTransfer& t : transfers) EXPECT_EQ(t.timeoutMs, timeout);
}

INSTANTIATE_TEST_SUITE_P(Replies, ChannelStaleTest,
                         ::testing::Values(StaleCase{false, 1, 1}, StaleCase{true, 1, 1},
                                           StaleCase{false, 2, 0}, StaleCase{true, 2, 0}));

struct StatusCase {
  SimFault fault;
  int result;
};

class ChannelStatusTest : public ChannelTest, public ::testing::WithParamInterface<StatusCase> {};

// 150 macro bytes need three chunks of at most 56; the fault hits the second, so only two frames
// go out, with -102 for a failed status, -103 for a refused one and 0 for no reply.
TEST_P(ChannelStatusTest, DeviceErrorStopsTheChunks) {
  Inject({GetParam().fault, frame::kWriteMacroMemory, 1, 1, 0});
  EXPECT_EQ(channel_.WriteMacroMemory(kData.data(), 150), GetParam().result);
  EXPECT_EQ(Frames().size(), 2u);  // the third chunk is not sent
}

INSTANTIATE_TEST_SUITE_P(Status, ChannelStatusTest,
                         ::testing::Values(StatusCase{SimFault::StatusFailed, -102},
                                           StatusCase{SimFault::StatusRefused, -103},
                                           StatusCase{SimFault::NoReply, 0}));

struct LinkCase {
  std::optional<SimFault> fault;
  bool up;
};

class ChannelLinkTest : public ChannelTest, public ::testing::WithParamInterface<LinkCase> {};

// A healthy reply gives true; a link-down reply, either status error or no reply gives false.
TEST_P(ChannelLinkTest, LinkIsUpOnlyWithByte8Set) {
  if (GetParam().fault) Inject({*GetParam().fault, frame::kCheckLink, 0, 1, 0});
  EXPECT_EQ(channel_.CheckLink(), GetParam().up);
}

INSTANTIATE_TEST_SUITE_P(Link, ChannelLinkTest,
                         ::testing::Values(LinkCase{std::nullopt, true},
                                           LinkCase{SimFault::LinkDown, false},
                                           LinkCase{SimFault::StatusFailed, false},
                                           LinkCase{SimFault::StatusRefused, false},
                                           LinkCase{SimFault::NoReply, false}));

// The read at offset 0 times out because its reply comes 1500 ms late; after 1000 more virtual ms
// that reply is waiting when the read at offset 8 starts, and 0x48 (0x40+8) shows the channel
// passed over it and took the reply for offset 8.
TEST_F(ChannelTest, LateReplyIsNotTakenForTheNextRequest) {
  SetMemory(MemoryRegion::Status, Sequence(64, 0x40));
  Inject({SimFault::LateReply, frame::kReadMemory, 0, 1, 1500});
  uint8_t bytes[4] = {};
  EXPECT_EQ(channel_.ReadMemory(bytes, 4, 0), 0);
  backend_->AdvanceClock(1000);  // the late reply has arrived by the next request
  ASSERT_EQ(channel_.ReadMemory(bytes, 4, 8), 1);
  EXPECT_EQ(bytes[0], 0x48);
}

// The first read succeeds from a full reply; the second reply is then cut to 20 bytes.
TEST_F(ChannelTest, ShortReplyNeverYieldsStaleBytes) {
  SetMemory(MemoryRegion::Settings, Sequence(64, 0x80));
  std::vector<uint8_t> bytes(40, 0xEE);
  ASSERT_EQ(channel_.ReadSettings(bytes.data(), bytes.size(), 0), 1);
  Inject({SimFault::ShortReply, frame::kReadSettings, 0, 1, 20});
  std::fill(bytes.begin(), bytes.end(), 0xEE);
  const int result = channel_.ReadSettings(bytes.data(), bytes.size(), 0);
  // Either the read fails or the bytes the reply did not carry read as zero.
  if (result == 1) {
    // From byte 12 on, the bytes must be zero, neither left from the earlier read nor the 0xEE
    // fill.
    EXPECT_TRUE(std::all_of(bytes.begin() + 12, bytes.end(), [](uint8_t b) { return b == 0; }));
  } else {
    // On failure the buffer is left untouched.
    EXPECT_TRUE(std::all_of(bytes.begin() + 12, bytes.end(), [](uint8_t b) { return b == 0xEE; }));
  }
}

// The unplug fault strikes at the second chunk, the write returns 0, and the following command
// reports -1.
TEST_F(ChannelTest, UnplugDuringAWriteFailsItAndTheNextWrite) {
  Inject({SimFault::Unplug, frame::kWriteSettings, 1, 1, 0});
  EXPECT_EQ(channel_.WriteSettings(kData.data(), 100, 0), 0);
  EXPECT_EQ(channel_.BeginSession(), -1);
}

// The observer sends a 100-byte LED frame while BeginSession is on the wire; the call still
// returns 1, but its chunks are dropped and logged.
TEST_F(ChannelTest, LedChunksAreDroppedWhileACommandRunsAndSkippedInSlowMode) {
  int ledResult = -999;
  device_->SetFrameObserver([&](const SimFrameRecord& f) {
    if (f.command == frame::kBeginSession) ledResult = channel_.SendLedFrame(kData.data(), 100);
  });
  SetDebugLogEnabled(true);
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(channel_.BeginSession(), 1);
  const std::string log = ::testing::internal::GetCapturedStderr();
  SetDebugLogEnabled(false);
  EXPECT_EQ(ledResult, 1);
  // Counts the drop message in the captured debug log; 100 bytes make two chunks of at most 56.
  size_t drops = 0;
  for (size_t at = log.find("放弃灯光数据"); at != std::string::npos;
       at = log.find("放弃灯光数据", at + 1)) {
    ++drops;
  }
  EXPECT_EQ(drops, 2u);  // one per chunk
  EXPECT_NE(log.find("命令"), std::string::npos);
  EXPECT_NE(log.find("返回"), std::string::npos);

  device_->SetFrameObserver(nullptr);
  // In slow mode SendLedFrame returns 1 yet sends nothing.
  channel_.SetSlowMode(true);
  EXPECT_EQ(channel_.SendLedFrame(kData.data(), 100), 1);
  EXPECT_EQ(Frames().size(), 1u);  // the session frame only
}

TEST_F(ChannelTest, BusyLastsUntilTheLastTransactionEnds) {
  // While the first command is on the wire, a second thread starts one and waits for the
  // device; when the first ends, the second must still count as busy.
  std::thread second;
  bool busyDuringSecond = false;
  device_->SetFrameObserver([&](const SimFrameRecord& f) {
    if (f.command == frame::kBeginSession) {
      // The second thread starts inside the first transaction and the sleep lets it block waiting
      // for the device, so its transaction is pending when BeginSession ends.
      second = std::thread([&] { channel_.WriteKeyLightBlock(kData.data(), 10, 0, 512); });
      std::this_thread::sleep_for(std::chrono::milliseconds(20));  // let it wait for the device
    } else if (f.command == frame::kWriteKeyLightBlock) {
      // Read while the second command's frame is handled, after the first transaction has ended.
      busyDuringSecond = channel_.IsBusy();
    }
  });
  EXPECT_EQ(channel_.BeginSession(), 1);
  second.join();
  EXPECT_TRUE(busyDuringSecond);
  // Once both transactions end, the channel is idle again.
  EXPECT_FALSE(channel_.IsBusy());
}

}  // namespace
}  // namespace whz
