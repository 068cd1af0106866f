/*
 * Converts one device section of a profile file, the JSON object at "Device"[deviceIndex_], to and
 * from the fixed lighting, key, DPI, system and equaliser records, and loads and stores that
 * section on disk. LoadSection reads the profile file and the factory profile together. A usable
 * own section becomes section_; otherwise the factory section is used and, where allowed, written
 * back into the file. Getters go through Lookup, which prefers section_ and falls back to
 * factorySection_ along the same key path. Setters change only section_ until Save, StoreSection
 * or WriteWhole writes a file, and no file in the factory folder is written by them.
 */
#include "profile/profile_data.h"

#include <algorithm>
#include <filesystem>

#include "common/log.h"
#include "profile/folders.h"
#include "profile/json_access.h"
#include "profile/json_file.h"
#include "profile/text.h"

namespace whz {

namespace {

// Highest index SetDeviceIndex accepts; the index picks the element of "Device" used for every
// read and write of the section and the factory section.
constexpr int kMaxDeviceIndex = 15;

// The keys every lighting zone stores at its base offset, in byte order.
struct ZoneField {
  const char* key;
  size_t offset;
  bool boolean;
};
// ReadZone and WriteZone both walk this table, so each key here is read and written in the same
// place: "Red" of the main zone lands at byte kMainZone + kRed.
constexpr ZoneField kZoneFields[] = {
    {"SelectItem", light_byte::kMode, false},     {"Light", light_byte::kBrightness, false},
    {"Speed", light_byte::kSpeed, false},         {"Fx", light_byte::kDirection, false},
    {"MultiColor", light_byte::kMultiColour, true}, {"Red", light_byte::kRed, false},
    {"Green", light_byte::kGreen, false},         {"Blue", light_byte::kBlue, false},
};

// A key of one zone that maps to a fixed byte of the setting instead of base plus offset.
struct ZoneExtra {
  const char* key;
  size_t byte;
};
// A lighting zone: its object key in the section, its base byte and the extra keys only it
// carries.
struct Zone {
  const char* key;
  size_t base;
  std::vector<ZoneExtra> extras;
};
// Indexed by kMainIndex, kLogoIndex and kStripIndex, so the order of these three entries must
// match those constants.
const Zone kZones[] = {
    {"LightInfo", light_byte::kMainZone,
     {{"ZZCCLedMode", light_byte::kZoneMode},
      {"CustomLightModeGroupIndex", light_byte::kCustomGroup}}},
    {"LogoLightInfo", light_byte::kLogoZone, {{"RGBdengoffon", light_byte::kLogoRgbOn}}},
    {"StLightInfo", light_byte::kStripZone, {}},
};
constexpr size_t kMainIndex = 0, kLogoIndex = 1, kStripIndex = 2;

// "LightList" entries and ".light" steps share these keys for bytes 0..7.
constexpr ZoneField kListFields[] = {
    {"LEDREGMode", 0, false},    {"LEDBrightness", 1, false}, {"LEDSpeed", 2, false},
    {"LEDDirection", 3, true},   {"LEDMultiColor", 4, true},  {"red", 5, false},
    {"green", 6, false},         {"blue", 7, false},
};

// Keep the low bits only: a stored 300 reads as 44 and -1 as 255; Word keeps 16 bits, so 70000
// reads as 4464.
uint8_t Byte(int64_t v) { return static_cast<uint8_t>(v); }
uint16_t Word(int64_t v) { return static_cast<uint16_t>(v); }

// A device section counts as present only when it is an object; null, arrays and scalars are all
// treated as missing.
bool IsSectionShape(const Json::Value& v) { return v.isObject(); }

// Key order matches the order in which GetMouseSystem and SetMouseSystem pack the five system
// values.
const char* const kMouseSystemKeys[] = {"DoubleClickTime", "MouseSpeed", "PointerPrecision",
                                        "ScorllPage", "WheelScorlllinse"};
// Key order matches the seven values of KeyboardSystemSettings as packed by the getter and setter.
const char* const kKeyboardSystemKeys[] = {"Repeat", "RepeatDelay", "Key6Flag", "PollingRate",
                                           "WFlag", "WinFlag", "ScanDelay"};
// Key order matches the eight values of HeadsetSystemSettings as packed by the getter and setter.
const char* const kHeadsetSystemKeys[] = {"MagicEnable", "MagicType", "EqType",
                                          "CustomEqSeletIndex", "MicInSelect", "MicInValue",
                                          "MicMoniterSelect", "MicMoniterValue"};

// kEqBands band objects, each with "value" 0; used to fill an equaliser slot that has no gains of
// its own.
Json::Value ZeroBands() {
  Json::Value bands(Json::arrayValue);
  for (size_t i = 0; i < kEqBands; ++i) {
    Json::Value band(Json::objectValue);
    band["value"] = 0;
    bands.append(band);
  }
  return bands;
}

// Inverse of ReadRgba; RgbaObject({}) is the fallback for a custom colour that neither the section
// nor the factory group has.
Json::Value RgbaObject(const Rgba& c) {
  Json::Value o(Json::objectValue);
  o["Red"] = c.red;
  o["Green"] = c.green;
  o["Blue"] = c.blue;
  o["Alpha"] = c.alpha;
  return o;
}

Rgba ReadRgba(const Json::Value& o) {
  return {Byte(GetInt(o, "Red")), Byte(GetInt(o, "Green")), Byte(GetInt(o, "Blue")),
          Byte(GetInt(o, "Alpha"))};
}

// The absolute, lexically normalised folder of a file path, or "" when it cannot be made absolute;
// normalisation is lexical, so symbolic links are not resolved.
std::string NormalFolder(const std::string& path) {
  std::error_code error;
  auto absolute = std::filesystem::absolute(std::filesystem::path(path).parent_path(), error);
  return error ? std::string() : absolute.lexically_normal().string();
}

}  // namespace

// ---- paths and loading ----

void CBasicProfiledata::SetProfilePath(const std::string& path) {
  if (!path.empty()) profilePath_ = path;
}

void CBasicProfiledata::SetDefaultPath(const std::string& path) {
  if (!path.empty()) defaultPath_ = path;
}

void CBasicProfiledata::SetDeviceIndex(int index) {
  if (index >= 0 && index <= kMaxDeviceIndex) deviceIndex_ = index;
}

// A path is a factory file when its folder equals the folder of defaultPath_ or the default data
// folder; appending "x" makes parent_path yield that folder itself when DefaultDataFolder() ends
// in a separator.
bool CBasicProfiledata::IsFactoryPath(const std::string& path) const {
  const std::string folder = NormalFolder(path);
  if (folder.empty()) return true;  // cannot tell: do not write
  if (!defaultPath_.empty() && folder == NormalFolder(defaultPath_)) return true;
  return folder == NormalFolder(DefaultDataFolder() + "x");
}

// Resets factorySection_ first, so a missing defaultPath_ or a bad factory file leaves it null
// instead of keeping an earlier device's section. With sameFile the already parsed read is reused
// and root stays an empty value.
void CBasicProfiledata::LoadFactorySection(const JsonRead* sameFile) {
  factorySection_ = Json::Value();
  if (defaultPath_.empty()) return;
  const Json::Value root = sameFile ? Json::Value() : ReadJsonFile(defaultPath_);
  const Json::Value& section =
      Element(Member(sameFile ? sameFile->value : root, "Device"), deviceIndex_);
  if (IsSectionShape(section)) factorySection_ = section;
}

// Starts an empty root for a file that must be rebuilt. The remembered name and uuid are reused
// only when path is the file last loaded or written whole; otherwise the uuid is the file stem
// ("abc" for "/p/abc.json") when IsSafeFileId accepts it.
Json::Value CBasicProfiledata::RebuildRoot(const std::string& path) const {
  Json::Value root(Json::objectValue);
  if (path == goodPath_) {
    if (goodName_.isString()) root["profilename"] = goodName_;
    if (goodUuid_.isString()) root["profileUUID"] = goodUuid_;
  }
  if (!root.isMember("profileUUID")) {
    const std::string stem = std::filesystem::path(path).stem().string();
    if (IsSafeFileId(stem)) root["profileUUID"] = stem;
  }
  return root;
}

// The factory section is loaded before the file's own section is judged, so every fallback below,
// and Lookup afterwards, sees the factory values for the current device index.
Json::Value CBasicProfiledata::LoadSection(const std::string& path) {
  JsonRead read = ReadJson(path);
  // Loading the factory profile itself (a reset) reads that file once.
  LoadFactorySection(path == defaultPath_ ? &read : nullptr);
  const Json::Value& devices = Member(read.value, "Device");
  const Json::Value& own = Element(devices, deviceIndex_);
  // The own section wins only when the read succeeded and Device[index] is an object; mainLight_
  // is refreshed so GetCustomEffectSteps follows the newly loaded mode.
  if (read.status == FileStatus::Ok && IsSectionShape(own)) {
    section_ = own;
    loadOutcome_ = IsFactoryPath(path) ? LoadOutcome::ReadOnly : LoadOutcome::Loaded;
    RememberHeader(path, read.value);
    mainLight_ = GetLightSetting();
    return section_;
  }

  // From here section_ is a copy of the factory section, null when there is none, whatever is
  // written below.
  section_ = factorySection_;
  mainLight_ = GetLightSetting();
  // The checks run in this order: a factory file is never written, an existing unreadable file is
  // never touched, and without a factory section there is nothing to write.
  if (IsFactoryPath(path)) {
    loadOutcome_ = LoadOutcome::ReadOnly;
  } else if (read.status == FileStatus::Unreadable) {
    loadOutcome_ = LoadOutcome::Unreadable;
  } else if (factorySection_.isNull()) {
    loadOutcome_ = LoadOutcome::NoFactory;
  } else {
    // A file whose root is an object with a usable (or absent) "Device" array is repaired in
    // place, keeping its other keys; anything else is kept aside first.
    const bool repairable = read.status == FileStatus::Ok && read.value.isObject() &&
                            (devices.isNull() || devices.isArray()) &&
                            (own.isNull());
    Json::Value root;
    if (repairable) {
      root = std::move(read.value);
      loadOutcome_ = LoadOutcome::Repaired;
    } else {
      // A missing file has nothing to keep aside; any other file must be copied away by KeepAside
      // before it is overwritten, and an empty result from KeepAside stops the write.
      if (read.status != FileStatus::Missing && KeepAside(path).empty()) {
        loadOutcome_ = LoadOutcome::Unreadable;  // could not keep it: leave it alone
        return section_;
      }
      // Starts from the remembered or stem-derived header, which the broken file's own string name
      // and uuid then override.
      root = RebuildRoot(path);
      if (read.value.isObject()) {  // keep a readable header of a wrongly shaped file
        for (const char* key : {"profilename", "profileUUID"}) {
          if (Member(read.value, key).isString()) root[key] = read.value[key];
        }
      }
      // A missing file counts as Repaired since nothing was lost; an existing file that was kept
      // aside counts as RepairedBroken.
      loadOutcome_ = read.status == FileStatus::Missing ? LoadOutcome::Repaired
                                                        : LoadOutcome::RepairedBroken;
    }
    // On a successful write this also records the file's header through RememberHeader.
    WriteWithSection(root, section_, path);
  }
  return section_;
}

// Stores the parsed catalogue for GetCustomEffectSteps; effect files are looked up in the folder
// of cataloguePath_, not of this path.
Json::Value CBasicProfiledata::LoadCatalogue(const std::string& path) {
  catalogue_ = ReadJsonFile(path);
  return catalogue_;
}

// Returns false when no profile path was set, since StoreSection refuses an empty path.
bool CBasicProfiledata::Save() { return StoreSection(section_, profilePath_); }

// Same keep-or-rebuild rule as LoadSection, except that an existing Device element of any type is
// simply overwritten rather than forcing a rebuild.
bool CBasicProfiledata::StoreSection(const Json::Value& value, const std::string& path) {
  if (path.empty() || IsFactoryPath(path)) return false;
  JsonRead read = ReadJson(path);
  if (read.status == FileStatus::Unreadable) return false;
  Json::Value root;
  const Json::Value& devices = Member(read.value, "Device");
  if (read.status == FileStatus::Ok && read.value.isObject() &&
      (devices.isNull() || devices.isArray())) {
    root = std::move(read.value);
  } else {
    if (read.status != FileStatus::Missing && KeepAside(path).empty()) return false;
    root = RebuildRoot(path);
  }
  return WriteWithSection(root, value, path);
}

// The section replaces whatever Device[deviceIndex_] held; RememberHeader runs only after
// WriteJsonFile succeeds, so the remembered header is that of a written file.
bool CBasicProfiledata::WriteWithSection(Json::Value& root, const Json::Value& section,
                                         const std::string& path) {
  ElementRef(MemberRef(root, "Device"), static_cast<Json::ArrayIndex>(deviceIndex_),
             Json::Value(Json::objectValue)) = section;
  if (!WriteJsonFile(path, root)) return false;
  RememberHeader(path, root);
  return true;
}

// Values are copied as they are, even when they are not strings; RebuildRoot checks isString
// before using them.
void CBasicProfiledata::RememberHeader(const std::string& path, const Json::Value& root) {
  goodPath_ = path;
  goodName_ = Member(root, "profilename");
  goodUuid_ = Member(root, "profileUUID");
}

// Unlike StoreSection, this neither re-reads nor keeps aside the existing file and does not update
// the remembered header.
bool CBasicProfiledata::WriteWhole(const Json::Value& value, const std::string& path) {
  if (IsFactoryPath(path)) return false;
  return WriteJsonFile(path, value);
}

// ---- lookup helpers ----

const Json::Value& CBasicProfiledata::Lookup(std::initializer_list<const char*> keys) const {
  // Both pointers walk the same key path in step; the factory value is used only when the
  // section's value at the end is null, so a stored 0 or "" is kept. With section {"A":{}} and
  // factory {"A":{"B":5}}, Lookup({"A","B"}) gives 5.
  const Json::Value* own = &section_;
  const Json::Value* factory = &factorySection_;
  for (const char* key : keys) {
    own = &Member(*own, key);
    factory = &Member(*factory, key);
  }
  return own->isNull() ? *factory : *own;
}

// Copies the factory value into the section on the first edit of a key the section lacks, so a
// partial change keeps the factory's other sub-keys: setting DPIStages "StageActive" keeps the
// factory's "StageDPIs".
Json::Value& CBasicProfiledata::Editable(const char* key) {
  if (Member(section_, key).isNull() && !Member(factorySection_, key).isNull()) {
    MemberRef(section_, key) = factorySection_[key];
  }
  return MemberRef(section_, key);
}

// ---- lighting ----

LightSetting CBasicProfiledata::ReadZone(size_t zone) const {
  // zone indexes kZones directly and must be one of the three position constants. Each key goes
  // through Lookup, so a field missing from the zone object falls back to the factory's field.
  const Zone& z = kZones[zone];
  LightSetting setting;
  for (const ZoneField& f : kZoneFields) {
    const Json::Value& v = Lookup({z.key, f.key});
    // A boolean field reads as 0 or 1; other fields are truncated to a byte, so a stored 256 reads
    // as 0.
    setting[z.base + f.offset] = f.boolean ? Byte(AsBool(v)) : Byte(AsInt(v));
  }
  for (const ZoneExtra& e : z.extras) setting[e.byte] = Byte(AsInt(Lookup({z.key, e.key})));
  return setting;
}

// Replaces the whole zone object, so any key the zone held beyond kZoneFields and its extras is
// dropped from the section.
void CBasicProfiledata::WriteZone(size_t zone, const LightSetting& setting) {
  const Zone& z = kZones[zone];
  Json::Value object(Json::objectValue);
  for (const ZoneField& f : kZoneFields) {
    const uint8_t b = setting[z.base + f.offset];
    // A boolean byte of 7 is stored as 1; other bytes are stored as plain integers 0..255.
    object[f.key] = f.boolean ? (b != 0 ? 1 : 0) : static_cast<int>(b);
  }
  for (const ZoneExtra& e : z.extras) object[e.key] = static_cast<int>(setting[e.byte]);
  MemberRef(section_, z.key) = object;
}

// Also refreshes mainLight_, whose mode byte picks the catalogue entry in GetCustomEffectSteps.
LightSetting CBasicProfiledata::GetLightSetting() {
  mainLight_ = ReadZone(kMainIndex);
  return mainLight_;
}

void CBasicProfiledata::SetLightSetting(const LightSetting& setting) {
  mainLight_ = setting;
  WriteZone(kMainIndex, setting);
}

LightSetting CBasicProfiledata::GetLogoLightSetting() { return ReadZone(kLogoIndex); }
void CBasicProfiledata::SetLogoLightSetting(const LightSetting& s) { WriteZone(kLogoIndex, s); }
LightSetting CBasicProfiledata::GetStripLightSetting() { return ReadZone(kStripIndex); }
void CBasicProfiledata::SetStripLightSetting(const LightSetting& s) { WriteZone(kStripIndex, s); }

// Each array position gives one record, so indices match the list; a non-object entry stays a
// default record. "LEDDirection" is read as a boolean here, unlike "Fx" in the zone table.
std::vector<LightSetting> CBasicProfiledata::GetLightList() const {
  const Json::Value& list = Lookup({"LightList"});
  std::vector<LightSetting> result;
  const Json::ArrayIndex count = BoundedSize(list);
  result.resize(count);
  for (Json::ArrayIndex i = 0; i < count; ++i) {
    const Json::Value& entry = list[i];
    if (!entry.isObject()) continue;
    result[i][light_byte::kPresent] = 1;
    for (const ZoneField& f : kListFields) {
      const Json::Value& v = Member(entry, f.key);
      result[i][f.offset] = f.boolean ? Byte(AsBool(v)) : Byte(AsInt(v));
    }
  }
  return result;
}

// Needs both a loaded catalogue and its path. The entry is LightInfo[deviceIndex_][mode], mode
// being the main zone's mode byte from mainLight_, and its "Guid" names the effect file; an empty
// path from IdFilePath ends here.
std::vector<LedEffectStep> CBasicProfiledata::GetCustomEffectSteps() const {
  std::vector<LedEffectStep> steps;
  if (catalogue_.isNull() || cataloguePath_.empty()) return steps;
  const Json::Value& entry = Element(Element(Member(catalogue_, "LightInfo"), deviceIndex_),
                                     mainLight_[light_byte::kMode]);
  const std::string path =
      IdFilePath(FolderOfPath(cataloguePath_), GetString(entry, "Guid"), kLightEffectExtension);
  if (path.empty()) return steps;
  const Json::Value effect = ReadJsonFile(path);
  const Json::Value& list = Member(effect, "LEDEffectList");
  if (!list.isArray()) return steps;
  // Every element of "LEDEffectList" becomes one step, in order; colour and mode values are
  // truncated to bytes, time values to 32 bits.
  for (const Json::Value& s : list) {
    steps.push_back({Byte(GetInt(s, "LEDREGMode")), Byte(GetInt(s, "LEDBrightness")),
                     Byte(GetInt(s, "LEDSpeed")), Byte(GetInt(s, "LEDDirection")),
                     Byte(GetInt(s, "LEDMultiColor")), Byte(GetInt(s, "red")),
                     Byte(GetInt(s, "green")), Byte(GetInt(s, "blue")),
                     static_cast<int32_t>(GetInt(s, "Time")),
                     static_cast<int32_t>(GetInt(s, "Cyle"))});
  }
  return steps;
}

// ---- keys ----

std::vector<KeyAssignment> CBasicProfiledata::GetKeyList() const {
  // The list comes from the section, or wholly from the factory when the section has none; a
  // missing DefaultAssignment is then taken from the factory entry at the same position.
  const Json::Value& list = Lookup({"KeyList"});
  const Json::Value& factoryList = Member(FactorySection(), "KeyList");
  std::vector<KeyAssignment> result;
  if (!list.isArray()) return result;
  for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
    const Json::Value& entry = list[i];
    const Json::Value* defaults = &Member(entry, "DefaultAssignment");
    if (defaults->isNull()) defaults = &Member(Element(factoryList, i), "DefaultAssignment");
    KeyAssignment a;
    // Both indices are the array position, so entry i always describes key i.
    a.keyIndex = a.defaultKeyIndex = static_cast<uint16_t>(i);
    a.current = KeyFunction::FromPacked(GetInt(entry, "Assignment"));
    a.defaults = KeyFunction::FromPacked(AsInt(*defaults));
    result.push_back(a);
  }
  return result;
}

