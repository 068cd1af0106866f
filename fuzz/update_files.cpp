// The update check's files: the date file "updatetime.config" and the configuration
// "update.conf".

#include "fuzz_support.h"
#include "net/update_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace whz;
  fuzz::ScratchFolder& folder = fuzz::ScratchFolder::Get();
  folder.Reset();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  folder.Write("updatetime.config", text);
  ReadLastCheckDate(folder.File("updatetime.config"));
  LoadUpdateConfig({folder.File("updatetime.config")});
  LocalUpdateFile(folder.Path(), std::string(text.substr(0, 256)));
  return 0;
}
