#include "platform/os/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "common/log.h"
#include "profile/folders.h"

namespace whz {
namespace {

std::string AbsoluteEnv(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return {};
  std::string s = value;
  if (s.back() != '/') s += '/';
  return s;
}

}  // namespace

std::string ConfigFolder() { return XdgAppFolder("XDG_CONFIG_HOME", ".config/"); }

bool EnsurePrivateFolder(const std::string& path, bool requirePrivate) {
  if (path.empty() || path[0] != '/') return false;
  if (!MakeFolders(path)) {
    DebugLog("cannot create %s: errno %d", path.c_str(), errno);
    return false;
  }
  std::string bare = path;
  while (bare.size() > 1 && bare.back() == '/') bare.pop_back();
  struct stat info {};  // lstat of the bare name: a symbolic link is refused, not followed
  if (::lstat(bare.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) {
    DebugLog("%s is not a folder of this user", path.c_str());
    return false;
  }
  if (requirePrivate && (info.st_mode & 077) != 0) {
    DebugLog("%s is open to other users", path.c_str());
    return false;
  }
  return true;
}

std::string RuntimeFolder() {
  const std::string runtime = AbsoluteEnv("XDG_RUNTIME_DIR");
  if (!runtime.empty()) {
    const std::string folder = runtime + kAppFolderName + "/";
    return EnsurePrivateFolder(folder, false) ? folder : std::string();
  }
  // /tmp is shared: the folder must be ours and closed, or another user could plant the lock.
  const std::string folder = "/tmp/whz04-" + std::to_string(::getuid()) + "/";
  return EnsurePrivateFolder(folder, true) ? folder : std::string();
}

}  // namespace whz
