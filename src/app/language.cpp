/*
 * Manages the interface language. It reads the catalogue of languages and picks an index from the
 * stored number, or from the desktop locale when nothing is stored. It installs the font table
 * that matches the language and loads the skin's language file. LanguageSwitcher reads the
 * catalogue once and is the only part that writes the stored number. That write is skipped when
 * the number already matches, so starting in the stored language leaves the settings file
 * untouched.
 */
#include "app/language.h"

#include <cstdlib>
#include <cstring>

#include <QApplication>
#include <QWidget>
#include <array>

#include "common/log.h"
#include "platform/os/settings_store.h"
#include "profile/folders.h"
#include "profile/json_access.h"
#include "profile/json_file.h"
#include "profile/text.h"
#include "ui/paint_manager.h"
#include "ui/resource_manager.h"

namespace whz {
namespace {

// Font faces are chosen by catalogue index, not by language number; see FontFaceForLanguage.
constexpr const char* kChineseFace = "宋体";
constexpr const char* kLatinFace = "Helvetica";
// Pixel size of the application-wide QFont. The skin fonts take their sizes from kFontSet.
constexpr int kDefaultFontPixels = 12;

// One skin font: its id in the paint manager, pixel size and style. For example, row {50, 18,
// true, false} installs font 50 as 18 px bold.
struct FontRow {
  int id;
  int pixels;
  bool bold;
  bool underline;
};

// The interface fonts by id, as the skins refer to them.
constexpr std::array<FontRow, 13> kFontSet = {{
    {0, 15, false, false},
    {1, 14, false, true},
    {2, 18, false, false},
    {3, 30, false, false},
    {4, 16, false, false},
    {5, 20, false, false},
    {6, 22, false, false},
    {7, 14, false, false},
    {8, 12, false, false},
    {9, 11, false, false},
    {10, 10, false, false},
    {11, 28, false, false},
    {50, 18, true, false},
}};

}  // namespace

// The catalogue lives in the factory data folder, not in the skin.
std::string LanguageCataloguePath() { return DefaultDataFolder() + kLanguageCatalogueFile; }

// Entries come back in array order, so a returned position is the index the rest of the code uses.
std::vector<LanguageEntry> ReadLanguageCatalogue(const std::string& path) {
  std::vector<LanguageEntry> entries;
  const Json::Value document = ReadJsonFile(path);
  const Json::Value& list = Member(document, "Language");
  const Json::ArrayIndex count = BoundedSize(list);
  for (Json::ArrayIndex i = 0; i < count; ++i) {
    const Json::Value& item = list[i];
    LanguageEntry entry;
    // An element that is not an object, or has no numeric "Language_ID", still takes its position.
    // It keeps id -1 and empty strings, so the indexes of later entries do not shift.
    if (item.isObject() && IsNumeric(Member(item, "Language_ID"))) {
      entry.id = static_cast<int>(GetInt(item, "Language_ID"));
      entry.name = GetString(item, "Language_name");
      entry.file = GetString(item, "Language_file");
      entry.textKey = GetString(item, "Language_text");
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

// The stored value is read as a wider integer. A value outside the 32-bit range is treated like a
// missing one.
int StoredLanguageId(const SettingsStore& settings) {
  const auto stored = settings.GetInt(kLanguageSetting);
  if (!stored || *stored < INT32_MIN || *stored > INT32_MAX) return kDefaultStoredLanguage;
  return static_cast<int>(*stored);
}

bool SetStoredLanguage(SettingsStore& settings, int id) { return settings.SetInt(kLanguageSetting, id); }

// Checks the variables in the usual locale precedence. The first non-empty one decides, even when
// a later one names another language.
int DesktopLanguageId() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') continue;
    // Only the first two characters count. "zh_CN.UTF-8" gives 2052, while "C" or "en_US" give
    // 1033.
    return std::strncmp(value, "zh", 2) == 0 ? kChineseLanguageId : kEnglishLanguageId;
  }
  return kEnglishLanguageId;
}

int GetLanguageIndex(const SettingsStore& settings, const std::vector<LanguageEntry>& catalogue) {
  // A stored but out-of-range value does not fall back to the desktop. StoredLanguageId turns it
  // into 520, which is then looked up like any id.
  const bool stored = settings.GetInt(kLanguageSetting).has_value();
  const int id = stored ? StoredLanguageId(settings) : DesktopLanguageId();
  for (size_t i = 0; i < catalogue.size(); ++i) {
    if (catalogue[i].id == id) return static_cast<int>(i);
  }
  return 0;
}

// The file name from the catalogue is checked before being joined to "lang/", so a name that
// IsSafeFileId rejects yields "" instead of a resolved path.
std::string LanguageFilePath(const std::string& file) {
  if (!IsSafeFileId(file)) return {};
  return CResourceManager::GetInstance().ResolvePath(std::string(kLanguageFolder) + file);
}

std::string FontFaceForLanguage(int index) {
  if (index == 0) return kChineseFace;
  if (index == 1 || index == 2) return kLatinFace;
  return {};
}

void InstallFontSet(CPaintManagerUI& manager, const std::string& face) {
  for (const FontRow& row : kFontSet) {
    FontSpec spec;
    spec.family = face;
    spec.pixelSize = row.pixels;
    spec.bold = row.bold;
    spec.underline = row.underline;
    manager.AddFont(row.id, spec);
  }
  // Called after the table is filled, so the re-applied controls find every id of kFontSet.
  manager.SetFontFace(face);  // re-applies the fonts of the controls already built
}

LanguageSwitcher::LanguageSwitcher(SettingsStore& settings, std::string cataloguePath)
    : settings_(settings), catalogue_(ReadLanguageCatalogue(cataloguePath)) {}

// The fonts change before the catalogue is checked. An index with a face but no entry still
// changes them, while an index with neither a face nor an entry only moves current_.
bool LanguageSwitcher::ApplyLanguage(int index, const std::vector<CPaintManagerUI*>& managers) {
  // current_ starts at -1, so the first call with any index of zero or more always applies.
  if (index == current_) return false;
  const std::string face = FontFaceForLanguage(index);
  if (!face.empty()) {
    if (QApplication::instance() != nullptr) {
      QFont font(QString::fromStdString(face));
      font.setPixelSize(kDefaultFontPixels);
      QApplication::setFont(font);
    }
    for (CPaintManagerUI* manager : managers) {
      if (manager != nullptr) InstallFontSet(*manager, face);
    }
  }
  // Set before the entry check. A later call with the same out-of-catalogue index then returns
  // false.
  current_ = index;
  if (index < 0 || index >= static_cast<int>(catalogue_.size()) || catalogue_[static_cast<size_t>(index)].id < 0) {
    DebugLog("language %d is not in the catalogue; texts unchanged", index);
    return true;
  }
  const LanguageEntry& entry = catalogue_[static_cast<size_t>(index)];
  currentName_ = entry.name;
  const std::string path = LanguageFilePath(entry.file);
  if (path.empty() || !CResourceManager::GetInstance().LoadLanguage(path)) {
    DebugLog("language file %s cannot be loaded", entry.file.c_str());
  }
  // Starting in the stored language writes nothing (the file is replaced with a sync).
  if (settings_.GetInt(kLanguageSetting) == entry.id) return true;
  if (SetStoredLanguage(settings_, entry.id)) DebugLog("写成功！");
  return true;
}

}  // namespace whz
