#include "hid/slot_list.h"

#include <gtest/gtest.h>

#include "hid/hid_interface.h"

namespace whz {
namespace {

constexpr const char* kKbdCommand = "hidraw:vid_3a7d&pid_5041&mi_01&col04#0003:3A7D:5041.0001";
constexpr const char* kKbdEvent = "hidraw:vid_3a7d&pid_5041&mi_01&col03#0003:3A7D:5041.0001";
constexpr const char* kKbd2Command = "hidraw:vid_3a7d&pid_5041&mi_01&col04#0003:3A7D:5041.0002";
constexpr const char* kKbd2Event = "hidraw:vid_3a7d&pid_5041&mi_01&col03#0003:3A7D:5041.0002";

// Probes a path as the discovery loop does: candidate check, then the opened interface's
// vendor, product, usage page and usage, then the claim.
int Probe(SlotList& slots, const std::string& path, uint16_t usagePage, uint16_t usage) {
  DeviceSlot scratch = SlotList::ScratchForPath(path);
  if (!slots.IsCandidatePath(scratch)) return -2;
  scratch.usagePage = usagePage;
  scratch.usage = usage;
  return slots.ClaimSlot(scratch);
}

TEST(DeviceTables, Lookups) {
  EXPECT_EQ(FindKindRow(0, 0, kKindMouse, kRoleCommand), 0);
  EXPECT_EQ(FindKindRow(0x3A7D, 0x5041, kKindKeyboard, kRoleCommand), 1);
  EXPECT_EQ(FindKindRow(0x3A7D, 0x5041, kKindKeyboard, kRoleEvent), -1);
  EXPECT_EQ(FindKindRow(0, 0, kKindHeadset, kRoleCommand), 3);
  EXPECT_EQ(FindInterfaceRow(0, 0, kKindHeadset, kRoleCommand), 6);
  EXPECT_EQ(FindInterfaceRow(0x3A7D, 0x5041, kKindKeyboard, kRoleEvent), 1);
  EXPECT_EQ(FindInterfaceRow(0x3A7D, 0x5041, kKindMouse, kRoleCommand), -1);
}

TEST(SlotList, KeyboardCollectionsGoToTheirSlots) {
  SlotList slots;
  EXPECT_EQ(Probe(slots, kKbdCommand, 0xFF1C, 0x92), 0);
  EXPECT_EQ(Probe(slots, kKbdEvent, 0x000C, 0x01), 1);
  EXPECT_EQ(slots[0].path, kKbdCommand);
  EXPECT_EQ(slots[1].present, 1);
  // Both keyboard slots taken: the same paths are no longer candidates.
  EXPECT_EQ(Probe(slots, kKbd2Command, 0xFF1C, 0x92), -2);
}

TEST(SlotList, WrongUsageIsNeverClaimed) {
  SlotList slots;
  EXPECT_EQ(Probe(slots, kKbdCommand, 0xFF1C, 0x93), -1);
  EXPECT_EQ(Probe(slots, kKbdCommand, 0x0001, 0x92), -1);
  EXPECT_TRUE(slots[0].IsFree());
}

TEST(SlotList, UnknownPathsAreNotCandidates) {
  SlotList slots;
  const char* paths[] = {
      "hidraw:vid_046d&pid_c52b&mi_01&col04#x",  // another vendor
      "hidraw:vid_3a7d&pid_5041&mi_00&col04#x",  // another interface
      "hidraw:vid_3a7d&pid_5041&mi_01&col02#x",  // another collection
  };
  for (const char* p : paths) EXPECT_FALSE(slots.IsCandidatePath(SlotList::ScratchForPath(p))) << p;
}

TEST(SlotList, TwoIdenticalKeyboardsNeverShareTheSlots) {
  SlotList slots;
  // The second keyboard's event collection arrives between the first's two collections.
  EXPECT_EQ(Probe(slots, kKbdCommand, 0xFF1C, 0x92), 0);
  EXPECT_EQ(Probe(slots, kKbd2Event, 0x000C, 0x01), -1);
  EXPECT_EQ(Probe(slots, kKbdEvent, 0x000C, 0x01), 1);
  // The first keyboard goes away: the second one takes both slots.
  slots.Release(0);
  slots.Release(1);
  EXPECT_EQ(Probe(slots, kKbd2Event, 0x000C, 0x01), 1);
  EXPECT_EQ(Probe(slots, kKbdCommand, 0xFF1C, 0x92), -1);
  EXPECT_EQ(Probe(slots, kKbd2Command, 0xFF1C, 0x92), 0);
}

TEST(SlotList, DevicesWithoutVendorMarkersFillTheKindRowsInOrder) {
  SlotList slots;
  // Two devices whose paths carry no vid/pid: the first takes the mouse rows, the second the
  // pad rows, even when their collections arrive interleaved.
  EXPECT_EQ(Probe(slots, "sim:a/&mi_01&col04", 0xFF1C, 0x92), 2);
  EXPECT_EQ(Probe(slots, "sim:b/&mi_01&col04", 0xFF1C, 0x92), 4);
  EXPECT_EQ(Probe(slots, "sim:b/&mi_01&col03", 0x000C, 0x01), 5);
  EXPECT_EQ(Probe(slots, "sim:a/&mi_01&col03", 0x000C, 0x01), 3);
  EXPECT_EQ(Probe(slots, "sim:c/&mi_03", 0x000C, 0x01), 6);
  EXPECT_FALSE(slots.AllSlotsTaken());
  EXPECT_EQ(Probe(slots, kKbdCommand, 0xFF1C, 0x92), 0);
  EXPECT_EQ(Probe(slots, kKbdEvent, 0x000C, 0x01), 1);
  EXPECT_TRUE(slots.AllSlotsTaken());
}

TEST(SlotList, ParentDeviceKeyDropsOnlyTheCollection) {
  EXPECT_EQ(ParentDeviceKey(kKbdCommand), ParentDeviceKey(kKbdEvent));
  EXPECT_NE(ParentDeviceKey(kKbdCommand), ParentDeviceKey(kKbd2Command));
  EXPECT_EQ(ParentDeviceKey("X&COL0A&y"), "X&y");
  EXPECT_EQ(ParentDeviceKey("no-marker"), "no-marker");
}

}  // namespace
}  // namespace whz
