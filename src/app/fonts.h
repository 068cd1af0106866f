#pragma once
// The program's private fonts ("Font/" beside the executable, filled at build time from
// freely licensed fonts) and the face names the skins use: "宋体" and "Helvetica" are mapped
// to the loaded files, else to installed fonts that cover the same scripts.

#include <array>
#include <map>
#include <string>
#include <vector>

namespace whz {

// Relative to the program's folder, in loading order.
inline constexpr std::array<const char*, 5> kPrivateFontFiles = {
    "Font/Simplified_Chinese.ttf", "Font/Halvorn-Regular.otf", "Font/NotoSansThai-Regular.ttf",
    "Font/NotoSansCJKtc-Regular.otf", "Font/Helvetica.ttf",
};

class PrivateFonts {
 public:
  PrivateFonts() = default;
  // Removes the loaded fonts again, in reverse order.
  ~PrivateFonts();
  PrivateFonts(const PrivateFonts&) = delete;
  PrivateFonts& operator=(const PrivateFonts&) = delete;

  // Loads the five files from folder (with a trailing '/'); a missing or unreadable file is
  // skipped. Returns how many were loaded. Needs a QGuiApplication.
  int Load(const std::string& folder);
  // Families a loaded file brought; empty when it was not loaded.
  std::vector<std::string> Families(const std::string& file) const;

 private:
  std::vector<int> ids_;
  std::map<std::string, std::vector<std::string>> families_;
};

// Maps "宋体" and "Helvetica" to real families (QFont::insertSubstitutions): the families of
// the private Chinese and Helvetica files first, then installed fonts for the same scripts.
void MapSkinFontFaces(const PrivateFonts& fonts);

}  // namespace whz
