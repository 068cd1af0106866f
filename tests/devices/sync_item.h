#pragma once
// Stands in for a device's selector item: records the timers it is given and, when a page is
// set, runs the page's sync request when that timer fires.

#include <cstdint>
#include <vector>

#include "devices/engine/device_protocol.h"
#include "devices/orvane_usb_device.h"
#include "ui/basic_controls.h"
#include "ui/paint_manager.h"

namespace whz::test {

class SyncItem : public CPlainControlUI {
 public:
  void DoEvent(TEventUI& event) override {
    if (event.Type != UIEVENT_TIMER) return;
    GetManager()->KillTimer(this, static_cast<uint32_t>(event.wParam));
    fired.push_back(static_cast<uint32_t>(event.wParam));
    if (event.wParam == device::kTimerSyncRequest && page != nullptr) page->OnDeviceSyncRequest();
  }
  COrvaneUSBDevice* page = nullptr;
  std::vector<uint32_t> fired;
};

}  // namespace whz::test
