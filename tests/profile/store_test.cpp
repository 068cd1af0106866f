/*
 * Tests the on-disk behaviour of CProfileStore: each test works in a fresh TestFolder, lets the
 * store load, add, copy, import, rename, delete, export or reset profiles, and then reads the list
 * file and the profile files back from disk instead of trusting only the store's own answers. The
 * Fixture ties a store to the mouse folder and can seed that folder with a ready list and matching
 * profile files. Refused operations are checked byte for byte against the files as they were
 * before. The later tests feed in damaged, removed or unreadable lists, and check what loading
 * rebuilds and how many files it writes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

#include "profile/folders.h"
#include "profile/json_access.h"
#include "profile/json_file.h"
#include "profile/profile_store.h"
#include "profile/text.h"
#include "test_folder.h"

namespace whz {
namespace {

using test::FilesIn;
using test::ReadText;
using test::TestFolder;
using test::WriteText;

// Passed as the store's third constructor argument; kHeadset goes with the "HD" folder in the
// reset test.
constexpr int kMouse = 2;
constexpr int kHeadset = 7;

// Members are initialized in declaration order, so tf's constructor has already pointed the data
// folders at the temporary root before folder and store are computed.
struct Fixture {
  TestFolder tf;
  std::string folder = UserDeviceFolder("mouse");
  CProfileStore store{folder, DefaultProfilePath("mouse"), kMouse};

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const ProfileEntry& e : store.Entries()) names.push_back(e.name);
    return names;
  }
  // at() throws on a bad index, so a wrong entry count fails the test instead of reading past the
  // end.
  Json::Value Profile(int index) const {
    return ReadJsonFile(store.ProfilePath(store.Entries().at(static_cast<size_t>(index)).uuid));
  }
  Json::Value List() const { return ReadJsonFile(store.ListPath()); }
  // Writes a list naming the given profiles, each with a file.
  void WriteListOf(const std::vector<std::string>& names, int select = 0) {
    Json::Value list(Json::objectValue);
    for (size_t i = 0; i < names.size(); ++i) {
      // A fixed prefix plus 100 + i keeps every id distinct and its last field three digits long,
      // for example i = 0 gives "2024_01_01_00_00_00_100".
      const std::string uuid = "2024_01_01_00_00_00_" + std::to_string(100 + i);
      Json::Value e;
      e["profilename"] = names[i];
      e["profileUUID"] = uuid;
      list["profilelist"].append(e);
      // Each file starts as the factory profile with only its header fields replaced, so Load
      // finds a complete profile for every entry.
      Json::Value p = ReadJsonFile(DefaultProfilePath("mouse"));
      p["profilename"] = names[i];
      p["profileUUID"] = uuid;
      WriteJsonFile(folder + uuid + ".Json", p);
    }
    list["profileselect"] = select;
    // The list is written after all profile files, with "profileselect" as the index of the chosen
    // entry.
    WriteJsonFile(folder + "ProfileList.ini", list);
  }
};

// Without a user folder (no home folder) nothing is written, least of all into the folder the
// program happens to run in.
TEST(ProfileStore, WithoutAFolderNothingIsWrittenAnywhere) {
  TestFolder tf;
  const std::filesystem::path before = std::filesystem::current_path();
  // Any write that resolved against the working folder would land in the temporary root, which is
  // then checked to be empty.
  std::filesystem::current_path(tf.Root());
  CProfileStore store{"", DefaultProfilePath("mouse"), kMouse};
  // Only EXPECT checks come before the restore below, so the working folder is always put back
  // even when one fails.
  EXPECT_FALSE(store.Load());
  EXPECT_FALSE(store.Add().ok());
  EXPECT_EQ(store.ListPath(), "");
  EXPECT_TRUE(FilesIn(tf.Root()).empty());
  std::filesystem::current_path(before);
}

// A fresh folder has no list, so Load creates one entry whose file equals the factory profile
// except for its name and uuid.
TEST(ProfileStore, FirstStartCreatesProfile1FromTheFactory) {
  Fixture f;
  ASSERT_TRUE(f.store.Load());
  ASSERT_EQ(f.Names(), std::vector<std::string>{"profile1"});
  EXPECT_EQ(f.store.SelectedIndex(), 0);
  const Json::Value list = f.List();
  EXPECT_EQ(GetInt(list, "profileselect"), 0);
  const Json::Value& entry = list["profilelist"][0];
  EXPECT_EQ(GetInt(entry, "profileislink"), 0);
  EXPECT_EQ(GetString(entry, "profilelinkmame"), "");
  EXPECT_EQ(f.store.CurrentUuid(), GetString(entry, "profileUUID"));
  Json::Value expected = ReadJsonFile(DefaultProfilePath("mouse"));
  expected["profilename"] = "profile1";
  expected["profileUUID"] = f.store.CurrentUuid();
  EXPECT_EQ(f.Profile(0), expected);
}

TEST(ProfileStore, AddTakesTheLowestFreeNameUpToFifty) {
  Fixture f;
  // "Profile1" takes the name profile1 although it differs in case, so the lowest free name is
  // profile2, appended at index 2.
  f.WriteListOf({"Profile1", "profile3"}, 1);
  ASSERT_TRUE(f.store.Load());
  const ProfileResult added = f.store.Add();
  ASSERT_TRUE(added.ok());
  EXPECT_EQ(added.index, 2);
  EXPECT_EQ(f.Names().back(), "profile2");
  EXPECT_EQ(GetInt(f.List(), "profileselect"), 1);  // the profile in use stays chosen
  EXPECT_EQ(GetString(f.Profile(2), "profileUUID"), added.uuid);

  while (f.store.Count() < CProfileStore::kMaxProfiles) ASSERT_TRUE(f.store.Add().ok());
  // After the store reaches kMaxProfiles, one more Add must fail and leave the list text
  // unchanged.
  const std::string listBefore = ReadText(f.store.ListPath());
  EXPECT_EQ(f.store.Add().status, ProfileStatus::LimitReached);
  EXPECT_EQ(ReadText(f.store.ListPath()), listBefore);
  // Ids made within one millisecond stay distinct: one file per profile.
  EXPECT_EQ(FilesIn(f.folder).size(), 51u);
}

TEST(ProfileStore, CopyAndImportNames) {
  Fixture f;
  f.WriteListOf({"Game", "Game(1)"});
  ASSERT_TRUE(f.store.Load());
  // The second copy of "Game" finds "Game copy" taken and gets "Game copy copy", as the
  // expectation below pins down.
  ASSERT_TRUE(f.store.Copy(0).ok());
  ASSERT_TRUE(f.store.Copy(0).ok());
  EXPECT_EQ(f.Names(), (std::vector<std::string>{"Game", "Game(1)", "Game copy", "Game copy copy"}));
  EXPECT_EQ(f.Profile(3)["Device"], f.Profile(0)["Device"]);

  Json::Value imported = f.Profile(0);
  // A uuid that climbs out of the folder must not be used as a file name; the store has to give
  // the import an id of its own.
  imported["profileUUID"] = "../../outside";
  // Changing a device value shows that the imported device data is kept rather than replaced by
  // the factory profile.
  imported["Device"][0]["ReportStages"]["StageActive"] = 1;
  WriteJsonFile(f.tf.Path("game.json"), imported);
  const ProfileResult result = f.store.Import(f.tf.Path("game.json"));
  ASSERT_TRUE(result.ok());
  // With "Game" and "Game(1)" both taken, the imported name "Game" ends up as "Game(1)(2)".
  EXPECT_EQ(f.Names().back(), "Game(1)(2)");
  EXPECT_TRUE(IsSafeFileId(result.uuid));
  EXPECT_EQ(GetString(f.Profile(4), "profileUUID"), result.uuid);
  EXPECT_EQ(f.Profile(4)["Device"], imported["Device"]);
  EXPECT_FALSE(std::filesystem::exists(f.tf.Path("outside.Json")));
}

TEST(ProfileStore, RefusedImportChangesNothing) {
  Fixture f;
  ASSERT_TRUE(f.store.Load());
  // Each text is refused for a different reason: not JSON, not an object, no Device, Device not an
  // array, a non-object device, a non-string name, no uuid, and wrongly typed sections inside a
  // device.
  const char* hostile[] = {
      "not json",
      "[]",
      R"({"profilename":"a","profileUUID":"b"})",
      R"({"profilename":"a","profileUUID":"b","Device":{"0":{}}})",
      R"({"profilename":"a","profileUUID":"b","Device":[5]})",
      R"({"profilename":7,"profileUUID":"b","Device":[{}]})",
      R"({"profilename":"a","Device":[{}]})",
      R"({"profilename":"a","profileUUID":"b","Device":[{"LightInfo":[1,2]}]})",
      R"({"profilename":"a","profileUUID":"b","Device":[{"KeyList":{"Assignment":1}}]})",
  };
  const std::string listBefore = ReadText(f.store.ListPath());
  const std::vector<std::string> filesBefore = FilesIn(f.folder);
  for (const char* text : hostile) {
    WriteText(f.tf.Path("in.json"), text);
    EXPECT_EQ(f.store.Import(f.tf.Path("in.json")).status, ProfileStatus::InvalidFile) << text;
  }
  // A file that does not exist is refused with the same status.
  EXPECT_EQ(f.store.Import(f.tf.Path("none.json")).status, ProfileStatus::InvalidFile);
  EXPECT_EQ(ReadText(f.store.ListPath()), listBefore);
  EXPECT_EQ(FilesIn(f.folder), filesBefore);
  EXPECT_EQ(f.store.Count(), 1);
}

// Deleting index 3 of a..e while 3 is chosen selects index 2, the entry before; deleting index 0
// keeps index 0 because no entry comes before it.
TEST(ProfileStore, DeleteChoosesTheEntryBeforeAndKeepsTheLast) {
  Fixture f;
  f.WriteListOf({"a", "b", "c", "d", "e"}, 3);
  ASSERT_TRUE(f.store.Load());
  const std::string uuidD = f.store.Entries()[3].uuid;
  ProfileResult r = f.store.Delete(3);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.index, 2);
  EXPECT_EQ(r.uuid, f.store.Entries()[2].uuid);
  EXPECT_EQ(GetInt(f.List(), "profileselect"), 2);
  EXPECT_FALSE(FileExists(f.store.ProfilePath(uuidD)));
  r = f.store.Delete(0);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.index, 0);
  EXPECT_EQ(f.Names(), (std::vector<std::string>{"b", "c", "e"}));
  // Indexes past the end or below zero are refused before anything is removed.
  EXPECT_EQ(f.store.Delete(7).status, ProfileStatus::NoSelection);
  EXPECT_EQ(f.store.Delete(-1).status, ProfileStatus::NoSelection);
  ASSERT_TRUE(f.store.Delete(0).ok());
  ASSERT_TRUE(f.store.Delete(0).ok());
  // Two deletes leave one profile, and that last one cannot be deleted.
  EXPECT_EQ(f.store.Delete(0).status, ProfileStatus::LastProfile);
  EXPECT_EQ(f.store.Count(), 1);
}

TEST(ProfileStore, RenameResults) {
  Fixture f;
  f.WriteListOf({"Work", "Game"});
  ASSERT_TRUE(f.store.Load());
  EXPECT_EQ(f.store.Rename(0, " \t ").status, ProfileStatus::BlankName);
  // The duplicate check ignores case, yet renaming an entry to its own name in another case is
  // allowed.
  EXPECT_EQ(f.store.Rename(0, "GAME").status, ProfileStatus::DuplicateName);
  EXPECT_TRUE(f.store.Rename(0, "work").ok());  // its own name in another case
  // A non-ASCII name must reach both the profile file and the list entry unchanged.
  ASSERT_TRUE(f.store.Rename(1, "\xE6\xB8\xB8\xE6\x88\x8F").ok());
  EXPECT_EQ(GetString(f.Profile(1), "profilename"), "\xE6\xB8\xB8\xE6\x88\x8F");
  EXPECT_EQ(GetString(f.List()["profilelist"][1], "profilename"), "\xE6\xB8\xB8\xE6\x88\x8F");
  EXPECT_EQ(f.Names()[0], "work");
}

TEST(ProfileStore, ExportCarriesTheListNameAndImportsBack) {
  Fixture f;
  f.WriteListOf({"Game"});
  ASSERT_TRUE(f.store.Load());
  // The stored file has lost its header (for example after a repair).
  Json::Value stored = f.Profile(0);
  // The header name is removed from the stored file, so an exported name can only come from the
  // list entry.
  stored.removeMember("profilename");
  WriteJsonFile(f.store.ProfilePath(f.store.Entries()[0].uuid), stored);

  const std::string target = f.tf.Path("export.json");
  ASSERT_TRUE(f.store.Export(0, target).ok());
  const Json::Value exported = ReadJsonFile(target);
  EXPECT_EQ(GetString(exported, "profilename"), "Game");
  EXPECT_EQ(GetString(exported, "profileUUID"), f.store.Entries()[0].uuid);
  ASSERT_TRUE(f.store.Import(target).ok());
  // Importing the export back finds "Game" taken and names the new entry "Game(1)".
  EXPECT_EQ(f.Names().back(), "Game(1)");

  // An unreadable profile writes nothing over the chosen file.
  WriteText(f.store.ProfilePath(f.store.Entries()[0].uuid), "{broken");
  WriteText(target, "mine");
  // Export reads the profile before it opens the target, so the existing "mine" text survives.
  EXPECT_EQ(f.store.Export(0, target).status, ProfileStatus::ReadFailed);
  EXPECT_EQ(ReadText(target), "mine");
}

// Reset brings the headset profile back to the factory file but keeps the user's custom EQ names
// and values; MicInValue goes back to the factory value, and the profile name stays.
TEST(ProfileStore, ResetUsesTheFactoryAndKeepsHeadsetPresets) {
  TestFolder tf;
  const std::string folder = UserDeviceFolder("HD");
  CProfileStore store(folder, DefaultProfilePath("HD"), kHeadset);
  ASSERT_TRUE(store.Load());
  const std::string path = store.ProfilePath(store.CurrentUuid());
  Json::Value profile = ReadJsonFile(path);
  Json::Value& section = profile["Device"][0];
  section["CustomEQNameInfo"][0]["Name"] = "Mine";
  section["CustomEQHzValueInfo"][0][0]["value"] = 5;
  section["SystemSetStages"]["MicInValue"] = 3;
  WriteJsonFile(path, profile);

  ASSERT_TRUE(store.Reset(0).ok());
  const Json::Value reset = ReadJsonFile(path);
  EXPECT_EQ(GetString(reset["Device"][0]["CustomEQNameInfo"][0], "Name"), "Mine");
  EXPECT_EQ(GetInt(reset["Device"][0]["CustomEQHzValueInfo"][0][0], "value"), 5);
  EXPECT_EQ(GetInt(reset["Device"][0]["SystemSetStages"], "MicInValue"), 80);
  EXPECT_EQ(GetString(reset, "profilename"), "profile1");

  // Without a readable factory file nothing changes.
  CProfileStore broken(folder, tf.Path("none/HD.Json"), kHeadset);
  // Load still succeeds here, since the folder already holds the list and profile written by the
  // first store.
  ASSERT_TRUE(broken.Load());
  // The customized profile is written again so that any reset would show up in the file text.
  WriteJsonFile(path, profile);
  const std::string before = ReadText(path);
  EXPECT_EQ(broken.Reset(0).status, ProfileStatus::ReadFailed);
  EXPECT_EQ(ReadText(path), before);
}

// A truncated list is renamed once with a "ProfileList.ini.broken-" prefix, and the entries are
// rebuilt from the profile files with their names and uuids.
TEST(ProfileStore, BrokenListsLoseNothing) {
  Fixture f;
  f.WriteListOf({"Work", "Game"});
  ASSERT_TRUE(f.store.Load());
  const std::vector<ProfileEntry> entries = f.store.Entries();

  // Truncated: kept aside, rebuilt from the profile files.
  WriteText(f.store.ListPath(), R"({"profilelist":[{"profilename":"Work")");
  CProfileStore again(f.folder, DefaultProfilePath("mouse"), kMouse);
  ASSERT_TRUE(again.Load());
  ASSERT_EQ(again.Count(), 2);
  EXPECT_EQ(again.Entries()[0].name, "Work");
  EXPECT_EQ(again.Entries()[1].uuid, entries[1].uuid);
  size_t aside = 0;
  for (const std::string& name : FilesIn(f.folder)) aside += name.rfind("ProfileList.ini.broken-", 0) == 0;
  EXPECT_EQ(aside, 1u);
  // The rewritten list holds exactly as many entries as the store.
  EXPECT_EQ(again.Entries().size(), ReadJsonFile(again.ListPath())["profilelist"].size());

  // Wrong types, a tampered uuid, a missing profile file, a selection out of range.
  WriteText(f.store.ListPath(), R"({"profilelist":[
      {"profilename":"Work","profileUUID":")" + entries[0].uuid + R"("},
      {"profilename":5,"profileUUID":"../../evil"},
      {"profilename":"Gone","profileUUID":"2020_01_01_00_00_00_000"},
      7],
      "profileselect":99})");
  // A decoy next to the temporary root; deleting the entry whose uuid pointed toward it must leave
  // it alone.
  WriteText(f.tf.Path("evil.Json"), "keep");
  CProfileStore third(f.folder, DefaultProfilePath("mouse"), kMouse);
  ASSERT_TRUE(third.Load());
  // The non-object element 7 is dropped, which leaves three of the four elements; the out-of-range
  // selection 99 falls back to 0.
  ASSERT_EQ(third.Count(), 3);
  EXPECT_EQ(third.SelectedIndex(), 0);
  // The entry with a numeric name and an unsafe uuid gets the lowest free name, profile1, and a
  // fresh safe id.
  EXPECT_EQ(third.Entries()[1].name, "profile1");
  EXPECT_TRUE(IsSafeFileId(third.Entries()[1].uuid));
  // The missing profile keeps its entry; its file is made when the profile is loaded.
  EXPECT_EQ(third.Entries()[2].uuid, "2020_01_01_00_00_00_000");
  EXPECT_FALSE(FileExists(third.ProfilePath("2020_01_01_00_00_00_000")));
  const Json::Value list = ReadJsonFile(third.ListPath());
  ASSERT_EQ(list["profilelist"].size(), 3u);
  for (const Json::Value& e : list["profilelist"]) EXPECT_TRUE(e.isObject());
  ASSERT_TRUE(third.Delete(1).ok());
  EXPECT_EQ(ReadText(f.tf.Path("evil.Json")), "keep");
}

// A damaged folder: a list naming many profiles whose files are missing, repeated uuids or
// blank names. Loading keeps every entry but writes no file per entry (at most kMaxProfiles
// copies for repeated uuids); a missing profile gets its file when it is loaded or exported.
TEST(ProfileStore, AHugeDamagedListCostsBoundedWrites) {
  // Each case builds list entry i and sets how many profile files loading may write for that
  // damage.
  struct Case {
    const char* what;
    std::function<Json::Value(int)> entry;
    size_t maxFilesWritten;
  };
  // Missing files and blank or unsafe entries may cost no writes, while 3000 copies of one uuid
  // may write at most kMaxProfiles files.
  const Case cases[] = {
      {"missing files", [](int i) {
         Json::Value e;
         e["profilename"] = "p" + std::to_string(i);
         e["profileUUID"] = "2020_01_01_00_00_00_" + std::to_string(i);
         return e;
       }, 0},
      {"one shared uuid", [](int i) {
         Json::Value e;
         e["profilename"] = "p" + std::to_string(i);
         e["profileUUID"] = "2020_01_01_00_00_00_000";
         return e;
       }, CProfileStore::kMaxProfiles},
      {"blank names and unsafe uuids", [](int) {
         Json::Value e;
         e["profilename"] = " ";
         e["profileUUID"] = "../x";
         return e;
       }, 0},
  };
  constexpr int kEntries = 3000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    Json::Value list(Json::objectValue);
    for (int i = 0; i < kEntries; ++i) list["profilelist"].append(c.entry(i));
    WriteJsonFile(f.store.ListPath(), list);
    Json::Value shared = ReadJsonFile(DefaultProfilePath("mouse"));
    shared["profilename"] = "shared";
    // This real file under the shared uuid is what the repeated-uuid case has to tell apart.
    WriteJsonFile(f.folder + "2020_01_01_00_00_00_000.Json", shared);
    const size_t before = FilesIn(f.folder).size();

    ASSERT_TRUE(f.store.Load());
    ASSERT_EQ(f.store.Count(), kEntries);
    EXPECT_LE(FilesIn(f.folder).size(), before + c.maxFilesWritten + 1);  // + a rewritten list
    std::set<std::string> names, uuids;
    for (const ProfileEntry& e : f.store.Entries()) {
      names.insert(e.name);
      uuids.insert(e.uuid);
    }
    // After loading, every name and every uuid is distinct, so blank, repeated and unsafe values
    // were all replaced.
    EXPECT_EQ(names.size(), static_cast<size_t>(kEntries));
    EXPECT_EQ(uuids.size(), static_cast<size_t>(kEntries));

    // The last entry was never written: export gives the factory profile under its name.
    const std::string target = f.tf.Path("export.json");
    // Export must still work for the last entry, which has no file, and give the factory device
    // data under the entry's name.
    ASSERT_TRUE(f.store.Export(kEntries - 1, target).ok());
    EXPECT_EQ(GetString(ReadJsonFile(target), "profilename"), f.store.Entries().back().name);
    EXPECT_TRUE(ReadJsonFile(target)["Device"][0].isObject());
  }
}

TEST(ProfileStore, AnUnreadableListIsLeftAlone) {
  Fixture f;
  // A directory in place of the list makes reading fail, as opposed to reading a broken text.
  std::filesystem::create_directory(f.store.ListPath());
  EXPECT_FALSE(f.store.Load());
  EXPECT_EQ(f.store.Add().status, ProfileStatus::ReadFailed);
  // Unlike a truncated list, an unreadable one is neither moved aside nor replaced.
  EXPECT_TRUE(std::filesystem::is_directory(f.store.ListPath()));
}

TEST(ProfileStore, AListRemovedWhileRunningIsRewrittenFromTheLastGoodOne) {
  Fixture f;
  f.WriteListOf({"a", "b"});
  ASSERT_TRUE(f.store.Load());
  // The list is removed after Load, so Add has to rewrite it from the entries the store still
  // holds.
  RemoveFile(f.store.ListPath());
  ASSERT_TRUE(f.store.Add().ok());
  // "a" and "b" leave profile1 as the lowest free name.
  EXPECT_EQ(f.Names(), (std::vector<std::string>{"a", "b", "profile1"}));
  EXPECT_EQ(ReadJsonFile(f.store.ListPath())["profilelist"].size(), 3u);
  // Choose updates both the current uuid and "profileselect" in the rewritten list.
  ASSERT_TRUE(f.store.Choose(1).ok());
  EXPECT_EQ(f.store.CurrentUuid(), f.store.Entries()[1].uuid);
  EXPECT_EQ(GetInt(f.List(), "profileselect"), 1);
}

}  // namespace
}  // namespace whz
