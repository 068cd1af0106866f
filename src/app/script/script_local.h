#pragma once
// A sub-command run by this process when no program serves the bus: the main window is built
// on Qt's offscreen platform (never shown, no tray, no update check), the devices are found
// and read as at a normal start, the command runs through ScriptService, and the window is
// closed again. The caller holds the single-instance lock for that time.

#include "app/script/script_target.h"

namespace whz {

// With command.demo the simulated demo devices are attached (their memories persist in the
// user's data folder, as for the windowed demo).
ScriptResult RunHeadlessScript(int& argc, char** argv, const ScriptCommand& command);

}  // namespace whz
