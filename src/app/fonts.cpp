#include "app/fonts.h"

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QStringList>

#include <algorithm>

#include "common/log.h"

namespace whz {
namespace {

constexpr const char* kChineseFace = "宋体";
constexpr const char* kLatinFace = "Helvetica";
constexpr const char* kChineseFile = "Font/Simplified_Chinese.ttf";
constexpr const char* kTraditionalFile = "Font/NotoSansCJKtc-Regular.otf";
constexpr const char* kLatinFile = "Font/Helvetica.ttf";
// Installed families tried after the private files (Debian's free fonts first).
const QStringList kInstalledChinese = {"WenQuanYi Micro Hei", "Noto Sans CJK SC", "Droid Sans Fallback"};
const QStringList kInstalledLatin = {"DejaVu Sans", "Liberation Sans", "Noto Sans"};

QStringList ToQt(const std::vector<std::string>& names) {
  QStringList list;
  for (const auto& n : names) list << QString::fromStdString(n);
  return list;
}

// True when both files are one font under two names: the same size, and the same bytes at
// the start (the font's table directory and first tables) and at the end. Reading the whole
// of two 5 MB CJK fonts cost 40 ms of every start.
bool SameFont(const QString& a, const QString& b) {
  constexpr qint64 kProbe = 64 * 1024;
  const qint64 size = QFileInfo(a).size();
  if (size != QFileInfo(b).size()) return false;
  QFile fa(a), fb(b);
  if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly)) return false;
  if (fa.read(kProbe) != fb.read(kProbe)) return false;
  const qint64 tail = std::max<qint64>(0, size - kProbe);
  return fa.seek(tail) && fb.seek(tail) && fa.readAll() == fb.readAll();
}

}  // namespace

PrivateFonts::~PrivateFonts() {
  for (auto it = ids_.rbegin(); it != ids_.rend(); ++it) QFontDatabase::removeApplicationFont(*it);
}

int PrivateFonts::Load(const std::string& folder) {
  int loaded = 0;
  std::vector<std::string> loadedFiles;
  for (const char* file : kPrivateFontFiles) {
    const QString path = QString::fromStdString(folder + file);
    // The build may copy one font under two names: it is held in memory once.
    const auto twin = std::find_if(loadedFiles.begin(), loadedFiles.end(), [&](const std::string& f) {
      return SameFont(QString::fromStdString(folder + f), path);
    });
    if (twin != loadedFiles.end()) {
      families_[file] = families_[*twin];
      ++loaded;
      continue;
    }
    const int id = QFontDatabase::addApplicationFont(path);
    if (id < 0) {
      DebugLog("font %s not loaded", file);
      continue;
    }
    ids_.push_back(id);
    std::vector<std::string>& names = families_[file];
    for (const QString& family : QFontDatabase::applicationFontFamilies(id)) names.push_back(family.toStdString());
    loadedFiles.push_back(file);
    ++loaded;
  }
  return loaded;
}

std::vector<std::string> PrivateFonts::Families(const std::string& file) const {
  const auto it = families_.find(file);
  return it == families_.end() ? std::vector<std::string>() : it->second;
}

void MapSkinFontFaces(const PrivateFonts& fonts) {
  QStringList chinese = ToQt(fonts.Families(kChineseFile)) + ToQt(fonts.Families(kTraditionalFile));
  chinese += kInstalledChinese;
  QStringList latin = ToQt(fonts.Families(kLatinFile)) + kInstalledLatin;
  // Latin text in a Chinese face falls back to the Latin families, and the reverse.
  QFont::insertSubstitutions(QString::fromUtf8(kChineseFace), chinese + latin);
  QFont::insertSubstitutions(QString::fromUtf8(kLatinFace), latin + chinese);
}

}  // namespace whz
