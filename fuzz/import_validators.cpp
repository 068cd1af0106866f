// The checks an imported file passes before it is taken: profile documents, macro and shoot
// documents and their events, on the parsed input and through the import operations.

#include "fuzz_support.h"
#include "profile/json_file.h"
#include "profile/macro_files.h"
#include "profile/profile_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace whz;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Json::Value document;
  if (ParseJsonText(text, &document)) {
    CProfileStore::IsValidProfileDocument(document);
    if (IsValidEventDocument(document)) {
      std::array<uint8_t, 4> packed{};
      for (const Json::Value& event : document["Events"]) {
        if (!IsValidMacroEvent(event)) __builtin_trap();
        PackMacroEvent(event, packed);
      }
    }
  }
  fuzz::ScratchFolder& folder = fuzz::ScratchFolder::Get();
  folder.Reset();
  folder.Write("import.json", text);
  CProfileStore profiles(folder.Path(), fuzz::FactoryFile("MousePad.Json"), 3);
  profiles.Load();
  profiles.Import(folder.File("import.json"));
  CMacroStore macros(folder.Path(), "macro.config");
  macros.Load();
  macros.Import(folder.File("import.json"), "imported");
  ImportShootFile(folder.File("import.json"), folder.Path(), 0);
  return 0;
}
