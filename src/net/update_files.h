#pragma once
// Where the update check keeps its files: its configuration (API address and vendor page),
// the date file of the last successful check, and the private folder for downloads.

#include <optional>
#include <string>
#include <vector>

namespace whz {

struct UpdateConfig {
  std::string apiBase;     // ends in "/"; the check asks apiBase + "updates"; empty: none
  std::string vendorPage;  // the vendor's download page; may be empty
};

inline constexpr char kUpdateApiEnvironment[] = "WHZ04_UPDATE_API";

// "update.conf" beside the executable, then <datadir>/whz04/update.conf.
std::vector<std::string> DefaultUpdateConfigFiles();
// The first of files that holds a JSON object {"api_base": text, "vendor_page": text};
// what it lacks comes from the build's defaults (empty unless the build sets them); a
// non-empty WHZ04_UPDATE_API replaces the API address. Never fails.
UpdateConfig LoadUpdateConfig(const std::vector<std::string>& files);
UpdateConfig LoadUpdateConfig();

// $XDG_DATA_HOME/WHZ04 (default ~/.local/share/WHZ04), created; "" when it cannot be made.
std::string UserDataFolder();
// $XDG_CACHE_HOME/WHZ04/UpdateData (default ~/.cache/...), created with mode 0700; "" when it
// cannot be made or is not a private directory of this user.
std::string UpdateCacheFolder();
// folder + "/" + name + ".exe", name taken from our own table with characters that cannot
// stand in a file name ("/", control characters, a leading ".") replaced by "_".
std::string LocalUpdateFile(const std::string& folder, const std::string& name);

// UserDataFolder() + "/updatetime.config"; "" when there is no user folder.
std::string UpdateDateFilePath();
// "%d-%d-%d" of year, month, day (2024-5-7).
std::string FormatCheckDate(int year, int month, int day);
std::string TodayCheckDate();
// The stored date of the last successful check; nothing when the file is missing, broken or
// of another shape.
std::optional<std::string> ReadLastCheckDate(const std::string& path);
// Replaces the file atomically with {"updatelasttime": {"value": date}}; false on failure.
bool WriteLastCheckDate(const std::string& path, const std::string& date);

}  // namespace whz
