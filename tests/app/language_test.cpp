// Language catalogue, stored choice, the language switch with its fonts, the private fonts,
// and the language files' coverage.
#include <gtest/gtest.h>

#include <cstdlib>

#include "../ui/ui_test_main.h"
#include <stdlib.h>

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QXmlStreamReader>
#include <QFile>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <set>

#include "app/fonts.h"
#include "app/language.h"
#include "platform/os/settings_store.h"
#include "ui/paint_manager.h"
#include "ui/resource_manager.h"

namespace whz {
namespace {

namespace fs = std::filesystem;

const std::string kSource = WHZ04_SOURCE_DIR;
const std::string kCatalogue = kSource + "/resources/DefaultData/Language.config";
const std::string kSkin = kSource + "/resources/skin/";

// Collects the key attribute of every Text element. A file that cannot be opened or parsed records
// a test failure but still returns the keys read so far, possibly none.
std::set<std::string> KeysOf(const std::string& path) {
  std::set<std::string> keys;
  QFile file(QString::fromStdString(path));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
  QXmlStreamReader xml(&file);
  while (!xml.atEnd()) {
    if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("Text")) {
      keys.insert(xml.attributes().value("key").toString().toStdString());
    }
  }
  EXPECT_FALSE(xml.hasError()) << path;
  return keys;
}

class LanguageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::App();
    // mkdtemp replaces the trailing XXXXXX in place and creates a new directory, so each test
    // writes its files apart; TearDown removes it with its contents.
    std::string pattern = (fs::temp_directory_path() / "whz04-lang-XXXXXX").string();
    folder_ = ::mkdtemp(pattern.data());
    CResourceManager::GetInstance().SetSkinFolder(kSkin);
  }
  void TearDown() override { fs::remove_all(folder_); }
  // Overwrites any earlier file of that name and returns its full path.
  std::string WriteFile(const std::string& name, const std::string& text) {
    std::ofstream(folder_ + "/" + name) << text;
    return folder_ + "/" + name;
  }
  std::string folder_;
};

TEST_F(LanguageTest, CatalogueKeepsPositionsAndSurvivesWrongShapes) {
  const auto shipped = ReadLanguageCatalogue(kCatalogue);
  ASSERT_EQ(shipped.size(), 2u);
  for (const auto& entry : shipped) {
    EXPECT_TRUE(fs::exists(kSkin + "lang/" + entry.file)) << entry.file;
    EXPECT_FALSE(entry.textKey.empty());
  }
  const auto odd = ReadLanguageCatalogue(
      WriteFile("odd.config", R"({"Language":[7,{"Language_ID":"1"},{"Language_ID":5,"Language_file":3}]})"));
  ASSERT_EQ(odd.size(), 3u);
  EXPECT_EQ(odd[0].id, -1);
  EXPECT_EQ(odd[1].id, -1);  // a text id is no id
  EXPECT_EQ(odd[2].id, 5);
  EXPECT_EQ(odd[2].file, "");
  // A top level that is not an object with a Language array, text that is not JSON, an empty file
  // and a missing file all give an empty catalogue.
  for (const char* text : {"[]", "{\"Language\":{}}", "not json", ""}) {
    EXPECT_TRUE(ReadLanguageCatalogue(WriteFile("bad.config", text)).empty()) << text;
  }
  EXPECT_TRUE(ReadLanguageCatalogue(folder_ + "/missing.config").empty());
  std::string many;
  for (int i = 0; i < 1000; ++i) many += std::string(i ? "," : "") + "{\"Language_ID\":" + std::to_string(i) + "}";
  // 1000 entries are cut to the first 256.
  EXPECT_EQ(ReadLanguageCatalogue(WriteFile("many.config", "{\"Language\":[" + many + "]}")).size(), 256u);
}

