// The name lists of a device page: the macro list, the factory light catalogue
// ("default_light.json") and the user's custom light catalogue, for every model variant.
// Parts, separated by a line "#--": default light catalogue, custom light catalogue, macro list.

#include "devices/engine/catalogues.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace whz;
  fuzz::ScratchFolder& folder = fuzz::ScratchFolder::Get();
  folder.Reset();
  const std::vector<std::string_view> parts = fuzz::SplitParts(data, size, 3);
  folder.Write("default_light.json", parts[0]);
  folder.Write("qorin_light.config", parts[1]);
  folder.Write("macro.config", parts[2]);
  CatalogueFiles files;
  files.defaultLight = folder.File("default_light.json");
  files.customLight = folder.File("qorin_light.config");
  files.macroList = folder.File("macro.config");
  for (uint32_t variant = 0; variant < 5; ++variant) {
    files.keyboardZones = variant == 0;
    LightCatalogues out;
    LoadCatalogues(out, files, variant);
    if (out.lightModes.names.size() != out.lightModes.visible.size()) __builtin_trap();
  }
  return 0;
}
