#pragma once
// Languages: the catalogue "Language.config" in the factory data folder, the stored choice
// (setting "LANGUAGE"), the interface font set of each language, and the switch that applies
// a language to every window. Language files live in the skin folder's "lang/" folder.

#include <string>
#include <vector>

namespace whz {

class CPaintManagerUI;
class SettingsStore;

inline constexpr const char* kLanguageCatalogueFile = "Language.config";
inline constexpr const char* kLanguageFolder = "lang/";
// The language file loaded before the stored choice is applied.
inline constexpr const char* kStartLanguageFile = "lan_cn.xml";
// The stored language number when none is stored.
inline constexpr int kDefaultStoredLanguage = 520;
inline constexpr int kChineseLanguageId = 2052;
inline constexpr int kEnglishLanguageId = 1033;

struct LanguageEntry {
  int id = -1;           // "Language_ID", the stored number (-1: the element is not an object)
  std::string name;      // "Language_name"
  std::string file;      // "Language_file", in the skin's language folder
  std::string textKey;   // "Language_text", the language key of the entry's own name
};

// DefaultDataFolder() + "Language.config".
std::string LanguageCataloguePath();
// The "Language" array in order (an index is a position); empty when the file is missing,
// broken or of the wrong shape.
std::vector<LanguageEntry> ReadLanguageCatalogue(const std::string& path = LanguageCataloguePath());

// The stored language number, 520 when none (or no number) is stored.
int StoredLanguageId(const SettingsStore& settings);
// Stores the number; false when the settings file cannot be written.
bool SetStoredLanguage(SettingsStore& settings, int id);
// The language number of the desktop's locale (LC_ALL, LC_MESSAGES, LANG): 2052 for Chinese,
// 1033 otherwise.
int DesktopLanguageId();
// The first catalogue index whose id is the stored number, else 0. With nothing stored, the
// desktop's language is taken, so that a first start speaks the user's language.
int GetLanguageIndex(const SettingsStore& settings, const std::vector<LanguageEntry>& catalogue);

// Absolute path of a language file of the skin ("" when file is not a plain file name).
std::string LanguageFilePath(const std::string& file);

// The interface face of a language index: "宋体" for 0, "Helvetica" for 1 and 2, "" (keep
// the faces) for the others.
std::string FontFaceForLanguage(int index);
// Replaces the manager's font table by the interface set in that face.
void InstallFontSet(CPaintManagerUI& manager, const std::string& face);

class LanguageSwitcher {
 public:
  LanguageSwitcher(SettingsStore& settings, std::string cataloguePath = LanguageCataloguePath());

  // The catalogue, read once when the switcher is made.
  const std::vector<LanguageEntry>& Catalogue() const { return catalogue_; }
  // -1 until a language was applied.
  int CurrentIndex() const { return current_; }
  const std::string& CurrentName() const { return currentName_; }

  // Applies language index to the given windows: their fonts (indexes with a face), the
  // language file (every resource text of the program is re-read) and the stored number.
  // False, and nothing happens, when index is already the current one. An index without a
  // catalogue entry still changes the fonts and the current index but keeps the texts.
  bool ApplyLanguage(int index, const std::vector<CPaintManagerUI*>& managers);

 private:
  SettingsStore& settings_;
  std::vector<LanguageEntry> catalogue_;
  int current_ = -1;
  std::string currentName_;
};

}  // namespace whz
