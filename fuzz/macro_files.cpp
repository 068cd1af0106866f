// The macro list ("macro.config") and a ".mac" file (the entry with Guid "m"): loading, the
// events of every entry with their device form, the macro image the mouse downloads, and the
// list operations with an import of the third part. Parts are separated by a line "#--".

#include "devices/mouse/protocol/mouse_protocol.h"
#include "fuzz_support.h"
#include "hid/event_image.h"
#include "profile/folders.h"
#include "profile/macro_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace whz;
  fuzz::ScratchFolder& folder = fuzz::ScratchFolder::Get();
  folder.Reset();
  const std::vector<std::string_view> parts = fuzz::SplitParts(data, size, 3);
  folder.Write(kMacroListFile, parts[0]);
  folder.Write("m.mac", parts[1]);
  folder.Write("import.mac", parts[2]);

  CMacroStore store(folder.Path(), kMacroListFile);
  store.Load();
  const size_t count = store.Entries().size();
  for (size_t i = 0; i < count && i < 64; ++i) {
    const Json::Value events = store.ReadEvents(static_cast<int>(i));
    std::array<uint8_t, 4> packed{};
    for (const Json::Value& event : events) {
      IsValidMacroEvent(event);
      PackMacroEvent(event, packed);
    }
  }
  const std::vector<event_image::Record> records = ReadMacroRecords(folder.Path());
  const std::vector<uint8_t> image = event_image::Build(records);
  if (!image.empty() && !event_image::Parse(image.data(), image.size())) __builtin_trap();

  store.Rename(0, "renamed");
  store.Import(folder.File("import.mac"), "imported");
  store.Export(0, folder.File("export.mac"));
  store.Create("new");
  store.Delete(0);
  return 0;
}
