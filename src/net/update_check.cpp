/*
 * Builds the update request for one model-table row, sends it through HttpClient, and turns the
 * server's JSON answer into an UpdateInfo with a status and an outcome. Application rows (type 0)
 * send and compare their versions in decimal, and device rows in hexadecimal. The comparison
 * treats both numbers as signed 32-bit values. In CheckForUpdate, MakeUpdateRequestBody shapes the
 * POST body, and IsUsableAnswer and ParseUpdateAnswer read a complete 2xx answer; otherwise the
 * HttpExchange flags pick the outcome. DescribeOutcome renders the result as one English phrase
 * for the command line.
 */
#include "net/update_check.h"

#include "net/json_text.h"

#include <cctype>
#include <cstdio>
#include <vector>

#include "profile/json_access.h"
#include "profile/text.h"

#ifndef WHZ04_APP_VERSION
#error "WHZ04_APP_VERSION must be defined by the build"
#endif

namespace whz {
namespace {

// This is the upper bound for the saturating parsers: a larger value clamps here instead of
// wrapping.
constexpr uint32_t kMaxVersion = 0xFFFFFFFFu;

// fourDigits pads to at least four hex digits, so 0x12 gives "0012"; without it the result is
// "12".
std::string Hex(uint32_t value, bool fourDigits) {
  char text[16];
  std::snprintf(text, sizeof text, fourDigits ? "%04x" : "%x", value);
  return text;
}

// Decimal as a signed 32-bit number, the way the server has always received it.
std::string Decimal(uint32_t value) { return std::to_string(static_cast<int32_t>(value)); }

// The value 99 marks a character that is not a digit, so the test DigitValue(c) < base rejects it
// for any base up to 36.
int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;
}

// The members an answer may carry and the type each must have.
struct AnswerMember {
  const char* key;
  bool isText;
};
// IsUsableAnswer checks each of these only when present. Text members must be JSON strings, and
// device_id must be a JSON int.
constexpr AnswerMember kAnswerMembers[] = {
    {"path", true}, {"name", true}, {"version_name", true}, {"version", true}, {"device_id", false},
};

}  // namespace

bool IsUsableAnswer(const Json::Value& root) {
  if (!root.isObject()) return false;
  for (const AnswerMember& m : kAnswerMembers) {
    const Json::Value& v = root[m.key];
    // A missing or null member passes. A present member of the wrong type, such as "version": 5,
    // makes the whole answer unusable.
    if (!v.isNull() && (m.isText ? !v.isString() : !v.isInt())) return false;
  }
  const Json::Value& name = root["name"];
  // name must exist as text. An empty name is enough on its own, while a non-empty name also needs
  // a text version.
  return name.isString() && (name.asString().empty() || root["version"].isString());
}

uint32_t ParseApplicationVersion(std::string_view text) {
  uint64_t value = 0;
  for (char c : text) {
    if (c == '.') continue;
    if (c < '0' || c > '9') break;
    // Dots are skipped rather than treated as separators, so "1.0.0" reads as 100 and "1.10" as
    // 110. The min also keeps value * 10 inside 64 bits.
    value = std::min<uint64_t>(value * 10 + static_cast<uint64_t>(c - '0'), kMaxVersion);
  }
  return static_cast<uint32_t>(value);
}

std::string ApplicationVersionText() { return WHZ04_APP_VERSION; }

uint32_t ReadApplicationVersion() { return ParseApplicationVersion(WHZ04_APP_VERSION); }

std::string MakeAppKey(const UpdateRowInput& row) {
  // A row that does not take part sends the literal key "NULL".
  if (row.versionNumber == 0) return "NULL";
  // Example: brand "B", type 3, modelCode "M1", model "X" and flag 0 give "B_3_M1_X_0".
  return row.brand + "_" + std::to_string(row.type) + "_" + row.modelCode + "_" + row.model + "_" +
         std::to_string(row.flag);
}

std::string MakeUpdateRequestBody(const UpdateRowInput& row) {
  // Example: application version 100 is sent as "100", and device version 0x1A2B as "1a2b".
  std::string version = IsApplicationRow(row) ? Decimal(row.versionNumber)
                                              : Hex(row.versionNumber, false);
  std::string body = "app_key=" + MakeAppKey(row) + "&version=" + version;
  body.push_back('\0');  // the server has always received the terminating zero
  return body;
}

uint32_t ParseVersionNumber(std::string_view text, int base) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  // The sign is consumed in any base. A minus later negates the result modulo 2^32, so "-1" gives
  // 0xFFFFFFFF.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // The prefix is skipped only when a hex digit follows it. So "0x" alone reads as the digit 0 and
  // stops at the x.
  if (base == 16 && i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
      DigitValue(text[i + 2]) < 16) {
    i += 2;
  }
  uint64_t value = 0;
  bool overflow = false;
  for (; i < text.size() && DigitValue(text[i]) < base; ++i) {
    value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(DigitValue(text[i]));
    // Once the value passes 32 bits it sticks at the maximum, which also keeps the next multiply
    // within 64 bits on long digit strings.
    if (value > kMaxVersion) {
      overflow = true;
      value = kMaxVersion;
    }
  }
  // Overflow wins over the sign: "-FFFFFFFFF" in base 16 returns 0xFFFFFFFF, not its negation.
  if (overflow) return kMaxVersion;
  auto result = static_cast<uint32_t>(value);
  return negative ? 0u - result : result;
}

