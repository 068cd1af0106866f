#include "profile/folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "profile/text.h"

#ifndef WHZ04_INSTALL_DATADIR
#define WHZ04_INSTALL_DATADIR "/usr/local/share/whz04"
#endif

namespace whz {

namespace {

std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

bool MakeFolder(const std::string& folder) {
  if (::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) {
    struct stat info {};
    return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  }
  return false;
}

bool IsFolder(const std::string& folder) {
  struct stat info {};
  return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string ExecutableFolder() {
  char buffer[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  return FolderOfPath(std::string(buffer, static_cast<size_t>(n)));
}

}  // namespace

std::string FolderOfPath(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "./";
  return path.substr(0, slash + 1);
}

std::string UserDataRoot() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return WithSlash(xdg) + kAppFolderName + "/";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return WithSlash(home) + ".local/share/" + kAppFolderName + "/";
  return {};
}

std::string UserDeviceFolder(const std::string& folderName) {
  if (!IsSafeFileId(folderName)) return {};
  const std::string root = UserDataRoot();
  if (root.empty()) return {};
  // Create every missing level from the first one under "/".
  for (size_t slash = root.find('/', 1); slash != std::string::npos;
       slash = root.find('/', slash + 1)) {
    if (!MakeFolder(root.substr(0, slash))) return {};
  }
  const std::string folder = root + folderName + "/";
  return MakeFolder(folder.substr(0, folder.size() - 1)) ? folder : std::string();
}

std::string DefaultDataFolder() {
  const char* overridden = std::getenv("WHZ04_DATA_DIR");
  if (overridden && overridden[0] != '\0') return WithSlash(overridden);
  return ResourceFolder("DefaultData");
}

std::string ResourceFolder(const std::string& name) {
  const std::string beside = ExecutableFolder() + name + "/";
  if (IsFolder(beside)) return beside;
  return WithSlash(WHZ04_INSTALL_DATADIR) + name + "/";
}

std::string DefaultProfilePath(const std::string& folderName) {
  return DefaultDataFolder() + folderName + kProfileExtension;
}

std::string ProfileFilePath(const std::string& folder, const std::string& uuid) {
  if (!IsSafeFileId(uuid)) return {};
  return folder + uuid + kProfileExtension;
}

}  // namespace whz
