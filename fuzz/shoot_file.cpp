// A shoot pattern file ("ShootData_0.Shoot"): the repair against the factory pattern, every
// bullet read and written back, the pattern image the mouse downloads, and an import of the
// second part (after a line "#--").

#include "devices/mouse/protocol/mouse_protocol.h"
#include "fuzz_support.h"
#include "hid/event_image.h"
#include "profile/json_file.h"
#include "profile/macro_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace whz;
  fuzz::ScratchFolder& folder = fuzz::ScratchFolder::Get();
  folder.Reset();
  const std::vector<std::string_view> parts = fuzz::SplitParts(data, size, 2);
  const int pattern = static_cast<int>(size % kShootPatterns);
  folder.Write(ShootFileName(pattern), parts[0]);
  folder.Write("import.shoot", parts[1]);

  // The raw document first, as the editor holds it before any repair.
  Json::Value document;
  if (ParseJsonText(parts[0], &document)) {
    for (int b = -1; b <= kShootBullets; ++b) SetShootBullet(document, b, GetShootBullet(document, b));
  }
  EnsureShootFile(folder.Path(), fuzz::FactoryFolder(), pattern);
  const std::vector<event_image::Record> records = ReadShootRecords(folder.Path());
  const std::vector<uint8_t> image = event_image::Build(records);
  if (!image.empty() && !event_image::Parse(image.data(), image.size())) __builtin_trap();
  ImportShootFile(folder.File("import.shoot"), folder.Path(), (pattern + 1) % kShootPatterns);
  ExportShootFile(folder.Path(), pattern, folder.File("export.shoot"));
  return 0;
}
