// The skin folder's integrity: every file that res.xml, a skin, the style sheet or the
// language catalogue names exists with exactly that spelling, every language key a skin shows
// has a text in every language file, and the build copies the folder beside the program.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <filesystem>
#include <set>

#include "app/language.h"

namespace whz {
namespace {

namespace fs = std::filesystem;
const std::string kSkin = std::string(WHZ04_SOURCE_DIR) + "/resources/skin/";

// A path exists with exactly this spelling, every level compared by name (not only by a lookup
// that a case-folding file system would grant).
bool ExistsExactly(const std::string& root, const std::string& relative) {
  fs::path at = root;
  for (const auto& part : fs::path(relative)) {
    if (part == ".") continue;
    bool found = false;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(at, error)) {
      if (entry.path().filename() == part) {
        found = true;
        break;
      }
    }
    if (!found) return false;
    at /= part;
  }
  return true;
}

struct SkinValue {
  std::string file;      // the skin it is in, relative to the skin folder
  std::string property;  // "skinfile", "bkimage", "text", ...
  std::string value;
  bool resourceText = false;  // the widget marks its text as a language key
};

// Every string property of every widget of a .ui file.
std::vector<SkinValue> ReadSkin(const fs::path& path) {
  std::vector<SkinValue> values;
  QFile file(QString::fromStdString(path.string()));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
  QXmlStreamReader xml(&file);
  const std::string name = fs::relative(path, kSkin).string();
  std::vector<size_t> widgetStart;  // index of the first value of each open widget
  std::string property;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement() && xml.name() == QLatin1String("widget")) widgetStart.push_back(values.size());
    if (xml.isEndElement() && xml.name() == QLatin1String("widget") && !widgetStart.empty()) {
      widgetStart.pop_back();
    }
    if (xml.isStartElement() && xml.name() == QLatin1String("property")) {
      property = xml.attributes().value("name").toString().toStdString();
    }
    if (xml.isStartElement() && (xml.name() == QLatin1String("string") || xml.name() == QLatin1String("bool"))) {
      const bool isBool = xml.name() == QLatin1String("bool");
      const std::string text = xml.readElementText().toStdString();
      if (isBool && property == "restext" && text == "true" && !widgetStart.empty()) {
        for (size_t i = widgetStart.back(); i < values.size(); ++i) values[i].resourceText = true;
      } else if (!isBool) {
        values.push_back({name, property, text, false});
      }
    }
  }
  EXPECT_FALSE(xml.hasError()) << path << ": " << xml.errorString().toStdString();
  return values;
}

std::vector<fs::path> SkinFiles() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(kSkin)) {
    if (entry.path().extension() == ".ui") files.push_back(entry.path());
  }
  return files;
}

// The file an image description names: "file='a/b.svg' source='...'" or a bare path.
std::string ImageFile(const std::string& value) {
  static const QRegularExpression quoted("file='([^']*)'");
  const auto match = quoted.match(QString::fromStdString(value));
  if (match.hasMatch()) return match.captured(1).toStdString();
  static const QRegularExpression bare("^[^ ']+\\.(svg|png|jpg|jpeg|bmp|gif)$", QRegularExpression::CaseInsensitiveOption);
  return bare.match(QString::fromStdString(value)).hasMatch() ? value : "";
}

// A skin name as code and skins quote it ("XML\\A\\b.xml") to its .ui file.
std::string SkinUiFile(std::string name) {
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  const fs::path p(name);
  return (p.parent_path() / (p.stem().string() + ".ui")).string();
}

std::set<std::string> LanguageKeys(const std::string& path) {
  std::set<std::string> keys;
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return keys;
  QXmlStreamReader xml(&file);
  while (!xml.atEnd()) {
    if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("Text")) {
      keys.insert(xml.attributes().value("key").toString().toStdString());
    }
  }
  return keys;
}

TEST(SkinFilesTest, ResourceIndexNamesExistingFiles) {
  QFile index(QString::fromStdString(kSkin + "res.xml"));
  ASSERT_TRUE(index.open(QIODevice::ReadOnly));
  QXmlStreamReader xml(&index);
  int files = 0;
  while (!xml.atEnd()) {
    if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("File")) {
      ++files;
      const std::string path = xml.attributes().value("path").toString().toStdString();
      EXPECT_TRUE(ExistsExactly(kSkin, path)) << "res.xml names " << path;
    }
  }
  EXPECT_FALSE(xml.hasError());
  EXPECT_GT(files, 0);
}

TEST(SkinFilesTest, EverySkinNamesExistingSkinsAndImages) {
  for (const fs::path& skin : SkinFiles()) {
    for (const SkinValue& v : ReadSkin(skin)) {
      if (v.property == "skinfile") {
        EXPECT_TRUE(ExistsExactly(kSkin, SkinUiFile(v.value))) << v.file << " names the skin " << v.value;
        continue;
      }
      const std::string image = ImageFile(v.value);
      if (!image.empty()) {
        EXPECT_TRUE(ExistsExactly(kSkin, image)) << v.file << " names the image " << image;
      }
    }
  }
}

TEST(SkinFilesTest, StyleSheetNamesExistingImages) {
  const std::string sheet = kSkin + "skin.qss";
  if (!fs::exists(sheet)) GTEST_SKIP() << "no style sheet yet";
  QFile file(QString::fromStdString(sheet));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(file.readAll());
  static const QRegularExpression url("url\\(\\s*[\"']?([^\"')]+)[\"']?\\s*\\)");
  for (auto it = url.globalMatch(text); it.hasNext();) {
    std::string path = it.next().captured(1).toStdString();
    if (path.rfind(":/", 0) == 0) continue;  // Qt resources
    EXPECT_TRUE(ExistsExactly(kSkin, path)) << "skin.qss names " << path;
  }
}

TEST(SkinFilesTest, EveryShownLanguageKeyHasATextInEveryLanguage) {
  const auto catalogue = ReadLanguageCatalogue(std::string(WHZ04_SOURCE_DIR) + "/resources/DefaultData/Language.config");
  ASSERT_FALSE(catalogue.empty());
  EXPECT_TRUE(ExistsExactly(kSkin, std::string(kLanguageFolder) + kStartLanguageFile));
  for (const LanguageEntry& language : catalogue) {
    ASSERT_TRUE(ExistsExactly(kSkin, std::string(kLanguageFolder) + language.file)) << language.file;
    const auto keys = LanguageKeys(kSkin + kLanguageFolder + language.file);
    for (const LanguageEntry& other : catalogue) EXPECT_TRUE(keys.count(other.textKey)) << other.textKey;
    for (const fs::path& skin : SkinFiles()) {
      for (const SkinValue& v : ReadSkin(skin)) {
        const bool isKey = v.property == "tooltip" || (v.property == "text" && v.resourceText);
        if (isKey && !v.value.empty()) {
          EXPECT_TRUE(keys.count(v.value)) << language.file << " lacks " << v.value << " (" << v.file << ")";
        }
      }
    }
  }
}

TEST(SkinFilesTest, BuildCopiesTheSkinBesideTheProgram) {
  const std::string copied = std::string(WHZ04_BINARY_DIR) + "/bin/skin/";
  EXPECT_TRUE(fs::exists(copied + "res.xml"));
  for (const fs::path& skin : SkinFiles()) {
    EXPECT_TRUE(fs::exists(copied + fs::relative(skin, kSkin).string())) << skin;
  }
}

}  // namespace
}  // namespace whz
