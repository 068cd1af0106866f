/*
 * Exercises the simulated firmware's request handling. Request builds a framed command, and
 * FirmwareTest feeds it to a keyboard-model firmware and returns the SimResponse. The validation
 * cases each spoil a valid write frame in one way. They expect the matching violation bit, a
 * failed status reply and settings memory left untouched. The fault cases inject one fault and
 * check the reply count, status, delay and length, and whether the write reached memory. Other
 * tests cover reads from memory, range and unknown-command refusals, link-down and event reports,
 * and the headset's checks on its LED output reports.
 */
#include "sim/sim_firmware.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "hid/headset_led_report.h"
#include "sim/sim_devices.h"

namespace whz {
namespace {

// With a payload, the payload's size goes into the frame as the length. With none, readLength is
// passed instead, so Request(kReadSettings, 41, {}, 2) asks for two bytes from offset 41.
frame::Bytes Request(uint8_t command, uint16_t offset, std::vector<uint8_t> payload,
                     uint8_t readLength = 0) {
  frame::Bytes bytes;
  frame::BuildRequest(bytes, command, offset, payload.empty() ? nullptr : payload.data(),
                      payload.empty() ? readLength : payload.size());
  return bytes;
}

class FirmwareTest : public ::testing::Test {
 protected:
  // A length below frame::kSize hands the firmware a shortened report, which is how the
  // ShortReport case is driven.
  SimResponse Send(const frame::Bytes& bytes, size_t length = frame::kSize) {
    return firmware_.HandleRequest(bytes.data(), length);
  }
  // Each test gets a fresh firmware built from the keyboard model, so frame logs, violation counts
  // and memory start from the factory state.
  SimFirmware firmware_{KeyboardModel().firmware};
};

// spoil mutates an otherwise valid frame. violation holds the bit or bits that must be set, and
// length is the byte count handed to the firmware.
struct BadFrameCase {
  std::string name;
  std::function<void(frame::Bytes&)> spoil;
  uint8_t violation;
  size_t length = frame::kSize;
};

class FirmwareValidationTest : public FirmwareTest,
                               public ::testing::WithParamInterface<BadFrameCase> {};

TEST_P(FirmwareValidationTest, FlagsAndRejectsTheFrame) {
  frame::Bytes bytes = Request(frame::kWriteSettings, 0, {1, 2, 3});
  GetParam().spoil(bytes);
  const SimResponse response = Send(bytes, GetParam().length);
  // Masked so that only the expected bits have to be present; any further flags the spoil raises
  // do not fail the case.
  EXPECT_EQ(response.request.violations & GetParam().violation, GetParam().violation);
  // The count is per flagged frame, so UnsummedFill, which sets two bits, still counts once.
  EXPECT_EQ(firmware_.ViolationCount(), 1u);
  ASSERT_EQ(response.replyCount, 1);
  EXPECT_EQ(response.replies[0].bytes[frame::kStatusAt], frame::kStatusFailed);
  // The spoiled frame carried {1, 2, 3} at offset 0, so a zero here shows the write was refused as
  // a whole.
  EXPECT_EQ(firmware_.Memory(MemoryRegion::Settings)[0], 0);  // not applied
}

// Recomputes the checksum after a spoil so that only the intended violation is flagged; the sum is
// stored low byte first in bytes 1 and 2.
void Resum(frame::Bytes& b) {
  const uint16_t sum = frame::Checksum(b.data());
  b[1] = static_cast<uint8_t>(sum);
  b[2] = static_cast<uint8_t>(sum >> 8);
}

// Checksum and UnsummedFill skip Resum, so their checksum no longer matches; UnsummedFill
// therefore expects both the fill and checksum bits. ShortReport changes no byte and only sends 63
// bytes.
INSTANTIATE_TEST_SUITE_P(
    Frames, FirmwareValidationTest,
    ::testing::Values(
        BadFrameCase{"ReportId", [](frame::Bytes& b) { b[0] = 5; }, kViolationReportId},
        BadFrameCase{"Checksum", [](frame::Bytes& b) { b[1] ^= 1; }, kViolationChecksum},
        BadFrameCase{"DirtyFill", [](frame::Bytes& b) { b[40] = 9; Resum(b); }, kViolationFill},
        BadFrameCase{"UnsummedFill", [](frame::Bytes& b) { b[63] = 9; },
                     kViolationFill | kViolationChecksum},
        BadFrameCase{"Length57", [](frame::Bytes& b) { b[4] = 57; Resum(b); }, kViolationLength},
        BadFrameCase{"StatusByte", [](frame::Bytes& b) { b[7] = 1; Resum(b); },
                     kViolationStatusByte},
        BadFrameCase{"ShortReport", [](frame::Bytes&) {}, kViolationReportLength, 63}),
    [](const auto& test) { return test.param.name; });

TEST_F(FirmwareTest, AnswersFromMemoryAndRefusesOutOfRange) {
  SimResponse write = Send(Request(frame::kWriteSettings, 40, {9, 8, 7}));
  EXPECT_TRUE(write.request.Valid());
  ASSERT_EQ(write.replyCount, 1);
  EXPECT_EQ(write.replies[0].bytes[frame::kStatusAt], 0);

  // The write above put 9, 8, 7 at offsets 40 to 42, so reading two bytes from 41 must return 8
  // then 7.
  const SimReport read = Send(Request(frame::kReadSettings, 41, {}, 2)).replies[0];
  EXPECT_EQ(read.bytes[frame::kReportIdAt], frame::kReportId);
  EXPECT_EQ(read.bytes[frame::kCommandAt], frame::kReadSettings);
  EXPECT_EQ(read.bytes[frame::kPayloadAt], 8);
  EXPECT_EQ(read.bytes[frame::kPayloadAt + 1], 7);

  const uint32_t end = kKeyboardMemory.SizeOf(MemoryRegion::Settings);
  // Reading two bytes from the last byte of the region would run one byte past its end, so the
  // read is refused.
  EXPECT_EQ(Send(Request(frame::kReadSettings, end - 1, {}, 2)).replies[0].bytes[frame::kStatusAt],
            frame::kStatusFailed);
  EXPECT_EQ(Send(Request(0x77, 0, {})).replies[0].bytes[frame::kStatusAt], frame::kStatusFailed);
  EXPECT_EQ(Send(Request(frame::kCheckLink, 0, {})).replies[0].bytes[frame::kPayloadAt],
            frame::kLinkUp);
  EXPECT_EQ(firmware_.ViolationCount(), 0u);
  // All five frames are logged, refused ones included: the write, both reads, the unknown command
  // 0x77 and the link check. The same goes for the read count of 2.
  EXPECT_EQ(firmware_.Frames().size(), 5u);
  EXPECT_EQ(firmware_.CommandCount(frame::kReadSettings), 2u);
}

// Each case names a fault and its parameter, then what the second write must produce.
struct FaultCase {
  SimFault fault;
  uint32_t param;
  uint8_t replies;
  uint8_t status;        // of the last reply
  uint32_t delayMs;      // of the last reply
  uint8_t length;        // of the last reply
  bool unplug;
  bool applied;          // the write reached memory
};

class FirmwareFaultTest : public FirmwareTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FirmwareFaultTest, SecondFrameOfTheCommandGetsTheFault) {
  const FaultCase& c = GetParam();
  // Per the comments below, the first matching write is skipped, the next one gets the fault, and
  // then the fault is used up.
  firmware_.InjectFault({c.fault, frame::kWriteSettings, 1, 1, c.param});
  const frame::Bytes first = Request(frame::kWriteSettings, 0, {1});
  EXPECT_EQ(Send(first).replyCount, 1);  // skipped

