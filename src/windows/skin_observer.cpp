/*
 * Stores and reads back the chosen background in an ini file through QSettings, and holds the
 * single observer that the picker broadcasts on. Every write goes through WriteValues, which sets
 * or removes keys, syncs and reports the status. ReadStoredSkin maps FLAGS back to a picture or a
 * colour change.
 */
#include "windows/skin_observer.h"

#include <QColor>
#include <QSettings>

#include "profile/folders.h"

namespace whz {
namespace {

constexpr const char* kFlagsKey = "SKINIMAGE/FLAGS";
constexpr const char* kImageKey = "SKINIMAGE/IMAGE";
constexpr const char* kColourKey = "SKINIMAGE/COLOUR";
// The FLAGS values for a picture, a reset and a colour; ReadStoredSkin recognises only the picture
// and colour values.
constexpr const char* kFlagPicture = "1";
constexpr const char* kFlagReset = "0";
constexpr const char* kFlagColour = "2";

// Writes the values (a null value removes its key) and syncs; false when not written.
bool WriteValues(const std::string& path, const std::vector<std::pair<const char*, QVariant>>& values) {
  // An empty path means nothing is kept, and it is reported as not written.
  if (path.empty()) return false;
  QSettings ini(QString::fromStdString(path), QSettings::IniFormat);
  for (const auto& [key, value] : values) {
    if (value.isNull()) ini.remove(key);
    else ini.setValue(key, value);
  }
  // sync writes the file now, so the status checked next reflects the file itself.
  ini.sync();
  return ini.status() == QSettings::NoError;
}

}  // namespace

SkinChangedObserver& SkinChangeObserver() {
  // Built on the first call and shared afterwards.
  static SkinChangedObserver observer;
  return observer;
}

std::string SkinIniPath() {
  const std::string root = UserDataRoot();
  // Returns an empty string when the user folder is unknown or cannot be made, and every write to
  // that path then fails.
  if (root.empty() || !MakeFolders(root)) return {};
  // A slash is added only when needed: roots "a/b" and "a/b/" both give "a/b/main.ini".
  return root + (root.back() == '/' ? "" : "/") + "main.ini";
}

bool WriteSkinPicture(const std::string& path, const std::string& image) {
  // The null value removes COLOUR, so a stored colour cannot outlive a picture choice.
  return WriteValues(path, {{kFlagsKey, kFlagPicture}, {kImageKey, QString::fromStdString(image)}, {kColourKey, {}}});
}

bool WriteSkinReset(const std::string& path, const std::string& defaultImage) {
  return WriteValues(path,
                     {{kFlagsKey, kFlagReset}, {kImageKey, QString::fromStdString(defaultImage)}, {kColourKey, {}}});
}

bool WriteSkinColour(const std::string& path, uint32_t colour) {
  // Stored as uppercase "#AARRGGBB"; for example, 0x80FF0000 gives "#80FF0000". IMAGE is left as
  // it was.
  const QString text = QColor::fromRgba(colour).name(QColor::HexArgb).toUpper();
  return WriteValues(path, {{kFlagsKey, kFlagColour}, {kColourKey, text}});
}

std::optional<SkinChangedParam> ReadStoredSkin(const std::string& path) {
  if (path.empty()) return std::nullopt;
  QSettings ini(QString::fromStdString(path), QSettings::IniFormat);
  if (ini.status() != QSettings::NoError) return std::nullopt;
  // A missing FLAGS key reads as an empty string and matches neither flag.
  const QString flags = ini.value(kFlagsKey).toString();
  if (flags == kFlagPicture) {
    const std::string image = ini.value(kImageKey).toString().toStdString();
    if (image.empty()) return std::nullopt;
    return SkinChangedParam{false, 0, image};
  }
  if (flags == kFlagColour) {
    const QColor colour(ini.value(kColourKey).toString());
    if (!colour.isValid()) return std::nullopt;
    // QColor parses the "#AARRGGBB" text back, so the alpha written is restored as well.
    return SkinChangedParam{true, static_cast<uint32_t>(colour.rgba()), {}};
  }
  return std::nullopt;
}

}  // namespace whz
