#include "app/demo.h"

#include "hid/hid_backend.h"
#include "sim/sim_backend.h"

namespace whz {

void AttachDemoDevices() { AddHidBackend(MakeDemoBackend()); }

}  // namespace whz
