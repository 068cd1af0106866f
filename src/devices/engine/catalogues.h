#pragma once
// The name lists a device page shows: macro names, the light modes of the model with their
// visibility, the area light names, the user's custom light effects, and the keyboard's two
// zone mode lists. Each list is replaced only when its source entry exists; a missing or
// unreadable file leaves the lists it would fill unchanged (the macro list is emptied first).

#include <cstdint>
#include <string>
#include <vector>

namespace whz {

struct NamedModes {
  std::vector<std::string> names;  // language keys
  std::vector<bool> visible;
};

struct LightCatalogues {
  std::vector<std::string> macroNames;
  NamedModes lightModes;
  std::vector<std::string> areaLightNames;
  std::vector<std::string> customLightNames;
  NamedModes zoneAModes;  // keyboard: the 15-LED zone
  NamedModes zoneBModes;  // keyboard: the 6-LED zone
};

struct CatalogueFiles {
  std::string macroList;     // "MacroInfo"
  std::string defaultLight;  // "DefaultLightName", "AreaLightName", zone lists
  std::string customLight;   // "LightInfo"
  bool keyboardZones = false;
};

// The files of a device kind whose user files live in the folder named folderName.
CatalogueFiles CatalogueFilesFor(uint16_t kind, const std::string& folderName);

// Fills the lists from the files; variant is the model's index in the light catalogues.
void LoadCatalogues(LightCatalogues& out, const CatalogueFiles& files, uint32_t variant);

}  // namespace whz
