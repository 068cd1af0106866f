/*
 * Works out which JSON files feed a device page's name lists, then reads them into
 * LightCatalogues. CatalogueFilesFor takes the macro and custom light files from the device's user
 * folder and the default light file from the shared data folder. LoadCatalogues reads each file
 * and uses the entry at the model's variant index.
 */
#include "devices/engine/catalogues.h"

#include <json/value.h>

#include "hid/device_tables.h"
#include "profile/folders.h"
#include "profile/json_access.h"
#include "profile/json_file.h"

namespace whz {
namespace {

constexpr const char* kCustomLightFile = "qorin_light.config";

// The array at root[key][variant]; null when either is missing.
const Json::Value& VariantList(const Json::Value& root, const char* key, uint32_t variant) {
  return Element(Member(root, key), variant);
}

// Takes the string at key from each element in order, so the names line up by index with the
// visible flags FillModes reads from the same list.
std::vector<std::string> Names(const Json::Value& list, const char* key) {
  std::vector<std::string> names;
  const Json::ArrayIndex count = BoundedSize(list);
  for (Json::ArrayIndex i = 0; i < count; ++i) names.push_back(GetString(list[i], key));
  return names;
}

// A non-array leaves out unchanged, so an earlier list survives a missing variant. Names and
// visible flags come from the same elements, so both vectors end up the same length.
void FillModes(NamedModes& out, const Json::Value& list) {
  if (!list.isArray()) return;
  out.names = Names(list, "LightName");
  out.visible.clear();
  const Json::ArrayIndex count = BoundedSize(list);
  for (Json::ArrayIndex i = 0; i < count; ++i) out.visible.push_back(GetBool(list[i], "visible"));
}

void FillNames(std::vector<std::string>& out, const Json::Value& list) {
  if (list.isArray()) out = Names(list, "LightName");
}

}  // namespace

CatalogueFiles CatalogueFilesFor(uint16_t kind, const std::string& folderName) {
  // Keyboards, mice and linked mice use kMacroListFile, and every other kind uses the pad list. An
  // empty user folder leaves macroList and customLight empty, so LoadCatalogues skips both.
  const bool keyed = kind == kKindKeyboard || kind == kKindMouse || kind == kKindLinkedMouse;
  const std::string folder = UserDeviceFolder(folderName);
  CatalogueFiles files;
  if (!folder.empty()) {
    files.macroList = folder + (keyed ? kMacroListFile : kPadMacroListFile);
    files.customLight = folder + kCustomLightFile;
  }
  files.defaultLight = DefaultDataFolder() + kDefaultLightFile;
  files.keyboardZones = kind == kKindKeyboard;
  return files;
}

void LoadCatalogues(LightCatalogues& out, const CatalogueFiles& files, uint32_t variant) {
  // Cleared up front, so a missing or unreadable macro file yields no macro names, while the other
  // lists keep their old contents.
  out.macroNames.clear();
  if (!files.macroList.empty()) {
    const Json::Value root = ReadJsonFile(files.macroList);
    const Json::Value& macros = Member(root, "MacroInfo");
    if (macros.isArray()) out.macroNames = Names(macros, "MacroName");
  }

  const Json::Value defaults = ReadJsonFile(files.defaultLight);
  FillModes(out.lightModes, VariantList(defaults, "DefaultLightName", variant));
  FillNames(out.areaLightNames, VariantList(defaults, "AreaLightName", variant));
  // Only keyboards read the two zone mode lists; for other kinds they are left as they were.
  if (files.keyboardZones) {
    FillModes(out.zoneAModes, VariantList(defaults, "LightTab1LightName", variant));
    FillModes(out.zoneBModes, VariantList(defaults, "LightTab2LightName", variant));
  }

  if (!files.customLight.empty()) {
    const Json::Value custom = ReadJsonFile(files.customLight);
    FillNames(out.customLightNames, VariantList(custom, "LightInfo", variant));
  }
}

}  // namespace whz
