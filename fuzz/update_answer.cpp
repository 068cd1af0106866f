// The update server's answer, read for the application row and for a device row.

#include "fuzz_support.h"
#include "net/json_text.h"
#include "net/update_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace whz;
  const std::string_view answer(reinterpret_cast<const char*>(data), size);
  static const UpdateRowInput kRows[] = {
      {0, 0, 100, "QORIN", "ALL", "AP", "whz04", "1.0.0"},
      {1, 1, 0x0105, "QORIN", "RQ40M22B", "LX3", "keyboard", ""},
  };
  for (const UpdateRowInput& row : kRows) {
    const UpdateInfo info = ParseUpdateAnswer(answer, row);
    if (info.status != kItemNoInfo && info.status != kItemUpdate && info.status != kItemCurrent)
      __builtin_trap();
    DescribeOutcome(info);
    // Only an object with a text "name" may say anything about the row.
    if (info.status != kItemNoInfo) {
      const Json::Value root = ParseJsonText(answer);
      if (!root.isObject() || !root["name"].isString()) __builtin_trap();
    }
  }
  return 0;
}
