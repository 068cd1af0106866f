/*
 * Keeps a working copy of the supported-interface table as slots and decides which discovered
 * paths may fill them. A path is first turned into a scratch record from its markers.
 * IsSupportedPath and IsCandidatePath compare that record with rows and free slots by vid, pid,
 * collection and interface number, and ClaimSlot also requires the same usage page and usage.
 * Taken slots of one vid, pid and kind must share a ParentDeviceKey, so two identical devices
 * cannot split one device's slots between them.
 */
#include "hid/slot_list.h"

#include <cctype>

#include "hid/hid_interface.h"

namespace whz {
namespace {

bool SameLocation(const DeviceSlot& a, const DeviceSlot& b) {
  return a.vid == b.vid && a.pid == b.pid && a.collection == b.collection &&
         a.interfaceNumber == b.interfaceNumber;
}

bool SameLocationAndUsage(const DeviceSlot& a, const DeviceSlot& b) {
  return SameLocation(a, b) && a.usagePage == b.usagePage && a.usage == b.usage;
}

}  // namespace

// The lowercase copy is used only to find the marker, so "&COL02" and "&col02" are both removed,
// and the hex digits after the marker go too. "x&pid_2&col02#y" becomes "x&pid_2#y"; only the
// first marker is removed.
std::string ParentDeviceKey(const std::string& path) {
  std::string lower(path.size(), '\0');
  for (size_t i = 0; i < path.size(); ++i)
    lower[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(path[i])));
  const size_t at = lower.find("&col");
  if (at == std::string::npos) return path;
  size_t end = at + 4;
  while (end < path.size() && std::isxdigit(static_cast<unsigned char>(path[end]))) ++end;
  return path.substr(0, at) + path.substr(end);
}

SlotList::SlotList() : slots_(SupportedInterfaces()) {}

// Usage page, usage, kind and role keep their defaults here; ClaimSlot fills in kind and role.
DeviceSlot SlotList::ScratchForPath(const std::string& path) {
  DeviceSlot s;
  s.vid = ParsePathVid(path);
  s.pid = ParsePathPid(path);
  s.interfaceNumber = ParsePathInterface(path);
  s.collection = ParsePathCollection(path);
  s.path = path;
  return s;
}

bool SlotList::IsSupportedPath(const DeviceSlot& scratch) const {
  for (const DeviceSlot& row : SupportedInterfaces())
    if (SameLocation(row, scratch)) return true;
  return false;
}

bool SlotList::IsCandidatePath(const DeviceSlot& scratch) const {
  if (!IsSupportedPath(scratch)) return false;
  for (const DeviceSlot& slot : slots_)
    if (SameLocation(slot, scratch) && slot.IsFree()) return true;
  return false;
}

// Every taken slot of the same vid, pid and kind is checked, not only one partner; any of them
// under another parent key refuses the slot.
bool SlotList::PartnerTakenByOtherDevice(size_t index, const std::string& path) const {
  const DeviceSlot& mine = slots_[index];
  const std::string key = ParentDeviceKey(path);
  for (size_t i = 0; i < slots_.size(); ++i) {
    const DeviceSlot& other = slots_[i];
    if (i == index || other.IsFree()) continue;
    if (other.vid == mine.vid && other.pid == mine.pid && other.kind == mine.kind &&
        ParentDeviceKey(other.path) != key)
      return true;
  }
  return false;
}

// Kind and role of the first matching row are copied into scratch even when no free slot is then
// found.
int SlotList::ClaimSlot(DeviceSlot& scratch) {
  const SupportedInterfaceTable& rows = SupportedInterfaces();
  const DeviceSlot* row = nullptr;
  for (const DeviceSlot& r : rows) {
    if (SameLocationAndUsage(r, scratch)) {
      row = &r;
      break;
    }
  }
  if (row == nullptr) return -1;
  scratch.kind = row->kind;
  scratch.role = row->role;
  for (size_t i = 0; i < slots_.size(); ++i) {
    DeviceSlot& slot = slots_[i];
    if (!SameLocationAndUsage(slot, scratch) || !slot.IsFree()) continue;
    if (PartnerTakenByOtherDevice(i, scratch.path)) continue;
    slot.present = 1;
    slot.path = scratch.path;
    return static_cast<int>(i);
  }
  return -1;
}

void SlotList::Release(size_t index) {
  if (index >= slots_.size()) return;
  slots_[index].present = 0;
  slots_[index].path.clear();
}

bool SlotList::AllSlotsTaken() const {
  for (const DeviceSlot& slot : slots_)
    if (slot.IsFree()) return false;
  return true;
}

}  // namespace whz
