#pragma once
// The headset's LED frame as it goes out: the twelve 17-byte output reports of
// hid/headset_led_report.h, built from a live LED frame (3 scaled bytes per LED), each colour
// byte limited to 247. Report bytes 11..16 are 0.

#include <array>

#include "devices/engine/light_frame.h"
#include "hid/headset_led_report.h"

namespace whz {

using HeadsetLedReport = std::array<uint8_t, headset_led::kReportSize>;
using HeadsetLedReports = std::array<HeadsetLedReport, headset_led::kReportsPerFrame>;

HeadsetLedReports BuildHeadsetLedReports(const LightFrame& frame);

}  // namespace whz
