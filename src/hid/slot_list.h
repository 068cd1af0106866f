#pragma once
// The slot list of the main window: one slot per supported-interface row, in table order.
// The discovery loop asks it whether a path is worth probing and claims a slot for a probed
// interface; the main window frees a slot when its interface goes away.

#include <string>

#include "hid/device_tables.h"

namespace whz {

// The path of an interface without its collection marker: the same for every top-level
// collection of one device interface, different for two identical devices.
std::string ParentDeviceKey(const std::string& path);

class SlotList {
 public:
  SlotList();  // a copy of the supported-interface table, every slot free

  // Scratch record for a path: vid, pid, interface number and collection from its markers.
  static DeviceSlot ScratchForPath(const std::string& path);

  // True when some row has the scratch's vid, pid, collection and interface number, and a slot
  // with those values is free.
  bool IsCandidatePath(const DeviceSlot& scratch) const;
  // True when some row matches the scratch's vid, pid, collection and interface number (the
  // interface is one we support, whether or not a slot is free for it).
  bool IsSupportedPath(const DeviceSlot& scratch) const;

  // Claims the first free slot whose vid, pid, collection, interface number, usage page and
  // usage equal the scratch's (vid, pid from the opened attributes; usage page and usage from
  // its capabilities), copying kind and role into scratch. The command and event slots of one
  // kind are kept for one device: a slot is refused while its partner slot is taken by another
  // device. Returns the slot index, or -1 when nothing was claimed.
  int ClaimSlot(DeviceSlot& scratch);

  // Frees the slot (present 0, path empty).
  void Release(size_t index);

  // True when no slot is free.
  bool AllSlotsTaken() const;

  size_t Count() const { return slots_.size(); }
  const DeviceSlot& operator[](size_t i) const { return slots_[i]; }
  DeviceSlot& operator[](size_t i) { return slots_[i]; }

 private:
  bool PartnerTakenByOtherDevice(size_t index, const std::string& path) const;

  SupportedInterfaceTable slots_;
};

}  // namespace whz
