// The profile list ("ProfileList.ini") of a device folder: loading with its repairs, then the
// list operations. The second part of the input (after a line "#--") is the profile file of
// the uuid "p1". The cost of a hostile list is checked too: whatever the list names, loading
// writes at most a bounded number of files.

#include "fuzz_support.h"
#include "profile/profile_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace whz;
  fuzz::ScratchFolder& folder = fuzz::ScratchFolder::Get();
  folder.Reset();
  const std::vector<std::string_view> parts = fuzz::SplitParts(data, size, 2);
  folder.Write("ProfileList.ini", parts[0]);
  if (!parts[1].empty()) folder.Write("p1.Json", parts[1]);
  size_t filesBefore = 0;
  folder.TotalBytes(&filesBefore);

  CProfileStore store(folder.Path(), fuzz::FactoryFile("MousePad.Json"), 3);
  store.Load();
  size_t filesAfter = 0;
  folder.TotalBytes(&filesAfter);
  // The list, a kept-aside copy, and at most one file per profile the program keeps.
  if (filesAfter > filesBefore + 2 + CProfileStore::kMaxProfiles) __builtin_trap();

  store.Choose(store.SelectedIndex());
  store.Copy(0);
  store.Rename(0, "renamed");
  store.Export(0, folder.File("export.json"));
  store.Import(folder.File("p1.Json"));
  store.Reset(1);
  store.Delete(1);
  store.Add();
  return 0;
}
