#include "app/command_line.h"

namespace whz {
namespace {

struct Flag {
  const char* name;
  bool CommandLine::*field;
};

constexpr Flag kFlags[] = {
    {"--list", &CommandLine::list},     {"--detect", &CommandLine::detect},
    {"--demo", &CommandLine::demo},     {"--check-updates", &CommandLine::checkUpdates},
    {"--hidden", &CommandLine::hidden}, {"--help", &CommandLine::help},
    {"-h", &CommandLine::help},         {"--version", &CommandLine::version},
};

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine cl;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    bool known = false;
    for (const Flag& f : kFlags) {
      if (a == f.name) {
        cl.*f.field = true;
        known = true;
      }
    }
    if (known) continue;
    if (a == "--screenshot" || a.rfind("--screenshot=", 0) == 0) {
      if (a.size() > 13) {
        cl.screenshot = a.substr(13);
      } else if (i + 1 < args.size()) {
        cl.screenshot = args[++i];
      }
      if (cl.screenshot.empty()) cl.error = "--screenshot needs a file name";
      continue;
    }
    if (a == "--open") {
      if (i + 1 < args.size()) cl.open = args[++i];
      bool openable = false;
      for (const char* name : kOpenableWindows) openable = openable || cl.open == name;
      if (!openable) cl.error = "--open needs one of: settings, about, skin";
      continue;
    }
    cl.error = "unknown option '" + a + "'";
  }
  return cl;
}

std::string UsageText() {
  return "Usage: whz04 [OPTION]...\n"
         "Configure the supported gaming keyboards, mice, mouse pads and headsets.\n"
         "\n"
         "  --list            list every HID interface, which slot each would be claimed\n"
         "                    into, and why a supported one cannot be opened; then exit\n"
         "  --demo            also attach simulated devices of every kind\n"
         "  --detect          exit 0 when a supported device is connected, 1 otherwise\n"
         "  --check-updates   ask the update server for newer versions and print them\n"
         "  --hidden          start in the tray\n"
         "  --open WINDOW     open the settings, about or skin window at start\n"
         "  --screenshot FILE render the main window (with --open: that window) to FILE\n"
         "                    (PNG) and exit\n"
         "  -h, --help        show this help and exit\n"
         "  --version         show the version and exit\n"
         "\n"
         "Set WHZ04_DEBUG=1 for diagnostic lines on stderr.\n";
}

}  // namespace whz
