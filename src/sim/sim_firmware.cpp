/*
 * Implements the simulated firmware's request path. HandleRequest inspects a raw output report
 * into a SimFrameRecord with violation bits, counts it and, while recording, stores it. It then
 * takes at most one matching fault rule and either applies the command to the flat memory images
 * or puts a failure status in its place, and shapes the replies according to the fault. Record
 * does the same inspection and bookkeeping without answering, and HandleLedReport writes headset
 * LED reports into the LedFrame image. The constructor builds the memory images once; the battery
 * moves only when status memory is read.
 */
#include "sim/sim_firmware.h"

#include <algorithm>
#include <cstring>

#include "hid/headset_led_report.h"

namespace whz {
namespace {

// The command code a stale reply names: anything but the command being answered.
uint8_t OtherCommand(uint8_t command) {
  // A request for kSendLedFrame gets kBeginSession here, and every other request gets
  // kSendLedFrame.
  return command == frame::kSendLedFrame ? frame::kBeginSession : frame::kSendLedFrame;
}

// The reply echoes the request's command, length and little-endian offset so the host can match
// it: offset 0x0123 gives low byte 0x23 and high byte 0x01. Status and payload are left zero for
// the caller to fill.
SimReport ReplyHeader(const SimFrameRecord& request) {
  SimReport reply;
  reply.length = frame::kSize;
  reply.bytes[frame::kReportIdAt] = frame::kReportId;
  reply.bytes[frame::kCommandAt] = request.command;
  reply.bytes[frame::kLengthAt] = request.length;
  reply.bytes[frame::kOffsetLowAt] = static_cast<uint8_t>(request.offset);
  reply.bytes[frame::kOffsetHighAt] = static_cast<uint8_t>(request.offset >> 8);
  return reply;
}

}  // namespace

// Each region is sized by the layout and zero-filled, then overlaid with its factory bytes.
// Factory data longer than the region is cut to the region's size; shorter data leaves the tail
// zero.
SimFirmware::SimFirmware(const SimFirmwareConfig& config) : config_(config) {
  for (size_t i = 0; i < kMemoryRegionCount; ++i) {
    memory_[i].assign(config_.layout.size[i], 0);
    const std::vector<uint8_t>& factory = config_.factory[i];
    std::copy_n(factory.begin(), std::min(factory.size(), memory_[i].size()), memory_[i].begin());
  }
  frames_.reserve(256);
}

// At most kSize bytes are copied, so a short report leaves the rest of raw zero and also sets the
// report-length bit. The bits are independent, so one frame can carry several.
SimFrameRecord SimFirmware::Inspect(const uint8_t* report, size_t length) {
  SimFrameRecord record;
  std::memcpy(record.raw.data(), report, std::min(length, frame::kSize));
  const frame::Bytes& raw = record.raw;
  record.command = raw[frame::kCommandAt];
  record.length = raw[frame::kLengthAt];
  record.offset = frame::Offset(raw.data());

  uint8_t violations = 0;
  if (length != frame::kSize) violations |= kViolationReportLength;
  if (raw[frame::kReportIdAt] != frame::kReportId) violations |= kViolationReportId;
  const uint16_t sum = frame::Checksum(raw.data());
  if (raw[frame::kChecksumLowAt] != (sum & 0xFF) || raw[frame::kChecksumHighAt] != (sum >> 8)) {
    violations |= kViolationChecksum;
  }
  if (record.length > frame::kMaxPayload) violations |= kViolationLength;
  if (raw[frame::kStatusAt] != 0) violations |= kViolationStatusByte;
  // The fill check starts after the declared payload, capped at kMaxPayload so an oversized length
  // still checks from the end of the largest payload. For example, length 10 checks from
  // kPayloadAt + 10 onward.
  const size_t fillFrom = frame::kPayloadAt + std::min<size_t>(record.length, frame::kMaxPayload);
  if (std::any_of(raw.begin() + fillFrom, raw.end(), [](uint8_t b) { return b != 0; })) {
    violations |= kViolationFill;
  }
  record.violations = violations;
  return record;
}

// Rules are tried in injection order, and the first one matching the command (or kAnyCommand)
// decides. While its skip is positive, the frame passes, skip drops by one and no later rule is
// consulted. Otherwise a copy is returned and count drops, and the rule is erased at zero unless
// its count is kForever. Example: skip 2, count 1 lets two frames through, faults the third, then
// is gone.
std::optional<SimFaultRule> SimFirmware::TakeFault(uint8_t command) {
  for (auto it = faults_.begin(); it != faults_.end(); ++it) {
    if (it->command != kAnyCommand && it->command != command) continue;
    if (it->skip > 0) {
      --it->skip;
      return std::nullopt;
    }
    const SimFaultRule rule = *it;
    // The rule is copied before erase because erase invalidates the iterator.
    if (it->count != kForever && --it->count == 0) faults_.erase(it);
    return rule;
  }
  return std::nullopt;
}

// Session and notify commands answer success with no payload. CheckLink reports kLinkUp only when
// neither the LinkDown fault nor SetLinkUp(false) is in effect. Other commands go through
// MemoryOf. An unknown command, or a range past the region, fails before any byte moves.
uint8_t SimFirmware::Apply(const SimFrameRecord& request, SimReport& reply, bool linkDown) {
  switch (request.command) {
    case frame::kBeginSession:
      inSession_ = true;
      return 0;
    case frame::kEndSession:
      inSession_ = false;
      return 0;
    case frame::kNotifyLightControl:
      return 0;
    case frame::kCheckLink:
      reply.bytes[frame::kPayloadAt] = linkDown || !linkUp_ ? 0 : frame::kLinkUp;
      return 0;
    default:
      break;
  }
  const std::optional<CommandMemory> target = MemoryOf(request.command);
  if (!target) return frame::kStatusFailed;
  std::vector<uint8_t>& memory = Memory(target->region);
  // Example: offset 1000 plus length 56 against a 1024-byte region gives 1056 > 1024, which fails.
  if (size_t{request.offset} + request.length > memory.size()) return frame::kStatusFailed;
  uint8_t* place = memory.data() + request.offset;
  if (target->access == MemoryAccess::Write) {
    std::memcpy(place, request.raw.data() + frame::kPayloadAt, request.length);
  } else {
    // The battery steps before the copy, so the read already returns the moved level.
    if (target->region == MemoryRegion::Status && config_.battery) StepBattery();
    std::memcpy(reply.bytes.data() + frame::kPayloadAt, place, request.length);
  }
  return 0;
}

// The level is clamped to 0..100. Charging from 99 gives 100 and kSimCharged. Discharging from a
// stored 120 gives 99, and at 0 it stays 0.
void SimFirmware::StepBattery() {
  std::vector<uint8_t>& status = Memory(MemoryRegion::Status);
  if (status.size() <= kSimChargeStateAt) return;
  uint8_t& level = status[kSimBatteryLevelAt];
  if (charging_) {
    level = static_cast<uint8_t>(std::min(100, level + 1));
    status[kSimChargeStateAt] = level >= 100 ? kSimCharged : kSimCharging;
  } else {
    level = static_cast<uint8_t>(std::max(0, std::min(100, int{level}) - 1));
    status[kSimChargeStateAt] = kSimOnBattery;
  }
}

// Refused commands are marked before counting, so they count as violations and get kStatusFailed
// like malformed frames. Every frame is counted and recorded, including frames a fault later
// drops.
SimResponse SimFirmware::HandleRequest(const uint8_t* report, size_t length) {
  SimResponse response;
  response.request = Inspect(report, length);
  const std::vector<uint8_t>& refused = config_.refusedCommands;
  if (std::find(refused.begin(), refused.end(), response.request.command) != refused.end()) {
    response.request.violations |= kViolationCommand;
  }
  const SimFrameRecord& request = response.request;
  ++commandCounts_[request.command];
  if (!request.Valid()) ++violationCount_;
  if (recording_) frames_.push_back(request);

  const std::optional<SimFaultRule> fault = TakeFault(request.command);
  auto is = [&fault](SimFault kind) { return fault && fault->fault == kind; };
  // Unplug returns before any reply or memory change, with replyCount still 0.
  if (is(SimFault::Unplug)) {
    response.unplug = true;
    return response;
  }

  SimReport reply = ReplyHeader(request);
  reply.delayMs = config_.answerDelayMs;
  uint8_t& status = reply.bytes[frame::kStatusAt];
  // The failure statuses take the place of Apply, so these frames never touch memory or the
  // session flag.
  if (!request.Valid() || is(SimFault::StatusFailed)) {
    status = frame::kStatusFailed;
  } else if (is(SimFault::StatusRefused)) {
    status = frame::kStatusRefused;
  } else {
    status = Apply(request, reply, is(SimFault::LinkDown));
  }

  // NoReply returns after Apply, so the memory change is made but replyCount stays 0.
  if (is(SimFault::NoReply)) return response;
  if (is(SimFault::StaleReply)) {
    // Stale copies are the real reply with another command code, clamped to leave the last of the
    // three slots for the real reply. A param of 0 or 1 gives one stale reply; a param of 5 gives
    // two.
    const uint32_t stale =
        std::clamp<uint32_t>(fault->param, 1, static_cast<uint32_t>(response.replies.size() - 1));
    for (uint32_t i = 0; i < stale; ++i) {
      SimReport& old = response.replies[response.replyCount++];
      old = reply;
      old.bytes[frame::kCommandAt] = OtherCommand(request.command);
    }
  }
  if (is(SimFault::LateReply)) reply.delayMs += fault->param;
  if (is(SimFault::ShortReply)) {
    // The length is capped at kSize, and a param of 0 gives a zero-length reply.
    reply.length = static_cast<uint8_t>(std::min<uint32_t>(fault->param, frame::kSize));
  }
  response.replies[response.replyCount++] = reply;
  return response;
}

// Record does the same bookkeeping as HandleRequest, but it skips the refusedCommands check and
// consumes no fault rule.
SimFrameRecord SimFirmware::Record(const uint8_t* report, size_t length) {
  const SimFrameRecord request = Inspect(report, length);
  ++commandCounts_[request.command];
  if (!request.Valid()) ++violationCount_;
  if (recording_) frames_.push_back(request);
  return request;
}

// Reports are counted and recorded before any check, so rejected ones still appear in
// LedReportCount and LedReports. A wrong length gives -1 without reading the target or block
// bytes.
bool SimFirmware::HandleLedReport(const uint8_t* report, size_t length) {
  ++ledReportCount_;
  if (recording_) ledReports_.emplace_back(report, report + length);
  const int at = length == headset_led::kReportSize
                     ? headset_led::ImageOffset(report[headset_led::kTargetAt],
                                                report[headset_led::kBlockAt])
                     : -1;
  std::vector<uint8_t>& image = Memory(MemoryRegion::LedFrame);
  if (at < 0 || at + headset_led::kLedsPerBlock > image.size()) {
    ++violationCount_;
    return false;
  }
  // The bytes are copied before the channel check, so an over-range colour still lands in the
  // image but returns false and counts a violation.
  std::memcpy(image.data() + at, report + headset_led::kDataAt, headset_led::kLedsPerBlock);
  // The headset takes colour bytes up to kMaxChannel only.
  const uint8_t* data = report + headset_led::kDataAt;
  if (std::any_of(data, data + headset_led::kLedsPerBlock,
                  [](uint8_t b) { return b > headset_led::kMaxChannel; })) {
    ++violationCount_;
    return false;
  }
  return true;
}

// Three bytes: the configured report ID, then the usage little-endian. Usage 0x402 gives 0x02,
// 0x04.
SimReport SimFirmware::EventReport(uint16_t usage) const {
  SimReport report;
  report.bytes[0] = config_.eventReportId;
  report.bytes[1] = static_cast<uint8_t>(usage);
  report.bytes[2] = static_cast<uint8_t>(usage >> 8);
  report.length = 3;
  return report;
}

}  // namespace whz
