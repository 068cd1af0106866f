#pragma once
// Macro and shoot (recoil pattern) files of a device kind, kept in its user device folder:
// the macro list "macro.config" {"MacroInfo":[{"MacroName","Guid"}]} (position = macro index),
// one "<Guid>.mac" per macro {"MacroName","Guid","Events":[...],"Version":64}, and the four
// patterns "ShootData_<p>.Shoot" {"Events":[...]} (30 bullets of 6 events each).
// An event is {"Action":"down"|"up","Button":int,"Type":int,"Delay":"<ms>" (int in shoot files)}.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <json/value.h>

#include "profile/json_file.h"

namespace whz {

inline constexpr int kMacroVersion = 64;
inline constexpr int kShootPatterns = 4;
inline constexpr int kShootBullets = 30;
inline constexpr int kEventsPerBullet = 6;
inline constexpr uint16_t kMaxMacroDelay = 65535;

// Event kinds ("Type").
inline constexpr int kEventMouseButton = 1;
inline constexpr int kEventMoveX = 4;
inline constexpr int kEventMoveY = 5;
inline constexpr int kEventModifier = 9;
inline constexpr int kEventKey = 10;

// "Delay" in ms: the decimal value of a text (leading number; 0 when none) or a number, clamped
// to 0..65535 (negative values give 0, larger ones 65535).
uint16_t MacroDelay(const Json::Value& delay);

// The 4-byte device form of an event: delay low, delay high, Type | 0x80 when Action is exactly
// "down", Button. False (all four bytes 0) when the event is not an object.
bool PackMacroEvent(const Json::Value& event, std::array<uint8_t, 4>& out);

// An event object with a string "Action", integer "Button" and "Type", and a "Delay" that is
// missing, a string or a number.
bool IsValidMacroEvent(const Json::Value& event);
// An object whose "Events" is an array of valid events (macro and shoot files alike).
bool IsValidEventDocument(const Json::Value& document);

struct MacroEntry {
  std::string name;
  std::string guid;  // "" when the stored Guid may not name a file: the macro has no file
};

class CMacroStore {
 public:
  // listFileName: kMacroListFile (keyboard, mouse) or kPadMacroListFile (read only users).
  CMacroStore(std::string userDeviceFolder, std::string listFileName);

  // Reads the list. Missing: empty. Broken: kept aside, then empty. Unreadable: empty, and
  // every change is refused (returns false).
  bool Load();
  const std::vector<MacroEntry>& Entries() const { return entries_; }
  // "<folder><guid>.mac"; "" when the guid may not name a file.
  std::string MacroPath(const std::string& guid) const;

  // Appends a macro with a fresh Guid and writes the list; the index, or -1 on failure.
  int Create(const std::string& name);
  // Removes entry index (later macros move up one place) and its ".mac" file.
  bool Delete(int index);
  bool Rename(int index, const std::string& name);

  // The "Events" of macro index; empty when its file is missing or broken.
  Json::Value ReadEvents(int index) const;
  // Writes the whole ".mac" document of macro index.
  bool SaveMacro(int index, const Json::Value& events);

  // Adds a macro named name holding a byte copy of path, when path is a valid macro document;
  // the new index, or -1 (nothing changed).
  int Import(const std::string& path, const std::string& name);
  // Byte copy of macro index's file to path; false (nothing written) when it cannot be read.
  bool Export(int index, const std::string& path) const;

 private:
  bool Refresh();
  bool WriteList();
  std::string ListPath() const { return folder_ + listFile_; }
  bool ValidIndex(int index) const {
    return index >= 0 && index < static_cast<int>(entries_.size());
  }

  std::string folder_;
  std::string listFile_;
  std::vector<MacroEntry> entries_;
  bool writable_ = false;
};

// "ShootData_<p>.Shoot" for p in 0..3; "" otherwise.
std::string ShootFileName(int pattern);

// Makes sure the user's pattern file is usable: a missing or unparsable (or wrongly shaped) file
// is replaced by a byte copy of the factory file, a broken one kept aside first. Returns the
// status the user's file had (Unreadable: left alone).
FileStatus EnsureShootFile(const std::string& userFolder, const std::string& factoryFolder,
                           int pattern);

struct ShootBullet {
  int dx = 0;  // negative: left
  int dy = 0;  // negative: up
  int delay = 0;
  bool operator==(const ShootBullet&) const = default;
};

// Bullet b (0..29) of a pattern document; zeros for events the document lacks.
ShootBullet GetShootBullet(const Json::Value& document, int bullet);
// Replaces events 6b..6b+5 of the document; missing earlier bullets become zero bullets.
void SetShootBullet(Json::Value& document, int bullet, const ShootBullet& value);

// Byte copy of path over the user's pattern when path is a valid pattern document.
bool ImportShootFile(const std::string& path, const std::string& userFolder, int pattern);
// Byte copy of the user's pattern to path; false (nothing written) when it cannot be read.
bool ExportShootFile(const std::string& userFolder, int pattern, const std::string& path);

}  // namespace whz
