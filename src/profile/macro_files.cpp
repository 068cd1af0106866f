/*
 * Converts macro events between their JSON form and device bytes, and manages a device folder's
 * macro list, its per-macro files and its shoot pattern files. CMacroStore keeps the list in
 * entries_, but each change first re-reads the file through Refresh, edits the vector and writes
 * the whole list back, restoring the vector when the write fails. When the list is unreadable or
 * cannot be moved aside, writable_ goes false and blocks every write until Load runs again.
 * Imports check the document's shape and then store its bytes unchanged.
 */
#include "profile/macro_files.h"

#include <algorithm>

#include "common/log.h"
#include "profile/folders.h"
#include "profile/json_access.h"
#include "profile/text.h"

namespace whz {

namespace {

uint16_t ClampDelay(double value) {
  // The negated test also catches NaN, which fails every comparison; 12.7 gives 12 and 70000.0
  // gives 65535.
  if (!(value > 0)) return 0;  // negative, zero or NaN
  return value >= kMaxMacroDelay ? kMaxMacroDelay : static_cast<uint16_t>(value);
}

// The C library's decimal conversion, saturating instead of wrapping.
uint16_t DelayFromText(const std::string& text) {
  // Skips C whitespace (space and \t through \r), takes one sign, then reads digits up to the
  // first non-digit: " 250ms" gives 250, "-5" gives 0, "abc" gives 0.
  size_t pos = 0;
  while (pos < text.size() && (text[pos] == ' ' || (text[pos] >= '\t' && text[pos] <= '\r'))) ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
  uint32_t value = 0;
  for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
    // Capping the running value at 2^20 keeps value * 10 far below uint32 overflow for any number
    // of digits; the final clamp then gives 65535.
    value = std::min<uint32_t>(value * 10 + static_cast<uint32_t>(text[pos] - '0'), 1u << 20);
  }
  if (negative) return 0;
  return static_cast<uint16_t>(std::min<uint32_t>(value, kMaxMacroDelay));
}

Json::Value MakeEvent(const char* action, int button, int delay, int type) {
  Json::Value event(Json::objectValue);
  event["Action"] = action;
  event["Button"] = button;
  event["Delay"] = delay;
  event["Type"] = type;
  return event;
}

// The bytes of path when they hold a valid event document; false otherwise.
bool ReadEventDocumentBytes(const std::string& path, std::string* bytes) {
  Json::Value document;
  return ReadFileBytes(path, bytes) == FileStatus::Ok && ParseJsonText(*bytes, &document) &&
         IsValidEventDocument(document);
}

}  // namespace

uint16_t MacroDelay(const Json::Value& delay) {
  if (delay.isString()) return DelayFromText(delay.asString());
  // jsoncpp's isDouble also holds for integer values, so integer delays reach ClampDelay too; a
  // boolean true gives 1 ms.
  if (delay.isDouble() || delay.isBool()) return ClampDelay(delay.isBool() ? delay.asBool() : delay.asDouble());
  return 0;
}

bool PackMacroEvent(const Json::Value& event, std::array<uint8_t, 4>& out) {
  out = {0, 0, 0, 0};
  if (!event.isObject()) return false;
  const uint16_t delay = MacroDelay(Member(event, "Delay"));
  // Only the exact string "down" sets the press bit; "Down" or a missing Action counts as a
  // release.
  const bool press = Member(event, "Action").isString() && event["Action"].asString() == "down";
  // The delay is stored little-endian: 300 ms (0x012C) gives bytes 0x2C, 0x01.
  out[0] = static_cast<uint8_t>(delay);
  out[1] = static_cast<uint8_t>(delay >> 8);
  // The press bit is ORed in before the byte cast: Type 10 pressed gives 0x8A.
  out[2] = static_cast<uint8_t>(GetInt(event, "Type") | (press ? 0x80 : 0));
  out[3] = static_cast<uint8_t>(GetInt(event, "Button"));
  return true;
}

bool IsValidMacroEvent(const Json::Value& event) {
  if (!event.isObject() || !Member(event, "Action").isString() ||
      !Member(event, "Button").isIntegral() || !Member(event, "Type").isIntegral()) {
    return false;
  }
  const Json::Value& delay = Member(event, "Delay");
  // Null allows a missing Delay, which MacroDelay reads as 0.
  return delay.isNull() || delay.isString() || delay.isNumeric();
}

bool IsValidEventDocument(const Json::Value& document) {
  const Json::Value& events = Member(document, "Events");
  if (!events.isArray()) return false;
  return std::all_of(events.begin(), events.end(), IsValidMacroEvent);
}

// ---- macro list ----

CMacroStore::CMacroStore(std::string userDeviceFolder, std::string listFileName)
    : folder_(std::move(userDeviceFolder)), listFile_(std::move(listFileName)) {
  // Paths are then built by plain concatenation of folder_ and a file name.
  if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
}

