// The light catalogues: lists replaced only when their source entry exists.

#include <gtest/gtest.h>

#include <fstream>
#include <filesystem>

#include "devices/engine/catalogues.h"

namespace whz {
namespace {

// Writes a macro list, default light lists and a custom light list into a temporary folder; the
// light lists are arrays indexed by variant, with entry 1 filled and entry 0 empty.
class CatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the folder name keeps test processes that run side by side from sharing
    // files.
    dir_ = std::filesystem::temp_directory_path() /
           ("whz04_catalogues_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    files_.macroList = Write("macro.config",
                             R"({"MacroInfo":[{"MacroName":"宏一"},{"MacroName":"b"}]})");
    files_.defaultLight = Write("default_light.json", R"({
      "DefaultLightName":[[],[{"LightName":"a","visible":true},{"LightName":"b","visible":false}]],
      "AreaLightName":[[],[{"LightName":"area"}]],
      "LightTab1LightName":[[],[{"LightName":"z1","visible":true}]]})");
    files_.customLight = Write("qorin_light.config", R"({"LightInfo":[[],[{"LightName":"mine"}]]})");
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Write(const char* name, const char* text) {
    const auto path = dir_ / name;
    std::ofstream(path) << text;
    return path.string();
  }
  std::filesystem::path dir_;
  CatalogueFiles files_;
};

TEST_F(CatalogueTest, FillsListsOfTheVariant) {
  LightCatalogues c;
  // Only with keyboardZones set is zone A filled, here from LightTab1LightName; zone B has no
  // source entry in these files and stays empty.
  files_.keyboardZones = true;
  LoadCatalogues(c, files_, 1);
  // The macro list is not indexed by variant, and its UTF-8 names come back unchanged.
  EXPECT_EQ(c.macroNames, (std::vector<std::string>{"宏一", "b"}));
  EXPECT_EQ(c.lightModes.names, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(c.lightModes.visible, (std::vector<bool>{true, false}));
  EXPECT_EQ(c.areaLightNames, (std::vector<std::string>{"area"}));
  EXPECT_EQ(c.customLightNames, (std::vector<std::string>{"mine"}));
  EXPECT_EQ(c.zoneAModes.names, (std::vector<std::string>{"z1"}));
  EXPECT_TRUE(c.zoneBModes.names.empty());
}

TEST_F(CatalogueTest, MissingEntriesKeepListsButTheMacroListEmpties) {
  LightCatalogues c;
  // The first load fills the lists from entry 1; the second load must keep what it cannot replace.
  LoadCatalogues(c, files_, 1);
  files_.macroList = (dir_ / "none.config").string();
  Write("qorin_light.config", "not json");
  // A missing macro file empties the macro list, while invalid JSON and an entry 7 that is missing
  // from every file keep the light lists from the first load.
  LoadCatalogues(c, files_, 7);  // no entry 7 anywhere
  EXPECT_TRUE(c.macroNames.empty());
  EXPECT_EQ(c.lightModes.names, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(c.customLightNames, (std::vector<std::string>{"mine"}));
}

TEST_F(CatalogueTest, ListsLongerThanAByteCanIndexAreCutAt256) {
  std::string entries;
  // 1000 identical entries, each carrying both a light name and a macro name, so the same text
  // feeds every list.
  for (int i = 0; i < 1000; ++i) entries += std::string(i ? "," : "") + R"({"LightName":"m","MacroName":"m"})";
  files_.macroList = Write("macro.config", ("{\"MacroInfo\":[" + entries + "]}").c_str());
  files_.defaultLight = Write("default_light.json",
                              ("{\"DefaultLightName\":[[" + entries + "]]}").c_str());
  files_.customLight = Write("qorin_light.config", ("{\"LightInfo\":[[" + entries + "]]}").c_str());
  LightCatalogues c;
  LoadCatalogues(c, files_, 0);
  // Every list stops at 256 entries, the count a one-byte index can address (0..255).
  EXPECT_EQ(c.macroNames.size(), 256u);
  EXPECT_EQ(c.lightModes.names.size(), 256u);
  EXPECT_EQ(c.lightModes.visible.size(), 256u);
  EXPECT_EQ(c.customLightNames.size(), 256u);
}

}  // namespace
}  // namespace whz
