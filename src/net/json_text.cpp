/*
 * Parses arbitrary text with jsoncpp's CharReader into a Json::Value, turning both a reported
 * parse failure and a thrown exception into a null value.
 */
#include "net/json_text.h"

#include <memory>

namespace whz {

Json::Value ParseJsonText(std::string_view text) {
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value root;
  try {
    if (!reader->parse(text.data(), text.data() + text.size(), &root, nullptr)) return Json::Value();
  } catch (const std::exception&) {  // nesting beyond the reader's limit
    return Json::Value();
  }
  return root;
}

}  // namespace whz
