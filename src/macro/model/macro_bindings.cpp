/*
 * Finds and rewrites key assignments whose current function plays a macro, recognised by its type,
 * with p1 holding the macro index. DropMacroBinding makes one pass over a key list.
 * DropMacroBindingInProfiles loads each profile listed by the store, runs the same pass, and saves
 * only the files that changed.
 */
#include "macro/model/macro_bindings.h"

#include <algorithm>

#include "profile/json_file.h"
#include "profile/profile_data.h"
#include "profile/profile_store.h"

namespace whz {

bool IsMacroBinding(const KeyFunction& f) { return f.type == kMacroPlayType || f.type == kMacroRepeatPlayType; }

bool HasMacroBinding(const std::vector<KeyAssignment>& keys, int index) {
  return std::any_of(keys.begin(), keys.end(),
                     [&](const KeyAssignment& k) { return IsMacroBinding(k.current) && k.current.p1 == index; });
}

// Deleting macro 2 resets keys on 2 to their defaults, moves keys on 3 to 2, and leaves keys on 0
// and 1 as they are. A negative index changes nothing.
bool DropMacroBinding(std::vector<KeyAssignment>& keys, int deleted) {
  if (deleted < 0) return false;
  bool changed = false;
  for (KeyAssignment& key : keys) {
    if (!IsMacroBinding(key.current) || key.current.p1 < deleted) continue;
    if (key.current.p1 == deleted) {
      key.keyIndex = key.defaultKeyIndex;
      key.current = key.defaults;
    } else {
      --key.current.p1;
    }
    changed = true;
  }
  return changed;
}

int DropMacroBindingInProfiles(const std::string& userFolder, const std::string& factoryProfilePath,
                               int deviceKind, int deleted, const std::string& skipPath) {
  CProfileStore profiles(userFolder, factoryProfilePath, deviceKind);
  profiles.Load();
  int changedFiles = 0;
  for (const ProfileEntry& entry : profiles.Entries()) {
    const std::string path = profiles.ProfilePath(entry.uuid);
    // Skips entries without a path, the skipped file and files that do not exist. A file is
    // counted only when Save returns true.
    if (path.empty() || path == skipPath || !FileExists(path)) continue;
    CBasicProfiledata data;
    data.SetDefaultPath(factoryProfilePath);
    data.SetProfilePath(path);
    data.LoadSection(path);
    std::vector<KeyAssignment> keys = data.GetKeyList();
    if (!DropMacroBinding(keys, deleted)) continue;
    data.SetKeyList(keys);
    if (data.Save()) ++changedFiles;
  }
  return changedFiles;
}

}  // namespace whz
