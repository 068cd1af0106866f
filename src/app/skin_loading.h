#pragma once
// The skin and the control classes, shared by the windowed program and the headless run of
// the scripting sub-commands.

namespace whz {

// Points the resources at the skin folder and registers the control classes; false (the
// reason on stderr) when the skin cannot be read.
bool LoadSkinAndControls();

}  // namespace whz
