// The scripting sub-commands' command line (`whz04 set mouse dpi 2=1600 ...`): what a script,
// a desktop shortcut or a user types. The input is the argument list, one argument per line.
// Besides not crashing, a parse must be consistent: a command is either refused with a reason,
// asks for help, or names a sub-command with what that sub-command needs.

#include <string>
#include <vector>

#include "app/script/script_command.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace whz;
  std::vector<std::string> args(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') args.emplace_back();
    else args.back().push_back(static_cast<char>(data[i]));
  }
  IsScriptCommand(args);
  const ScriptCommand c = ParseScriptCommand(args);
  ScriptHelp(c.topic);
  if (!c.error.empty() || c.help) return 0;
  if (c.verb == ScriptVerb::None) __builtin_trap();  // neither refused nor understood
  if (c.verb != ScriptVerb::Devices && c.device.empty()) __builtin_trap();
  if (c.verb == ScriptVerb::SetDpi && c.dpi.empty()) __builtin_trap();
  if (c.verb == ScriptVerb::Light && c.light.mode.empty()) __builtin_trap();
  if (!c.light.colour.empty() && !ParseColour(c.light.colour)) __builtin_trap();
  if ((c.verb == ScriptVerb::ProfileExport || c.verb == ScriptVerb::ProfileImport) && c.file.empty())
    __builtin_trap();
  return 0;
}