std::string CMacroStore::MacroPath(const std::string& guid) const {
  return IdFilePath(folder_, guid, kMacroExtension);
}

bool CMacroStore::Load() {
  // Load resets writable_; it is the only call that lifts a refusal set by Refresh.
  writable_ = true;
  return Refresh();
}

// Re-reads the list; false (changes refused) when it exists but cannot be read or kept aside.
bool CMacroStore::Refresh() {
  entries_.clear();
  const JsonRead read = ReadJson(ListPath());
  const Json::Value& list = Member(read.value, "MacroInfo");
  if (read.status == FileStatus::Unreadable) {
    writable_ = false;
    return false;
  }
  // A list that parses but holds no "MacroInfo" array is handled like a broken file. If it cannot
  // be moved aside, writes stay blocked so it is not overwritten.
  if (read.status == FileStatus::Unparsable || (read.status == FileStatus::Ok && !list.isArray())) {
    if (KeepAside(ListPath()).empty()) writable_ = false;
    return writable_;
  }
  for (const Json::Value& item : list) {
    const std::string guid = GetString(item, "Guid");
    // An entry with an unsafe Guid is kept, so indexes still match positions in the file, but its
    // empty guid gives MacroPath "".
    entries_.push_back({GetString(item, "MacroName"), IsSafeFileId(guid) ? guid : std::string()});
  }
  return writable_;
}

bool CMacroStore::WriteList() {
  if (!writable_) return false;
  Json::Value list(Json::objectValue);
  Json::Value& array = list["MacroInfo"] = Json::Value(Json::arrayValue);
  for (const MacroEntry& e : entries_) {
    Json::Value item(Json::objectValue);
    item["MacroName"] = e.name;
    item["Guid"] = e.guid;
    array.append(item);
  }
  return WriteJsonFile(ListPath(), list);
}

int CMacroStore::Create(const std::string& name) {
  if (!Refresh()) return -1;
  std::string guid;
  // Retries until the id names neither an existing .mac file nor a listed entry, since two calls
  // may yield the same timestamp id.
  do {
    guid = MakeTimestampId();
  } while (FileExists(MacroPath(guid)) ||
           std::any_of(entries_.begin(), entries_.end(),
                       [&](const MacroEntry& e) { return e.guid == guid; }));
  entries_.push_back({name, guid});
  // On a failed write the new entry is dropped, so entries_ matches the file on disk again.
  if (!WriteList()) {
    entries_.pop_back();
    return -1;
  }
  return static_cast<int>(entries_.size()) - 1;
}

bool CMacroStore::Delete(int index) {
  if (!Refresh() || !ValidIndex(index)) return false;
  const MacroEntry removed = entries_[static_cast<size_t>(index)];
  entries_.erase(entries_.begin() + index);
  if (!WriteList()) {
    entries_.insert(entries_.begin() + index, removed);
    return false;
  }
  // The .mac file is removed only after the shorter list is saved, so a failed write never leaves
  // a listed macro without its file.
  const std::string path = MacroPath(removed.guid);
  if (!path.empty()) RemoveFile(path);
  return true;
}

bool CMacroStore::Rename(int index, const std::string& name) {
  if (!Refresh() || !ValidIndex(index)) return false;
  entries_[static_cast<size_t>(index)].name = name;
  return WriteList();
}

Json::Value CMacroStore::ReadEvents(int index) const {
  // Uses entries_ from the last Load or change without re-reading the list.
  if (!ValidIndex(index)) return Json::Value(Json::arrayValue);
  const std::string path = MacroPath(entries_[static_cast<size_t>(index)].guid);
  const Json::Value document = path.empty() ? Json::Value() : ReadJsonFile(path);
  const Json::Value& events = Member(document, "Events");
  return events.isArray() ? events : Json::Value(Json::arrayValue);
}

bool CMacroStore::SaveMacro(int index, const Json::Value& events) {
  if (!ValidIndex(index)) return false;
  const MacroEntry& entry = entries_[static_cast<size_t>(index)];
  const std::string path = MacroPath(entry.guid);
  if (path.empty()) return false;
  Json::Value document(Json::objectValue);
  document["MacroName"] = entry.name;
  document["Guid"] = entry.guid;
  // A non-array argument is stored as an empty array, so the file stays a valid event document.
  document["Events"] = events.isArray() ? events : Json::Value(Json::arrayValue);
  document["Version"] = kMacroVersion;
  return WriteJsonFile(path, document);
}

int CMacroStore::Import(const std::string& path, const std::string& name) {
  std::string bytes;
  // The source is checked before Create, so a bad file adds no list entry.
  if (!ReadEventDocumentBytes(path, &bytes)) return -1;
  const int index = Create(name);
  if (index < 0) return -1;
  if (!WriteFileAtomic(MacroPath(entries_[static_cast<size_t>(index)].guid), bytes)) {
    // Removes the new entry when its file cannot be written, so a result of -1 leaves the list as
    // it was.
    Delete(index);
    return -1;
  }
  return index;
}