// Only the first kMaxKeyCount entries are written and entries of the section past list.size() stay
// as they were. A non-object slot is replaced by the factory entry at the same position, which
// brings its DefaultAssignment along.
void CBasicProfiledata::SetKeyList(const std::vector<KeyAssignment>& list) {
  Json::Value& keys = Editable("KeyList");
  const Json::Value& factoryList = Member(FactorySection(), "KeyList");
  for (size_t i = 0; i < list.size() && i < static_cast<size_t>(kMaxKeyCount); ++i) {
    const auto index = static_cast<Json::ArrayIndex>(i);
    Json::Value& entry = ElementRef(keys, index, Json::Value(Json::objectValue));
    if (!entry.isObject()) {
      const Json::Value& fallback = Element(factoryList, index);
      entry = fallback.isObject() ? fallback : Json::Value(Json::objectValue);
    }
    entry["Assignment"] = list[i].current.Packed();
  }
}

// ---- mouse ----

std::vector<DpiStage> CMouseProfiledata::GetDpiStages() const {
  // The list comes from the section or wholly from the factory; DPI values keep 16 bits and the
  // other fields 8.
  const Json::Value& list = Lookup({"DPIStages", "StageDPIs"});
  std::vector<DpiStage> stages;
  if (!list.isArray()) return stages;
  for (const Json::Value& s : list) {
    stages.push_back({Byte(GetInt(s, "StageActive")), Byte(GetInt(s, "StageXY")),
                      Word(GetInt(s, "StageDPIX")), Word(GetInt(s, "StageDPIY")),
                      Byte(GetInt(s, "StageColorR")), Byte(GetInt(s, "StageColorG")),
                      Byte(GetInt(s, "StageColorB"))});
  }
  return stages;
}

