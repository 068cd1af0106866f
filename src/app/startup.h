#pragma once
// The windowed program: the application object, the single-instance guard, the private fonts,
// the skin, the control classes, the main window and its links to the desktop (session bus,
// suspend and resume, second starts), then the event loop.

#include "app/command_line.h"

namespace whz {

// Runs the program until its window ends. Returns 0 after a normal end and for a second
// start (which brings the first window to the front); 1, with the reason on stderr, when the
// program cannot start (no skin folder, the main window cannot be built, or the screenshot
// cannot be written).
int RunWindowedProgram(int& argc, char** argv, const CommandLine& commandLine);

}  // namespace whz