TEST_F(LanguageTest, StoredNumberPicksTheFirstMatchingIndex) {
  // 1033 appears twice, so a match on it must give the first index, 2.
  const std::vector<LanguageEntry> catalogue = {{2052, "", "", ""}, {520, "", "", ""}, {1033, "", "", ""},
                                                {1033, "", "", ""}};
  struct Case {
    const char* stored;  // nullptr: no file
    const char* locale;  // the desktop's LC_ALL
    int index;
  };
  const Case cases[] = {
      {nullptr, "en_US.UTF-8", 2},            // nothing stored: the desktop's language
      {nullptr, "zh_CN.UTF-8", 0},
      {"LANGUAGE=abc\n", "de_DE.UTF-8", 2},  // no number stored: the same
      {"OTHER=1\n", "zh_TW.UTF-8", 0},
      {"LANGUAGE=1033\n", "zh_CN.UTF-8", 2},  // a stored choice wins over the desktop
      {"LANGUAGE=2052\n", "en_US.UTF-8", 0},
      {"LANGUAGE=520\n", "en_US.UTF-8", 1},
      {"LANGUAGE=9999\n", "en_US.UTF-8", 0},  // a number no entry has: the first entry
  };
  // setenv changes the environment of the whole process, so LC_ALL is saved here and restored, or
  // removed, at the end.
  const char* saved = std::getenv("LC_ALL");
  const std::string savedLocale = saved ? saved : "";
  for (const Case& c : cases) {
    setenv("LC_ALL", c.locale, 1);
    const std::string path = folder_ + "/settings.ini";
    // Each case starts with no settings file, and a fresh SettingsStore reads whatever the case
    // wrote.
    fs::remove(path);
    if (c.stored != nullptr) WriteFile("settings.ini", c.stored);
    SettingsStore settings(path);
    EXPECT_EQ(GetLanguageIndex(settings, catalogue), c.index)
        << (c.stored ? c.stored : "none") << " " << c.locale;
  }
  setenv("LC_ALL", "en_GB.UTF-8", 1);
  // With nothing stored and an en_GB desktop the id is 520, which is index 1 in the shipped
  // catalogue.
  SettingsStore none(folder_ + "/none.ini");
  EXPECT_EQ(StoredLanguageId(none), 520);
  EXPECT_EQ(GetLanguageIndex(none, ReadLanguageCatalogue(kCatalogue)), 1);
  if (saved) setenv("LC_ALL", savedLocale.c_str(), 1); else unsetenv("LC_ALL");
}

TEST_F(LanguageTest, ApplyLanguageSwitchesFontsTextsAndTheStoredNumber) {
  SettingsStore settings(folder_ + "/settings.ini");
  LanguageSwitcher switcher(settings, kCatalogue);
  CPaintManagerUI manager;
  // The index stays -1 until a language is first applied.
  EXPECT_EQ(switcher.CurrentIndex(), -1);

  ASSERT_TRUE(switcher.ApplyLanguage(1, {&manager}));
  EXPECT_EQ(switcher.CurrentName(), "English");
  EXPECT_EQ(CResourceManager::GetInstance().Translate("message_text_25"), "The name cannot be empty.");
  // The stored number is the language's id, 1033 for English here, not its catalogue index.
  EXPECT_EQ(settings.GetInt(kLanguageSetting), 1033);
  // After the English switch, font 50 is a bold 18-pixel Helvetica, font 1 is underlined and font
  // 11 is 28 pixels.
  const FontSpec* bold = manager.GetFontSpec(50);
  ASSERT_NE(bold, nullptr);
  EXPECT_EQ(bold->family, "Helvetica");
  EXPECT_EQ(bold->pixelSize, 18);
  EXPECT_TRUE(bold->bold);
  EXPECT_TRUE(manager.GetFontSpec(1)->underline);
  EXPECT_EQ(manager.GetFontSpec(11)->pixelSize, 28);

  // The same index again does nothing: not even the stored number comes back.
  fs::remove(settings.Path());
  // The settings file was just removed, so any write by this repeated call would have recreated
  // it.
  EXPECT_FALSE(switcher.ApplyLanguage(1, {&manager}));
  EXPECT_FALSE(fs::exists(settings.Path()));

  // An index past the catalogue keeps the face and the texts.
  EXPECT_TRUE(switcher.ApplyLanguage(3, {&manager}));
  EXPECT_EQ(switcher.CurrentIndex(), 3);
  EXPECT_EQ(manager.GetFontSpec(0)->family, "Helvetica");
  EXPECT_EQ(CResourceManager::GetInstance().Translate("message_text_25"), "The name cannot be empty.");

  ASSERT_TRUE(switcher.ApplyLanguage(0, {&manager}));
  EXPECT_EQ(manager.GetFontSpec(0)->family, "宋体");
  EXPECT_EQ(CResourceManager::GetInstance().Translate("message_text_25"), "名称不能为空。");
  EXPECT_EQ(settings.GetInt(kLanguageSetting), 2052);
}

