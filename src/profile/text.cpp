/*
 * Implements the text helpers on UTF-8 std::string. A private decoder and encoder convert between
 * bytes and code points, replacing anything malformed with U+FFFD, and the wide conversions and
 * the blank test are built on them. Time-stamp ids share one mutex-guarded last-issued
 * millisecond, so ids made by this process strictly increase. The file-id check, the case
 * comparison and number substitution work on raw bytes without decoding.
 */
#include "profile/text.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

namespace whz {

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr size_t kMaxFileIdBytes = 200;

std::mutex g_idMutex;
std::chrono::milliseconds g_lastIdTime{0};

// Decodes one code point at text[pos]; advances pos past what was consumed.
char32_t DecodeUtf8(std::string_view text, size_t& pos) {
  const auto lead = static_cast<unsigned char>(text[pos++]);
  if (lead < 0x80) return lead;
  int extra = 0;
  char32_t cp = 0;
  char32_t min = 0;
  // The lead byte's prefix gives the number of continuation bytes (110xxxxx one, 1110xxxx two,
  // 11110xxx three); min is the smallest code point that length may carry, so an overlong form
  // such as C0 80 fails the range check below.
  if ((lead & 0xE0) == 0xC0) {
    extra = 1, cp = lead & 0x1F, min = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, cp = lead & 0x0F, min = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, cp = lead & 0x07, min = 0x10000;
  } else {
    // A stray continuation byte or a lead of 0xF8 or above consumes only itself.
    return kReplacement;
  }
  for (int i = 0; i < extra; ++i) {
    if (pos >= text.size()) return kReplacement;
    const auto next = static_cast<unsigned char>(text[pos]);
    // pos stays on that byte, so the next call decodes it as a lead instead of swallowing it.
    if ((next & 0xC0) != 0x80) return kReplacement;  // the byte starts the next sequence
    cp = (cp << 6) | (next & 0x3F);
    ++pos;
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
  return cp;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    // Four-byte form for U+10000..U+10FFFF, e.g. U+1F600 becomes F0 9F 98 80.
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool IsSpace(char32_t c) {
  switch (c) {
    case ' ': case '\t': case '\n': case '\v': case '\f': case '\r':
    case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029: case 0x202F:
    case 0x205F: case 0x3000:
      return true;
    default:
      // U+2000..U+200A are the typographic spaces.
      return c >= 0x2000 && c <= 0x200A;
  }
}

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string FormatTimestampId(std::chrono::system_clock::time_point when) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch());
  const std::time_t seconds = static_cast<std::time_t>(ms.count() / 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[64];
  std::snprintf(text, sizeof text, "%d_%02d_%02d_%02d_%02d_%02d_%03d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                static_cast<int>(ms.count() % 1000));
  return text;
}

std::string MakeTimestampId() {
  auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::system_clock::now().time_since_epoch());
  {
    std::lock_guard lock(g_idMutex);
    // Two calls in millisecond 1000 give 1000 and then 1001; a clock that steps back also gets the
    // last value plus one.
    if (now <= g_lastIdTime) now = g_lastIdTime + std::chrono::milliseconds(1);
    g_lastIdTime = now;
  }
  return FormatTimestampId(std::chrono::system_clock::time_point(now));
}

std::wstring Utf8ToWide(std::string_view text) {
  std::wstring out;
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) out += static_cast<wchar_t>(DecodeUtf8(text, pos));
  return out;
}

std::string WideToUtf8(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  for (wchar_t c : text) AppendUtf8(out, static_cast<char32_t>(c));
  return out;
}

bool SplitIndexedName(std::string_view text, std::string* prefix, long* number) {
  const size_t underscore = text.rfind('_');
  if (underscore == std::string_view::npos) return false;
  // Copied because strtol needs a terminated buffer: "light_12" gives prefix "light_" (underscore
  // kept) and 12, while "a_b" gives 0.
  const std::string rest(text.substr(underscore + 1));
  if (prefix) *prefix = std::string(text.substr(0, underscore + 1));
  if (number) *number = std::strtol(rest.c_str(), nullptr, 10);
  return true;
}

bool IsBlankText(std::string_view text) {
  size_t pos = 0;
  while (pos < text.size()) {
    // Any non-space code point, U+FFFD from a broken sequence included, makes the text non-blank.
    if (!IsSpace(DecodeUtf8(text, pos))) return false;
  }
  return true;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // Bytes of 0x80 and above must match exactly, so non-ASCII letters in different case differ.
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

bool IsSafeFileId(std::string_view id) {
  if (id.empty() || id.size() > kMaxFileIdBytes) return false;
  // Rejected anywhere in the id, even inside "a..b".
  if (id.find("..") != std::string_view::npos) return false;
  for (char c : id) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || u < 0x20 || u == 0x7F) return false;
  }
  return true;
}

std::string SubstituteNumber(const std::string& text, long long number) {
  const size_t at = text.find("%d");
  if (at == std::string::npos) return text;
  // Only the first occurrence is replaced: "Profile %d" with 3 gives "Profile 3".
  return text.substr(0, at) + std::to_string(number) + text.substr(at + 2);
}

}  // namespace whz
