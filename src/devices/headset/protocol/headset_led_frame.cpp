/*
 * Builds the headset's LED reports from a frame: one report per kFrameOrder slot, each carrying
 * one colour channel for one block of LEDs.
 */
#include "devices/headset/protocol/headset_led_frame.h"

#include <algorithm>

namespace whz {

namespace hl = headset_led;

HeadsetLedReports BuildHeadsetLedReports(const LightFrame& frame) {
  HeadsetLedReports reports{};
  for (size_t n = 0; n < reports.size(); ++n) {
    const hl::ReportSlot slot = hl::kFrameOrder[n];
    HeadsetLedReport& report = reports[n];
    report[0] = hl::kReportId;
    report[hl::kTargetAt] = slot.target;
    report[hl::kBlockAt] = slot.block;
    const size_t first = hl::FirstLedOf(slot.block);
    // The last block may hold fewer LEDs; its unused data bytes stay zero from the
    // value-initialised reports.
    const size_t last = std::min(first + hl::kLedsPerBlock, hl::kFrameLeds);
    for (size_t led = first; led < last; ++led) {
      const uint8_t value = frame.bytes[led * 3 + hl::ChannelOf(slot.block)];
      report[hl::kDataAt + led - first] = std::min(value, hl::kMaxChannel);
    }
  }
  return reports;
}

}  // namespace whz