TEST(LanguageFilesTest, BothLanguagesDefineTheSameKeysWithSafeTexts) {
  const auto chinese = KeysOf(kSkin + "lang/lan_cn.xml");
  const auto english = KeysOf(kSkin + "lang/lan_en.xml");
  // Both files must define exactly the same keys, and each listed message must be among them.
  EXPECT_EQ(chinese, english);
  for (const char* key : {"message_text_2", "message_text_4", "message_text_5", "message_text_6", "message_text_7",
                          "message_text_16", "message_text_22", "message_text_25", "software_rev_text",
                          "UpdateIsLastText", "kb_device_name_text", "unknow_device_name_text",
                          "Phone_type_no_device", "close_text"}) {
    EXPECT_TRUE(chinese.count(key)) << key;
  }
  // Every catalogue entry's text key must exist in the English file.
  for (const auto& entry : ReadLanguageCatalogue(kCatalogue)) EXPECT_TRUE(english.count(entry.textKey));
}

TEST(FontsTest, PrivateFontsLoadAndTheSkinFacesReachRealFamilies) {
  test::App();
  {
    PrivateFonts none;
    // A folder that does not exist loads no fonts.
    EXPECT_EQ(none.Load("/nonexistent/"), 0);
  }
  const std::string bin = std::string(WHZ04_BINARY_DIR) + "/bin/";
  int present = 0;
  for (const char* file : kPrivateFontFiles) present += fs::exists(bin + file) ? 1 : 0;
  PrivateFonts fonts;
  // Load must return how many of the known font files are present in the binary folder, so the
  // test holds for whichever fonts a build ships.
  EXPECT_EQ(fonts.Load(bin), present);
  MapSkinFontFaces(fonts);
  // Whatever was found, Chinese text in the Chinese face and Latin text in "Helvetica" draw.
  QFont chinese(QString::fromUtf8("宋体"));
  EXPECT_TRUE(QFontMetrics(chinese).inFont(QChar(0x4E2D))) << QFontInfo(chinese).family().toStdString();
  QFont latin("Helvetica");
  EXPECT_TRUE(QFontMetrics(latin).inFont(QChar('A')));
  if (fs::exists(bin + "Font/Helvetica.ttf")) {
    EXPECT_FALSE(fonts.Families("Font/Helvetica.ttf").empty());
  }
  // One font copied under two names is loaded once and serves both.
  const std::string simplified = bin + "Font/Simplified_Chinese.ttf";
  const std::string traditional = bin + "Font/NotoSansCJKtc-Regular.otf";
  // Equal sizes are taken to mean one file copied under two names; only then must both names give
  // the same families.
  if (fs::exists(simplified) && fs::exists(traditional) &&
      fs::file_size(simplified) == fs::file_size(traditional)) {
    EXPECT_EQ(fonts.Families("Font/NotoSansCJKtc-Regular.otf"), fonts.Families("Font/Simplified_Chinese.ttf"));
  }
}

}  // namespace
}  // namespace whz
