#pragma once
// The update check: which model rows take part, the request sent for a row, the parsing of
// the server's answer and the version comparison. Plain functions; the threads and the
// settings window's update page build on them.

#include <cstdint>
#include <string>
#include <string_view>

#include <json/value.h>

#include "net/http_client.h"

namespace whz {

// One row of the model table as the check needs it. versionNumber 0 means the row does not
// take part (a device that is not connected). Rows with type 0 describe the application and
// use decimal version numbers; all other rows are devices with hexadecimal ones.
struct UpdateRowInput {
  int type = 0;
  int flag = 0;
  uint32_t versionNumber = 0;
  std::string brand;
  std::string modelCode;
  std::string model;
  std::string name;
  std::string versionText;
};

inline bool IsApplicationRow(const UpdateRowInput& row) { return row.type == 0; }

enum class CheckOutcome {
  Answered,       // the server answered with the members the check reads
  Unusable,       // a 2xx answer without them (see IsUsableAnswer): "no usable answer"
  Unreachable,    // the request could not be sent (name "NO_LINK_SERVER")
  NoAnswer,       // sent, but the answer broke off or came with a non-2xx status
  NotConfigured,  // no API address is configured
  Aborted,        // a stop request ended the check
};

// Item states of the update list; the check yields kItemUpdate or kItemCurrent.
enum ItemState : int {
  kItemNoInfo = 0,       // not checked yet, or the check failed
  kItemUpdate = 1,       // update available (2 is its twin)
  kItemUpdateAlt = 2,
  kItemWaiting = 3,      // confirmed, waiting for its download
  kItemDownloading = 4,
  kItemDownloaded = 5,   // complete file, not yet handed over
  kItemInstalling = 6,   // kept for an updater that reports back; unused on this platform
  kItemCurrent = 7,      // up to date
  kItemFailed = 8,       // download failed; retried at the next confirmation
  kItemHandedOver = 9,   // file handed to the user; never counts as updated
};

// The outcome of one check and the record behind one list item.
struct UpdateInfo {
  int status = kItemNoInfo;
  int deviceId = 0;  // 1: application installer; other: firmware updater
  std::string name;
  std::string currentVersionText;
  std::string versionName;
  std::string latestVersionText;
  std::string downloadUrl;
  std::string localFile;
  CheckOutcome outcome = CheckOutcome::NotConfigured;
  uint32_t httpError = 0;  // the client's last error after a failed check
  long httpStatus = 0;
};

inline constexpr size_t kUpdateAnswerCapacity = 102400;
inline constexpr std::string_view kUpdatePath = "updates";

// The build's version text ("1.0.0").
std::string ApplicationVersionText();
// The build's version text, read as ParseApplicationVersion does.
uint32_t ReadApplicationVersion();
// Every "." removed, then the leading decimal digits (saturating); 0 when there are none.
uint32_t ParseApplicationVersion(std::string_view text);

// brand_type_modelCode_model_flag, or "NULL" when the row does not take part.
std::string MakeAppKey(const UpdateRowInput& row);
// "app_key=<key>&version=<hex or decimal>" followed by its terminating zero byte.
std::string MakeUpdateRequestBody(const UpdateRowInput& row);

// A version number as a 32-bit unsigned strtoul reads it: leading blanks, an optional sign
// (a minus negates modulo 2^32), "0x" allowed in base 16, digits up to the first other
// character; saturates at 0xFFFFFFFF; 0 when there are no digits.
uint32_t ParseVersionNumber(std::string_view text, int base);
// True when latest is above current compared as signed 32-bit numbers.
bool IsNewerVersion(uint32_t latest, uint32_t current);

// "V%04x" for devices, "V%d" for the application: the current version after a check.
std::string CurrentVersionText(const UpdateRowInput& row);
// What the list shows before the check: the application row's versionText, else as above.
std::string ListedVersionText(const UpdateRowInput& row);
// The list item's name: "AP" for the row whose modelCode is "ALL", else the row's name.
std::string ListedName(const UpdateRowInput& row);

// True for an answer the check can read: a JSON object whose known members have their types,
// with a text "name" and, when the name is not empty, a text "version". An empty name is the
// server's "nothing for this row".
bool IsUsableAnswer(const Json::Value& root);

// Reads an answer. An unusable one (empty, not JSON, cut off, wrong root, wrong member types,
// members missing): status kItemNoInfo and empty fields. An empty name: kItemCurrent.
// Otherwise status kItemUpdate or kItemCurrent by the version.
UpdateInfo ParseUpdateAnswer(std::string_view answer, const UpdateRowInput& row);

// Asks apiBase + "updates" about the row. The outcome says whether the server answered usably;
// only an Answered check can say "up to date" (kItemCurrent). A 2xx answer that cannot be read
// or lacks the members the check reads (an answer cut at kUpdateAnswerCapacity included) is
// Unusable. Every check that is not Answered has status kItemNoInfo.
UpdateInfo CheckForUpdate(HttpClient& client, const std::string& apiBase, const UpdateRowInput& row);

// A short English description of a check's outcome for the command line.
std::string DescribeOutcome(const UpdateInfo& info);

}  // namespace whz
