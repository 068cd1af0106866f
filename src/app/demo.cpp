#include "app/demo.h"

#include <filesystem>
#include <iostream>

#include "common/log.h"
#include "hid/device_table_override.h"
#include "hid/hid_backend.h"
#include "platform/audio/demo_session.h"
#include "platform/os/paths.h"
#include "profile/folders.h"
#include "sim/sim_backend.h"

namespace whz {

// The simulated devices' memories live beside the device folders of the user's data.
constexpr const char* kDemoMemoryFolder = "Demo";

void AttachDemoDevices() {
  // The wireless mouse's cable and receiver are not in the shipped table: the demo adds its
  // rows as an override file would.
  DeviceTableRows rows;
  std::string why;
  if (ParseDeviceTableOverride(SimWirelessMouseTable(), rows, &why))
    AddDeviceTableRows(rows);
  else
    DebugLog("demo device table refused: %s", why.c_str());
  AddHidBackend(MakeDemoBackend(UserDeviceFolder(kDemoMemoryFolder)));
  // The demo headset's sound devices, for this run only (unloaded when the program ends).
  static audio::DemoAudioSession audioSession;
  audioSession.Start();
}

void LoadDeviceTableOverrideAtStart() {
  const std::string folder = ConfigFolder();
  if (folder.empty()) return;
  const std::string path = folder + kDeviceTableOverrideFile;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return;
  std::string why;
  if (LoadDeviceTableOverride(path, &why)) return;
  std::cerr << "whz04: the device table " << path << " is refused (" << why
            << "); the built-in device table is used.\n";
  DebugLog("device table %s refused: %s", path.c_str(), why.c_str());
}

}  // namespace whz
