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
  bool installUdevRule = false;  // as root: install and apply the device access rule, exit
  bool help = false;
  bool version = false;
  std::string screenshot;      // render the main window after the first discovery pass, exit
  // --select KIND[:PAGE[:KEY]]: the device page (and function page) the window shows first.
  uint16_t selectKind = 0;     // 0: the first device found
  std::string selectTab;       // the function tab option that shows the page ("" the page's first)
  int selectKey = -1;          // --select KIND:PAGE:KEY: the key of the picture clicked (-1 none)
  std::string open;            // open a window at start: "settings", "about" or "skin"
  std::string error;           // not empty when the command line is wrong
};

// Parses argv[1..]; an unknown option or a missing value sets error.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// The windows --open accepts.
inline constexpr const char* kOpenableWindows[] = {"settings", "about", "skin"};

// The --help text.
std::string UsageText();

}  // namespace whz
