// The language catalogue "Language.config" and a language file of the skin: the first part of
// the input is the catalogue, the second (after a line "#--") the language file.

#include "app/language.h"
#include "fuzz_support.h"
#include "ui/resource_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace whz;
  fuzz::ScratchFolder& folder = fuzz::ScratchFolder::Get();
  folder.Reset();
  const std::vector<std::string_view> parts = fuzz::SplitParts(data, size, 2);
  folder.Write("Language.config", parts[0]);
  folder.Write("lan.xml", parts[1]);
  for (const LanguageEntry& entry : ReadLanguageCatalogue(folder.File("Language.config")))
    LanguageFilePath(entry.file);
  CResourceManager& resources = CResourceManager::GetInstance();
  if (resources.LoadLanguage(folder.File("lan.xml"))) resources.Translate("UpdateOkText");
  resources.Clear();
  return 0;
}
