#pragma once
// Whole-file JSON reading and atomic writing. Files are written in jsoncpp's styled layout
// (indent of three spaces) followed by one more line end, through a temporary file in the same
// folder, fsync and rename, so that a crash or a full disk leaves the old file intact.

#include <string>
#include <string_view>

#include <json/value.h>

namespace whz {

// What a read found. Only Missing and Unparsable files are ever repaired; an Unreadable file
// (permissions, I/O error, a folder) is reported and left alone.
enum class FileStatus { Ok, Missing, Unparsable, Unreadable };

struct JsonRead {
  Json::Value value;  // null unless status is Ok
  FileStatus status = FileStatus::Missing;
};

// Files larger than this are not read (treated as unparsable).
inline constexpr size_t kMaxJsonFileBytes = 16 * 1024 * 1024;

// Reads and parses a whole file (comments allowed and kept, a UTF-8 BOM skipped). Never throws.
JsonRead ReadJson(const std::string& path);

// The parsed value, or null on any failure.
Json::Value ReadJsonFile(const std::string& path);

// Parses text; false (value null) when it is not one JSON document.
bool ParseJsonText(std::string_view text, Json::Value* value);

// The bytes WriteJsonFile stores: the styled text and one more line end.
std::string StyledJsonText(const Json::Value& value);

// Atomically replaces path with StyledJsonText(value). False on any failure (old file intact).
bool WriteJsonFile(const std::string& path, const Json::Value& value);

// Atomically replaces path with bytes. False on any failure (old file intact).
bool WriteFileAtomic(const std::string& path, std::string_view bytes);

// Reads a whole file (at most kMaxJsonFileBytes) into bytes; the status says why not.
FileStatus ReadFileBytes(const std::string& path, std::string* bytes);

// Byte-for-byte atomic copy. False when the source cannot be read or the target not written.
bool CopyFileAtomic(const std::string& from, const std::string& to);

// Renames a broken file to path + ".broken-<timestamp id>" so that what it held is kept.
// Returns the new name, or "" when the rename failed (the file is then left as it was).
std::string KeepAside(const std::string& path);

// Removes a file; true when it is gone afterwards (also when it never existed).
bool RemoveFile(const std::string& path);

bool FileExists(const std::string& path);

}  // namespace whz
