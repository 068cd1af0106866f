#pragma once
// The scripting sub-commands of the program (`whz04 devices`, `whz04 get mouse`, ...): their
// grammar, their parsed form, their help texts and their exit codes. Plain C++: the parser
// reads hostile input and is fuzzed on its own.
//
//   whz04 [--demo] [--json] devices
//   whz04 get DEVICE
//   whz04 set DEVICE dpi STAGE=DPI [STAGE=DPI]...
//   whz04 set DEVICE stage STAGE
//   whz04 set DEVICE polling HZ
//   whz04 light DEVICE MODE [--zone Z] [--brightness N] [--speed N] [--direction D]
//                           [--colour RRGGBB] [--multicolour | --single-colour]
//   whz04 profile DEVICE list | use NAME | export NAME FILE | import FILE
// --json, --demo and --help may stand anywhere; "--" ends the options.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace whz {

// Exit codes, one per kind of failure a script can act on.
enum class ScriptStatus : int {
  Ok = 0,
  Failed = 1,          // the device did not take the change, or an internal failure
  Usage = 2,           // the command line is wrong
  UnknownDevice = 3,   // no device of that name
  NotConnected = 4,    // the device is known but not connected (or not ready yet)
  OutOfRange = 5,      // a value outside the allowed range (the message names the range)
  UnknownProfile = 6,  // no profile of that name
  NotAProfile = 7,     // the file is not a profile of this program
  FileError = 8,       // a file cannot be read or written
  Busy = 9,            // another process holds the devices and does not answer
};

// The D-Bus error name of a status ("io.whz04.Error.UnknownDevice"); "" for Ok.
std::string ScriptErrorName(ScriptStatus status);
// The status of a D-Bus error name; Failed for names of no status.
ScriptStatus ScriptStatusOfError(const std::string& errorName);

enum class ScriptVerb {
  None,
  Devices,
  Get,
  SetDpi,
  SetStage,
  SetPolling,
  Light,
  ProfileList,
  ProfileUse,
  ProfileExport,
  ProfileImport,
};

struct DpiAssignment {
  int stage = 0;  // as typed: 1 is the first stage
  int dpi = 0;
};

// A lighting change; what is not given stays as it is.
struct LightRequest {
  std::string zone;  // "" or "main", "logo", "strip" (keyboard)
  std::string mode;  // a catalogue name or a mode number
  std::optional<int> brightness;
  std::optional<int> speed;
  std::string direction;  // "", "left" or "right"
  std::string colour;     // "" or six hexadecimal digits
  std::optional<bool> multicolour;
};

struct ScriptCommand {
  ScriptVerb verb = ScriptVerb::None;
  std::string device;
  std::vector<DpiAssignment> dpi;  // SetDpi
  int value = 0;                   // SetStage (1-based), SetPolling (Hz)
  LightRequest light;              // Light
  std::string profile;             // ProfileUse, ProfileExport
  std::string file;                // ProfileExport, ProfileImport
  bool json = false;
  bool demo = false;
  bool help = false;      // --help: the help of the sub-command (or of all)
  std::string topic;      // the sub-command's word as typed (for --help)
  std::string error;      // not empty when the command line is wrong
};

// True when args (argv[1..]) start a sub-command: its first word that is not an option is a
// sub-command's name.
bool IsScriptCommand(const std::vector<std::string>& args);

// Parses a sub-command line; error says what is wrong.
ScriptCommand ParseScriptCommand(const std::vector<std::string>& args);

// The help of a sub-command ("devices", "get", "set", "light", "profile"), or of all of them
// for any other word.
std::string ScriptHelp(const std::string& subCommand);
// The name of the sub-command of verb ("set" for SetDpi); "" for None.
std::string SubCommandOf(ScriptVerb verb);

// Six hexadecimal digits (an optional leading '#') as 0xRRGGBB; nullopt otherwise.
std::optional<uint32_t> ParseColour(const std::string& text);
// A whole decimal number in int range; nullopt otherwise.
std::optional<int> ParseInt(const std::string& text);

}  // namespace whz
