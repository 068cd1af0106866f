#pragma once
// Type-checked access to jsoncpp values. Reads never throw and never add keys: a value of the
// wrong type reads as the default (0, false, ""), a missing member or element as null. The
// mutable accessors turn a value of the wrong container type into the right one first, so
// that jsoncpp's operator[] cannot throw on files of the wrong shape.

#include <cstdint>
#include <string>

#include <json/value.h>

namespace whz {

// The member, or a null value when v is not an object or has no such key.
const Json::Value& Member(const Json::Value& v, const char* key);

// The element, or a null value when v is not an array or index is out of range.
const Json::Value& Element(const Json::Value& v, int64_t index);

// Numbers (integer, unsigned, real in range, truncated), booleans as 0/1; anything else: fallback.
int64_t AsInt(const Json::Value& v, int64_t fallback = 0);
// Numbers (non-zero) and booleans; anything else: fallback.
bool AsBool(const Json::Value& v, bool fallback = false);
// Strings only; anything else: fallback.
std::string AsString(const Json::Value& v, const std::string& fallback = {});

inline int64_t GetInt(const Json::Value& v, const char* key, int64_t fallback = 0) {
  return AsInt(Member(v, key), fallback);
}
inline bool GetBool(const Json::Value& v, const char* key, bool fallback = false) {
  return AsBool(Member(v, key), fallback);
}
inline std::string GetString(const Json::Value& v, const char* key, const std::string& fallback = {}) {
  return AsString(Member(v, key), fallback);
}

// True when v holds a number or a boolean (what AsInt converts).
bool IsNumeric(const Json::Value& v);

// Name lists and per-LED lists index bytes (mode numbers, macro indexes, LEDs), so no list of
// them has more than 256 useful entries; readers stop there, whatever size the file gives.
inline constexpr Json::ArrayIndex kMaxListEntries = 256;
// The number of entries of list to read: its size (0 when it is not an array), at most cap.
inline Json::ArrayIndex BoundedSize(const Json::Value& list, Json::ArrayIndex cap = kMaxListEntries) {
  if (!list.isArray()) return 0;
  return list.size() < cap ? list.size() : cap;
}

// v[key] for writing; v becomes an object first when it is not one.
Json::Value& MemberRef(Json::Value& v, const char* key);

// v[index] for writing; v becomes an array first when it is not one, and grows to index + 1
// with fill copies. The caller checks index against its own limit.
Json::Value& ElementRef(Json::Value& v, Json::ArrayIndex index,
                        const Json::Value& fill = Json::Value());

}  // namespace whz
