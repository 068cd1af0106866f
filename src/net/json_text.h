#pragma once
// Parsing JSON text that may be anything: never throws.

#include <json/json.h>

#include <string_view>

namespace whz {

// The parsed value; null when the text is not JSON or nests beyond the reader's limit.
Json::Value ParseJsonText(std::string_view text);

}  // namespace whz
