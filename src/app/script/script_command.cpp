/*
 * Parses the sub-command line into a ScriptCommand and holds the tables both ends share: status to
 * bus error name, sub-command help text, and light option names. Parser first splits the arguments
 * into options, which it records straight into the command, and words, which it keeps in order.
 * Run then dispatches on the first word, and each Parse method checks the word count and fills in
 * the verb and its values. A failure is stored as error text in the command and is not thrown.
 * ParseInt and ParseColour are the strict number readers the parser relies on.
 */
#include "app/script/script_command.h"

#include <charconv>

namespace whz {
namespace {

struct StatusName {
  ScriptStatus status;
  const char* name;
};
// Each status appears once, so the table can be read both ways: by status in ScriptErrorName and
// by name in ScriptStatusOfError.
constexpr StatusName kErrorNames[] = {
    {ScriptStatus::Failed, "io.whz04.Error.Failed"},
    {ScriptStatus::Usage, "io.whz04.Error.InvalidArgs"},
    {ScriptStatus::UnknownDevice, "io.whz04.Error.UnknownDevice"},
    {ScriptStatus::NotConnected, "io.whz04.Error.NotConnected"},
    {ScriptStatus::OutOfRange, "io.whz04.Error.OutOfRange"},
    {ScriptStatus::UnknownProfile, "io.whz04.Error.UnknownProfile"},
    {ScriptStatus::NotAProfile, "io.whz04.Error.NotAProfile"},
    {ScriptStatus::FileError, "io.whz04.Error.FileError"},
    {ScriptStatus::Busy, "io.whz04.Error.Busy"},
};

struct SubCommand {
  const char* name;
  const char* help;
};
// Serves both as help text and as the list of words IsSubCommand accepts; a new entry also needs
// its branch in Run.
constexpr SubCommand kSubCommands[] = {
    {"devices",
     "whz04 devices [--json]\n"
     "  List the devices: name to use in other commands, kind, model, firmware version,\n"
     "  whether it is connected, and its active profile.\n"},
    {"get",
     "whz04 get DEVICE [--json]\n"
     "  Show a device's settings: profile, DPI stages and the active stage, polling rate,\n"
     "  lighting per zone, key assignments (type, p1, p2 as the device stores them).\n"},
    {"set",
     "whz04 set DEVICE dpi STAGE=DPI [STAGE=DPI]...\n"
     "whz04 set DEVICE stage STAGE\n"
     "whz04 set DEVICE polling HZ\n"
     "  Change a mouse's DPI stages (stages count from 1; the DPI is rounded to the mouse's\n"
     "  step), the active DPI stage, or the polling rate of a mouse or keyboard (125, 250,\n"
     "  500, 1000; 2000 on the mouse).\n"},
    {"light",
     "whz04 light DEVICE MODE [OPTION]...\n"
     "  Set the lighting. MODE is a mode name as `whz04 get DEVICE` shows it (breathing,\n"
     "  static, spectrum, ...) or its number. Options (what is not given stays):\n"
     "    --zone main|logo|strip   the keyboard's zone (default main)\n"
     "    --brightness 0-4         --speed 0-4\n"
     "    --direction left|right   --colour RRGGBB\n"
     "    --multicolour | --single-colour\n"},
    {"profile",
     "whz04 profile DEVICE list\n"
     "whz04 profile DEVICE use NAME\n"
     "whz04 profile DEVICE export NAME FILE\n"
     "whz04 profile DEVICE import FILE\n"
     "  List the profiles, switch to one (the device is written), write one to a file, or\n"
     "  add the profile of a file (a name that is taken gets \"(k)\" appended).\n"},
};

constexpr const char* kCommonHelp =
    "\nDEVICE is keyboard, mouse, mousepad, headset (or a name `whz04 devices` lists).\n"
    "Options of every sub-command: --json (answers as JSON), --demo (with no program\n"
    "running: use the simulated demo devices), --help.\n"
    "With the program running the command goes to it over the session bus; otherwise the\n"
    "command does the work itself without a window and exits.\n"
    "Exit codes: 0 done, 1 failed, 2 wrong command line, 3 unknown device, 4 device not\n"
    "connected, 5 value out of range, 6 unknown profile, 7 not a profile file, 8 file\n"
    "error, 9 devices busy.\n";

bool IsSubCommand(const std::string& word) {
  for (const SubCommand& s : kSubCommands)
    if (word == s.name) return true;
  return false;
}

// A light option with a value: its field in the request.
enum class LightField { Zone, Brightness, Speed, Direction, Colour };
struct LightOption {
  const char* name;
  LightField field;
};
// Both spellings of colour map to one field, and each option takes its value either from the next
// argument or after '='.
constexpr LightOption kLightOptions[] = {
    {"--zone", LightField::Zone},           {"--brightness", LightField::Brightness},
    {"--speed", LightField::Speed},         {"--direction", LightField::Direction},
    {"--colour", LightField::Colour},       {"--color", LightField::Colour},
};

class Parser {
 public:
  explicit Parser(const std::vector<std::string>& args) : args_(args) {}