void CMouseProfiledata::SetDpiStages(const std::vector<DpiStage>& stages) {
  // Editable copies the factory DPIStages object first so its "StageActive" survives; at most 64
  // stages are written and entries already stored past stages.size() are kept.
  Json::Value& list = MemberRef(Editable("DPIStages"), "StageDPIs");
  for (size_t i = 0; i < stages.size() && i < 64; ++i) {
    Json::Value& s = ElementRef(list, static_cast<Json::ArrayIndex>(i));
    if (!s.isObject()) s = Json::Value(Json::objectValue);
    const DpiStage& d = stages[i];
    s["StageActive"] = d.enabled;
    s["StageXY"] = d.separateXY;
    s["StageDPIX"] = d.x;
    s["StageDPIY"] = d.y;
    s["StageColorR"] = d.red;
    s["StageColorG"] = d.green;
    s["StageColorB"] = d.blue;
  }
}

// The active stage is a key beside "StageDPIs" in the same DPIStages object.
int CMouseProfiledata::GetActiveDpiStage() const {
  return static_cast<int>(AsInt(Lookup({"DPIStages", "StageActive"})));
}

void CMouseProfiledata::SetActiveDpiStage(int stage) {
  MemberRef(Editable("DPIStages"), "StageActive") = stage;
}

