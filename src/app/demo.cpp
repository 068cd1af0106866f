#include "app/demo.h"

#include "hid/hid_backend.h"
#include "platform/audio/demo_session.h"
#include "profile/folders.h"
#include "sim/sim_backend.h"

namespace whz {

// The simulated devices' memories live beside the device folders of the user's data.
constexpr const char* kDemoMemoryFolder = "Demo";

void AttachDemoDevices() {
  AddHidBackend(MakeDemoBackend(UserDeviceFolder(kDemoMemoryFolder)));
  // The demo headset's sound devices, for this run only (unloaded when the program ends).
  static audio::DemoAudioSession audioSession;
  audioSession.Start();
}

}  // namespace whz