  // Options are split out before any word is read, so they may appear anywhere, e.g. "get --json
  // mouse".
  ScriptCommand Run() {
    Split();
    // Set even after a split error or --help, so "light --help" shows only the light usage.
    if (!words_.empty()) cmd_.topic = words_[0];
    if (!cmd_.error.empty() || cmd_.help) return cmd_;
    if (words_.empty()) return Fail("no sub-command");
    const std::string sub = words_[0];
    if (sub == "devices") return Expect(1, ScriptVerb::Devices);
    if (words_.size() < 2) return Fail("'" + sub + "' needs a device");
    cmd_.device = words_[1];
    // The check starts at the device word, so an empty argument such as get "" is refused by every
    // sub-command except devices.
    for (size_t i = 1; i < words_.size(); ++i)
      if (words_[i].empty()) return Fail("an empty argument to '" + sub + "'");
    if (sub == "get") return Expect(2, ScriptVerb::Get);
    if (sub == "set") return ParseSet();
    if (sub == "light") return ParseLight();
    if (sub == "profile") return ParseProfile();
    return Fail("unknown sub-command '" + sub + "'");
  }

 private:
  ScriptCommand Fail(const std::string& why) {
    cmd_.error = why;
    return cmd_;
  }
  // Counts include the sub-command word, so get expects 2 (get DEVICE). Every caller has already
  // checked its minimum, so only a surplus fails here, which is why the text speaks of too many.
  ScriptCommand Expect(size_t count, ScriptVerb verb) {
    if (words_.size() != count) return Fail("too many arguments for '" + words_[0] + "'");
    // Light options are parsed for every sub-command, so verbs other than light refuse them here.
    if (lightOptionSeen_ && verb != ScriptVerb::Light) return Fail("lighting options belong to 'light'");
    cmd_.verb = verb;
    return cmd_;
  }

  // Options out, words in order.
  void Split() {
    bool optionsEnd = false;
    for (size_t i = 0; i < args_.size(); ++i) {
      const std::string& a = args_[i];
      // A lone "-", a negative number such as "-1", and everything after "--" count as words, not
      // options.
      if (optionsEnd || a.size() < 2 || a[0] != '-' || IsNumber(a)) {
        words_.push_back(a);
        continue;
      }
      if (a == "--") optionsEnd = true;
      else if (a == "--json") cmd_.json = true;
      else if (a == "--demo") cmd_.demo = true;
      else if (a == "--help" || a == "-h") cmd_.help = true;
      else if (a == "--multicolour" || a == "--multicolor") SetMulticolour(true);
      else if (a == "--single-colour" || a == "--single-color") SetMulticolour(false);
      else if (!TakeLightOption(i)) {
        if (cmd_.error.empty()) cmd_.error = "unknown option '" + a + "'";
        return;
      }
      // A light option with a bad value sets an error while it is being consumed, and the split
      // stops there.
      if (!cmd_.error.empty()) return;
    }
  }

  static bool IsNumber(const std::string& a) { return ParseInt(a).has_value(); }

