#pragma once
// CResourceManager: the skin folder with its index of named skin files, its style sheet, the
// language files (key -> text) and the current language. A language switch re-reads every
// resource text.

#include <map>
#include <string>

namespace whz {

inline constexpr const char* kStyleSheetFile = "skin.qss";

class CResourceManager {
 public:
  static CResourceManager& GetInstance();

  // Folder holding the skin files, the style sheet and the images. Loads the folder's style
  // sheet (kStyleSheetFile) when it has one, and drops the previous sheet otherwise.
  void SetSkinFolder(const std::string& folder);
  std::string GetSkinFolder() const { return skinFolder_; }
  // Reads the index of named skin files (<Res><File name="XML_MAIN" path="main.ui"/></Res>)
  // from a file in the skin folder; false when it cannot be read.
  bool LoadResourceIndex(const std::string& fileName);
  // The file registered under name, or "" when there is none.
  std::string GetSkinFile(const std::string& name) const;
  // Absolute path of a file named relative to the skin folder (absolute paths stay).
  std::string ResolvePath(const std::string& path) const;
  // Maps a skin name quoted by code ("XML\\DeviceXml\\mousedevice.xml", "XML_MAIN",
  // "menu.xml") to its .ui file in the skin folder; "" when no such file exists.
  std::string FindSkinUiFile(const std::string& skinName) const;

  // Reads a style sheet (named relative to the skin folder), makes its url() paths absolute,
  // and applies it to the program and to every zoomed window. False (sheet unchanged) when the
  // file cannot be read.
  bool LoadStyleSheet(const std::string& fileName);
  // The loaded sheet with every length in px multiplied by zoom; "" when none is loaded.
  std::string StyleSheetFor(double zoom) const;
  bool HasStyleSheet() const { return !styleSheet_.empty(); }

  // Loads a language file (<Language><Text key="k">text</Text>...</Language>) and re-reads
  // every resource text of every window. False (texts unchanged) when it cannot be read.
  bool LoadLanguage(const std::string& path);
  // Text of key, or the key itself when the language has no such text.
  std::string Translate(const std::string& key) const;
  bool HasText(const std::string& key) const { return texts_.count(key) != 0; }
  // Re-applies every resource text and tooltip of every control of the program.
  void ReloadTexts() const;
  void Clear();

 private:
  CResourceManager() = default;
  void ApplyStyleSheet() const;
  std::string skinFolder_;
  std::string styleSheet_;
  std::map<std::string, std::string> index_;
  std::map<std::string, std::string> texts_;
};

}  // namespace whz
