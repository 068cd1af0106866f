#include "net/update_files.h"

#include <fcntl.h>
#include <json/json.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

#include "common/log.h"
#include "net/json_text.h"

#ifndef WHZ04_DATADIR
#define WHZ04_DATADIR "/usr/local/share"
#endif
#ifndef WHZ04_DEFAULT_UPDATE_API
#define WHZ04_DEFAULT_UPDATE_API ""
#endif
#ifndef WHZ04_DEFAULT_VENDOR_PAGE
#define WHZ04_DEFAULT_VENDOR_PAGE ""
#endif

namespace whz {
namespace {

constexpr char kAppFolder[] = "WHZ04";
constexpr char kDateFileName[] = "updatetime.config";
constexpr char kConfigFileName[] = "update.conf";

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// $variable when set to an absolute path, else $HOME + fallback.
std::string XdgBase(const char* variable, const char* fallback) {
  std::string base = Environment(variable);
  if (!base.empty() && base.front() == '/') return base;
  std::string home = Environment("HOME");
  return home.empty() ? std::string() : home + fallback;
}

// Creates every missing folder of path with the given mode.
bool MakeFolders(const std::string& path, mode_t mode) {
  for (size_t pos = 1; pos <= path.size(); ++pos) {
    if (pos < path.size() && path[pos] != '/') continue;
    std::string prefix = path.substr(0, pos);
    if (mkdir(prefix.c_str(), mode) != 0 && errno != EEXIST) return false;
  }
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ReadWholeFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  text = all.str();
  return true;
}

Json::Value ParseJsonFile(const std::string& path) {
  std::string text;
  return ReadWholeFile(path, text) ? ParseJsonText(text) : Json::Value();
}

std::string StringMember(const Json::Value& object, const char* key) {
  if (!object.isObject()) return {};
  const Json::Value& v = object[key];
  return v.isString() ? v.asString() : std::string();
}

std::string WithTrailingSlash(std::string url) {
  if (!url.empty() && url.back() != '/') url.push_back('/');
  return url;
}

std::string ExecutableFolder() {
  char path[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return {};
  std::string exe(path, static_cast<size_t>(n));
  return exe.substr(0, exe.rfind('/'));
}

// Writes text through a temporary file in the same folder and a rename.
bool WriteFileAtomically(const std::string& path, const std::string& text) {
  std::string temp = path + ".tmp-XXXXXX";
  int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = true;
  for (size_t done = 0; ok && done < text.size();) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  ok = ok && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  ok = ok && rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) unlink(temp.c_str());
  return ok;
}

}  // namespace

std::vector<std::string> DefaultUpdateConfigFiles() {
  std::vector<std::string> files;
  std::string exeFolder = ExecutableFolder();
  if (!exeFolder.empty()) files.push_back(exeFolder + "/" + kConfigFileName);
  files.push_back(std::string(WHZ04_DATADIR) + "/whz04/" + kConfigFileName);
  return files;
}

UpdateConfig LoadUpdateConfig(const std::vector<std::string>& files) {
  UpdateConfig config{WHZ04_DEFAULT_UPDATE_API, WHZ04_DEFAULT_VENDOR_PAGE};
  for (const std::string& file : files) {
    Json::Value root = ParseJsonFile(file);
    if (!root.isObject()) continue;
    if (std::string api = StringMember(root, "api_base"); !api.empty()) config.apiBase = api;
    if (std::string page = StringMember(root, "vendor_page"); !page.empty()) config.vendorPage = page;
    break;
  }
  if (std::string api = Environment(kUpdateApiEnvironment); !api.empty()) config.apiBase = api;
  config.apiBase = WithTrailingSlash(config.apiBase);
  return config;
}

UpdateConfig LoadUpdateConfig() { return LoadUpdateConfig(DefaultUpdateConfigFiles()); }

std::string UserDataFolder() {
  std::string base = XdgBase("XDG_DATA_HOME", "/.local/share");
  if (base.empty()) return {};
  std::string folder = base + "/" + kAppFolder;
  return MakeFolders(folder, 0700) ? folder : std::string();
}

std::string UpdateCacheFolder() {
  std::string base = XdgBase("XDG_CACHE_HOME", "/.cache");
  if (base.empty()) return {};
  std::string folder = base + "/" + kAppFolder + "/UpdateData";
  if (!MakeFolders(folder, 0700)) return {};
  struct stat st {};
  if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) {
    DebugLog("update: %s is not a private folder of this user", folder.c_str());
    return {};
  }
  if ((st.st_mode & 0777) != 0700 && chmod(folder.c_str(), 0700) != 0) return {};
  return folder;
}

std::string LocalUpdateFile(const std::string& folder, const std::string& name) {
  std::string safe = name.empty() ? std::string("update") : name;
  for (char& c : safe) {
    if (c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '_';
  }
  if (safe.front() == '.') safe.front() = '_';
  return folder + "/" + safe + ".exe";
}

std::string UpdateDateFilePath() {
  std::string folder = UserDataFolder();
  return folder.empty() ? std::string() : folder + "/" + kDateFileName;
}

std::string FormatCheckDate(int year, int month, int day) {
  return std::to_string(year) + "-" + std::to_string(month) + "-" + std::to_string(day);
}

std::string TodayCheckDate() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return FormatCheckDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

std::optional<std::string> ReadLastCheckDate(const std::string& path) {
  Json::Value root = ParseJsonFile(path);
  if (!root.isObject() || !root["updatelasttime"].isObject()) return std::nullopt;
  const Json::Value& value = root["updatelasttime"]["value"];
  if (!value.isString()) return std::nullopt;
  return value.asString();
}

bool WriteLastCheckDate(const std::string& path, const std::string& date) {
  if (path.empty()) return false;
  Json::Value root(Json::objectValue);
  root["updatelasttime"]["value"] = date;
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "   ";
  return WriteFileAtomically(path, Json::writeString(writer, root) + "\n");
}

}  // namespace whz
