/*
 * Reads whole files with a size cap and sorts failures into FileStatus, parses them with jsoncpp
 * (comments kept, trailing text rejected), and writes by creating a unique temporary beside the
 * target, syncing it and renaming it over the target. ReadJson chains ReadFileBytes and
 * ParseJsonText. WriteJsonFile and CopyFileAtomic both end in WriteFileAtomic, so every write
 * either replaces the file or leaves it as it was.
 */
#include "profile/json_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <memory>

#include <json/reader.h>
#include <json/writer.h>

#include "common/log.h"
#include "profile/text.h"

namespace whz {

namespace {

// Together with the pid, gives each temporary a distinct name, so two writes of the same path in
// one process never collide on O_EXCL.
std::atomic<unsigned> g_tempCounter{0};

// Loops over partial writes and retries on EINTR; any other error returns false, and
// WriteFileAtomic then removes the partly written temporary.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

FileStatus ReadFileBytes(const std::string& path, std::string* bytes) {
  bytes->clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    DebugLog("readjsonFile 错误吗：：%d", error);
    // ENOENT and ENOTDIR mean nothing is at the path, so the result is Missing, which callers may
    // repair; permission and other errors give Unreadable.
    return (error == ENOENT || error == ENOTDIR) ? FileStatus::Missing : FileStatus::Unreadable;
  }
  struct stat info {};
  FileStatus status = FileStatus::Ok;
  // A folder or device can be opened but is not a regular file, so it is Unreadable rather than
  // parsed.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    status = FileStatus::Unreadable;
  } else if (static_cast<unsigned long long>(info.st_size) > kMaxJsonFileBytes) {
    status = FileStatus::Unparsable;
  } else {
    char buffer[65536];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        status = FileStatus::Unreadable;
        break;
      }
      if (n == 0) break;
      bytes->append(buffer, static_cast<size_t>(n));
      if (bytes->size() > kMaxJsonFileBytes) {
        status = FileStatus::Unparsable;
        break;
      }
    }
  }
  ::close(fd);
  // On any failure the caller gets an empty buffer, never a partial one.
  if (status != FileStatus::Ok) bytes->clear();
  return status;
}

bool ParseJsonText(std::string_view text, Json::Value* value) {
  *value = Json::Value();
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  Json::CharReaderBuilder builder;
  builder["collectComments"] = true;
  builder["allowComments"] = true;
  // failIfExtra rejects any text after the first complete document.
  builder["failIfExtra"] = true;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value parsed;
  std::string errors;
  try {
    if (!reader->parse(text.data(), text.data() + text.size(), &parsed, &errors)) return false;
  } catch (const std::exception&) {  // jsoncpp throws past its nesting limit
    return false;
  }
  *value = std::move(parsed);
  return true;
}

JsonRead ReadJson(const std::string& path) {
  JsonRead result;
  std::string bytes;
  result.status = ReadFileBytes(path, &bytes);
  if (result.status != FileStatus::Ok) {
    DebugLog("%s", path.c_str());
    return result;
  }
  if (!ParseJsonText(bytes, &result.value)) {
    DebugLog("%s", path.c_str());
    result.status = FileStatus::Unparsable;
  }
  return result;
}

Json::Value ReadJsonFile(const std::string& path) { return ReadJson(path).value; }

std::string StyledJsonText(const Json::Value& value) {
  // The styled writer itself: Value::toStyledString of this jsoncpp indents with tabs.
  Json::StyledWriter writer;
  return writer.write(value) + "\n";
}

bool WriteJsonFile(const std::string& path, const Json::Value& value) {
  return WriteFileAtomic(path, StyledJsonText(value));
}

bool WriteFileAtomic(const std::string& path, std::string_view bytes) {
  // Example: path "a.Json" in process 123 with the counter at 0 gives "a.Json.tmp-123-0".
  const std::string temp = path + ".tmp-" + std::to_string(::getpid()) + "-" +
                           std::to_string(g_tempCounter.fetch_add(1));
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    DebugLog("write %s: %d", path.c_str(), errno);
    return false;
  }
  // fsync before rename puts the content on disk before the new name appears; close runs even
  // after a failed write so the descriptor is always released.
  bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  // rename swaps in the new file in one step; on any failure the temporary is unlinked and the
  // target is untouched.
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) {
    DebugLog("write %s: %d", path.c_str(), errno);
    ::unlink(temp.c_str());
    return false;
  }
  // The folder is not synced: after a crash the rename may be lost, which leaves the old file
  // whole, and syncing it would cost another disk flush on every slider step.
  return true;
}

bool CopyFileAtomic(const std::string& from, const std::string& to) {
  std::string bytes;
  if (ReadFileBytes(from, &bytes) != FileStatus::Ok) return false;
  return WriteFileAtomic(to, bytes);
}

std::string KeepAside(const std::string& path) {
  const std::string aside = path + ".broken-" + MakeTimestampId();
  if (::rename(path.c_str(), aside.c_str()) != 0) {
    DebugLog("keep aside %s: %d", path.c_str(), errno);
    return {};
  }
  DebugLog("kept %s as %s", path.c_str(), aside.c_str());
  return aside;
}

bool RemoveFile(const std::string& path) {
  // ENOENT also counts as success, because the result only asks that the file be gone.
  return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

bool FileExists(const std::string& path) {
  struct stat info {};
  // lstat, so a dangling symbolic link still counts as existing.
  return ::lstat(path.c_str(), &info) == 0;
}

}  // namespace whz