// The five system values come from "SystemStages", while the report rate comes from
// "ReportStages"."StageActive"; all are truncated to 16 bits.
MouseSystemSettings CMouseProfiledata::GetMouseSystem() const {
  uint16_t v[5];
  for (int i = 0; i < 5; ++i) v[i] = Word(AsInt(Lookup({"SystemStages", kMouseSystemKeys[i]})));
  return {v[0], v[1], v[2], v[3], v[4], Word(AsInt(Lookup({"ReportStages", "StageActive"})))};
}

void CMouseProfiledata::SetMouseSystem(const MouseSystemSettings& s) {
  const uint16_t v[5] = {s.doubleClickTime, s.pointerSpeed, s.pointerPrecision, s.scrollPage,
                         s.wheelLines};
  Json::Value& system = Editable("SystemStages");
  for (int i = 0; i < 5; ++i) MemberRef(system, kMouseSystemKeys[i]) = v[i];
  MemberRef(Editable("ReportStages"), "StageActive") = s.reportRate;
}

// There is no setter: presets come from the section's "CorrectInfo" or, when it has none, wholly
// from the factory's.
std::vector<CorrectionPreset> CMouseProfiledata::GetCorrectionPresets() const {
  const Json::Value& list = Lookup({"CorrectInfo"});
  std::vector<CorrectionPreset> presets;
  if (!list.isArray()) return presets;
  for (const Json::Value& p : list) {
    presets.push_back({Byte(GetInt(p, "CorrectPixThresh")), Byte(GetInt(p, "CorrectMinSq")),
                       Byte(GetInt(p, "CorrectSelect")), GetString(p, "CorrectName")});
  }
  return presets;
}

