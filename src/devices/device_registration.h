#pragma once
// Registers the device page classes with the skin builder, so that a device skin whose root
// is "OrvaneMouseDevice" (and so on) builds that page.

namespace whz {

void RegisterDeviceControls();

}  // namespace whz
