/*
 * Tests the per-device profile models. Each model reads one device section from a user profile
 * file, falls back to a factory default file for anything absent, and writes the section back with
 * Save. Bind fixes the call order the tests rely on: factory path first, then device index and
 * profile path, then LoadSection. The round-trip tests save through one model and reload through a
 * fresh one. The rest check how loading reports and repairs missing, broken, unreadable or
 * factory-folder files, and how out-of-range indexes and wrongly typed values fall back without
 * throwing or writing.
 */
#include <gtest/gtest.h>

#include "profile/folders.h"
#include "profile/json_access.h"
#include "profile/json_file.h"
#include "profile/profile_data.h"
#include "test_folder.h"

namespace whz {
namespace {

using test::ReadText;
using test::TestFolder;
using test::WriteText;

// Fills each byte with seed plus its index, wrapping past 255, so seed 3 puts 8 in byte 5. It then
// forces the multi-colour byte of the main, logo and strip zones to 1.
LightSetting Pattern(uint8_t seed) {
  LightSetting s;
  for (size_t i = 0; i < LightSetting::kSize; ++i) s[i] = static_cast<uint8_t>(seed + i);
  s[light_byte::kMultiColour] = 1;
  s[light_byte::kLogoZone + light_byte::kMultiColour] = 1;
  s[light_byte::kStripZone + light_byte::kMultiColour] = 1;
  return s;
}

// Only the bytes a zone stores survive a round trip through it.
LightSetting ZoneBytes(const LightSetting& s, std::initializer_list<std::pair<size_t, size_t>> ranges) {
  // Copies only the listed inclusive index ranges and leaves every other byte as a
  // default-constructed LightSetting holds it. For example, {{0, 7}, {11, 11}} keeps nine bytes.
  LightSetting out;
  for (auto [first, last] : ranges) {
    for (size_t i = first; i <= last; ++i) out[i] = s[i];
  }
  return out;
}

// Gives a model the factory file for kind, device index 0 and the user file folder + uuid +
// ".Json", then loads that file. As in every load in these tests, the default path is set before
// LoadSection.
template <typename Model>
void Bind(Model& model, const std::string& folder, const std::string& kind, const std::string& uuid) {
  model.SetDefaultPath(DefaultProfilePath(kind));
  model.SetDeviceIndex(0);
  model.SetProfilePath(folder + uuid + ".Json");
  model.LoadSection(model.GetProfilePath());
}

TEST(ProfileModel, MouseRoundTrip) {
  TestFolder tf;
  const std::string folder = UserDeviceFolder("mouse");
  CMouseProfiledata model;
  Bind(model, folder, "mouse", "p1");
  // The profile file does not exist yet, so the first load reports Repaired and yields the
  // factory's ten keys and five DPI stages.
  EXPECT_EQ(model.GetLoadOutcome(), LoadOutcome::Repaired);
  ASSERT_EQ(model.GetKeyList().size(), 10u);
  ASSERT_EQ(model.GetDpiStages().size(), 5u);

  const LightSetting light = Pattern(1);
  std::vector<KeyAssignment> keys = model.GetKeyList();
  keys[3].current = {0x70, 2, 1};
  std::vector<DpiStage> stages = model.GetDpiStages();
  stages[4] = {0, 1, 300, 520, 1, 2, 3};
  const MouseSystemSettings system{400, 12, 0, 1, 7, 2};
  model.SetLightSetting(light);
  model.SetKeyList(keys);
  model.SetDpiStages(stages);
  model.SetActiveDpiStage(4);
  model.SetMouseSystem(system);
  ASSERT_TRUE(model.Save());

  CMouseProfiledata again;
  Bind(again, folder, "mouse", "p1");
  EXPECT_EQ(again.GetLoadOutcome(), LoadOutcome::Loaded);
  // The main light zone keeps only bytes 0 to 7, 11 and 30, so the reloaded setting is compared
  // against just those bytes of the pattern.
  EXPECT_EQ(again.GetLightSetting(), ZoneBytes(light, {{0, 7}, {11, 11}, {30, 30}}));
  EXPECT_EQ(again.GetKeyList(), keys);
  // Defaults come from the factory, not from the edited current value of key 3.
  EXPECT_EQ(again.GetKeyList()[3].defaults, (KeyFunction{0x10, 0x10, 0}));
  EXPECT_EQ(again.GetDpiStages(), stages);
  EXPECT_EQ(again.GetActiveDpiStage(), 4);
  EXPECT_EQ(again.GetMouseSystem(), system);
  EXPECT_EQ(again.GetCorrectionPresets(), model.GetCorrectionPresets());
}

TEST(ProfileModel, KeyboardRoundTrip) {
  TestFolder tf;
  const std::string folder = UserDeviceFolder("keyboard");
  CKeyboardProfiledata model;
  Bind(model, folder, "keyboard", "k1");
  // The keyboard factory profile has 126 keys, one more than the highest index edited below.
  ASSERT_EQ(model.GetKeyList().size(), 126u);

  const LightSetting all = Pattern(3);
  std::vector<KeyAssignment> keys = model.GetKeyList();
  keys[125].current = {0x30, 0xE9, 0x00};
  const KeyboardSystemSettings system{20, 2, 1, 1, 1, 1, 3};
  std::vector<Rgba> colours(126);
  for (size_t i = 0; i < colours.size(); ++i) colours[i] = {uint8_t(i), uint8_t(2 * i), 7, 255};
  model.SetLightSetting(all);
  model.SetLogoLightSetting(all);
  model.SetStripLightSetting(all);
  model.SetKeyList(keys);
  model.SetKeyboardSystem(system);
  model.SetCustomLightColours(2, colours);
  model.SetCustomLightGroup(2);
  ASSERT_TRUE(model.Save());

  CKeyboardProfiledata again;
  Bind(again, folder, "keyboard", "k1");
  // Each zone saved from the same pattern keeps its own bytes: the main zone 0 to 7, 11 and 30,
  // the logo zone 12 to 19 and 21, and the strip zone 22 to 29.
  EXPECT_EQ(again.GetLightSetting(), ZoneBytes(all, {{0, 7}, {11, 11}, {30, 30}}));
  EXPECT_EQ(again.GetLogoLightSetting(), ZoneBytes(all, {{12, 19}, {21, 21}}));
  EXPECT_EQ(again.GetStripLightSetting(), ZoneBytes(all, {{22, 29}}));
  EXPECT_EQ(again.GetKeyList(), keys);
  EXPECT_EQ(again.GetKeyboardSystem(), system);
  // The 126 custom colours of group 2 come back in order, and the selected group is saved
  // separately.
  EXPECT_EQ(again.GetCustomLightColours(2, 126), colours);
  EXPECT_EQ(again.GetCustomLightGroup(), 2);
}

TEST(ProfileModel, PadAndHeadsetRoundTrip) {
  TestFolder tf;
  CBasicProfiledata pad;
  Bind(pad, UserDeviceFolder("MousePad"), "MousePad", "m1");
  pad.SetLightSetting(Pattern(9));
  ASSERT_TRUE(pad.Save());
  CBasicProfiledata padAgain;
  Bind(padAgain, UserDeviceFolder("MousePad"), "MousePad", "m1");
  EXPECT_EQ(padAgain.GetLightSetting(), ZoneBytes(Pattern(9), {{0, 7}, {11, 11}, {30, 30}}));

  const std::string folder = UserDeviceFolder("HD");
  CRi6533Profiledata model;
  Bind(model, folder, "HD", "h1");
  // These gains for preset 1 come straight from the factory headset section, before anything is
  // changed.
  EXPECT_EQ(model.GetEqValues(1), (EqValues{7, 11, 2, -3, -1, 4, 9, 12, 9, 5}));
  const HeadsetSystemSettings system{1, 3, 13, 1, 0, 55, 1, 20};
  model.SetHeadsetSystem(system);
  model.SetLightSetting(Pattern(5));
  model.SetEqValues(4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  // The second preset name is non-ASCII text and must survive the save and reload unchanged.
  model.SetCustomEqNames({"Game", "\xE9\x9F\xB3\xE4\xB9\x90"});
  model.SetCustomEqValues(0, {-1, -2, -3, -4, -5, -6, -7, -8, -9, -10});
  model.SetCustomEqValues(1, {9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
  ASSERT_TRUE(model.Save());

  CRi6533Profiledata again;
  Bind(again, folder, "HD", "h1");
  EXPECT_EQ(again.GetHeadsetSystem(), system);
  EXPECT_EQ(again.GetLightSetting(), ZoneBytes(Pattern(5), {{0, 7}, {11, 11}, {30, 30}}));
  EXPECT_EQ(again.GetEqValues(4), (EqValues{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(again.GetCustomEqNames(), (std::vector<std::string>{"Game", "\xE9\x9F\xB3\xE4\xB9\x90"}));
  EXPECT_EQ(again.GetCustomEqValues(1), EqValues(10, 9));

  again.RemoveCustomEq(0);  // the later preset keeps its own gains
  EXPECT_EQ(again.GetCustomEqNames().size(), 1u);
  EXPECT_EQ(again.GetCustomEqValues(0), EqValues(10, 9));
}

// Presets 0, 14 and negative indexes all read as preset 1, preset 12 reads its own factory values
// and preset 13 reads empty. Writing preset 13, custom index 99 and reading custom indexes -1 and
// 20 must all leave the section untouched, which the compare against before checks.
TEST(ProfileModel, EqualiserSlotsAndIndexesAreChecked) {
  TestFolder tf;
  CRi6533Profiledata model;
  Bind(model, UserDeviceFolder("HD"), "HD", "h1");
  EXPECT_EQ(model.GetEqValues(0), model.GetEqValues(1));
  EXPECT_EQ(model.GetEqValues(14), model.GetEqValues(1));
  EXPECT_EQ(model.GetEqValues(-3), model.GetEqValues(1));
  EXPECT_EQ(model.GetEqValues(12), (EqValues{2, 1, -2, -4, -8, 4, 12, 16, 18, 15}));
  EXPECT_TRUE(model.GetEqValues(13).empty());
  const Json::Value before = model.GetSection();
  model.SetEqValues(13, EqValues(10, 4));
  EXPECT_EQ(model.GetCustomEqValues(-1), EqValues(10, 0));
  EXPECT_EQ(model.GetCustomEqValues(20), EqValues(10, 0));
  model.SetCustomEqValues(99, EqValues(10, 4));
  EXPECT_EQ(model.GetSection(), before);  // none of these wrote anything

  // A missing user preset is written as zeros, with zero presets (not nulls) before it.
  EXPECT_EQ(model.GetCustomEqValues(2), EqValues(10, 0));
  const Json::Value& custom = model.GetSection()["CustomEQHzValueInfo"];
  ASSERT_EQ(custom.size(), 3u);
  EXPECT_TRUE(custom[0].isArray());
  EXPECT_EQ(custom[0].size(), 10u);
}

// Out-of-range groups 200 and -1 read as the requested number of default Rgba values. Writing
// three colours to group 5 leaves the section unchanged. For an in-range group the count is capped
// at 170, so asking for 1000 gives 170.
TEST(ProfileModel, CustomLightGroupsAreRangeChecked) {
  TestFolder tf;
  CKeyboardProfiledata model;
  Bind(model, UserDeviceFolder("keyboard"), "keyboard", "k1");
  const Json::Value before = model.GetSection();
  EXPECT_EQ(model.GetCustomLightColours(200, 126), std::vector<Rgba>(126));
  EXPECT_EQ(model.GetCustomLightColours(-1, 3), std::vector<Rgba>(3));
  model.SetCustomLightColours(5, std::vector<Rgba>(3, Rgba{1, 1, 1, 1}));
  EXPECT_EQ(model.GetSection(), before);
  EXPECT_EQ(model.GetCustomLightColours(0, 170).size(), 170u);
  EXPECT_EQ(model.GetCustomLightColours(0, 1000).size(), 170u);
}

// Profile b's section has no DPIStages, so after profile a was saved the model reports the factory
// stages and active stage, not a's values. In the same way, the keyboard's group read from an
// empty CustomLightMode is 0, not the 4 set before.
TEST(ProfileModel, MissingKeysReadTheFactoryValueNotThePreviousProfile) {
  TestFolder tf;
  const std::string folder = UserDeviceFolder("mouse");
  CMouseProfiledata model;
  Bind(model, folder, "mouse", "a");
  const std::vector<DpiStage> factoryStages = model.GetDpiStages();
  const int factoryActive = model.GetActiveDpiStage();
  model.SetDpiStages({{1, 0, 1, 1, 0, 0, 0}, {1, 0, 2, 2, 0, 0, 0}});
  model.SetActiveDpiStage(1);
  ASSERT_TRUE(model.Save());

  WriteText(folder + "b.Json", R"({"profilename":"b","profileUUID":"b","Device":[{"LightInfo":{}}]})");
  model.SetProfilePath(folder + "b.Json");
  model.LoadSection(model.GetProfilePath());
  EXPECT_EQ(model.GetDpiStages(), factoryStages);
  EXPECT_EQ(model.GetActiveDpiStage(), factoryActive);

  CKeyboardProfiledata keyboard;
  Bind(keyboard, UserDeviceFolder("keyboard"), "keyboard", "a");
  keyboard.SetCustomLightGroup(4);
  WriteText(UserDeviceFolder("keyboard") + "b.Json", R"({"Device":[{"CustomLightMode":{}}]})");
  keyboard.LoadSection(UserDeviceFolder("keyboard") + "b.Json");
  EXPECT_EQ(keyboard.GetCustomLightGroup(), 0);
}

TEST(ProfileModel, WrongTypesReadAsZeroWithoutThrowing) {
  TestFolder tf;
  const std::string folder = UserDeviceFolder("mouse");
  // Every value in this section has the wrong type or shape. Loading still reports Loaded, and
  // each field falls back to zero, a factory value or an empty item instead of throwing.
  WriteText(folder + "w.Json", R"({"Device":[{
      "LightInfo": {"SelectItem": "3", "Light": [1], "Speed": {}, "MultiColor": "yes", "Red": 1.9},
      "LightList": [null, 5, {"LEDREGMode": 2, "LEDDirection": true}],
      "KeyList": [7, {"Assignment": "x"}],
      "DPIStages": {"StageActive": "2", "StageDPIs": [{"StageDPIX": 70000}]},
      "SystemStages": [], "ReportStages": 3, "CorrectInfo": {"a": 1}}]})");
  CMouseProfiledata model;
  Bind(model, folder, "mouse", "w");
  EXPECT_EQ(model.GetLoadOutcome(), LoadOutcome::Loaded);
  const LightSetting light = model.GetLightSetting();
  EXPECT_EQ(light[0], 0);
  EXPECT_EQ(light[1], 0);
  EXPECT_EQ(light[4], 0);
  EXPECT_EQ(light[5], 1);
  const std::vector<LightSetting> list = model.GetLightList();
  // The null and numeric LightList entries become empty settings. The object entry is marked
  // present, with LEDREGMode 2 in byte 0 and the boolean LEDDirection read as 1 in byte 3.
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0], LightSetting{});
  EXPECT_EQ(list[1], LightSetting{});
  EXPECT_EQ(list[2][light_byte::kPresent], 1);
  EXPECT_EQ(list[2][0], 2);
  EXPECT_EQ(list[2][3], 1);
  ASSERT_EQ(model.GetKeyList().size(), 2u);
  EXPECT_EQ(model.GetKeyList()[1].current, KeyFunction{});
  EXPECT_EQ(model.GetKeyList()[1].defaults, (KeyFunction{0x10, 0x02, 0}));  // from the factory
  // StageActive given as the string "2" reads as 0.
  EXPECT_EQ(model.GetActiveDpiStage(), 0);
  // A DPI of 70000 keeps only its low 16 bits: 70000 & 0xFFFF is 4464.
  EXPECT_EQ(model.GetDpiStages().at(0).x, 70000 & 0xFFFF);

  // A per-LED list longer than any device has LEDs is read up to 256 entries.
  std::string leds;
  // Builds a LightList of 1000 entries, which the loader must cut to 256.
  for (int i = 0; i < 1000; ++i) leds += std::string(i ? "," : "") + R"({"LEDREGMode":1})";
  WriteText(folder + "long.Json", R"({"Device":[{"LightList":[)" + leds + "]}]}");
  CMouseProfiledata longList;
  Bind(longList, folder, "mouse", "long");
  EXPECT_EQ(longList.GetLightList().size(), 256u);
  // Containers of the wrong type read as absent: the factory values.
  EXPECT_EQ(model.GetMouseSystem(), (MouseSystemSettings{500, 10, 1, 0, 3, 3}));
  EXPECT_TRUE(model.GetCorrectionPresets().empty());
  // Setters replace the wrongly typed containers.
  model.SetMouseSystem({1, 2, 3, 4, 5, 6});
  EXPECT_EQ(model.GetMouseSystem(), (MouseSystemSettings{1, 2, 3, 4, 5, 6}));
}

// A file that is missing, or that parses but lacks Device, is rewritten in place. A file that
// fails to parse, or whose Device or root has the wrong shape, is first kept aside once and then
// rewritten. Each rewritten file ends with an object at Device[0] and a profileUUID equal to the
// file name. Readable header fields such as profilename and the extra key survive.
TEST(ProfileModel, LoadRepairsOnlyMissingOrBrokenFiles) {
  TestFolder tf;
  const std::string folder = UserDeviceFolder("MousePad");
  struct Case {
    const char* name;
    const char* content;  // nullptr: no file
    LoadOutcome outcome;
    bool keptAside;
  };
  const Case cases[] = {
      {"missing", nullptr, LoadOutcome::Repaired, false},
      {"header_only", R"({"profilename":"Game","profileUUID":"header_only","Extra":1})",
       LoadOutcome::Repaired, false},
      {"truncated", R"({"profilename":"Game","Device":[{"LightInfo":)", LoadOutcome::RepairedBroken, true},
      {"device_object", R"({"profilename":"Game","profileUUID":"device_object","Device":{"a":1}})",
       LoadOutcome::RepairedBroken, true},
      {"root_array", "[1,2]", LoadOutcome::RepairedBroken, true},
  };
  for (const Case& c : cases) {
    const std::string path = folder + c.name + ".Json";
    if (c.content) WriteText(path, c.content);
    CBasicProfiledata model;
    model.SetDefaultPath(DefaultProfilePath("MousePad"));
    const Json::Value section = model.LoadSection(path);
    EXPECT_EQ(model.GetLoadOutcome(), c.outcome) << c.name;
    EXPECT_TRUE(section.isObject()) << c.name;
    const Json::Value root = ReadJsonFile(path);
    EXPECT_TRUE(root["Device"][0].isObject()) << c.name;
    EXPECT_EQ(GetString(root, "profileUUID"), c.name) << c.name;
    size_t aside = 0;
    for (const std::string& f : test::FilesIn(folder)) aside += f.rfind(std::string(c.name) + ".Json.broken-", 0) == 0;
    EXPECT_EQ(aside, c.keptAside ? 1u : 0u) << c.name;
  }
  EXPECT_EQ(GetString(ReadJsonFile(folder + "header_only.Json"), "profilename"), "Game");
  EXPECT_EQ(GetInt(ReadJsonFile(folder + "header_only.Json"), "Extra"), 1);
  EXPECT_EQ(GetString(ReadJsonFile(folder + "device_object.Json"), "profilename"), "Game");

  // A file that exists but cannot be read: factory values in memory, the file left alone.
  std::filesystem::create_directory(folder + "locked.Json");
  // A directory at the profile path still gives an object section from the factory. The outcome is
  // Unreadable, Save is refused, and the directory stays in place.
  CBasicProfiledata model;
  model.SetDefaultPath(DefaultProfilePath("MousePad"));
  model.SetProfilePath(folder + "locked.Json");
  EXPECT_TRUE(model.LoadSection(folder + "locked.Json").isObject());
  EXPECT_EQ(model.GetLoadOutcome(), LoadOutcome::Unreadable);
  EXPECT_FALSE(model.Save());
  EXPECT_TRUE(std::filesystem::is_directory(folder + "locked.Json"));
}

// Save writes the name and UUID taken at load time, not what is on disk now. The file is truncated
// after loading, yet the saved root still holds both values and the loaded SelectItem.
TEST(ProfileModel, SaveAfterTheFileBrokeKeepsNameAndUuid) {
  TestFolder tf;
  const std::string folder = UserDeviceFolder("MousePad");
  const std::string path = folder + "u1.Json";
  WriteText(path, R"({"profilename":"Game","profileUUID":"u1","Device":[{"LightInfo":{"SelectItem":2}}]})");
  CBasicProfiledata model;
  model.SetDefaultPath(DefaultProfilePath("MousePad"));
  model.SetProfilePath(path);
  model.LoadSection(path);
  WriteText(path, "{ truncated");
  ASSERT_TRUE(model.Save());
  const Json::Value root = ReadJsonFile(path);
  EXPECT_EQ(GetString(root, "profilename"), "Game");
  EXPECT_EQ(GetString(root, "profileUUID"), "u1");
  EXPECT_EQ(GetInt(root["Device"][0]["LightInfo"], "SelectItem"), 2);
}

// WHZ04_DATA_DIR points at a folder owned by the test, which makes it the factory folder. Loading
// a profile inside it reports ReadOnly. Save and WriteWhole into it are both refused, leaving the
// broken file as the folder's only file.
TEST(ProfileModel, NothingIsWrittenIntoTheFactoryFolder) {
  TestFolder tf;
  // A factory folder of our own with a broken section.
  const std::string factory = tf.Path("DefaultData/");
  std::filesystem::create_directory(factory);
  const std::string broken = R"({"profilename":"x","Device":[5]})";
  WriteText(factory + "mouse.Json", broken);
  ::setenv("WHZ04_DATA_DIR", factory.c_str(), 1);

  CMouseProfiledata model;
  model.SetDefaultPath(factory + "mouse.Json");
  model.SetProfilePath(factory + "mouse.Json");
  model.LoadSection(factory + "mouse.Json");
  EXPECT_EQ(model.GetLoadOutcome(), LoadOutcome::ReadOnly);
  model.SetActiveDpiStage(3);
  EXPECT_FALSE(model.Save());
  EXPECT_FALSE(model.WriteWhole(Json::Value(1), factory + "other.Json"));
  EXPECT_EQ(ReadText(factory + "mouse.Json"), broken);
  EXPECT_EQ(test::FilesIn(factory), std::vector<std::string>{"mouse.Json"});

  // With no factory section at all a missing user file stays missing.
  const std::string user = UserDeviceFolder("mouse") + "p.Json";
  // The factory mouse section is broken, so there is nothing to repair from: a missing user file
  // reports NoFactory and is not created.
  model.LoadSection(user);
  EXPECT_EQ(model.GetLoadOutcome(), LoadOutcome::NoFactory);
  EXPECT_FALSE(FileExists(user));
}

// Light byte 0 picks an entry in the catalogue, and that entry's Guid names an effect file beside
// the catalogue. Entry 1's Guid climbs out of the folder, so it is refused and gives no steps,
// even though a matching file exists in the parent folder.
TEST(ProfileModel, CustomEffectStepsComeFromTheCatalogueFolder) {
  TestFolder tf;
  const std::string folder = UserDeviceFolder("mouse");
  WriteText(folder + "qorin_light.config",
            R"({"LightInfo":[[{"LightName":"a","Guid":"g0"},{"LightName":"b","Guid":"../g1"}]]})");
  WriteText(folder + "g0.light",
            R"({"LEDEffectList":[{"LEDREGMode":4,"red":9,"Time":1500,"Cyle":2},{"LEDSpeed":3}]})");
  WriteText(tf.Path("g1.light"), R"({"LEDEffectList":[{"LEDREGMode":1}]})");
  CMouseProfiledata model;
  Bind(model, folder, "mouse", "p");
  model.SetCataloguePath(folder + "qorin_light.config");
  model.LoadCatalogue(model.GetCataloguePath());

  LightSetting light;
  light[0] = 0;
  model.SetLightSetting(light);
  const std::vector<LedEffectStep> steps = model.GetCustomEffectSteps();
  ASSERT_EQ(steps.size(), 2u);
  // The first step carries LEDREGMode, red, Time and Cyle with its other fields zero. The second
  // entry, with only LEDSpeed, still counts as a step.
  EXPECT_EQ(steps[0], (LedEffectStep{4, 0, 0, 0, 0, 9, 0, 0, 1500, 2}));
  light[0] = 1;  // its Guid leaves the folder: refused
  model.SetLightSetting(light);
  EXPECT_TRUE(model.GetCustomEffectSteps().empty());
}

// Checks the shipped factory files themselves: key counts and sample defaults per device, every
// key starting at its default, at most one selected correction preset, kCustomLightGroups colour
// groups, and 13 EQ presets with preset 5 all zero.
TEST(FactoryData, ShapesTheDevicesRelyOn) {
  TestFolder tf;
  CMouseProfiledata mouse;
  mouse.SetDefaultPath(DefaultProfilePath("mouse"));
  mouse.LoadSection(DefaultProfilePath("mouse"));
  const std::vector<KeyAssignment> keys = mouse.GetKeyList();
  ASSERT_EQ(keys.size(), 10u);
  EXPECT_EQ(keys[9].defaults, (KeyFunction{0x16, 0x90, 0x01}));
  for (const KeyAssignment& k : keys) EXPECT_EQ(k.current, k.defaults);
  EXPECT_EQ(mouse.GetDpiStages().size(), 5u);
  int selected = 0;
  for (const CorrectionPreset& p : mouse.GetCorrectionPresets()) selected += p.select != 0;
  EXPECT_LE(selected, 1);

  CKeyboardProfiledata keyboard;
  keyboard.SetDefaultPath(DefaultProfilePath("keyboard"));
  keyboard.LoadSection(DefaultProfilePath("keyboard"));
  const std::vector<KeyAssignment> kb = keyboard.GetKeyList();
  ASSERT_EQ(kb.size(), 126u);
  EXPECT_EQ(kb[0].defaults, (KeyFunction{0x20, 0, 0x29}));
  EXPECT_EQ(kb[16].defaults, (KeyFunction{0x30, 0xCD, 0}));
  EXPECT_EQ(kb[110].defaults, (KeyFunction{0xA0, 0x01, 0}));
  EXPECT_EQ(kb[124].defaults, (KeyFunction{0xD0, 0xA2, 0x05}));
  EXPECT_EQ(kb[125].defaults, (KeyFunction{0x20, 0x80, 0}));
  for (const KeyAssignment& k : kb) EXPECT_EQ(k.current, k.defaults);
  EXPECT_EQ(keyboard.GetSection()["CustomLightMode"]["LightColorInfo"].size(),
            static_cast<unsigned>(kCustomLightGroups));

  CRi6533Profiledata headset;
  headset.SetDefaultPath(DefaultProfilePath("HD"));
  headset.LoadSection(DefaultProfilePath("HD"));
  EXPECT_EQ(headset.GetSection()["EQHzValueInfo"].size(), 13u);
  EXPECT_EQ(headset.GetEqValues(6), (EqValues{7, 14, -13, -6, -1, 8, 13, 7, 2, 6}));
  EXPECT_EQ(headset.GetEqValues(5), EqValues(10, 0));

  // The light file lists 28 modes for variant 0 and 9 for each of the other three, each with a
  // string name and a boolean visibility. It also has six names in the first entry of each tab and
  // four area names.
  const Json::Value light = ReadJsonFile(DefaultDataFolder() + kDefaultLightFile);
  const size_t modes[] = {28, 9, 9, 9};
  for (unsigned variant = 0; variant < 4; ++variant) {
    const Json::Value& names = light["DefaultLightName"][variant];
    ASSERT_EQ(names.size(), modes[variant]) << variant;
    for (const Json::Value& n : names) {
      EXPECT_TRUE(n["LightName"].isString());
      EXPECT_TRUE(n["visible"].isBool());
    }
  }
  EXPECT_EQ(light["LightTab1LightName"][0].size(), 6u);
  EXPECT_EQ(light["LightTab2LightName"][0].size(), 6u);
  EXPECT_EQ(light["AreaLightName"].size(), 4u);
}

}  // namespace
}  // namespace whz