// ---- keyboard ----

KeyboardSystemSettings CKeyboardProfiledata::GetKeyboardSystem() const {
  uint16_t v[7];
  for (int i = 0; i < 7; ++i) v[i] = Word(AsInt(Lookup({"SystemStages", kKeyboardSystemKeys[i]})));
  return {v[0], v[1], v[2], v[3], v[4], v[5], v[6]};
}

void CKeyboardProfiledata::SetKeyboardSystem(const KeyboardSystemSettings& s) {
  const uint16_t v[7] = {s.repeat, s.repeatDelay, s.key6Flag, s.pollingRate,
                         s.wFlag,  s.winFlag,     s.scanDelay};
  Json::Value& system = Editable("SystemStages");
  for (int i = 0; i < 7; ++i) MemberRef(system, kKeyboardSystemKeys[i]) = v[i];
}

// Unlike most getters this writes: missing or non-object entries are filled into the section from
// the factory group, else from RgbaObject({}), so a later Save stores them. count is clamped
// before the group check (-3 becomes 0, 500 becomes 170), so an invalid group still returns count
// colours.
std::vector<Rgba> CKeyboardProfiledata::GetCustomLightColours(int group, int count) {
  count = std::clamp(count, 0, kMaxKeyCount);
  std::vector<Rgba> colours(static_cast<size_t>(count));
  if (group < 0 || group >= kCustomLightGroups) return colours;
  Json::Value& groups = MemberRef(Editable("CustomLightMode"), "LightColorInfo");
  const Json::Value& factoryGroup =
      Element(Member(Member(FactorySection(), "CustomLightMode"), "LightColorInfo"), group);
  Json::Value& own = ElementRef(groups, static_cast<Json::ArrayIndex>(group),
                                Json::Value(Json::arrayValue));
  for (int i = 0; i < count; ++i) {
    Json::Value& entry = ElementRef(own, static_cast<Json::ArrayIndex>(i));
    if (!entry.isObject()) {
      const Json::Value& fallback = Element(factoryGroup, i);
      entry = fallback.isObject() ? fallback : RgbaObject({});
    }
    colours[static_cast<size_t>(i)] = ReadRgba(entry);
  }
  return colours;
}

