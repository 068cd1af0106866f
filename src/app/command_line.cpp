/*
 * Turns the argument list into a CommandLine. Each argument is matched first against the boolean
 * flag table, then against the value options --screenshot, --select and --open; anything else
 * records an error. Parsing always runs to the end, so a later error message overwrites an earlier
 * one. UsageText holds the help text.
 */
#include "app/command_line.h"

#include <algorithm>

namespace whz {
namespace {

// Pairs an option spelling with a pointer to the bool member it sets, so one loop in
// ParseCommandLine can set any flag.
struct Flag {
  const char* name;
  bool CommandLine::*field;
};

// Both -h and --help point at help; a new flag needs a row here plus a bool member in CommandLine.
constexpr Flag kFlags[] = {
    {"--list", &CommandLine::list},     {"--detect", &CommandLine::detect},
    {"--demo", &CommandLine::demo},     {"--check-updates", &CommandLine::checkUpdates},
    {"--hidden", &CommandLine::hidden}, {"--help", &CommandLine::help},
    {"-h", &CommandLine::help},         {"--version", &CommandLine::version},
    {"--install-udev-rule", &CommandLine::installUdevRule},
};

// Rows of kSelectKinds use kind (the numeric device kind), rows of kSelectPages use tab (the
// function tab option name); each table leaves the other field empty or zero.
struct Named {
  const char* name;
  uint16_t kind;
  const char* tab;
};
// --select's device kinds and pages (the function tab option that shows each page).
constexpr Named kSelectKinds[] = {
    {"keyboard", 1, ""}, {"mouse", 2, ""}, {"mousepad", 3, ""}, {"pad", 3, ""}, {"headset", 7, ""},
    {"wireless", 6, ""},
};
// Page rows carry kind 0; ParseSelect reads only their tab.
constexpr Named kSelectPages[] = {
    {"lighting", 0, "deng_Op_tab"},        {"keys", 0, "key_Op_tab"},
    {"macros", 0, "macro_Op_tab"},         {"settings", 0, "system_Op_tab"},
    {"recoil", 0, "cursor_Op_tab"},        {"sound", 0, "6533_voice_Op_tab"},
    {"voice", 0, "magic_Op_tab"},          {"surround", 0, "Virtual7.1_Op_tab"},
};

// Linear search by exact, case-sensitive name returning the first match, so two spellings may
// share a kind (mousepad and pad both give 3).
template <size_t N>
const Named* FindNamed(const Named (&table)[N], const std::string& name) {
  for (const Named& n : table)
    if (name == n.name) return &n;
  return nullptr;
}

// KIND[:PAGE[:KEY]]; false when a part is unknown (KEY: a key number of the picture).
bool ParseSelect(const std::string& value, CommandLine& cl) {
  // With no colon, colon is npos and substr takes the whole value as KIND: "mouse" sets kind 2 and
  // returns true.
  const size_t colon = value.find(':');
  const Named* kind = FindNamed(kSelectKinds, value.substr(0, colon));
  if (kind == nullptr) return false;
  cl.selectKind = kind->kind;
  if (colon == std::string::npos) return true;
  // For "mouse:keys:2", colon is 5 and keyColon is 10, so the page is substr(6, 4), "keys". With
  // no second colon, keyColon - colon - 1 wraps to a huge length and substr takes the rest.
  const size_t keyColon = value.find(':', colon + 1);
  const Named* page = FindNamed(kSelectPages, value.substr(colon + 1, keyColon - colon - 1));
  // selectKind has already been set when an unknown page returns false; only the error message set
  // by the caller reports it.
  if (page == nullptr) return false;
  cl.selectTab = page->tab;
  if (keyColon == std::string::npos) return true;
  const std::string key = value.substr(keyColon + 1);
  // KEY must be one to three digits, so stoi cannot throw or overflow and selectKey ends up in
  // 0..999. "mouse:keys:" with an empty key is refused.
  if (key.empty() || key.size() > 3 || !std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  cl.selectKey = std::stoi(key);
  return true;
}

// The value of --name VALUE or --name=VALUE at args[i] (i moves past it); false when args[i]
// is another option.
bool TakeValue(const std::vector<std::string>& args, size_t& i, const std::string& name, std::string& out) {
  // In the separate form the next argument becomes the value even if it starts with "--". At the
  // end of args the value is empty, which --screenshot reports as missing and --select as an
  // unknown kind.
  const std::string& a = args[i];
  if (a == name) {
    out = i + 1 < args.size() ? args[++i] : std::string();
    return true;
  }
  // rfind at position 0 is a prefix test, so "--select=mouse" yields "mouse". "--selectx" matches
  // neither form and falls through to later checks.
  if (a.rfind(name + "=", 0) == 0) {
    out = a.substr(name.size() + 1);
    return true;
  }
  return false;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine cl;
  // i can also advance inside TakeValue and the --open branch, so a value already taken is never
  // read as an option.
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
    std::string value;
    if (TakeValue(args, i, "--screenshot", value)) {
      cl.screenshot = value;
      if (cl.screenshot.empty()) cl.error = "--screenshot needs a file name";
      continue;
    }
    if (TakeValue(args, i, "--select", value)) {
      if (!ParseSelect(value, cl)) cl.error = "--select takes KIND[:PAGE[:KEY]], not '" + value + "'";
      continue;
    }
    // --open takes only the separate-argument form; "--open=about" ends as an unknown option. If
    // --open is last, open keeps any earlier value, so a previous valid --open still passes.
    if (a == "--open") {
      if (i + 1 < args.size()) cl.open = args[++i];
      bool openable = false;
      // Exact match against kOpenableWindows. The error text repeats the same three names, so it
      // must follow that table.
      for (const char* name : kOpenableWindows) openable = openable || cl.open == name;
      if (!openable) cl.error = "--open needs one of: settings, about, skin";
      continue;
    }
    // Any other argument, positional ones included, is an error, and parsing goes on with the next
    // argument.
    cl.error = "unknown option '" + a + "'";
  }
  return cl;
}

// Returns fixed text whose option list is written by hand, so it must be kept in step with kFlags
// and the value options.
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
         "  --open WINDOW\n"
         "                    open the settings, about or skin window at start\n"
         "  --screenshot FILE\n"
         "                    render the main window (with --open: that window) to FILE\n"
         "                    (PNG) and exit\n"
         "  --select KIND[:PAGE[:KEY]]\n"
         "                    show that device's page first; KIND is keyboard, mouse,\n"
         "                    mousepad, headset or wireless (a mouse with a receiver),\n"
         "                    PAGE one of lighting, keys, macros,\n"
         "                    settings, recoil, sound, voice, surround, KEY the number of a\n"
         "                    key of the device picture to select (e.g. mouse:keys:2)\n"
         "                    (e.g. --demo --select mouse:lighting --screenshot m.png)\n"
         "  --install-udev-rule\n"
         "                    (as root) install the udev rule that lets the user at the\n"
         "                    seat open the supported devices, unless it is installed,\n"
         "                    reload the rules and re-trigger the connected devices\n"
         "  -h, --help        show this help and exit\n"
         "  --version         show the version and exit\n"
         "\n"
         "Set WHZ04_DEBUG=1 for diagnostic lines on stderr.\n";
}

}  // namespace whz