  const SimResponse hit = Send(Request(frame::kWriteSettings, 1, {2}));
  ASSERT_EQ(hit.replyCount, c.replies);
  EXPECT_EQ(hit.unplug, c.unplug);
  // Byte 1 holds the written 2 only when the write was applied; otherwise it keeps the factory
  // byte.
  EXPECT_EQ(firmware_.Memory(MemoryRegion::Settings)[1], c.applied ? 2 : KeyboardFactorySettings()[1]);
  if (c.replies > 0) {
    const SimReport& last = hit.replies[c.replies - 1];
    EXPECT_EQ(last.bytes[frame::kCommandAt], frame::kWriteSettings);
    EXPECT_EQ(last.bytes[frame::kStatusAt], c.status);
    EXPECT_EQ(last.delayMs, c.delayMs);
    EXPECT_EQ(last.length, c.length);
    // Every reply before the last one must come from another command; StaleReply with parameter 2
    // yields two such replies ahead of the write's own.
    for (uint8_t i = 0; i + 1 < c.replies; ++i) {
      EXPECT_NE(hit.replies[i].bytes[frame::kCommandAt], frame::kWriteSettings);
    }
  }
  // The fault applied once, so the same frame now gets its normal single reply.
  EXPECT_EQ(Send(first).replyCount, 1);  // used up
}

// StatusFailed and StatusRefused answer with 0xFF and 0xFE and drop the write. NoReply applies it
// silently. LateReply delays by its parameter, 1500 ms. ShortReply trims the reply to 20 bytes.
// Unplug answers nothing and drops the write.
INSTANTIATE_TEST_SUITE_P(
    Faults, FirmwareFaultTest,
    ::testing::Values(FaultCase{SimFault::StatusFailed, 0, 1, 0xFF, 0, 64, false, false},
                      FaultCase{SimFault::StatusRefused, 0, 1, 0xFE, 0, 64, false, false},
                      FaultCase{SimFault::NoReply, 0, 0, 0, 0, 0, false, true},
                      FaultCase{SimFault::LateReply, 1500, 1, 0, 1500, 64, false, true},
                      FaultCase{SimFault::StaleReply, 2, 3, 0, 0, 64, false, true},
                      FaultCase{SimFault::ShortReply, 20, 1, 0, 0, 20, false, true},
                      FaultCase{SimFault::Unplug, 0, 0, 0, 0, 0, true, false}));

TEST_F(FirmwareTest, LinkDownAndEventReport) {
  // kForever keeps the fault active, so each of the three checks reports a link payload of 0.
  firmware_.InjectFault({SimFault::LinkDown, frame::kCheckLink, 0, kForever, 0});
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Send(Request(frame::kCheckLink, 0, {})).replies[0].bytes[frame::kPayloadAt], 0);
  }
  // The report is three bytes long; bytes 1 and 2 carry 0x0401 low byte first.
  const SimReport event = firmware_.EventReport(0x0401);
  EXPECT_EQ(event.length, 3);
  EXPECT_EQ(event.bytes[0], 3);
  EXPECT_EQ(event.bytes[1], 0x01);
  EXPECT_EQ(event.bytes[2], 0x04);
}

