/*
 * Locates and reads the update check's files: the JSON configuration with the API address and
 * vendor page, the per-user date file of the last successful check, and the cache folder for
 * downloads. Configuration comes from the first candidate file holding a JSON object, then from
 * the WHZ04_UPDATE_API environment variable. A non-empty API base is given a trailing slash. The
 * cache folder must be a real directory owned by the effective user, with mode 0700. Dates are
 * plain year-month-day text stored under updatelasttime.value.
 */
#include "net/update_files.h"

#include <json/json.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>

#include "common/log.h"
#include "net/json_text.h"
#include "profile/folders.h"
#include "profile/json_access.h"
#include "profile/json_file.h"

#ifndef WHZ04_DATADIR
#define WHZ04_DATADIR "/usr/local/share"
#endif
#ifndef WHZ04_DEFAULT_UPDATE_API
// An empty default means there is no update server unless a file or the environment supplies one.
#define WHZ04_DEFAULT_UPDATE_API ""
#endif
#ifndef WHZ04_DEFAULT_VENDOR_PAGE
#define WHZ04_DEFAULT_VENDOR_PAGE ""
#endif

namespace whz {
namespace {

constexpr char kDateFileName[] = "updatetime.config";
constexpr char kConfigFileName[] = "update.conf";

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The folder without its trailing '/', created; "" when it is "" or cannot be made.
std::string MadeFolder(std::string folder) {
  if (folder.empty() || !MakeFolders(folder)) return {};
  // pop_back drops the trailing '/' the folder paths carry, such as the one on "UpdateData/".
  folder.pop_back();
  return folder;
}

Json::Value ParseJsonFile(const std::string& path) {
  std::string text;
  // A missing, unreadable or non-JSON file yields a null value, which callers treat like a file of
  // the wrong shape.
  return ReadFileBytes(path, &text) == FileStatus::Ok ? ParseJsonText(text) : Json::Value();
}

std::string WithTrailingSlash(std::string url) {
  // An empty URL stays empty so that "no server" survives. "host/api" becomes "host/api/".
  if (!url.empty() && url.back() != '/') url.push_back('/');
  return url;
}

}  // namespace

std::vector<std::string> DefaultUpdateConfigFiles() {
  std::vector<std::string> files;
  std::string exeFolder = ExecutableFolder();
  // The executable's folder is tried first, and it is left out when it cannot be found.
  if (!exeFolder.empty()) files.push_back(exeFolder + kConfigFileName);
  files.push_back(std::string(WHZ04_DATADIR) + "/whz04/" + kConfigFileName);
  return files;
}

UpdateConfig LoadUpdateConfig(const std::vector<std::string>& files) {
  UpdateConfig config{WHZ04_DEFAULT_UPDATE_API, WHZ04_DEFAULT_VENDOR_PAGE};
  for (const std::string& file : files) {
    Json::Value root = ParseJsonFile(file);
    // Files that are absent or hold no JSON object are skipped. The first object ends the search
    // even when it sets neither member.
    if (!root.isObject()) continue;
    // An empty member keeps the build default.
    if (std::string api = GetString(root, "api_base"); !api.empty()) config.apiBase = api;
    if (std::string page = GetString(root, "vendor_page"); !page.empty()) config.vendorPage = page;
    break;
  }
  // The environment overrides any file, but only when it is non-empty.
  if (std::string api = Environment(kUpdateApiEnvironment); !api.empty()) config.apiBase = api;
  config.apiBase = WithTrailingSlash(config.apiBase);
  return config;
}

UpdateConfig LoadUpdateConfig() { return LoadUpdateConfig(DefaultUpdateConfigFiles()); }

std::string UserDataFolder() { return MadeFolder(UserDataRoot()); }

std::string UpdateCacheFolder() {
  std::string base = XdgAppFolder("XDG_CACHE_HOME", ".cache/");
  // With no cache base there is no folder; otherwise downloads go into UpdateData beneath the
  // base.
  std::string folder = MadeFolder(base.empty() ? base : base + "UpdateData/");
  if (folder.empty()) return {};
  struct stat st {};
  // lstat does not follow a symlink, so a link in place of the folder fails the directory test. A
  // folder owned by another user fails as well.
  if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) {
    DebugLog("update: %s is not a private folder of this user", folder.c_str());
    return {};
  }
  // Any other permission bits are reset to 0700, and if chmod fails no folder is returned.
  if ((st.st_mode & 0777) != 0700 && chmod(folder.c_str(), 0700) != 0) return {};
  return folder;
}

std::string LocalUpdateFile(const std::string& folder, const std::string& name) {
  std::string safe = name.empty() ? std::string("update") : name;
  for (char& c : safe) {
    // Example: "a/b\n" becomes "a_b_".
    if (c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '_';
  }
  // Replacing a leading dot means the resulting name never starts with '.'.
  if (safe.front() == '.') safe.front() = '_';
  return folder + "/" + safe + ".exe";
}

std::string UpdateDateFilePath() {
  std::string folder = UserDataFolder();
  return folder.empty() ? std::string() : folder + "/" + kDateFileName;
}

std::string FormatCheckDate(int year, int month, int day) {
  // Numbers are not zero-padded, so month 5 and day 7 end the text as "-5-7".
  return std::to_string(year) + "-" + std::to_string(month) + "-" + std::to_string(day);
}

std::string TodayCheckDate() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r fills the caller's struct. tm_year counts from 1900 and tm_mon from 0, hence the
  // corrections below.
  localtime_r(&now, &local);
  return FormatCheckDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

std::optional<std::string> ReadLastCheckDate(const std::string& path) {
  const Json::Value root = ParseJsonFile(path);
  // Any file whose updatelasttime.value is not a string gives nullopt.
  const Json::Value& value = Member(Member(root, "updatelasttime"), "value");
  if (!value.isString()) return std::nullopt;
  return value.asString();
}

bool WriteLastCheckDate(const std::string& path, const std::string& date) {
  if (path.empty()) return false;
  Json::Value root(Json::objectValue);
  root["updatelasttime"]["value"] = date;
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "   ";
  // The object is written with three-space indentation and a final newline, and the result of
  // WriteFileAtomic is the return value.
  return WriteFileAtomic(path, Json::writeString(writer, root) + "\n");
}

}  // namespace whz
