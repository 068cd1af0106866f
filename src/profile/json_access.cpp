/*
 * Implements the checked jsoncpp accessors. Readers look a value up without inserting keys and
 * return one shared null on any miss. Converters accept only the listed JSON types and otherwise
 * return the caller's fallback. Writers reshape a value into the needed container before indexing
 * it.
 */
#include "profile/json_access.h"

#include <cmath>
#include <limits>

namespace whz {

namespace {
// The shared null returned by reference on every miss, so the reference stays valid and the
// queried value gains no key.
const Json::Value kNull;
}

const Json::Value& Member(const Json::Value& v, const char* key) {
  if (!v.isObject()) return kNull;
  const Json::Value* found = v.find(key, key + std::char_traits<char>::length(key));
  return found ? *found : kNull;
}

const Json::Value& Element(const Json::Value& v, int64_t index) {
  if (!v.isArray() || index < 0 || index >= static_cast<int64_t>(v.size())) return kNull;
  return v[static_cast<Json::ArrayIndex>(index)];
}

bool IsNumeric(const Json::Value& v) { return v.isNumeric() || v.isBool(); }

int64_t AsInt(const Json::Value& v, int64_t fallback) {
  if (v.isBool()) return v.asBool() ? 1 : 0;
  if (v.isInt64()) return v.asInt64();
  if (v.isUInt64()) return static_cast<int64_t>(v.asUInt64());  // keeps the low bits
  if (v.isDouble()) {
    const double d = v.asDouble();
    // 9.2e18 lies below 2^63 (about 9.22e18), so the cast is defined; infinite, NaN or larger
    // reals return the fallback.
    constexpr double kLimit = 9.2e18;
    if (std::isfinite(d) && d > -kLimit && d < kLimit) return static_cast<int64_t>(d);
  }
  return fallback;
}

bool AsBool(const Json::Value& v, bool fallback) {
  if (v.isBool()) return v.asBool();
  if (v.isInt64()) return v.asInt64() != 0;
  if (v.isUInt64()) return v.asUInt64() != 0;
  if (v.isDouble()) return v.asDouble() != 0.0;
  return fallback;
}

std::string AsString(const Json::Value& v, const std::string& fallback) {
  return v.isString() ? v.asString() : fallback;
}

Json::Value& MemberRef(Json::Value& v, const char* key) {
  if (!v.isObject()) v = Json::Value(Json::objectValue);
  return v[key];
}

Json::Value& ElementRef(Json::Value& v, Json::ArrayIndex index, const Json::Value& fill) {
  if (!v.isArray()) v = Json::Value(Json::arrayValue);
  while (v.size() <= index) v.append(fill);
  return v[index];
}

}  // namespace whz
