/*
 * Builds the program's per-user and installed folder paths, each ending with '/', and creates user
 * folders level by level with mode 0700. XDG variables are used only when they are absolute, with
 * HOME as the fallback. Resource folders are looked for beside the executable, then at a path
 * relative to it, then at the compiled-in install path. Paths built from ids go through
 * IsSafeFileId and are "" when the id or the folder is refused.
 */
#include "profile/folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "profile/text.h"

#ifndef WHZ04_INSTALL_DATADIR
#define WHZ04_INSTALL_DATADIR "/usr/local/share/whz04"
#endif
#ifndef WHZ04_DATADIR_FROM_BINDIR
#define WHZ04_DATADIR_FROM_BINDIR "../share/whz04"
#endif

namespace whz {

namespace {

std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

bool IsFolder(const std::string& folder) {
  struct stat info {};
  return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool MakeFolder(const std::string& folder) {
  // EEXIST is accepted, but the existing entry must then be a folder; mode 0700 applies only to
  // folders that this call creates.
  return (::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) && IsFolder(folder);
}

}  // namespace

std::string ExecutableFolder() {
  char buffer[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  return FolderOfPath(std::string(buffer, static_cast<size_t>(n)));
}

std::string FolderOfPath(const std::string& path) {
  const size_t slash = path.rfind('/');
  // A bare name has no folder part, so "./" is returned; "/usr/bin/whz" gives "/usr/bin/".
  if (slash == std::string::npos) return "./";
  return path.substr(0, slash + 1);
}

std::string XdgAppFolder(const char* variable, const char* homeSubfolder) {
  const char* xdg = std::getenv(variable);
  if (xdg && xdg[0] == '/') return WithSlash(xdg) + kAppFolderName + "/";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return WithSlash(home) + homeSubfolder + kAppFolderName + "/";
  return {};
}

std::string UserDataRoot() { return XdgAppFolder("XDG_DATA_HOME", ".local/share/"); }

bool MakeFolders(const std::string& folder) {
  if (folder.empty()) return false;
  // Every level from the first one under "/", then the folder itself.
  for (size_t slash = folder.find('/', 1); slash != std::string::npos;
       slash = folder.find('/', slash + 1)) {
    if (!MakeFolder(folder.substr(0, slash))) return false;
  }
  // With a trailing slash, the loop has already made the last level.
  return folder.back() == '/' || MakeFolder(folder);
}

std::string UserDeviceFolder(const std::string& folderName) {
  if (!IsSafeFileId(folderName)) return {};
  const std::string root = UserDataRoot();
  if (root.empty()) return {};
  const std::string folder = root + folderName + "/";
  return MakeFolders(folder) ? folder : std::string();
}

std::string DefaultDataFolder() {
  const char* overridden = std::getenv("WHZ04_DATA_DIR");
  // A non-empty WHZ04_DATA_DIR is used as it is, without checking that it exists.
  if (overridden && overridden[0] != '\0') return WithSlash(overridden);
  return ResourceFolder("DefaultData");
}

std::string ResourceFolder(const std::string& name) {
  const std::string exeFolder = ExecutableFolder();
  if (!exeFolder.empty()) {
    for (const std::string& folder :
         {exeFolder + name + "/", exeFolder + WithSlash(WHZ04_DATADIR_FROM_BINDIR) + name + "/"}) {
      if (IsFolder(folder)) return folder;
    }
  }
  // The install path is returned even when it does not exist, so every call yields a path.
  return WithSlash(WHZ04_INSTALL_DATADIR) + name + "/";
}

std::string DefaultProfilePath(const std::string& folderName) {
  return DefaultDataFolder() + folderName + kProfileExtension;
}

std::string IdFilePath(const std::string& folder, const std::string& id, const char* extension) {
  // Without a folder the path would name a file in whatever folder the program runs in.
  if (folder.empty() || !IsSafeFileId(id)) return {};
  return folder + id + extension;
}

std::string ProfileFilePath(const std::string& folder, const std::string& uuid) {
  return IdFilePath(folder, uuid, kProfileExtension);
}

}  // namespace whz
