// The sub-commands' grammar: what each command line parses to, and the lines it refuses.

#include "app/script/script_command.h"

#include <gtest/gtest.h>

#include <sstream>

namespace whz {
namespace {

// Splits a command line on whitespace. It can never produce an empty word, so the empty-argument
// cases are built by hand below.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// A compact picture of a parse, so that a table row states all of it.
std::string Describe(const ScriptCommand& c) {
  // The verb as its number, then the device, so a line with no device gives two spaces ("1
  // json"). The numeric value appears only for SetStage and SetPolling, and each lighting or
  // profile field appears only when set.
  std::ostringstream out;
  out << static_cast<int>(c.verb) << " " << c.device;
  for (const DpiAssignment& a : c.dpi) out << " " << a.stage << "=" << a.dpi;
  if (c.verb == ScriptVerb::SetStage || c.verb == ScriptVerb::SetPolling) out << " " << c.value;
  const LightRequest& l = c.light;
  if (!l.mode.empty()) out << " mode:" << l.mode;
  if (!l.zone.empty()) out << " zone:" << l.zone;
  if (l.brightness) out << " b:" << *l.brightness;
  if (l.speed) out << " s:" << *l.speed;
  if (!l.direction.empty()) out << " d:" << l.direction;
  if (!l.colour.empty()) out << " c:" << l.colour;
  if (l.multicolour) out << " multi:" << *l.multicolour;
  if (!c.profile.empty()) out << " profile:" << c.profile;
  if (!c.file.empty()) out << " file:" << c.file;
  if (c.json) out << " json";
  if (c.demo) out << " demo";
  return out.str();
}

TEST(ScriptCommand, LinesParseToTheirCommands) {
  // The verbs read as numbers: 1 devices, 2 get, 3 to 5 set dpi, stage and polling, 6 light, 7 to
  // 10 profile list, use, export and import. Options may stand before or after the sub-command. A
  // value may follow an option after a space or '='. "+5" reads as stage 5, "--color" is taken
  // like "--colour", and "--" makes the next word a plain argument.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"devices", "1 "},
      {"--json devices", "1  json"},
      {"devices --demo --json", "1  json demo"},
      {"get mouse", "2 mouse"},
      {"set mouse dpi 2=1600", "3 mouse 2=1600"},
      {"set mouse dpi 1=400 +5=26000", "3 mouse 1=400 5=26000"},
      {"set mouse dpi 2=-5", "3 mouse 2=-5"},  // the range is the device's to check
      {"set mouse stage 3", "4 mouse 3"},
      {"set mouse stage -1", "4 mouse -1"},
      {"set keyboard polling 1000", "5 keyboard 1000"},
      {"light mouse breathing --colour ff0000 --brightness 4",
       "6 mouse mode:breathing b:4 c:ff0000"},
      {"light keyboard 3 --zone=logo --speed 0 --direction left --multicolour",
       "6 keyboard mode:3 zone:logo s:0 d:left multi:1"},
      {"light pad static --color=#00ff00 --single-colour", "6 pad mode:static c:#00ff00 multi:0"},
      {"profile keyboard list", "7 keyboard"},
      {"profile keyboard use FPS", "8 keyboard profile:FPS"},
      {"profile mouse export FPS fps.json", "9 mouse profile:FPS file:fps.json"},
      {"profile mouse import fps.json", "10 mouse file:fps.json"},
      {"profile mouse use -- --odd-name", "8 mouse profile:--odd-name"},
  };
  for (const auto& [line, expected] : cases) {
    const ScriptCommand c = ParseScriptCommand(Words(line));
    // Each line must parse without any error text.
    EXPECT_EQ(c.error, "") << line;
    EXPECT_EQ(Describe(c), expected) << line;
  }
}

TEST(ScriptCommand, WrongLinesSayWhatIsWrong) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "no sub-command"},
      {"get", "needs a device"},
      {"get mouse extra", "too many arguments"},
      {"set mouse", "needs DEVICE"},
      {"set mouse dpi", "needs DEVICE"},
      {"set mouse dpi 2:1600", "not STAGE=DPI"},
      {"set mouse dpi 2=", "not STAGE=DPI"},
      {"set mouse dpi 2=99999999999", "not STAGE=DPI"},
      {"set mouse speed 3", "dpi, stage or polling"},
      {"set mouse polling fast", "not a number"},
      {"set mouse polling 1000 --brightness 2", "belong to 'light'"},
      {"light mouse", "needs DEVICE MODE"},
      {"light mouse static --colour red", "RRGGBB"},
      {"light mouse static --colour 12345", "RRGGBB"},
      {"light mouse static --direction up", "left or right"},
      {"light mouse static --brightness", "needs a value"},
      {"light mouse static --brightness high", "takes a number"},
      {"light mouse static --volume 3", "unknown option"},
      {"profile mouse", "list|use|export|import"},
      {"profile mouse use", "needs a profile name"},
      {"profile mouse export FPS", "needs NAME FILE"},
      {"profile mouse import", "needs FILE"},
      {"profile mouse rename a b", "not 'rename'"},
  };
  // The parse must refuse an empty word wherever a device, mode, profile name or file is expected.
  const std::vector<std::vector<std::string>> emptyWords = {
      {"get", ""}, {"light", "mouse", ""}, {"profile", "mouse", "use", ""}, {"profile", "mouse", "import", ""}};
  for (const auto& args : emptyWords)
    EXPECT_NE(ParseScriptCommand(args).error.find("empty argument"), std::string::npos) << args[0];
  // Only a phrase of each error is required, so the rest of the message may change without
  // breaking these rows.
  for (const auto& [line, says] : cases) {
    const ScriptCommand c = ParseScriptCommand(Words(line));
    EXPECT_NE(c.error.find(says), std::string::npos) << line << " -> " << c.error;
  }
}

