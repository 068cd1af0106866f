#pragma once
// The profile model: the device section ("Device"[0]) of one profile file as a JSON value,
// converted to and from the fixed records the device code and the panels use. Getters read the
// section and, for a key the section lacks, the factory section of the same device kind (the
// default of every key); they never return values cached from another profile. Setters change
// the section only; nothing reaches the disk until Save().
// All calls come from the UI thread; there are no locks.

#include <string>
#include <vector>

#include <json/value.h>

#include "profile/records.h"

namespace whz {

struct JsonRead;

// What the last LoadSection found.
enum class LoadOutcome {
  Loaded,          // the file's own section
  Repaired,        // missing file or section: the factory section was written into the file
  RepairedBroken,  // unparsable or wrongly shaped file kept aside, then repaired
  Unreadable,      // the file exists but cannot be read: factory section in memory, nothing written
  NoFactory,       // no section and no factory section: nothing written, the section is null
  ReadOnly,        // a file of the factory folder: read, never written
};

class CBasicProfiledata {
 public:
  CBasicProfiledata() = default;
  virtual ~CBasicProfiledata() = default;

  void SetProfilePath(const std::string& path);  // ignores ""
  const std::string& GetProfilePath() const { return profilePath_; }
  void SetDefaultPath(const std::string& path);  // ignores ""
  const std::string& GetDefaultPath() const { return defaultPath_; }
  void SetCataloguePath(const std::string& path) { cataloguePath_ = path; }
  const std::string& GetCataloguePath() const { return cataloguePath_; }
  void SetDeviceIndex(int index);  // 0..15; other values are ignored

  // Loads "Device"[index] of the file (repairing a missing or broken one from the factory
  // profile, see LoadOutcome) and returns a copy of the section (null when there is none).
  Json::Value LoadSection(const std::string& path);
  LoadOutcome GetLoadOutcome() const { return loadOutcome_; }

  // Reads the light catalogue ("qorin_light.config"); null when missing or broken.
  Json::Value LoadCatalogue(const std::string& path);

  // StoreSection(section, profile path). False when nothing was written.
  virtual bool Save();
  // Re-reads the file at path and replaces its "Device"[index] with value, keeping every other
  // key. A broken file is kept aside and rebuilt with the last good "profilename" and
  // "profileUUID"; an unreadable file or a factory file is not written. False when not written.
  virtual bool StoreSection(const Json::Value& value, const std::string& path);
  // Writes value as the whole file. False on failure.
  virtual bool WriteWhole(const Json::Value& value, const std::string& path);

  const Json::Value& GetSection() const { return section_; }

  LightSetting GetLightSetting();  // main zone: bytes 0..7, 11, 30
  void SetLightSetting(const LightSetting& setting);
  LightSetting GetLogoLightSetting();  // bytes 12..19, 21
  void SetLogoLightSetting(const LightSetting& setting);
  LightSetting GetStripLightSetting();  // bytes 22..29
  void SetStripLightSetting(const LightSetting& setting);

  // "LightList": one record per entry, byte 10 set for the entries that are objects.
  std::vector<LightSetting> GetLightList() const;

  // Steps of the custom effect named by the catalogue entry at the main mode (as last read or
  // set), read from "<Guid>.light" in the catalogue's folder. Empty when anything is missing.
  std::vector<LedEffectStep> GetCustomEffectSteps() const;

  // "KeyList" in array order; DefaultAssignment from the factory entry when the entry lacks it.
  std::vector<KeyAssignment> GetKeyList() const;
  // Writes "Assignment" of entry i from list[i]; DefaultAssignment is never written.
  void SetKeyList(const std::vector<KeyAssignment>& list);

 protected:
  // section[keys...], or the factory section's when the section has none; null when neither.
  const Json::Value& Lookup(std::initializer_list<const char*> keys) const;
  // section[key] for writing; a missing key starts as the factory's value.
  Json::Value& Editable(const char* key);
  const Json::Value& FactorySection() const { return factorySection_; }
  Json::Value& MutableSection() { return section_; }

