#pragma once
// Text helpers shared by every file-handling part: time-stamp ids, UTF-8 <-> wide text,
// indexed control names, blank and case-insensitive comparisons, and the check that a name
// read from a file may become a file name. Text is UTF-8 std::string throughout.

#include <chrono>
#include <string>
#include <string_view>

namespace whz {

// Local time as "%d_%02d_%02d_%02d_%02d_%02d_%03d" (year .. millisecond). Ids made by one
// process never repeat: a call within the same millisecond as the previous one takes the
// next millisecond, so the format stays and every id is unique within this run.
std::string MakeTimestampId();

// The same format for a given moment (no uniqueness bookkeeping); used by tests.
std::string FormatTimestampId(std::chrono::system_clock::time_point when);

// UTF-8 -> wide (UTF-32 on Linux). Invalid sequences become U+FFFD; never throws.
std::wstring Utf8ToWide(std::string_view text);

// Wide -> UTF-8. Surrogates and values above U+10FFFF become U+FFFD; never throws.
std::string WideToUtf8(std::wstring_view text);

// Splits "light_12" into "light_" and 12 at the last '_'. False (outputs untouched) when the
// text has no '_'. The number is the leading decimal value of the rest (0 when none).
bool SplitIndexedName(std::string_view text, std::string* prefix, long* number);

// True when the text is empty after removing white space (ASCII and Unicode spaces) at both ends.
bool IsBlankText(std::string_view text);

// Comparison that folds ASCII letters only.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

// True when an id read from a file may name a file in a folder of ours: non-empty, at most
// 200 bytes, no '/' or '\\', no "..", no control characters.
bool IsSafeFileId(std::string_view id);

// Replaces the first "%d" of a translated text by the number; every other '%' stays as it is,
// so a translation can never act as a format.
std::string SubstituteNumber(const std::string& text, long long number);

}  // namespace whz