bool CMacroStore::Export(int index, const std::string& path) const {
  if (!ValidIndex(index)) return false;
  const std::string source = MacroPath(entries_[static_cast<size_t>(index)].guid);
  return !source.empty() && CopyFileAtomic(source, path);
}

// ---- shoot patterns ----

std::string ShootFileName(int pattern) {
  if (pattern < 0 || pattern >= kShootPatterns) return {};
  // Pattern 2 gives "ShootData_2.Shoot".
  return "ShootData_" + std::to_string(pattern) + ".Shoot";
}

FileStatus EnsureShootFile(const std::string& userFolder, const std::string& factoryFolder,
                           int pattern) {
  const std::string name = ShootFileName(pattern);
  if (name.empty()) return FileStatus::Missing;
  const std::string path = userFolder + name;
  JsonRead read = ReadJson(path);
  // Content of the wrong shape is handled like unparsable text: kept aside and replaced.
  if (read.status == FileStatus::Ok && !IsValidEventDocument(read.value)) {
    read.status = FileStatus::Unparsable;
  }
  if (read.status == FileStatus::Ok || read.status == FileStatus::Unreadable) return read.status;
  // A broken file that cannot be moved aside is not overwritten.
  if (read.status == FileStatus::Unparsable && KeepAside(path).empty()) return read.status;
  // A failed factory copy is only logged; the return value still reports the state the user's file
  // was in.
  if (!CopyFileAtomic(factoryFolder + name, path)) DebugLog("no factory copy of %s", name.c_str());
  return read.status;
}

ShootBullet GetShootBullet(const Json::Value& document, int bullet) {
  ShootBullet b;
  if (bullet < 0 || bullet >= kShootBullets) return b;
  const Json::Value& events = Member(document, "Events");
  // Bullet b occupies events 6b..6b+5, with the X and Y moves at offsets 2 and 3; bullet 1 reads
  // events 8 and 9.
  const int first = bullet * kEventsPerBullet;
  const Json::Value& x = Element(events, first + 2);
  const Json::Value& y = Element(events, first + 3);
  b.dx = static_cast<int>(GetInt(x, "Button"));
  // The sign is stored in Action: Button 7 with "down" gives dx = -7.
  if (GetString(x, "Action") == "down") b.dx = -b.dx;
  b.dy = static_cast<int>(GetInt(y, "Button"));
  if (GetString(y, "Action") == "down") b.dy = -b.dy;
  // The bullet's delay is carried on its Y move event.
  b.delay = MacroDelay(Member(y, "Delay"));
  return b;
}

void SetShootBullet(Json::Value& document, int bullet, const ShootBullet& value) {
  if (bullet < 0 || bullet >= kShootBullets) return;
  Json::Value& events = MemberRef(document, "Events");
  if (!events.isArray()) events = Json::Value(Json::arrayValue);
  const auto write = [&](int b, const ShootBullet& v) {
    const char* xAction = v.dx < 0 ? "down" : "up";
    const char* yAction = v.dy < 0 ? "down" : "up";
    // A bullet is a button-1 press held 10 ms and its release, the X and Y moves of |dx| and |dy|
    // with the sign in Action, then two zero moves; dx = -3 gives an X event {"down", 3, 5,
    // kEventMoveX}.
    const Json::Value bulletEvents[kEventsPerBullet] = {
        MakeEvent("down", 1, 10, kEventMouseButton),
        MakeEvent("up", 1, 0, kEventMouseButton),
        MakeEvent(xAction, std::abs(v.dx), 5, kEventMoveX),
        MakeEvent(yAction, std::abs(v.dy), std::clamp(v.delay, 0, 65535), kEventMoveY),
        MakeEvent(xAction, 0, 0, kEventMoveX),
        MakeEvent(yAction, 0, 0, kEventMoveY)};
    for (int i = 0; i < kEventsPerBullet; ++i) {
      // ElementRef pads the array with nulls up to the index, and the gap filling below overwrites
      // them.
      ElementRef(events, static_cast<Json::ArrayIndex>(b * kEventsPerBullet + i)) = bulletEvents[i];
    }
  };
  // Earlier bullets the document lacks become zero bullets, never null events.
  for (int b = static_cast<int>(events.size()) / kEventsPerBullet; b < bullet; ++b) {
    write(b, ShootBullet{});
  }
  write(bullet, value);
}

bool ImportShootFile(const std::string& path, const std::string& userFolder, int pattern) {
  const std::string name = ShootFileName(pattern);
  std::string bytes;
  // The user's file is replaced only when the source parses as a valid event document.
  if (name.empty() || !ReadEventDocumentBytes(path, &bytes)) return false;
  return WriteFileAtomic(userFolder + name, bytes);
}

bool ExportShootFile(const std::string& userFolder, int pattern, const std::string& path) {
  const std::string name = ShootFileName(pattern);
  return !name.empty() && CopyFileAtomic(userFolder + name, path);
}

}  // namespace whz