// Writes positions 0..min(size, kMaxKeyCount)-1 only; colours already stored past those stay.
void CKeyboardProfiledata::SetCustomLightColours(int group, const std::vector<Rgba>& colours) {
  if (group < 0 || group >= kCustomLightGroups) return;
  Json::Value& groups = MemberRef(Editable("CustomLightMode"), "LightColorInfo");
  Json::Value& own = ElementRef(groups, static_cast<Json::ArrayIndex>(group),
                                Json::Value(Json::arrayValue));
  for (size_t i = 0; i < colours.size() && i < static_cast<size_t>(kMaxKeyCount); ++i) {
    ElementRef(own, static_cast<Json::ArrayIndex>(i)) = RgbaObject(colours[i]);
  }
}

// The group index sits inside "CustomLightMode" next to "LightColorInfo"; Editable keeps the
// factory's colour groups when the setter creates the object.
int CKeyboardProfiledata::GetCustomLightGroup() const {
  return static_cast<int>(AsInt(Lookup({"CustomLightMode", "CustomLightModeGroupIndex"})));
}

void CKeyboardProfiledata::SetCustomLightGroup(int group) {
  MemberRef(Editable("CustomLightMode"), "CustomLightModeGroupIndex") = group;
}

// ---- headset ----

HeadsetSystemSettings CRi6533Profiledata::GetHeadsetSystem() const {
  // Values keep 32 bits, so no truncation applies here.
  int32_t v[8];
  for (int i = 0; i < 8; ++i) {
    v[i] = static_cast<int32_t>(AsInt(Lookup({"SystemSetStages", kHeadsetSystemKeys[i]})));
  }
  return {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]};
}

