#pragma once
// Key bindings to macros when a macro is deleted: keys that played it get their factory
// function back, and keys on later macros follow them down one place, in the key list in
// memory and in every profile file of the device, so that no profile plays the wrong macro.

#include <string>
#include <vector>

#include "profile/records.h"

namespace whz {

// Key functions that play a macro (parameter 1 is the macro index).
inline constexpr uint8_t kMacroPlayType = 0x70;
inline constexpr uint8_t kMacroRepeatPlayType = 0x71;

bool IsMacroBinding(const KeyFunction& f);
// True when a key of keys plays macro index.
bool HasMacroBinding(const std::vector<KeyAssignment>& keys, int index);
// Unbinds macro deleted and renumbers the later ones; true when a key changed.
bool DropMacroBinding(std::vector<KeyAssignment>& keys, int deleted);

// DropMacroBinding on the "KeyList" of every profile in the device's profile list except the
// file skipPath (the one the device holds in memory and saves itself); each changed file is
// saved. The number of files changed.
int DropMacroBindingInProfiles(const std::string& userFolder, const std::string& factoryProfilePath,
                               int deviceKind, int deleted, const std::string& skipPath);

}  // namespace whz