// The headset's LEDs take 17-byte output reports; framed LED data (0x12), which the mouse
// and the pad take, is the wrong format on its command interface.
TEST(HeadsetFirmware, TakesLedReportsAndRefusesFramedLedData) {
  SimFirmware headset(HeadsetModel().firmware);
  const frame::Bytes framed = Request(frame::kSendLedFrame, 0, {200, 100, 50});
  const SimResponse refused = headset.HandleRequest(framed.data(), framed.size());
  // Exactly the command bit is set, so the frame is otherwise well formed; the pad below accepts
  // the very same bytes.
  EXPECT_EQ(refused.request.violations, kViolationCommand);
  EXPECT_EQ(refused.replies[0].bytes[frame::kStatusAt], frame::kStatusFailed);
  EXPECT_EQ(headset.ViolationCount(), 1u);
  EXPECT_EQ(headset.Memory(MemoryRegion::LedFrame)[0], 0) << "not applied";
  SimFirmware pad(MousePadModel().firmware);
  EXPECT_TRUE(pad.HandleRequest(framed.data(), framed.size()).request.Valid());

  struct Case {
    const char* name;
    std::vector<uint8_t> report;
    bool taken;
  };
  // A report the headset takes: the report id, bytes 1 and 2 as the target and block the cases
  // vary, and byte 4 at the highest allowed channel.
  std::vector<uint8_t> good(headset_led::kReportSize, 0);
  good[0] = headset_led::kReportId;
  good[1] = 0x44;
  good[2] = 0xAE;
  good[4] = headset_led::kMaxChannel;
  // Each variant breaks one rule: a channel one above the maximum, another target byte, another
  // block byte, or one byte too few.
  std::vector<uint8_t> bright = good, target = good, block = good, shorter = good;
  bright[5] = headset_led::kMaxChannel + 1;
  target[1] = 0x33;
  block[2] = 0xB0;
  shorter.pop_back();
  const Case cases[] = {{"good", good, true},        {"above 247", bright, false},
                        {"target", target, false},   {"block", block, false},
                        {"16 bytes", shorter, false}};
  // A fresh firmware per case keeps the violation count at 0 or 1. LedReports records every
  // report, refused or taken, so its size is 1 either way.
  for (const Case& c : cases) {
    SimFirmware fresh(HeadsetModel().firmware);
    EXPECT_EQ(fresh.HandleLedReport(c.report.data(), c.report.size()), c.taken) << c.name;
    EXPECT_EQ(fresh.ViolationCount(), c.taken ? 0u : 1u) << c.name;
    EXPECT_EQ(fresh.LedReports().size(), 1u) << c.name;
  }
  SimFirmware fresh(HeadsetModel().firmware);
  fresh.HandleLedReport(good.data(), good.size());
  // The taken report's channel value is written into LedFrame memory at the offset ImageOffset
  // gives for its target and block bytes.
  EXPECT_EQ(fresh.Memory(MemoryRegion::LedFrame)[static_cast<size_t>(headset_led::ImageOffset(0x44, 0xAE))],
            headset_led::kMaxChannel);
}

}  // namespace
}  // namespace whz