  void SetMulticolour(bool on) {
    lightOptionSeen_ = true;
    cmd_.light.multicolour = on;
  }

  // Returns true whenever the option name matched, even if its value is missing or bad, so Split
  // reports that error and not "unknown option". Example: "--speed=3" and "--speed 3" both store
  // 3; the second form also moves i past the value.
  bool TakeLightOption(size_t& i) {
    const std::string& a = args_[i];
    for (const LightOption& o : kLightOptions) {
      const std::string name = o.name;
      std::string value;
      if (a == name) {
        if (i + 1 >= args_.size()) {
          cmd_.error = name + " needs a value";
          return true;
        }
        value = args_[++i];
      } else if (a.rfind(name + "=", 0) == 0) {
        value = a.substr(name.size() + 1);
      } else {
        continue;
      }
      lightOptionSeen_ = true;
      StoreLight(o.field, name, value);
      return true;
    }
    return false;
  }

  // The value is stored even when it is refused; the error set alongside it ends the parse.
  void StoreLight(LightField field, const std::string& name, const std::string& value) {
    LightRequest& l = cmd_.light;
    switch (field) {
      case LightField::Zone: l.zone = value; return;
      case LightField::Direction:
        if (value != "left" && value != "right") cmd_.error = name + " takes left or right";
        l.direction = value;
        return;
      case LightField::Colour:
        if (!ParseColour(value)) cmd_.error = name + " takes six hexadecimal digits (RRGGBB)";
        l.colour = value;
        return;
      case LightField::Brightness:
      case LightField::Speed: {
        // Only the form is checked here: 9 passes just as 3 does.
        const std::optional<int> n = ParseInt(value);
        if (!n) cmd_.error = name + " takes a number";
        (field == LightField::Brightness ? l.brightness : l.speed) = n;
        return;
      }
    }
  }

  ScriptCommand ParseSet() {
    // At least four words: set, DEVICE, the kind, and one value.
    if (words_.size() < 4) return Fail("'set' needs DEVICE dpi|stage|polling VALUE");
    const std::string& what = words_[2];
    if (what == "dpi") {
      // Example: "2=1600" gives stage 2 and DPI 1600; "2" has no '=' and "=800" has no stage, so
      // both fail.
      for (size_t i = 3; i < words_.size(); ++i) {
        const std::string& w = words_[i];
        const size_t eq = w.find('=');
        const auto stage = ParseInt(w.substr(0, eq));
        const auto dpi = eq == std::string::npos ? std::nullopt : ParseInt(w.substr(eq + 1));
        if (!stage || !dpi) return Fail("'" + w + "' is not STAGE=DPI");
        cmd_.dpi.push_back({*stage, *dpi});
      }
      cmd_.verb = ScriptVerb::SetDpi;
      // The dpi path takes any number of assignments and does not go through Expect, so it checks
      // for light options itself.
      return lightOptionSeen_ ? Fail("lighting options belong to 'light'") : cmd_;
    }
    const ScriptVerb verb = what == "stage" ? ScriptVerb::SetStage
                            : what == "polling" ? ScriptVerb::SetPolling
                                                : ScriptVerb::None;
    if (verb == ScriptVerb::None) return Fail("'set' changes dpi, stage or polling, not '" + what + "'");
    // Exactly one value follows stage or polling; Expect(4) refuses a second one.
    const auto n = ParseInt(words_[3]);
    if (!n) return Fail("'" + words_[3] + "' is not a number");
    cmd_.value = *n;
    return Expect(4, verb);
  }

  ScriptCommand ParseLight() {
    if (words_.size() < 3) return Fail("'light' needs DEVICE MODE");
    cmd_.light.mode = words_[2];
    return Expect(3, ScriptVerb::Light);
  }