TEST(ScriptCommand, SubCommandsAreToldFromTheWindowedProgramsOptions) {
  // A line is a sub-command when its first word that is not an option names one, so "--demo" may
  // come before "get".
  EXPECT_TRUE(IsScriptCommand(Words("--demo get mouse")));
  EXPECT_TRUE(IsScriptCommand(Words("devices")));
  EXPECT_FALSE(IsScriptCommand(Words("--demo --select mouse")));
  // "--screenshot" takes the next word as its file name, so "devices" is not read as the
  // sub-command here.
  EXPECT_FALSE(IsScriptCommand(Words("--screenshot devices")));  // a file named "devices"
  EXPECT_FALSE(IsScriptCommand(Words("--demo")));
  EXPECT_FALSE(IsScriptCommand(Words("mouse")));
}

TEST(ScriptCommand, HelpNamesTheSubCommandAndErrorsMapToTheirExitCodes) {
  // "--help" after a sub-command sets the help flag and makes that sub-command the topic.
  const ScriptCommand c = ParseScriptCommand(Words("set --help"));
  EXPECT_TRUE(c.help);
  // The help for "set" shows the set usages and leaves out the usages of other sub-commands such
  // as profile.
  EXPECT_NE(ScriptHelp(c.topic).find("set DEVICE polling HZ"), std::string::npos);
  EXPECT_EQ(ScriptHelp(c.topic).find("profile DEVICE list"), std::string::npos);
  // Every status maps to an error name and back to itself; an error name from anywhere else maps
  // to Failed.
  for (ScriptStatus s : {ScriptStatus::Failed, ScriptStatus::UnknownDevice, ScriptStatus::NotConnected,
                         ScriptStatus::OutOfRange, ScriptStatus::UnknownProfile, ScriptStatus::NotAProfile,
                         ScriptStatus::FileError, ScriptStatus::Busy, ScriptStatus::Usage})
    EXPECT_EQ(ScriptStatusOfError(ScriptErrorName(s)), s);
  EXPECT_EQ(ScriptStatusOfError("org.freedesktop.DBus.Error.NoReply"), ScriptStatus::Failed);
}

}  // namespace
}  // namespace whz
