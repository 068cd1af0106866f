/*
 * Builds one update-check row per entry of kModelTable and fills in each device row's version from
 * a discovery pass. A device row is marked present when a claimed interface sits in that row's
 * slot. The rows and presence flags then go to the shared update check, whose result is returned.
 */
#include "app/check_updates_command.h"

#include "app/list_command.h"
#include "hid/device_tables.h"
#include "net/startup_check.h"

namespace whz {
namespace {

// Copies the model row's fields in the order UpdateRowInput's initializer takes them.
UpdateRowInput RowInput(const ModelRow& m) {
  return {m.type, m.flag, m.versionNumber, m.brand, m.modelCode, m.model, m.name, m.versionText};
}

}  // namespace

int RunCheckUpdatesCommand(std::ostream& out, std::ostream& err) {
  const DiscoveryPass pass = RunDiscoveryPass();
  std::vector<UpdateRowInput> rows;
  std::vector<bool> present;
  for (size_t i = 0; i < kModelTable.size(); ++i) {
    rows.push_back(RowInput(kModelTable[i]));
    present.push_back(false);
    // Model rows before the application's stand for the device kinds in selector order.
    if (i >= kDeviceKindTable.size() || kModelTable[i].type == 0) continue;
    // The same index i reads kModelTable and kDeviceKindTable, so for device rows the two tables
    // must stay in the same order.
    const DeviceKindRow& kind = kDeviceKindTable[i];
    const int slot = FindInterfaceRow(kind.vid, kind.pid, kind.kind, kind.role);
    for (const auto& entry : pass.probes) {
      const ProbeResult& r = entry.second;
      // Only claimed probes count; if several probes claim the same slot, the last one's version
      // number is kept.
      if (r.outcome != ProbeResult::Outcome::Claimed || r.slot != slot) continue;
      rows.back().versionNumber = r.attributes.versionNumber;
      present.back() = true;
    }
  }
  return RunUpdateCheckCommand(rows, present, out, err);
}

}  // namespace whz