  ScriptCommand ParseProfile() {
    if (words_.size() < 3) return Fail("'profile' needs DEVICE list|use|export|import");
    const std::string& what = words_[2];
    if (what == "list") return Expect(3, ScriptVerb::ProfileList);
    if (what == "use") {
      if (words_.size() > 3) cmd_.profile = words_[3];
      return words_.size() < 4 ? Fail("'profile use' needs a profile name") : Expect(4, ScriptVerb::ProfileUse);
    }
    if (what == "export") {
      if (words_.size() < 5) return Fail("'profile export' needs NAME FILE");
      cmd_.profile = words_[3];
      cmd_.file = words_[4];
      return Expect(5, ScriptVerb::ProfileExport);
    }
    if (what == "import") {
      if (words_.size() < 4) return Fail("'profile import' needs FILE");
      cmd_.file = words_[3];
      return Expect(4, ScriptVerb::ProfileImport);
    }
    return Fail("'profile' takes list, use, export or import, not '" + what + "'");
  }

  // Borrowed, so a Parser must not outlive the vector it was given; ParseScriptCommand uses it
  // within one expression.
  const std::vector<std::string>& args_;
  std::vector<std::string> words_;
  ScriptCommand cmd_;
  // Set by every light option, valid or not, so that non-light verbs can refuse them.
  bool lightOptionSeen_ = false;
};

}  // namespace

// A status that is not in the table gets an empty name.
std::string ScriptErrorName(ScriptStatus status) {
  for (const StatusName& s : kErrorNames)
    if (s.status == status) return s.name;
  return {};
}

// An unknown name falls back to Failed.
ScriptStatus ScriptStatusOfError(const std::string& errorName) {
  for (const StatusName& s : kErrorNames)
    if (errorName == s.name) return s.status;
  return ScriptStatus::Failed;
}

// Value-taking options skip their value, and the first argument that does not start with '-'
// decides. Example: "--select mouse get" skips mouse and finds get, while "--open get" skips get
// and returns false.
bool IsScriptCommand(const std::vector<std::string>& args) {
  // The program's own options that take the next word as their value.
  constexpr const char* kValueOptions[] = {"--screenshot", "--select", "--open"};
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An empty argument counts as a word and is not a sub-command.
    if (a.empty() || a[0] != '-') return IsSubCommand(a);
    for (const char* o : kValueOptions)
      if (a == o) ++i;
  }
  return false;
}

ScriptCommand ParseScriptCommand(const std::vector<std::string>& args) { return Parser(args).Run(); }

// A known name gives its own usage; any other topic gives the usage of every sub-command.
std::string ScriptHelp(const std::string& subCommand) {
  for (const SubCommand& s : kSubCommands)
    if (subCommand == s.name) return std::string("Usage: ") + s.help + kCommonHelp;
  std::string text = "Usage:\n";
  for (const SubCommand& s : kSubCommands) text += s.help;
  return text + kCommonHelp;
}

std::string SubCommandOf(ScriptVerb verb) {
  switch (verb) {
    case ScriptVerb::None: return {};
    case ScriptVerb::Devices: return "devices";
    case ScriptVerb::Get: return "get";
    case ScriptVerb::SetDpi:
    case ScriptVerb::SetStage:
    case ScriptVerb::SetPolling: return "set";
    case ScriptVerb::Light: return "light";
    // Every verb not named above maps to profile.
    default: return "profile";
  }
}

// An optional leading '#', then exactly six hex digits: "#ff8800" gives 0xFF8800. "ff88" fails on
// length, and "0xff88" fails because from_chars stops at 'x'.
std::optional<uint32_t> ParseColour(const std::string& text) {
  const std::string digits = !text.empty() && text[0] == '#' ? text.substr(1) : text;
  if (digits.size() != 6) return std::nullopt;
  uint32_t value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

// Example: "+12" gives 12 and "-3" gives -3, while "+-3", "", "12a" and values outside int's range
// fail. The second check rejects a minus sign that follows a skipped plus.
std::optional<int> ParseInt(const std::string& text) {
  int value = 0;
  const char* begin = text.data();
  const char* end = begin + text.size();
  if (begin != end && *begin == '+') ++begin;  // from_chars takes no plus sign
  if (begin == end || (*begin == '-' && begin != text.data())) return std::nullopt;
  const auto [stop, ec] = std::from_chars(begin, end, value);
  if (ec != std::errc() || stop != end) return std::nullopt;
  return value;
}

}  // namespace whz
