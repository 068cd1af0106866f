/*
 * Keeps KEY=value settings in one text file. Every Get reads the whole file again through ReadAll.
 * Every Set reads it again, changes one key and writes all keys back through WriteFileAtomic.
 * Comments, section headers and lines without '=' are skipped when reading, so a Set drops them
 * from the file.
 */
#include "platform/os/settings_store.h"

#include <charconv>
#include <sstream>

#include "common/log.h"
#include "platform/os/paths.h"
#include "profile/json_file.h"

namespace whz {
namespace {

std::string Trim(const std::string& s) {
  const size_t begin = s.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return {};
  const size_t end = s.find_last_not_of(" \t\r");
  // For " a\t", begin and end are both 1, which gives "a".
  return s.substr(begin, end - begin + 1);
}

bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

}  // namespace

SettingsStore::SettingsStore() {
  const std::string folder = ConfigFolder();
  if (!folder.empty()) path_ = folder + kSettingsFileName;
}

SettingsStore::SettingsStore(std::string path) : path_(std::move(path)) {}

std::map<std::string, std::string> SettingsStore::ReadAll() const {
  std::map<std::string, std::string> values;
  std::string bytes;
  if (path_.empty() || ReadFileBytes(path_, &bytes) != FileStatus::Ok) return values;
  std::istringstream in(bytes);
  for (std::string line; std::getline(in, line);) {
    const std::string text = Trim(line);
    // Lines that start with '#', ';' or '[' are never read as keys, which is why Set refuses keys
    // that start with them.
    if (text.empty() || text[0] == '#' || text[0] == ';' || text[0] == '[') continue;
    const size_t eq = text.find('=');
    if (eq == std::string::npos) continue;
    // A later line with the same key overwrites an earlier one. Only the first '=' splits the
    // line, so "A=b=c" gives key A the value "b=c".
    values[Trim(text.substr(0, eq))] = Trim(text.substr(eq + 1));
  }
  return values;
}

std::optional<std::string> SettingsStore::Get(const std::string& key) const {
  const auto values = ReadAll();
  const auto it = values.find(key);
  if (it == values.end()) return std::nullopt;
  return it->second;
}

std::optional<long long> SettingsStore::GetInt(const std::string& key) const {
  const auto text = Get(key);
  if (!text || text->empty()) return std::nullopt;
  long long value = 0;
  const char* end = text->data() + text->size();
  const auto [ptr, ec] = std::from_chars(text->data(), end, value);
  // The whole text must be the number: "12x" leaves ptr short of end and is refused, and a value
  // out of the range of long long gives an error.
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

bool SettingsStore::Set(const std::string& key, const std::string& value) {
  // Line breaks and '=' are checked in the untrimmed key, but the key is stored trimmed.
  const std::string k = Trim(key);
  if (path_.empty() || k.empty() || HasLineBreak(key) || key.find('=') != std::string::npos ||
      HasLineBreak(value) || k[0] == '#' || k[0] == ';' || k[0] == '[') {
    return false;
  }
  // Takes the folder part of path_ with its trailing slash, so the folder is created before the
  // file is written.
  if (!EnsurePrivateFolder(path_.substr(0, path_.rfind('/') + 1), false)) return false;
  auto values = ReadAll();
  values[k] = Trim(value);
  std::string text = "# WHZ04 settings\n";
  // std::map keeps its keys sorted, so the file is always rewritten in key order, whatever order
  // the Set calls came in.
  for (const auto& [name, v] : values) text += name + "=" + v + "\n";
  if (!WriteFileAtomic(path_, text)) {
    DebugLog("settings: cannot write %s", path_.c_str());
    return false;
  }
  return true;
}

bool SettingsStore::SetInt(const std::string& key, long long value) {
  return Set(key, std::to_string(value));
}

}  // namespace whz