void CRi6533Profiledata::SetHeadsetSystem(const HeadsetSystemSettings& s) {
  const int32_t v[8] = {s.magicEnable, s.magicType,  s.eqType,           s.customEqSelectIndex,
                        s.micInSelect, s.micInValue, s.micMonitorSelect, s.micMonitorValue};
  Json::Value& system = Editable("SystemSetStages");
  for (int i = 0; i < 8; ++i) MemberRef(system, kHeadsetSystemKeys[i]) = v[i];
}

// EqSlot never yields 0, so slot 0 of "EQHzValueInfo" is never read or written through a type: 5
// gives 5, 13 gives -1, 0 or 40 give 1.
int CRi6533Profiledata::EqSlot(int type) {
  if (type == kEqTypeCustom) return -1;
  return (type >= 1 && type <= kEqPresetCount) ? type : 1;
}

// The gain array at key[index], written into the section when missing (from the factory value,
// else zeros); earlier missing slots are filled with zero gains, never with nulls. Null when
// index is outside 0..limit-1.
Json::Value* CRi6533Profiledata::BandArray(const char* key, int index, int limit) {
  if (index < 0 || index >= limit) return nullptr;
  Json::Value& slots = Editable(key);
  if (!slots.isArray()) slots = Json::Value(Json::arrayValue);
  while (static_cast<int>(slots.size()) < index) slots.append(ZeroBands());
  const Json::Value& fallback = Element(Member(FactorySection(), key), index);
  Json::Value& bands = ElementRef(slots, static_cast<Json::ArrayIndex>(index));
  // Only a slot that is not an array takes the factory's gains or zeros; an existing array is kept
  // and repaired band by band.
  if (!bands.isArray()) bands = fallback.isArray() ? fallback : ZeroBands();
  // Pads to kEqBands objects, each with a "value", so ReadBands and WriteBands can index every
  // band; bands past kEqBands are left.
  for (Json::ArrayIndex i = 0; i < kEqBands; ++i) {
    Json::Value& band = ElementRef(bands, i);
    if (!band.isObject()) band = Json::Value(Json::objectValue);
    if (!band.isMember("value")) band["value"] = 0;
  }
  return &bands;
}

