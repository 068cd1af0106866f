/*
 * Tests the text helpers: timestamp ids and their uniqueness, UTF-8 and wide conversion with
 * replacement of invalid input, splitting a trailing number off a name, blank, case and file-id
 * checks, and substituting a number for %d.
 */
#include <regex>
#include <set>

#include <gtest/gtest.h>

#include "profile/text.h"

namespace whz {
namespace {

// 2000 ids made in a tight loop fall many to one millisecond, yet each must match the format and
// differ from all the others.
TEST(TimestampId, FormatAndUniqueWithinOneMillisecond) {
  const std::regex format(R"(\d{4}_\d{2}_\d{2}_\d{2}_\d{2}_\d{2}_\d{3})");
  std::set<std::string> ids;
  for (int i = 0; i < 2000; ++i) {
    const std::string id = MakeTimestampId();
    EXPECT_TRUE(std::regex_match(id, format)) << id;
    EXPECT_TRUE(ids.insert(id).second) << "repeated " << id;
  }
}

TEST(TimestampId, FormatsLocalTimeWithMilliseconds) {
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  // 2024-03-05 14:07:09.042 UTC
  const auto when = std::chrono::system_clock::time_point(std::chrono::milliseconds(1709647629042));
  // TZ is set to UTC first, so the local-time formatting gives a fixed result.
  EXPECT_EQ(FormatTimestampId(when), "2024_03_05_14_07_09_042");
}

TEST(WideText, ConvertsAndReplacesInvalidInput) {
  struct Case {
    std::string utf8;
    std::wstring wide;
  };
  // Each invalid input, whether a stray byte, a truncated, overlong or surrogate sequence, becomes
  // exactly one replacement character and does not stop the conversion.
  const Case cases[] = {
      {"abc", L"abc"},
      {"\xE6\xB8\xB8\xE6\x88\x8F", L"\x6E38\x620F"},
      {"\xF0\x9F\x98\x80", L"\x1F600"},
      {"a\xFF" "b", L"a\xFFFD" L"b"},          // stray byte
      {"\xE6\xB8", L"\xFFFD"},                  // truncated sequence
      {"\xC0\xAF", L"\xFFFD"},                  // overlong
      {"\xED\xA0\x80", L"\xFFFD"},              // surrogate
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToWide(c.utf8), c.wide) << c.utf8;
  EXPECT_EQ(WideToUtf8(L"\x6E38\x620F" L"1"), "\xE6\xB8\xB8\xE6\x88\x8F" "1");
  // A lone surrogate and a value beyond the Unicode range both encode as the same replacement
  // character that decoding produces.
  EXPECT_EQ(WideToUtf8(std::wstring(1, static_cast<wchar_t>(0xD800))), "\xEF\xBF\xBD");
  EXPECT_EQ(WideToUtf8(std::wstring(1, static_cast<wchar_t>(0x110000))), "\xEF\xBF\xBD");
}

// A digitless or empty tail still splits, with number 0; a name without an underscore returns
// false and leaves prefix untouched.
TEST(SplitIndexedName, SplitsAtTheLastUnderscore) {
  std::string prefix;
  long number = -1;
  ASSERT_TRUE(SplitIndexedName("DPI_slider_2", &prefix, &number));
  EXPECT_EQ(prefix, "DPI_slider_");
  EXPECT_EQ(number, 2);
  ASSERT_TRUE(SplitIndexedName("color_option_x", &prefix, &number));
  EXPECT_EQ(prefix, "color_option_");
  EXPECT_EQ(number, 0);
  ASSERT_TRUE(SplitIndexedName("light_", &prefix, &number));
  EXPECT_EQ(number, 0);
  prefix = "kept";
  EXPECT_FALSE(SplitIndexedName("logo", &prefix, &number));
  EXPECT_EQ(prefix, "kept");
}

TEST(TextChecks, BlankCaseAndFileIds) {
  EXPECT_TRUE(IsBlankText(""));
  EXPECT_TRUE(IsBlankText(" \t\r\n"));
  EXPECT_TRUE(IsBlankText("\xE3\x80\x80"));  // ideographic space
  EXPECT_FALSE(IsBlankText(" a "));
  EXPECT_TRUE(EqualsIgnoreCase("Profile1", "pROFILE1"));
  EXPECT_FALSE(EqualsIgnoreCase("profile1", "profile2"));

  for (const char* good : {"2024_03_05_14_07_09_042", "abc-DEF.x", "x"}) {
    EXPECT_TRUE(IsSafeFileId(good)) << good;
  }
  // Empty ids, path separators, "..", anywhere in the id, and control characters are refused.
  for (const char* bad : {"", "../x", "a/b", "a\\b", "..", "a..b", "a\nb", "\x7F"}) {
    EXPECT_FALSE(IsSafeFileId(bad)) << bad;
  }
  // 201 characters is too long even for otherwise allowed characters.
  EXPECT_FALSE(IsSafeFileId(std::string(201, 'a')));
}

// Only the first %d takes the number; other specifiers, a second %d and a lone % stay as written.
TEST(SubstituteNumberTest, OnlyTheFirstPercentDTakesTheNumber) {
  struct Case { const char* text; const char* expected; };
  for (const Case& c : {Case{"error %d.", "error -7."}, Case{"%s and %d", "%s and -7"}, Case{"%d%d", "-7%d"},
                        Case{"none", "none"}, Case{"%n %x %", "%n %x %"}, Case{"", ""}}) {
    EXPECT_EQ(SubstituteNumber(c.text, -7), c.expected) << c.text;
  }
}

}  // namespace
}  // namespace whz
