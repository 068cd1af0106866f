/*
 * Tests the JSON helpers and the file layer built on them. The typed getters and lookups fall back
 * to defaults instead of throwing. The writer's styled output must match a fixture byte for byte.
 * The reader sorts failures into Missing, Unparsable and Unreadable statuses. Atomic write, copy
 * and keep-aside leave the old file in place when they fail. Each test works in its own
 * TestFolder, and the file checks list that folder to prove no temporary file remains.
 */
#include <signal.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include "profile/json_access.h"
#include "profile/json_file.h"
#include "test_folder.h"

namespace whz {
namespace {

using test::ReadText;
using test::TestFolder;
using test::WriteText;

// Each row gives the expected GetInt, GetBool and GetString result for one key. Integers read as
// themselves, the real 2.9 truncates to 2, and 1e300 reads as 0 because it is out of range. Every
// number reads as true for GetBool. Only a string reads as text, and "12" gives 0 from GetInt
// rather than being converted.
TEST(JsonAccess, WrongTypesReadAsDefaultsWithoutThrowing) {
  Json::Value doc;
  ASSERT_TRUE(ParseJsonText(R"({"i": 7, "neg": -3, "big": 4294967295, "real": 2.9, "t": true,
      "s": "12", "a": [1], "o": {"k": 1}, "n": null, "huge": 1e300})", &doc));
  struct Case {
    const char* key;
    int64_t asInt;
    bool asBool;
    std::string asString;
  };
  const Case cases[] = {
      {"i", 7, true, ""},      {"neg", -3, true, ""},  {"big", 4294967295, true, ""},
      {"real", 2, true, ""},   {"t", 1, true, ""},     {"s", 0, false, "12"},
      {"a", 0, false, ""},     {"o", 0, false, ""},    {"n", 0, false, ""},
      {"huge", 0, true, ""},   {"missing", 0, false, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetInt(doc, c.key), c.asInt) << c.key;
    EXPECT_EQ(GetBool(doc, c.key), c.asBool) << c.key;
    EXPECT_EQ(GetString(doc, c.key), c.asString) << c.key;
  }
  // Lookups into values of the wrong container type, negative and far indexes.
  EXPECT_TRUE(Member(doc["a"], "k").isNull());
  EXPECT_TRUE(Element(doc["o"], 0).isNull());
  EXPECT_TRUE(Element(doc["a"], -1).isNull());
  EXPECT_TRUE(Element(doc["a"], 5).isNull());
  EXPECT_FALSE(doc.isMember("missing"));  // reads add no keys

  // The Ref variants write through and replace a scalar instead of failing. A number becomes an
  // object holding the new member. The string becomes an array grown to hold index 2, so it has
  // three elements.
  Json::Value number = 5;
  MemberRef(number, "k") = 1;  // a number becomes an object instead of throwing
  EXPECT_EQ(GetInt(number, "k"), 1);
  Json::Value text = "x";
  ElementRef(text, 2) = 3;
  ASSERT_TRUE(text.isArray());
  EXPECT_EQ(text.size(), 3u);
}

// The fixture is parsed and written back, and the output must equal the fixture. The fixture must
// also end in a closing brace and two newlines, which pins down the writer's trailing layout as
// well.
TEST(JsonFile, WritesTheStyledLayoutByteForByte) {
  TestFolder folder;
  const std::string expected = ReadText(test::FixtureFolder() + "styled_small.json");
  Json::Value doc;
  ASSERT_TRUE(ParseJsonText(expected, &doc));
  const std::string path = folder.Path("out.Json");
  ASSERT_TRUE(WriteJsonFile(path, doc));
  EXPECT_EQ(ReadText(path), expected);
  EXPECT_EQ(expected.substr(expected.size() - 3), "}\n\n");
  EXPECT_EQ(test::FilesIn(folder.Root()), std::vector<std::string>{"out.Json"});  // no temp left
}

TEST(JsonFile, ReadReportsWhatItFound) {
  TestFolder folder;
  // The comment line and the bytes ahead of the object must be skipped by the reader for this file
  // to count as Ok.
  WriteText(folder.Path("ok.json"), "\xEF\xBB\xBF// comment\n{\"a\": 1}\n");
  WriteText(folder.Path("truncated.json"), "{\"a\": [1, 2");
  WriteText(folder.Path("extra.json"), "{} {}");
  WriteText(folder.Path("empty.json"), "");
  std::filesystem::create_directory(folder.Path("folder.json"));
  // Five thousand opening brackets that are never closed must also come back Unparsable with a
  // null value, like the other broken inputs.
  std::string deep(5000, '[');
  WriteText(folder.Path("deep.json"), deep);

  EXPECT_EQ(ReadJson(folder.Path("ok.json")).status, FileStatus::Ok);
  EXPECT_EQ(GetInt(ReadJsonFile(folder.Path("ok.json")), "a"), 1);
  EXPECT_EQ(ReadJson(folder.Path("missing.json")).status, FileStatus::Missing);
  // A path whose parent folder does not exist counts as Missing, not Unreadable.
  EXPECT_EQ(ReadJson(folder.Path("nofolder/x.json")).status, FileStatus::Missing);
  for (const char* broken : {"truncated.json", "extra.json", "empty.json", "deep.json"}) {
    const JsonRead read = ReadJson(folder.Path(broken));
    EXPECT_EQ(read.status, FileStatus::Unparsable) << broken;
    EXPECT_TRUE(read.value.isNull()) << broken;
  }
  // A directory at the path exists but cannot be read as a file, which is the Unreadable case.
  EXPECT_EQ(ReadJson(folder.Path("folder.json")).status, FileStatus::Unreadable);
}

TEST(JsonFile, FailedWriteKeepsTheOldFileAndSaysSo) {
  TestFolder folder;
  const std::string path = folder.Path("keep.Json");
  WriteText(path, "old");

  // A full disk: the file size limit makes the write fail part way.
  ::signal(SIGXFSZ, SIG_IGN);
  // SIGXFSZ is ignored so that going past the limit makes the write call fail instead of ending
  // the process. The soft RLIMIT_FSIZE is then lowered to 1024 bytes, so a 4096-byte write fails
  // part way through. The saved limit is restored right after the write.
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  small.rlim_cur = 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool written = WriteFileAtomic(path, std::string(4096, 'x'));
  ::setrlimit(RLIMIT_FSIZE, &saved);
  EXPECT_FALSE(written);
  // The failed write must leave the old contents and no temporary file beside them.
  EXPECT_EQ(ReadText(path), "old");
  EXPECT_EQ(test::FilesIn(folder.Root()), std::vector<std::string>{"keep.Json"});

  // Writing into a folder that does not exist must report failure.
  EXPECT_FALSE(WriteJsonFile(folder.Path("missing-folder/x.Json"), Json::Value(1)));
  std::filesystem::create_directory(folder.Path("dir"));
  WriteText(folder.Path("dir/inside"), "x");
  EXPECT_FALSE(WriteJsonFile(folder.Path("dir"), Json::Value(1)));  // rename over a folder fails
  EXPECT_EQ(ReadText(folder.Path("dir/inside")), "x");
}

// KeepAside moves a file to its path plus ".broken-" and a suffix, returns the new path, and
// returns an empty string when there is nothing to move. CopyFileAtomic fails when the source is
// missing and then leaves an existing target unchanged.
TEST(JsonFile, KeepAsideAndCopy) {
  TestFolder folder;
  const std::string path = folder.Path("ProfileList.ini");
  WriteText(path, "{broken");
  const std::string aside = KeepAside(path);
  ASSERT_FALSE(aside.empty());
  EXPECT_EQ(aside.rfind(path + ".broken-", 0), 0u);
  EXPECT_EQ(ReadText(aside), "{broken");
  EXPECT_FALSE(FileExists(path));
  EXPECT_TRUE(KeepAside(path).empty());  // nothing to keep

  EXPECT_TRUE(CopyFileAtomic(aside, folder.Path("copy")));
  EXPECT_EQ(ReadText(folder.Path("copy")), "{broken");
  EXPECT_FALSE(CopyFileAtomic(folder.Path("nothing"), folder.Path("copy")));
  EXPECT_EQ(ReadText(folder.Path("copy")), "{broken");
}

}  // namespace
}  // namespace whz
