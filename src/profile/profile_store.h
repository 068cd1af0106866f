#pragma once
// The profile list of one device kind ("ProfileList.ini" in the user device folder) and the
// profile operations the profile panel carries out: choose, add, copy, import, export, reset,
// delete, rename. A plain class: the panel mirrors Entries() in its combo after every call.
//
// Every operation that changes the list re-reads it first. When the re-read finds the file
// missing or broken (kept aside), the operation works on the last good list; when the file
// exists but cannot be read, the operation is refused and nothing is written. Profile files are
// written before the list that names them. A listed profile whose file is missing (a damaged
// folder) gets its file from the factory profile when it is loaded, not when the list is read.

#include <set>
#include <string>
#include <vector>

#include <json/value.h>

namespace whz {

struct ProfileEntry {
  std::string name;  // "profilename", UTF-8
  std::string uuid;  // "profileUUID", base name of "<uuid>.Json"
};

enum class ProfileStatus {
  Ok,
  NoSelection,     // the index names no entry
  LimitReached,    // 50 profiles already (add)
  LastProfile,     // the only profile cannot be deleted
  DuplicateName,   // rename: another entry has this name (ASCII case folded)
  BlankName,       // rename: empty or white space only
  InvalidFile,     // import: not a profile file of valid structure
  ReadFailed,      // a file that must be read is unreadable, missing or broken
  WriteFailed,     // a file could not be written; nothing was changed
};

struct ProfileResult {
  ProfileStatus status = ProfileStatus::Ok;
  int index = -1;    // the entry added, renamed, reset, exported; after a delete: the entry to choose
  std::string uuid;  // that entry's uuid
  bool ok() const { return status == ProfileStatus::Ok; }
};

class CProfileStore {
 public:
  static constexpr int kMaxProfiles = 50;

  // deviceKind: 1 keyboard, 2/6 mouse, 3 pad, 7 headset (the headset's reset keeps its user
  // equaliser presets).
  CProfileStore(std::string userDeviceFolder, std::string factoryProfilePath, int deviceKind);

  // Reads the list, repairing it: a missing or empty list is rebuilt from the profile files in
  // the folder whose "profileUUID" equals their base name, else one "profile1" from the factory
  // profile; a broken list is kept aside first. Entries with a missing, duplicate or unsafe
  // uuid get a fresh one; a listed profile without a file keeps its entry and gets no file
  // here. False when the list exists but cannot be read: the entries are then read-only and
  // operations refused.
  bool Load();

  const std::vector<ProfileEntry>& Entries() const { return entries_; }
  int Count() const { return static_cast<int>(entries_.size()); }
  // "profileselect", limited to the entries (0 for a value outside them); -1 when empty.
  int SelectedIndex() const;
  // The uuid chosen last (Choose or Load).
  const std::string& CurrentUuid() const { return currentUuid_; }
  std::string ListPath() const;
  // Profile file of a uuid; "" when the uuid may not name a file.
  std::string ProfilePath(const std::string& uuid) const;

  // Stores "profileselect" = index and makes its uuid current.
  ProfileResult Choose(int index);
  // Adds "profile<N>" (lowest free N) from the factory profile; "profileselect" stays.
  ProfileResult Add();
  // Adds "<name> copy" ("copy" repeated while taken) with the settings of entry index.
  ProfileResult Copy(int index);
  // Adds the profile of file path ("(k)" appended while the name is taken).
  ProfileResult Import(const std::string& path);
  // Writes entry index's profile to path with "profilename"/"profileUUID" from the list.
  ProfileResult Export(int index, const std::string& path) const;
  // Replaces entry index's profile by the factory profile (the headset keeps its presets).
  ProfileResult Reset(int index);
  // Removes entry index and its file; the result names the entry to choose next (index - 1,
  // or 0), which is also stored as "profileselect".
  ProfileResult Delete(int index);
  // Renames entry index in the list and in its profile file.
  ProfileResult Rename(int index, const std::string& name);

  // True when value is a profile document this program can import (see Import).
  static bool IsValidProfileDocument(const Json::Value& value);

 private:
  bool Refresh();
  bool WriteList(int select);
  bool AdoptList(const Json::Value& list, bool* repaired);
  void RecoverFromFolder();
  std::string NewUuid() const;
  // A fresh id that is not in listed and has no file.
  std::string NewUuid(const std::set<std::string>& listed) const;
  // The lowest "profile<N>" (N >= 1) that no entry uses.
  std::string FreeProfileName() const;
  // Hands out the free "profile<N>" names in increasing order (ASCII case folded).
  class ProfileNames {
   public:
    explicit ProfileNames(const std::vector<ProfileEntry>& entries);
    std::string Next();

   private:
    std::set<std::string> taken_;
    int last_ = 0;
  };
  bool NameTaken(const std::string& name, int except = -1) const;
  bool WriteProfile(const std::string& uuid, Json::Value document, const std::string& name);
  ProfileResult AddEntry(const std::string& name, Json::Value document);
  Json::Value FactoryProfile() const;
  bool ValidIndex(int index) const { return index >= 0 && index < Count(); }

  std::string folder_;
  std::string factoryPath_;
  int deviceKind_;
  std::vector<ProfileEntry> entries_;
  int select_ = 0;
  std::string currentUuid_;
  bool writable_ = false;
};

}  // namespace whz
