#pragma once
// The firmware of a simulated device: checks every request frame of the command protocol,
// answers it from flat memory images, records what it received, makes event reports, and
// injects faults on request. Plain and deterministic: no threads, no clock, no locks.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "hid/command_frame.h"
#include "hid/device_memory.h"

namespace whz {

enum class SimFault : uint8_t {
  StatusFailed,   // reply status 0xFF, the request is not applied
  StatusRefused,  // reply status 0xFE, the request is not applied
  NoReply,        // the request is applied, no reply is sent
  LateReply,      // the reply comes param ms late
  StaleReply,     // param (default 1) replies naming another command come before the real one
  ShortReply,     // only the first param bytes of the reply arrive
  Unplug,         // the device vanishes after taking the request, without a reply
  LinkDown,       // CheckLink answers payload byte 0 = 0 instead of 0xFF
};

inline constexpr uint8_t kAnyCommand = 0;
inline constexpr uint32_t kForever = 0xFFFFFFFFu;

struct SimFaultRule {
  SimFault fault = SimFault::NoReply;
  uint8_t command = kAnyCommand;
  uint32_t skip = 0;   // frames of that command that pass untouched before the fault applies
  uint32_t count = 1;  // frames it applies to (kForever: every one)
  uint32_t param = 0;
};

// Bits of SimFrameRecord::violations.
enum SimViolation : uint8_t {
  kViolationReportId = 1 << 0,      // byte 0 is not 4
  kViolationChecksum = 1 << 1,      // bytes 1..2 are not the sum of bytes 3..63
  kViolationLength = 1 << 2,        // payload length above 56
  kViolationStatusByte = 1 << 3,    // byte 7 is not 0
  kViolationFill = 1 << 4,          // a non-zero byte after the payload
  kViolationReportLength = 1 << 5,  // the output report is not 64 bytes
  kViolationCommand = 1 << 6,       // a command this device does not take (refusedCommands)
};

struct SimFrameRecord {
  frame::Bytes raw{};
  uint8_t command = 0;
  uint8_t length = 0;
  uint16_t offset = 0;
  uint8_t violations = 0;

  bool Valid() const { return violations == 0; }
  std::span<const uint8_t> Payload() const {
    return {raw.data() + frame::kPayloadAt, length <= frame::kMaxPayload ? length : size_t{0}};
  }
};

// One input report and how long after the request it arrives.
struct SimReport {
  std::array<uint8_t, frame::kSize> bytes{};
  uint8_t length = 0;
  uint32_t delayMs = 0;
};

struct SimResponse {
  SimFrameRecord request;
  std::array<SimReport, 3> replies;
  uint8_t replyCount = 0;
  bool unplug = false;
};

struct SimFirmwareConfig {
  DeviceMemoryLayout layout;
  // Factory contents per memory (indexed by MemoryRegion); shorter contents are zero-filled.
  std::array<std::vector<uint8_t>, kMemoryRegionCount> factory;
  uint8_t eventReportId = 0;  // report ID of the event collection's input report
  uint32_t answerDelayMs = 0;  // added to every reply, e.g. 1 for a full-speed USB frame
  // Commands the device does not take on its command interface (the headset's LEDs take
  // output reports, never framed LED data): flagged as a violation and refused (status 0xFF).
  std::vector<uint8_t> refusedCommands;
  // A battery in status bytes 0 (level) and 1 (0 on battery, 1 charging, 2 full) that moves
  // one percent at every status read (before the answer): up while charging, down otherwise.
  bool battery = false;
};

// Status bytes of a battery.
inline constexpr size_t kSimBatteryLevelAt = 0;
inline constexpr size_t kSimChargeStateAt = 1;
enum SimChargeState : uint8_t { kSimOnBattery = 0, kSimCharging = 1, kSimCharged = 2 };

class SimFirmware {
 public:
  explicit SimFirmware(const SimFirmwareConfig& config);

  // Takes one output report of the command collection; returns the replies it sends.
  SimResponse HandleRequest(const uint8_t* report, size_t length);
  // Records and counts a request frame without answering it (a receiver passing a frame on
  // to its mouse); returns the record.
  SimFrameRecord Record(const uint8_t* report, size_t length);
  // The wireless link of a receiver: while down, CheckLink answers payload byte 0 = 0.
  void SetLinkUp(bool up) { linkUp_ = up; }
  // Charging (the cable is in) for a firmware with a battery.
  void SetCharging(bool on) { charging_ = on; }
  bool LinkUp() const { return linkUp_; }
  // Takes one LED output report of the headset into the LED image (LedFrame memory); false,
  // and counted as a violation, when its length, target or block code is not the headset's.
  bool HandleLedReport(const uint8_t* report, size_t length);
  uint32_t LedReportCount() const { return ledReportCount_; }
  // Every LED output report received while recording is on, in order.
  const std::vector<std::vector<uint8_t>>& LedReports() const { return ledReports_; }
  // The event collection's input report that carries usage (a Consumer Control usage).
  SimReport EventReport(uint16_t usage) const;

  std::vector<uint8_t>& Memory(MemoryRegion region) { return memory_[Index(region)]; }
  const std::vector<uint8_t>& Memory(MemoryRegion region) const { return memory_[Index(region)]; }
  const SimFirmwareConfig& Config() const { return config_; }

  void InjectFault(const SimFaultRule& rule) { faults_.push_back(rule); }
  void ClearFaults() { faults_.clear(); }
  void SetAnswerDelay(uint32_t ms) { config_.answerDelayMs = ms; }

  // Every frame received while recording is on (the default).
  void SetRecording(bool on) { recording_ = on; }
  const std::vector<SimFrameRecord>& Frames() const { return frames_; }
  void ClearFrames() {
    frames_.clear();
    ledReports_.clear();
  }
  // Frames that broke a framing rule, and frames received per command code.
  uint32_t ViolationCount() const { return violationCount_; }
  uint32_t CommandCount(uint8_t command) const { return commandCounts_[command]; }
  bool InSession() const { return inSession_; }

 private:
  static size_t Index(MemoryRegion region) { return static_cast<size_t>(region); }
  static SimFrameRecord Inspect(const uint8_t* report, size_t length);
  // The fault that applies to this frame, if any; consumes it.
  std::optional<SimFaultRule> TakeFault(uint8_t command);
  // Applies the request and returns the reply status; fills the read payload into reply.
  uint8_t Apply(const SimFrameRecord& request, SimReport& reply, bool linkDown);
  void StepBattery();

  SimFirmwareConfig config_;
  std::array<std::vector<uint8_t>, kMemoryRegionCount> memory_;
  std::vector<SimFaultRule> faults_;
  std::vector<SimFrameRecord> frames_;
  std::vector<std::vector<uint8_t>> ledReports_;
  std::array<uint32_t, 256> commandCounts_{};
  uint32_t violationCount_ = 0;
  uint32_t ledReportCount_ = 0;
  bool recording_ = true;
  bool inSession_ = false;
  bool linkUp_ = true;
  bool charging_ = false;
};

}  // namespace whz
