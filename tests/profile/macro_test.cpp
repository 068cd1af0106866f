/*
 * Tests macro storage in three parts. PackMacroEvent packs one JSON event into four device bytes.
 * CMacroStore keeps a list file plus one file per macro, named by the macro's guid. The ShootData
 * files hold bullet patterns copied from a factory folder. The store tests create, save, export
 * and import through one store object, so the indexes returned by Create and Import are positions
 * in Entries(). Malformed imports, guids that climb out of the folder and a list path that is a
 * directory must be refused or repaired without touching other files.
 */
#include <gtest/gtest.h>

#include "profile/folders.h"
#include "profile/json_access.h"
#include "profile/macro_files.h"
#include "test_folder.h"

namespace whz {
namespace {

using test::FilesIn;
using test::ReadText;
using test::TestFolder;
using test::WriteText;

// Parses one test input, recording a nonfatal failure that names the text if it does not parse,
// and returns whatever the parser left in v.
Json::Value Parse(const std::string& text) {
  Json::Value v;
  EXPECT_TRUE(ParseJsonText(text, &v)) << text;
  return v;
}

// Each row is one event and the exact four bytes it must pack to, compared row against row. Action
// is case-sensitive: "Down" gives the same third byte as an "up" event with the same Button and
// Type. A missing Delay packs like zero. A string Delay may carry a leading space and trailing
// text. Delays of 70000 or twenty digits give the same first two bytes as " 65535ms", and negative
// or non-numeric ones give zeros. Wrongly typed fields in an object still pack and return true;
// only a non-object event returns false.
TEST(PackMacroEvent, Table) {
  struct Case {
    const char* event;
    std::array<uint8_t, 4> bytes;
    bool ok;
  };
  const Case cases[] = {
      {R"({"Action":"down","Button":4,"Type":10,"Delay":"300"})", {0x2C, 0x01, 0x8A, 0x04}, true},
      {R"({"Action":"up","Button":4,"Type":10,"Delay":"300"})", {0x2C, 0x01, 0x0A, 0x04}, true},
      {R"({"Action":"Down","Button":1,"Type":1,"Delay":"10"})", {0x0A, 0x00, 0x01, 0x01}, true},
      {R"({"Action":"down","Button":2,"Type":1})", {0x00, 0x00, 0x81, 0x02}, true},
      {R"({"Action":"down","Button":2,"Type":5,"Delay":85})", {0x55, 0x00, 0x85, 0x02}, true},
      {R"({"Action":"up","Button":300,"Type":9,"Delay":" 65535ms"})", {0xFF, 0xFF, 0x09, 0x2C}, true},
      {R"({"Action":"up","Button":1,"Type":1,"Delay":"70000"})", {0xFF, 0xFF, 0x01, 0x01}, true},
      {R"({"Action":"up","Button":1,"Type":1,"Delay":"-5"})", {0x00, 0x00, 0x01, 0x01}, true},
      {R"({"Action":"up","Button":1,"Type":1,"Delay":-5})", {0x00, 0x00, 0x01, 0x01}, true},
      {R"({"Action":"up","Button":1,"Type":1,"Delay":"99999999999999999999"})", {0xFF, 0xFF, 0x01, 0x01}, true},
      {R"({"Action":"up","Button":1,"Type":1,"Delay":"abc"})", {0x00, 0x00, 0x01, 0x01}, true},
      {R"({"Action":["down"],"Button":"1","Type":{},"Delay":{}})", {0x00, 0x00, 0x00, 0x00}, true},
      {R"(5)", {0, 0, 0, 0}, false},
      {R"(null)", {0, 0, 0, 0}, false},
  };
  for (const Case& c : cases) {
    // out starts as all 9s, so each row also proves that all four bytes are written, zeros
    // included, even when the call returns false.
    std::array<uint8_t, 4> out{9, 9, 9, 9};
    EXPECT_EQ(PackMacroEvent(Parse(c.event), out), c.ok) << c.event;
    EXPECT_EQ(out, c.bytes) << c.event;
  }
}

TEST(MacroStore, CreateSaveDeleteAndRefusedImports) {
  TestFolder tf;
  const std::string folder = UserDeviceFolder("mouse");
  CMacroStore store(folder, kMacroListFile);
  ASSERT_TRUE(store.Load());
  EXPECT_TRUE(store.Entries().empty());
  // Create returns the new entry's index in Entries(), and each entry gets its own guid.
  const int a = store.Create("A");
  const int b = store.Create("B");
  ASSERT_EQ(a, 0);
  ASSERT_EQ(b, 1);
  EXPECT_NE(store.Entries()[0].guid, store.Entries()[1].guid);
  const Json::Value events = Parse(R"([{"Action":"down","Button":4,"Type":10,"Delay":"30"}])");
  // SaveMacro writes the events to the macro's own file together with Version 64 and the entry's
  // name. ReadEvents returns those events unchanged, and an entry never saved reads as an empty
  // event list.
  ASSERT_TRUE(store.SaveMacro(b, events));
  const Json::Value saved = ReadJsonFile(store.MacroPath(store.Entries()[1].guid));
  EXPECT_EQ(GetInt(saved, "Version"), 64);
  EXPECT_EQ(GetString(saved, "MacroName"), "B");
  EXPECT_EQ(store.ReadEvents(b), events);
  EXPECT_TRUE(store.ReadEvents(a).empty());

  // An exported macro imported under a new name becomes entry 2, and its file is byte-identical to
  // the exported one.
  ASSERT_TRUE(store.Export(b, tf.Path("b.mac")));
  EXPECT_EQ(store.Import(tf.Path("b.mac"), "C"), 2);
  EXPECT_EQ(ReadText(store.MacroPath(store.Entries()[2].guid)), ReadText(tf.Path("b.mac")));

  // Each hostile import must return -1 and leave the list file and the folder's file set exactly
  // as they were, so a refused import leaves no partial entry or stray macro file. The inputs are
  // text that is not JSON, a root that is not an object, Events that is not an array, an event
  // with a non-string Action, a non-object event and an array Delay. Import is stricter than
  // PackMacroEvent, which packs wrongly typed events anyway.
  const std::string listBefore = ReadText(folder + kMacroListFile);
  const std::vector<std::string> filesBefore = FilesIn(folder);
  for (const char* hostile : {"nonsense", "[]", R"({"Events":{}})",
                              R"({"Events":[{"Action":1,"Button":1,"Type":1}]})",
                              R"({"Events":[5]})", R"({"Events":[{"Action":"down","Button":1,"Type":1,"Delay":[]}]})"}) {
    WriteText(tf.Path("in.mac"), hostile);
    EXPECT_EQ(store.Import(tf.Path("in.mac"), "X"), -1) << hostile;
  }
  EXPECT_EQ(ReadText(folder + kMacroListFile), listBefore);
  EXPECT_EQ(FilesIn(folder), filesBefore);

  // Deleting entry 0 removes its macro file and shifts the later entry down to index 0.
  const std::string guidA = store.Entries()[0].guid;
  ASSERT_TRUE(store.SaveMacro(a, events));
  ASSERT_TRUE(store.Delete(a));
  EXPECT_FALSE(FileExists(store.MacroPath(guidA)));
  EXPECT_EQ(store.Entries()[0].name, "B");
}

// A listed guid that climbs out of the folder loads as an empty guid. Saving that entry then
// fails, and deleting it removes only the entry, never the file the guid pointed at.
TEST(MacroStore, HostileGuidsAndBrokenListsAreHandled) {
  TestFolder tf;
  const std::string folder = UserDeviceFolder("keyboard");
  WriteText(tf.Path("victim.mac"), "keep");
  WriteText(folder + kMacroListFile,
            R"({"MacroInfo":[{"MacroName":"Evil","Guid":"../../victim"},{"MacroName":"Ok","Guid":"g1"}]})");
  CMacroStore store(folder, kMacroListFile);
  ASSERT_TRUE(store.Load());
  ASSERT_EQ(store.Entries().size(), 2u);
  EXPECT_EQ(store.Entries()[0].guid, "");
  EXPECT_FALSE(store.SaveMacro(0, Json::Value(Json::arrayValue)));
  ASSERT_TRUE(store.Delete(0));
  EXPECT_EQ(ReadText(tf.Path("victim.mac")), "keep");

  // A truncated list still loads successfully, as an empty list, after the broken file has been
  // kept aside under a broken- name.
  WriteText(folder + kMacroListFile, R"({"MacroInfo":[{"MacroName":"Ok")");
  ASSERT_TRUE(store.Load());
  EXPECT_TRUE(store.Entries().empty());
  bool kept = false;
  for (const std::string& name : FilesIn(folder)) kept |= name.rfind("macro.config.broken-", 0) == 0;
  EXPECT_TRUE(kept);

  // When the list path is a directory, Load reports failure and Create refuses with -1.
  RemoveFile(folder + kMacroListFile);
  std::filesystem::create_directory(folder + kMacroListFile);
  EXPECT_FALSE(store.Load());
  EXPECT_EQ(store.Create("x"), -1);
}

// Every factory pattern must be a valid event document of 180 events with integer Delays. Their
// Types repeat the six-value cycle in kTypes, so each pattern is 30 groups of six events. Pattern
// 4 has no file name.
TEST(ShootFiles, FactoryPatternsHaveTheBulletLayout) {
  for (int p = 0; p < kShootPatterns; ++p) {
    const Json::Value doc = ReadJsonFile(test::FactoryFolder() + ShootFileName(p));
    ASSERT_TRUE(IsValidEventDocument(doc)) << p;
    const Json::Value& events = doc["Events"];
    constexpr int kTypes[] = {1, 1, 4, 5, 4, 5};
    ASSERT_EQ(events.size(), 180u) << p;
    for (Json::ArrayIndex i = 0; i < events.size(); ++i) {
      EXPECT_TRUE(events[i]["Delay"].isInt()) << p << ":" << i;
      EXPECT_EQ(GetInt(events[i], "Type"), kTypes[i % 6]) << p << ":" << i;
    }
  }
  EXPECT_EQ(ShootFileName(4), "");
}

TEST(ShootFiles, EnsureBulletsImportExport) {
  TestFolder tf;
  const std::string folder = UserDeviceFolder("mouse");
  const std::string factory = test::FactoryFolder();
  // EnsureShootFile reports what it found and copies in the factory file when the user file is
  // missing or invalid. An invalid file, such as an event without Button and Type, is first kept
  // aside, exactly once. The next call then finds the copy Ok.
  EXPECT_EQ(EnsureShootFile(folder, factory, 0), FileStatus::Missing);
  EXPECT_EQ(ReadText(folder + "ShootData_0.Shoot"), ReadText(factory + "ShootData_0.Shoot"));
  WriteText(folder + "ShootData_1.Shoot", R"({"Events":[{"Action":"down"}]})");
  EXPECT_EQ(EnsureShootFile(folder, factory, 1), FileStatus::Unparsable);
  EXPECT_EQ(ReadText(folder + "ShootData_1.Shoot"), ReadText(factory + "ShootData_1.Shoot"));
  EXPECT_EQ(EnsureShootFile(folder, factory, 1), FileStatus::Ok);
  size_t aside = 0;
  for (const std::string& name : FilesIn(folder)) aside += name.rfind("ShootData_1.Shoot.broken-", 0) == 0;
  EXPECT_EQ(aside, 1u);

  // Editing bullet 5 of a short document fills the bullets before it with zero bullets.
  Json::Value doc(Json::objectValue);
  // Setting bullet 5 on an empty document grows Events to six groups of six, 36 events in all.
  // Bullets 0 to 4 become zero bullets, and bullet 6, beyond the end, also reads as the zero
  // bullet, so the document stays valid. Events 32 and 33 are positions 2 and 3 of bullet 5.
  SetShootBullet(doc, 5, {-3, 7, 90});
  ASSERT_EQ(doc["Events"].size(), 36u);
  EXPECT_TRUE(IsValidEventDocument(doc));
  EXPECT_EQ(GetShootBullet(doc, 5), (ShootBullet{-3, 7, 90}));
  EXPECT_EQ(GetShootBullet(doc, 2), ShootBullet{});
  EXPECT_EQ(GetShootBullet(doc, 6), ShootBullet{});
  EXPECT_EQ(GetString(doc["Events"][32], "Action"), "down");  // left
  EXPECT_EQ(GetString(doc["Events"][33], "Action"), "up");    // down

  // A document with a null event fails import and leaves the target file unchanged. Pattern 0
  // exported and then imported as pattern 2 reproduces the factory file byte for byte. Exporting a
  // pattern with no user file fails without creating the output.
  WriteText(tf.Path("bad.shoot"), R"({"Events":[null]})");
  const std::string before = ReadText(folder + "ShootData_2.Shoot");
  EXPECT_FALSE(ImportShootFile(tf.Path("bad.shoot"), folder, 2));
  EXPECT_EQ(ReadText(folder + "ShootData_2.Shoot"), before);
  ASSERT_TRUE(ExportShootFile(folder, 0, tf.Path("out.shoot")));
  ASSERT_TRUE(ImportShootFile(tf.Path("out.shoot"), folder, 2));
  EXPECT_EQ(ReadText(folder + "ShootData_2.Shoot"), ReadText(factory + "ShootData_0.Shoot"));
  EXPECT_FALSE(ExportShootFile(folder, 3, tf.Path("none.shoot")));  // pattern 3 has no file yet
  EXPECT_FALSE(FileExists(tf.Path("none.shoot")));
}

}  // namespace
}  // namespace whz