 private:
  LightSetting ReadZone(size_t zone) const;
  void WriteZone(size_t zone, const LightSetting& setting);
  bool IsFactoryPath(const std::string& path) const;
  // The factory section from defaultPath_, or from sameFile when it is that file's read.
  void LoadFactorySection(const JsonRead* sameFile);
  Json::Value RebuildRoot(const std::string& path) const;
  // Puts section at "Device"[index] of root and writes root to path; false when not written.
  bool WriteWithSection(Json::Value& root, const Json::Value& section, const std::string& path);
  void RememberHeader(const std::string& path, const Json::Value& root);

  std::string profilePath_;
  std::string defaultPath_;
  std::string cataloguePath_;
  int deviceIndex_ = 0;
  Json::Value section_;
  Json::Value factorySection_;
  Json::Value catalogue_;
  LightSetting mainLight_;  // last main setting read or set: chooses the custom effect
  LoadOutcome loadOutcome_ = LoadOutcome::NoFactory;
  // Header of the last file loaded whole, to rebuild it if it breaks before the next save.
  std::string goodPath_;
  Json::Value goodName_;
  Json::Value goodUuid_;
};

class CMouseProfiledata : public CBasicProfiledata {
 public:
  std::vector<DpiStage> GetDpiStages() const;
  void SetDpiStages(const std::vector<DpiStage>& stages);
  int GetActiveDpiStage() const;
  void SetActiveDpiStage(int stage);
  MouseSystemSettings GetMouseSystem() const;
  void SetMouseSystem(const MouseSystemSettings& settings);
  std::vector<CorrectionPreset> GetCorrectionPresets() const;
};

// Custom colour groups of the keyboard ("CustomLightMode"."LightColorInfo"); a group index
// outside 0..kCustomLightGroups-1 reads as black and writes nothing.
inline constexpr int kCustomLightGroups = 5;
// Most keys a device reports (device information byte 5).
inline constexpr int kMaxKeyCount = 170;

class CKeyboardProfiledata : public CBasicProfiledata {
 public:
  KeyboardSystemSettings GetKeyboardSystem() const;
  void SetKeyboardSystem(const KeyboardSystemSettings& settings);
  // count colours of group (count limited to kMaxKeyCount); entries the group lacks are written
  // into the section (from the factory group, else black).
  std::vector<Rgba> GetCustomLightColours(int group, int count);
  void SetCustomLightColours(int group, const std::vector<Rgba>& colours);
  int GetCustomLightGroup() const;
  void SetCustomLightGroup(int group);
};

// Equaliser types: 0 none, 1..12 presets, 13 the user presets.
inline constexpr int kEqTypeCustom = 13;
inline constexpr int kEqPresetCount = 12;
inline constexpr int kMaxCustomEq = 20;

class CRi6533Profiledata : public CBasicProfiledata {
 public:
  HeadsetSystemSettings GetHeadsetSystem() const;
  void SetHeadsetSystem(const HeadsetSystemSettings& settings);
  // The "EQHzValueInfo" slot of a type: t for 1..12, none (-1) for 13, 1 for anything else.
  static int EqSlot(int type);
  // 10 gains of the type's slot (written into the section when missing); empty for type 13.
  EqValues GetEqValues(int type);
  void SetEqValues(int type, const EqValues& values);  // type 13: nothing
  std::vector<std::string> GetCustomEqNames() const;
  void SetCustomEqNames(const std::vector<std::string>& names);
  // 10 gains of user preset n (0..kMaxCustomEq-1; written when missing); zeros for other n.
  EqValues GetCustomEqValues(int n);
  void SetCustomEqValues(int n, const EqValues& values);  // n outside 0..19: nothing
  // Removes user preset n: its name and its gains, so later presets keep their own gains.
  void RemoveCustomEq(int n);

 private:
  Json::Value* BandArray(const char* key, int index, int limit);
  EqValues ReadBands(const char* key, int index, int limit);
  void WriteBands(const char* key, int index, int limit, const EqValues& values);
};

}  // namespace whz