// BandArray may fill missing gains into the section, so a later Save writes them; an index outside
// 0..limit-1 gives kEqBands zeros and changes nothing.
EqValues CRi6533Profiledata::ReadBands(const char* key, int index, int limit) {
  EqValues values(kEqBands, 0);
  const Json::Value* bands = BandArray(key, index, limit);
  if (!bands) return values;
  for (Json::ArrayIndex i = 0; i < kEqBands; ++i) {
    values[i] = static_cast<int>(GetInt((*bands)[i], "value"));
  }
  return values;
}

// Only the first min(kEqBands, v.size()) bands change; a shorter vector leaves the later bands as
// they were.
void CRi6533Profiledata::WriteBands(const char* key, int index, int limit, const EqValues& v) {
  Json::Value* bands = BandArray(key, index, limit);
  if (!bands) return;
  for (Json::ArrayIndex i = 0; i < kEqBands && i < v.size(); ++i) (*bands)[i]["value"] = v[i];
}

EqValues CRi6533Profiledata::GetEqValues(int type) {
  const int slot = EqSlot(type);
  if (slot < 0) return {};
  // A limit of kEqPresetCount + 1 lets slot 12 through, and BandArray pads slot 0 with zero gains
  // whenever a higher slot is created.
  return ReadBands("EQHzValueInfo", slot, kEqPresetCount + 1);
}

void CRi6533Profiledata::SetEqValues(int type, const EqValues& values) {
  const int slot = EqSlot(type);
  if (slot >= 0) WriteBands("EQHzValueInfo", slot, kEqPresetCount + 1, values);
}

EqValues CRi6533Profiledata::GetCustomEqValues(int n) {
  return ReadBands("CustomEQHzValueInfo", n, kMaxCustomEq);
}

void CRi6533Profiledata::SetCustomEqValues(int n, const EqValues& values) {
  WriteBands("CustomEQHzValueInfo", n, kMaxCustomEq, values);
}

std::vector<std::string> CRi6533Profiledata::GetCustomEqNames() const {
  std::vector<std::string> names;
  const Json::Value& list = Lookup({"CustomEQNameInfo"});
  if (!list.isArray()) return names;
  for (const Json::Value& entry : list) names.push_back(GetString(entry, "Name"));
  return names;
}

// Replaces the whole name list without consulting the factory; an empty vector stores an empty
// array.
void CRi6533Profiledata::SetCustomEqNames(const std::vector<std::string>& names) {
  Json::Value list(Json::arrayValue);
  for (const std::string& name : names) {
    Json::Value entry(Json::objectValue);
    entry["Name"] = name;
    list.append(entry);
  }
  MemberRef(MutableSection(), "CustomEQNameInfo") = list;
}

// Names come through Lookup, so a section without names works on the factory's list and then
// stores it. The gains at n are removed as well so presets after n move down together with their
// names; when the gain array is too short only the name goes.
void CRi6533Profiledata::RemoveCustomEq(int n) {
  std::vector<std::string> names = GetCustomEqNames();
  if (n < 0 || n >= static_cast<int>(names.size())) return;
  names.erase(names.begin() + n);
  SetCustomEqNames(names);
  Json::Value& values = Editable("CustomEQHzValueInfo");
  Json::Value removed;
  if (values.isArray() && n < static_cast<int>(values.size())) {
    values.removeIndex(static_cast<Json::ArrayIndex>(n), &removed);
  }
}

}  // namespace whz
