#pragma once
// LightRouteActions: the lighting panel's handlers. Each reads its control on the selected
// device's lighting panel, changes the record of the panel's tab (main, logo or strip) and
// runs the device's edit sequence: the record to the device and its profile, the profile
// saved, the runtime lighting applied, the panel updated, the device written. Handlers that
// change the effect take the device out of its same-mode group first; a preset colour does
// not. The same-mode button copies the selected device's effect to every connected device and
// hands the common effect to the sync engine.

#include <optional>

#include "app/routing/route_table.h"
#include "devices/engine/light_sync.h"

namespace whz {

class COrvaneUSBDevice;
class CLightControlUI;
class IRouteHost;

// Language key of the notice shown when a device does not take a lighting change.
inline constexpr const char* kNoticeLightNotTaken = "light_setting_not_taken";

class LightRouteActions {
 public:
  explicit LightRouteActions(IRouteHost& host) : host_(host) {}

  // Runs a lighting operation of the routing table on device; false when it is not one or the
  // page has no lighting panel.
  bool Run(const route::Match& match, COrvaneUSBDevice& device);

  // A lighting change made outside the panel (a script): record becomes the record of tab
  // through the same edit sequence (the device leaves its same-mode group), and the page
  // shows it. The result of the device write (1 taken).
  int ApplyRecord(COrvaneUSBDevice& device, int tab, const LightSetting& record);

  // The same-mode sync from source; the common type it started (nullopt: the source's mode has
  // none, or its kind takes part in no sync, and nothing changed).
  std::optional<SyncType> SyncSameMode(COrvaneUSBDevice& source);

 private:
  // The edit sequence on the record of tab; change returns false to leave everything as it is.
  template <class Change, class After>
  void Edit(COrvaneUSBDevice& device, int tab, bool leavesSync, Change change, After after);
  int Write(COrvaneUSBDevice& device);
  void EditColourText(COrvaneUSBDevice& device, CLightControlUI& panel, int tab, int channel);
  // The keyboard's own lighting controls; false when device is no keyboard.
  bool RunKeyboard(const route::Match& match, COrvaneUSBDevice& device, CLightControlUI& panel);

  IRouteHost& host_;
  int lastWrite_ = 0;  // the result of the last device write
};

}  // namespace whz
