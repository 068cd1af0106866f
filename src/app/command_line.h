#pragma once
// The program's command line.

#include <cstdint>
#include <string>
#include <vector>

namespace whz {

struct CommandLine {
  bool list = false;           // print the HID interfaces and the slots they would take, exit
  bool detect = false;         // exit 0 when a supported device is connected, 1 otherwise
  bool demo = false;           // attach simulated devices besides the real ones
  bool checkUpdates = false;   // ask the update server, print the answer per model, exit
  bool hidden = false;         // start in the tray
  bool help = false;
  bool version = false;
  std::string screenshot;      // render the main window after the first discovery pass, exit
  // --select KIND[:PAGE]: the device page (and function page) the window shows first.
  uint16_t selectKind = 0;     // 0: the first device found
  std::string selectTab;       // the function tab option that shows the page ("" the page's first)
  std::string error;           // not empty when the command line is wrong
};

// Parses argv[1..]; an unknown option or a missing value sets error.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// The --help text.
std::string UsageText();

}  // namespace whz
