#pragma once
// The program's per-user settings file ("settings.ini" in ConfigFolder()): lines "KEY=value",
// read whole and replaced atomically on every change. It stands in for the registry value
// "LANGUAGE" and takes any later setting of the same kind.

#include <map>
#include <optional>
#include <string>

namespace whz {

inline constexpr const char* kSettingsFileName = "settings.ini";
inline constexpr const char* kLanguageSetting = "LANGUAGE";

class SettingsStore {
 public:
  // The settings file of this user (ConfigFolder() + "settings.ini").
  SettingsStore();
  // A settings file at path (tests).
  explicit SettingsStore(std::string path);

  const std::string& Path() const { return path_; }
  // The value of key as the file holds it now; nullopt when the file or the key is missing.
  std::optional<std::string> Get(const std::string& key) const;
  // The value as a decimal integer; nullopt when missing or not a whole number.
  std::optional<long long> GetInt(const std::string& key) const;
  // Sets key (re-reading the file first, so other keys are kept) and replaces the file
  // atomically, creating its folder. False when the key or value cannot be stored (a line
  // break or '=' in the key, a line break in the value) or the file cannot be written.
  bool Set(const std::string& key, const std::string& value);
  bool SetInt(const std::string& key, long long value);

 private:
  std::map<std::string, std::string> ReadAll() const;
  std::string path_;
};

}  // namespace whz
