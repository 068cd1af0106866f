/*
 * Keeps a device's user profiles: a list file of names and uuids plus one profile file per uuid,
 * with add, copy, import, export, reset, delete, rename and choose operations on them. Load builds
 * entries_ from the list file, repairing it or rebuilding it from the profile files in the folder,
 * and rewrites it only when something had to change. Each changing operation calls Refresh before
 * writing so the list on disk decides the entries, then writes in an order that lets a failure be
 * undone in memory. When the list file cannot be read or kept aside, writable_ becomes false and
 * changes are refused.
 */
#include "profile/profile_store.h"

#include <dirent.h>

#include <algorithm>
#include <set>

#include "common/log.h"
#include "profile/folders.h"
#include "profile/json_access.h"
#include "profile/json_file.h"
#include "profile/text.h"

namespace whz {

namespace {

// Section keys and the container type a valid profile gives them.
struct SectionKeyShape {
  const char* key;
  Json::ValueType type;
};
// Used only by IsValidProfileDocument: each key may be absent, but when present must have this
// container type; keys not listed are not checked.
constexpr SectionKeyShape kSectionShapes[] = {
    {"LightInfo", Json::objectValue},        {"LogoLightInfo", Json::objectValue},
    {"StLightInfo", Json::objectValue},      {"SystemStages", Json::objectValue},
    {"CustomLightMode", Json::objectValue},  {"DPIStages", Json::objectValue},
    {"ReportStages", Json::objectValue},     {"SystemSetStages", Json::objectValue},
    {"LightList", Json::arrayValue},         {"KeyList", Json::arrayValue},
    {"CorrectInfo", Json::arrayValue},       {"EQHzValueInfo", Json::arrayValue},
    {"CustomEQNameInfo", Json::arrayValue},  {"CustomEQHzValueInfo", Json::arrayValue},
};

// Device kind for which Reset keeps the user equaliser presets.
constexpr int kHeadsetKind = 7;

// Failures carry index -1 and an empty uuid.
ProfileResult Fail(ProfileStatus status) { return ProfileResult{status, -1, {}}; }

// A list document is usable when "profilelist" is an array; "profileselect" is not checked here.
bool IsListShape(const Json::Value& list) { return Member(list, "profilelist").isArray(); }

// A name with ASCII letters folded, for comparisons that ignore their case.
std::string FoldedName(std::string name) {
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return name;
}

// Needs only an object whose Device[0] is an object; names and section keys are not checked,
// unlike IsValidProfileDocument.
bool IsProfileRoot(const Json::Value& v) {
  return v.isObject() && Element(Member(v, "Device"), 0).isObject();
}

}  // namespace

CProfileStore::CProfileStore(std::string userDeviceFolder, std::string factoryProfilePath,
                             int deviceKind)
    : folder_(std::move(userDeviceFolder)),
      factoryPath_(std::move(factoryProfilePath)),
      deviceKind_(deviceKind) {
  // A trailing '/' is added once so paths are built as folder_ plus a file name; an empty folder
  // stays empty, which Load treats as having no user folder.
  if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
}

std::string CProfileStore::ListPath() const {
  return folder_.empty() ? std::string() : folder_ + kProfileListFile;
}

std::string CProfileStore::ProfilePath(const std::string& uuid) const {
  return ProfileFilePath(folder_, uuid);
}

// An out-of-range select_, such as 7 with 3 entries, falls back to 0; -1 only when there are no
// entries.
int CProfileStore::SelectedIndex() const {
  if (entries_.empty()) return -1;
  return ValidIndex(select_) ? select_ : 0;
}

// Used for imports: the root must have string "profilename" and "profileUUID" and an object at
// Device[0] whose known keys, when present, have the expected container type.
bool CProfileStore::IsValidProfileDocument(const Json::Value& value) {
  if (!IsProfileRoot(value) || !Member(value, "profilename").isString() ||
      !Member(value, "profileUUID").isString()) {
    return false;
  }
  const Json::Value& section = value["Device"][0];
  for (const SectionKeyShape& shape : kSectionShapes) {
    const Json::Value& v = Member(section, shape.key);
    if (!v.isNull() && v.type() != shape.type) return false;
  }
  return true;
}

// A missing or broken factory file yields an empty object, so a new profile is still written,
// holding just its name and uuid.
Json::Value CProfileStore::FactoryProfile() const {
  Json::Value factory = ReadJsonFile(factoryPath_);
  return factory.isObject() ? factory : Json::Value(Json::objectValue);
}

// Passing an entry's own index as except lets Rename keep a name while changing its case.
bool CProfileStore::NameTaken(const std::string& name, int except) const {
  for (int i = 0; i < Count(); ++i) {
    if (i != except && EqualsIgnoreCase(entries_[static_cast<size_t>(i)].name, name)) return true;
  }
  return false;
}

std::string CProfileStore::FreeProfileName() const { return ProfileNames(entries_).Next(); }

// Starts from the folded names already in use, so Next skips them whatever their case.
CProfileStore::ProfileNames::ProfileNames(const std::vector<ProfileEntry>& entries) {
  for (const ProfileEntry& e : entries) taken_.insert(FoldedName(e.name));
}

// Returns the first "profile<N>" after last_ not yet taken and marks it taken, so repeated calls
// never return the same name; a name stored as "PROFILE2" blocks "profile2".
std::string CProfileStore::ProfileNames::Next() {
  for (;;) {
    std::string candidate = "profile" + std::to_string(++last_);
    if (taken_.insert(FoldedName(candidate)).second) return candidate;
  }
}

std::string CProfileStore::NewUuid() const {
  std::set<std::string> listed;
  for (const ProfileEntry& e : entries_) listed.insert(e.uuid);
  return NewUuid(listed);
}

// The candidate must be free both in the given set and as a file, so an unlisted file left in the
// folder is never overwritten.
std::string CProfileStore::NewUuid(const std::set<std::string>& listed) const {
  for (;;) {  // ids only grow, so this ends as soon as one is free in the list and on disk
    std::string id = MakeTimestampId();
    if (!listed.count(id) && !FileExists(ProfilePath(id))) return id;
  }
}

// The document's own name and uuid are overwritten to match the list entry; a non-object document
// becomes an object with just those two keys. False when the path cannot be built or the write
// fails.
bool CProfileStore::WriteProfile(const std::string& uuid, Json::Value document,
                                 const std::string& name) {
  if (!document.isObject()) document = Json::Value(Json::objectValue);
  document["profilename"] = name;
  document["profileUUID"] = uuid;
  const std::string path = ProfilePath(uuid);
  return !path.empty() && WriteJsonFile(path, document);
}

// Each entry gets link flag 0 and an empty link name. select_ changes only after the file is
// written, so a failed write leaves the in-memory selection as it was.
bool CProfileStore::WriteList(int select) {
  if (!writable_) return false;
  Json::Value list(Json::objectValue);
  Json::Value& array = list["profilelist"] = Json::Value(Json::arrayValue);
  for (const ProfileEntry& e : entries_) {
    Json::Value entry(Json::objectValue);
    entry["profilename"] = e.name;
    entry["profileUUID"] = e.uuid;
    entry["profileislink"] = 0;
    entry["profilelinkmame"] = "";
    array.append(entry);
  }
  list["profileselect"] = select;
  if (!WriteJsonFile(ListPath(), list)) return false;
  select_ = select;
  return true;
}

// Takes the entries of a list document. Entries that are not objects are dropped; a missing,
// unsafe or repeated uuid gets a fresh one (a repeated one a copy of the shared file, for at
// most kMaxProfiles entries); a missing or blank name gets "profile<N>". Nothing is written
// for a listed profile without a file: it is made from the factory profile when it is loaded.
// The work is linear in the list's length, so a damaged or hostile list costs little time and
// writes at most kMaxProfiles files. True when something had to be repaired.
bool CProfileStore::AdoptList(const Json::Value& list, bool* repaired) {
  std::vector<ProfileEntry> adopted;
  std::vector<std::string> shared;  // per entry: the repeated uuid it had, else ""
  std::set<std::string> seen;
  *repaired = false;
  // First pass keeps object entries and blanks uuids that are unsafe or repeated, remembering a
  // repeated uuid so its file can be copied for the later entry.
  for (const Json::Value& item : list["profilelist"]) {
    if (!item.isObject()) {
      *repaired = true;
      continue;
    }
    ProfileEntry e{GetString(item, "profilename"), GetString(item, "profileUUID")};
    shared.emplace_back();
    if (!IsSafeFileId(e.uuid)) {
      e.uuid.clear();
    } else if (!seen.insert(e.uuid).second) {
      shared.back() = e.uuid;
      e.uuid.clear();
    }
    adopted.push_back(e);
  }
  entries_ = std::move(adopted);
  // The stored selection is taken as it is; SelectedIndex falls back to 0 when it is out of range.
  select_ = static_cast<int>(GetInt(list, "profileselect"));

  // The second pass starts after every listed name is collected, so a generated name skips every
  // name in the list, wherever it appears.
  ProfileNames names(entries_);
  int copies = 0;
  for (size_t i = 0; i < entries_.size(); ++i) {
    ProfileEntry& e = entries_[i];
    if (IsBlankText(e.name)) {
      e.name = names.Next();
      *repaired = true;
    }
    if (!e.uuid.empty()) continue;
    // New uuids are checked against seen, which holds every kept uuid: a list naming A twice keeps
    // A for the first entry and gives the second a new uuid and a copy of A's file.
    e.uuid = NewUuid(seen);
    seen.insert(e.uuid);
    *repaired = true;
    // The copy needs a readable profile root; when it fails the entry still stays, with no file of
    // its own yet.
    if (!shared[i].empty() && copies < kMaxProfiles) {
      const Json::Value document = ReadJsonFile(ProfilePath(shared[i]));
      if (IsProfileRoot(document) && WriteProfile(e.uuid, document, e.name)) ++copies;
    }
  }
  // The return value tells whether any entry survived; the repaired flag goes out through the
  // pointer.
  return !entries_.empty();
}

// Accepts only files named <uuid><extension> whose root is a profile and whose "profileUUID"
// equals that uuid; a copy stored under another file name is skipped.
void CProfileStore::RecoverFromFolder() {
  entries_.clear();
  DIR* dir = ::opendir(folder_.c_str());
  if (!dir) return;
  const std::string extension = kProfileExtension;
  while (const dirent* item = ::readdir(dir)) {
    const std::string file = item->d_name;
    if (file.size() <= extension.size() ||
        file.compare(file.size() - extension.size(), extension.size(), extension) != 0) {
      continue;
    }
    const std::string uuid = file.substr(0, file.size() - extension.size());
    if (!IsSafeFileId(uuid)) continue;
    const Json::Value document = ReadJsonFile(folder_ + file);
    if (!IsProfileRoot(document) || GetString(document, "profileUUID") != uuid) continue;
    entries_.push_back({GetString(document, "profilename"), uuid});
  }
  ::closedir(dir);
  // readdir order is unspecified, so entries are sorted by uuid to give a repeatable order.
  std::sort(entries_.begin(), entries_.end(),
            [](const ProfileEntry& a, const ProfileEntry& b) { return a.uuid < b.uuid; });
  ProfileNames names(entries_);
  for (ProfileEntry& e : entries_) {
    if (IsBlankText(e.name)) e.name = names.Next();
  }
  if (!entries_.empty()) DebugLog("profile list rebuilt from %zu files", entries_.size());
}

bool CProfileStore::Load() {
  writable_ = !folder_.empty();  // no user folder (no home): the factory profile, read-only
  entries_.clear();
  select_ = 0;
  const JsonRead read = ReadJson(ListPath());
  bool repaired = false;
  // An unreadable list makes the store read-only; a broken or wrongly shaped one is kept aside, or
  // makes the store read-only when that fails; a missing one leads straight to recovery.
  if (read.status == FileStatus::Unreadable) {
    writable_ = false;
  } else if (read.status == FileStatus::Unparsable ||
             (read.status == FileStatus::Ok && !IsListShape(read.value))) {
    if (KeepAside(ListPath()).empty()) writable_ = false;
  } else if (read.status == FileStatus::Ok) {
    AdoptList(read.value, &repaired);
  }
  // Whatever the cause, an empty list is rebuilt from the profile files and marked for rewriting.
  if (entries_.empty()) {
    RecoverFromFolder();
    repaired = true;
  }
  // Read-only: the first entry, if any, becomes current and nothing is written.
  if (!writable_) {
    currentUuid_ = entries_.empty() ? std::string() : entries_[0].uuid;
    return false;
  }
  // With no profile at all, "profile1" is made from the factory profile; if that write fails
  // entries_ stays empty and Load returns false.
  if (entries_.empty()) {
    const ProfileEntry first{"profile1", NewUuid()};
    if (WriteProfile(first.uuid, FactoryProfile(), first.name)) entries_.push_back(first);
  }
  // The list is rewritten only when something was repaired; the ternary keeps select at 0 when
  // there are no entries.
  if (repaired) WriteList(SelectedIndex() < 0 ? 0 : SelectedIndex());
  currentUuid_ = entries_.empty() ? std::string() : entries_[static_cast<size_t>(SelectedIndex())].uuid;
  return !entries_.empty();
}

// Re-reads the list before a change. A missing or broken file leaves the last good list in
// use (a broken one is kept aside first); an unreadable one refuses the change.
bool CProfileStore::Refresh() {
  if (!writable_) return false;
  const JsonRead read = ReadJson(ListPath());
  switch (read.status) {
    case FileStatus::Ok:
      // An empty "profilelist" is handled like a broken file: kept aside while the entries in
      // memory stay.
      if (IsListShape(read.value) && read.value["profilelist"].size() > 0) {
        const std::vector<ProfileEntry> previous = entries_;
        const int previousSelect = select_;
        bool repaired = false;
        // When adoption leaves no entries, the previous entries and selection come back.
        if (!AdoptList(read.value, &repaired)) {
          entries_ = previous, select_ = previousSelect;
        }
        return true;
      }
      return !KeepAside(ListPath()).empty();
    case FileStatus::Missing:
      // A missing list leaves memory as it is; the next WriteList creates the file again.
      return true;
    case FileStatus::Unparsable:
      return !KeepAside(ListPath()).empty();
    case FileStatus::Unreadable:
      return false;
  }
  return false;
}

// The profile file is written before the list so the list never names an unwritten file; if the
// list write fails, the entry is removed again and the new file deleted.
ProfileResult CProfileStore::AddEntry(const std::string& name, Json::Value document) {
  const std::string uuid = NewUuid();
  if (!WriteProfile(uuid, std::move(document), name)) return Fail(ProfileStatus::WriteFailed);
  entries_.push_back({name, uuid});
  if (!WriteList(select_)) {
    entries_.pop_back();
    RemoveFile(ProfilePath(uuid));
    return Fail(ProfileStatus::WriteFailed);
  }
  return {ProfileStatus::Ok, Count() - 1, uuid};
}

// currentUuid_ changes before Refresh, so even a failed refresh leaves the chosen uuid current;
// afterwards the index is checked again and the uuid re-read, since the list on disk may differ.
ProfileResult CProfileStore::Choose(int index) {
  if (!ValidIndex(index)) return Fail(ProfileStatus::NoSelection);
  currentUuid_ = entries_[static_cast<size_t>(index)].uuid;
  ProfileResult result{ProfileStatus::Ok, index, currentUuid_};
  if (!Refresh()) {
    result.status = ProfileStatus::ReadFailed;
  } else if (!ValidIndex(index)) {
    result.status = ProfileStatus::NoSelection;
  } else {
    currentUuid_ = result.uuid = entries_[static_cast<size_t>(index)].uuid;
    if (!WriteList(index)) result.status = ProfileStatus::WriteFailed;
  }
  return result;
}

ProfileResult CProfileStore::Add() {
  if (!Refresh()) return Fail(ProfileStatus::ReadFailed);
  // The limit is checked against the refreshed list, not the one loaded earlier.
  if (Count() >= kMaxProfiles) return Fail(ProfileStatus::LimitReached);
  return AddEntry(FreeProfileName(), FactoryProfile());
}

ProfileResult CProfileStore::Copy(int index) {
  if (!Refresh()) return Fail(ProfileStatus::ReadFailed);
  if (!ValidIndex(index)) return Fail(ProfileStatus::NoSelection);
  const ProfileEntry source = entries_[static_cast<size_t>(index)];
  // Appends " copy" until the name is free: with "A" and "A copy" taken, the copy of "A" is named
  // "A copy copy".
  std::string name = source.name + " copy";
  while (NameTaken(name)) name += " copy";
  const JsonRead read = ReadJson(ProfilePath(source.uuid));
  Json::Value document;
  if (read.status == FileStatus::Ok && read.value.isObject()) {
    document = read.value;
  } else if (read.status == FileStatus::Missing) {
    document = FactoryProfile();
  } else {
    return Fail(ProfileStatus::ReadFailed);
  }
  return AddEntry(name, std::move(document));
}

// The file is validated before Refresh so an invalid import touches nothing. Clashes append "(k)"
// to the growing name: "P" with "P" and "P(1)" taken becomes "P(1)(2)".
ProfileResult CProfileStore::Import(const std::string& path) {
  const JsonRead read = ReadJson(path);
  if (read.status != FileStatus::Ok || !IsValidProfileDocument(read.value)) {
    return Fail(ProfileStatus::InvalidFile);
  }
  if (!Refresh()) return Fail(ProfileStatus::ReadFailed);
  std::string name = read.value["profilename"].asString();
  if (IsBlankText(name)) name = "profile";
  for (int k = 1; NameTaken(name); ++k) name += "(" + std::to_string(k) + ")";
  return AddEntry(name, read.value);
}

// Refresh is not called here; the entry at index is taken from a fresh read of the list when its
// uuid there passes IsSafeFileId, and entries_ itself is left unchanged.
ProfileResult CProfileStore::Export(int index, const std::string& path) const {
  if (!ValidIndex(index)) return Fail(ProfileStatus::NoSelection);
  // The list on disk decides which file belongs to the entry, as for every other operation.
  std::vector<ProfileEntry> entries = entries_;
  const JsonRead list = ReadJson(ListPath());
  if (list.status == FileStatus::Ok && IsListShape(list.value)) {
    const Json::Value& item = Element(list.value["profilelist"], index);
    const std::string uuid = GetString(item, "profileUUID");
    if (IsSafeFileId(uuid)) entries[static_cast<size_t>(index)] = {GetString(item, "profilename"), uuid};
  }
  const ProfileEntry& entry = entries[static_cast<size_t>(index)];
  JsonRead read = ReadJson(ProfilePath(entry.uuid));
  // A listed profile that was never loaded has no file yet: it is the factory profile.
  if (read.status == FileStatus::Missing) read.value = FactoryProfile();
  if ((read.status != FileStatus::Ok && read.status != FileStatus::Missing) ||
      !IsProfileRoot(read.value)) {
    return Fail(ProfileStatus::ReadFailed);
  }
  Json::Value document = read.value;
  document["profilename"] = entry.name;
  // The exported copy carries the list's name and uuid, not whatever the profile file held.
  document["profileUUID"] = entry.uuid;
  if (!WriteJsonFile(path, document)) return Fail(ProfileStatus::WriteFailed);
  return {ProfileStatus::Ok, index, entry.uuid};
}

// Starts from the factory file as it is, given this entry's name and uuid; a broken current file
// is kept aside first and an unreadable one refuses the reset.
ProfileResult CProfileStore::Reset(int index) {
  if (!Refresh()) return Fail(ProfileStatus::ReadFailed);
  if (!ValidIndex(index)) return Fail(ProfileStatus::NoSelection);
  const ProfileEntry entry = entries_[static_cast<size_t>(index)];
  const JsonRead factory = ReadJson(factoryPath_);
  if (factory.status != FileStatus::Ok || !IsProfileRoot(factory.value)) {
    return Fail(ProfileStatus::ReadFailed);
  }
  Json::Value document = factory.value;
  const std::string path = ProfilePath(entry.uuid);
  const JsonRead current = ReadJson(path);
  if (current.status == FileStatus::Unreadable) return Fail(ProfileStatus::ReadFailed);
  if (current.status == FileStatus::Unparsable && KeepAside(path).empty()) {
    return Fail(ProfileStatus::ReadFailed);
  }
  // For the headset kind the user presets' names and gains survive a reset, copied from the
  // current Device[0] when they are arrays.
  if (deviceKind_ == kHeadsetKind) {
    const Json::Value& own = Element(Member(current.value, "Device"), 0);
    for (const char* key : {"CustomEQNameInfo", "CustomEQHzValueInfo"}) {
      if (Member(own, key).isArray()) document["Device"][0][key] = own[key];
    }
  }
  if (!WriteProfile(entry.uuid, document, entry.name)) return Fail(ProfileStatus::WriteFailed);
  return {ProfileStatus::Ok, index, entry.uuid};
}

ProfileResult CProfileStore::Delete(int index) {
  if (!Refresh()) return Fail(ProfileStatus::ReadFailed);
  if (!ValidIndex(index)) return Fail(ProfileStatus::NoSelection);
  if (Count() <= 1) return Fail(ProfileStatus::LastProfile);
  // The selection moves to the previous entry, or stays at 0 when the first entry is removed.
  const int next = index == 0 ? 0 : index - 1;
  const ProfileEntry removed = entries_[static_cast<size_t>(index)];
  entries_.erase(entries_.begin() + index);
  // The list is written before the file is removed, so a failed list write restores the entry and
  // leaves its file in place.
  if (!WriteList(next)) {
    entries_.insert(entries_.begin() + index, removed);
    return Fail(ProfileStatus::WriteFailed);
  }
  const std::string path = ProfilePath(removed.uuid);
  // A file that cannot be removed is only logged; the list no longer names it.
  if (!path.empty() && !RemoveFile(path)) DebugLog("cannot remove %s", path.c_str());
  currentUuid_ = entries_[static_cast<size_t>(next)].uuid;
  return {ProfileStatus::Ok, next, currentUuid_};
}

// Blank names are rejected before any disk read. The list is written first; the profile file's own
// "profilename" is updated afterwards only for a readable object file, and a failure there is only
// logged.
ProfileResult CProfileStore::Rename(int index, const std::string& name) {
  if (IsBlankText(name)) return Fail(ProfileStatus::BlankName);
  if (!Refresh()) return Fail(ProfileStatus::ReadFailed);
  if (!ValidIndex(index)) return Fail(ProfileStatus::NoSelection);
  if (NameTaken(name, index)) return Fail(ProfileStatus::DuplicateName);
  ProfileEntry& entry = entries_[static_cast<size_t>(index)];
  const std::string previous = entry.name;
  entry.name = name;
  if (!WriteList(select_)) {
    entry.name = previous;
    return Fail(ProfileStatus::WriteFailed);
  }
  const std::string path = ProfilePath(entry.uuid);
  const JsonRead read = ReadJson(path);
  if (read.status == FileStatus::Ok && read.value.isObject()) {
    Json::Value document = read.value;
    document["profilename"] = name;
    if (!WriteJsonFile(path, document)) DebugLog("cannot rename inside %s", path.c_str());
  }
  return {ProfileStatus::Ok, index, entry.uuid};
}

}  // namespace whz