bool IsNewerVersion(uint32_t latest, uint32_t current) {
  // Example: latest 0x80000000 counts as older than current 1, because it reads as negative.
  return static_cast<int32_t>(latest) > static_cast<int32_t>(current);
}

std::string CurrentVersionText(const UpdateRowInput& row) {
  return IsApplicationRow(row) ? "V" + Decimal(row.versionNumber)
                               : "V" + Hex(row.versionNumber, true);
}

std::string ListedVersionText(const UpdateRowInput& row) {
  return IsApplicationRow(row) ? row.versionText : CurrentVersionText(row);
}

std::string ListedName(const UpdateRowInput& row) {
  // The row whose modelCode is "ALL", in any letter case, is listed as "AP".
  return EqualsIgnoreCase(row.modelCode, "ALL") ? "AP" : row.name;
}

UpdateInfo ParseUpdateAnswer(std::string_view answer, const UpdateRowInput& row) {
  UpdateInfo info;
  Json::Value root = ParseJsonText(answer);
  // An unusable answer leaves status kItemNoInfo and all text empty, and CheckForUpdate turns that
  // into Unusable.
  if (!IsUsableAnswer(root)) return info;
  info.currentVersionText = CurrentVersionText(row);
  if (GetString(root, "name").empty()) {  // nothing for this row
    info.status = kItemCurrent;
    return info;
  }
  info.downloadUrl = GetString(root, "path");
  info.name = GetString(root, "name");
  info.versionName = GetString(root, "version_name");
  info.deviceId = root["device_id"].isInt() ? root["device_id"].asInt() : 0;
  std::string version = GetString(root, "version");
  info.latestVersionText = "V" + version;
  info.currentVersionText = CurrentVersionText(row);
  // The application row shows the server's version_name as its latest version, instead of "V"
  // followed by the raw version.
  if (IsApplicationRow(row)) info.latestVersionText = info.versionName;
  // The latest version is read in the row's own base. For example, "1a2b" against a device at
  // 0x1A2B compares equal and gives kItemCurrent.
  uint32_t latest = ParseVersionNumber(version, IsApplicationRow(row) ? 10 : 16);
  info.status = IsNewerVersion(latest, row.versionNumber) ? kItemUpdate : kItemCurrent;
  return info;
}

UpdateInfo CheckForUpdate(HttpClient& client, const std::string& apiBase, const UpdateRowInput& row) {
  UpdateInfo info;
  if (apiBase.empty()) {
    info.currentVersionText = ListedVersionText(row);
    return info;
  }
  client.ResetSettings();
  std::vector<char> buffer(kUpdateAnswerCapacity, 0);
  int count = client.Request("POST", apiBase + std::string(kUpdatePath), MakeUpdateRequestBody(row), buffer);
  const HttpExchange& exchange = client.LastExchange();
  bool success = exchange.status >= 200 && exchange.status < 300;
  // A truncated 2xx answer enters this branch but skips parsing. Its status therefore stays
  // kItemNoInfo, and the outcome becomes Unusable rather than NoAnswer.
  if (success && (exchange.complete || exchange.truncated)) {
    // An answer cut at the buffer's size is never read: its end may be what it is about.
    if (exchange.complete) {
      info = ParseUpdateAnswer(std::string_view(buffer.data(), static_cast<size_t>(count)), row);
    }
    info.outcome = info.status == kItemNoInfo ? CheckOutcome::Unusable : CheckOutcome::Answered;
    info.currentVersionText = CurrentVersionText(row);
    return info;
  }
  // An abort wins first. A request whose count is non-negative but was never sent is Unreachable.
  // Everything else, such as a non-2xx status or a broken transfer, is NoAnswer.
  info.outcome = exchange.aborted ? CheckOutcome::Aborted
                 : count >= 0 && !exchange.sent ? CheckOutcome::Unreachable
                                                : CheckOutcome::NoAnswer;
  if (info.outcome == CheckOutcome::Unreachable) info.name = std::string(kNoLinkServer);
  info.httpError = client.LastError();
  info.httpStatus = exchange.status;
  // Failed checks show the pre-check text, so the application row keeps its versionText.
  info.currentVersionText = ListedVersionText(row);
  return info;
}

std::string DescribeOutcome(const UpdateInfo& info) {
  switch (info.outcome) {
    case CheckOutcome::Answered:
      return info.status == kItemUpdate ? "update available: " + info.latestVersionText : "up to date";
    case CheckOutcome::Unusable:
      return "no usable answer (the server's answer lacks what the check reads)";
    case CheckOutcome::Unreachable:
      return "server not reachable (error " + std::to_string(info.httpError) + ")";
    case CheckOutcome::NoAnswer:
      // A non-zero HTTP status is reported as such; a status of 0 falls back to the client's error
      // number.
      return info.httpStatus != 0 ? "no usable answer (HTTP status " + std::to_string(info.httpStatus) + ")"
                                  : "no answer (error " + std::to_string(info.httpError) + ")";
    case CheckOutcome::NotConfigured:
      return "no update server configured";
    case CheckOutcome::Aborted:
      return "check stopped";
  }
  return {};
}

}  // namespace whz
