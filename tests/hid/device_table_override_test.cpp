/*
 * Checks that a JSON override can append interface and device rows to the shipped HID tables, and
 * that malformed input is refused as a whole. Each test parses text with ParseDeviceTableOverride
 * into DeviceTableRows. It then either adds those rows with AddDeviceTableRows or reads a file
 * through LoadDeviceTableOverride. A refusal comes back as a reason string. The tables are
 * process-wide, so the fixture's TearDown restores the shipped rows after every test.
 */
#include "hid/device_table_override.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "hid/slot_list.h"

namespace whz {
namespace {

// A wireless mouse: the cable's interfaces (kind 2), the receiver's (kind 6, its command
// interface linked to the cable's), and the device row of the mouse.
constexpr const char* kLinkedPair = R"({
  "interfaces": [
    {"vid": "0x3a7d", "pid": "0x5052", "interface": 1, "collection": 4, "kind": 2, "role": 0,
     "usagePage": "0xff1c", "usage": "0x92"},
    {"vid": "0x3a7d", "pid": "0x5052", "interface": 1, "collection": 3, "kind": 2, "role": 255,
     "usagePage": 12, "usage": 1},
    {"vid": "0x3a7d", "pid": "0x5053", "interface": 1, "collection": 4, "kind": 6, "role": 0,
     "usagePage": "0xff1c", "usage": "0x92", "linkedTo": 0},
    {"vid": "0x3a7d", "pid": "0x5053", "interface": 1, "collection": 3, "kind": 6, "role": 255,
     "usagePage": 12, "usage": 1}
  ],
  "devices": [
    {"vid": "0x3a7d", "pid": "0x5052", "kind": 2, "like": "mouse", "name": "wireless mouse", "powerFlag": 1}
  ]
})";

class DeviceTableOverride : public ::testing::Test {
 protected:
  // Without this reset, the rows appended by one test would still be present in the next, shifting
  // every size and index the later tests check.
  void TearDown() override { ResetDeviceTables(); }
};

TEST_F(DeviceTableOverride, LinkedPairIsAddedAfterTheShippedRows) {
  DeviceTableRows rows;
  std::string why;
  // Parsing only fills rows; nothing reaches the tables until AddDeviceTableRows, and why receives
  // the refusal text on failure.
  ASSERT_TRUE(ParseDeviceTableOverride(kLinkedPair, rows, &why)) << why;
  AddDeviceTableRows(rows);
  const size_t shipped = kSupportedInterfaceCount;
  // All four entries of "interfaces" are appended in file order, so the receiver's command entry
  // (index 2 in the file) lands at shipped + 2.
  ASSERT_EQ(SupportedInterfaces().size(), shipped + 4);
  // The shipped rows keep their places.
  EXPECT_EQ(FindInterfaceRow(0, 0, kKindHeadset, kRoleCommand), 6);
  // The shipped mouse command row keeps index 0 after the append.
  EXPECT_EQ(FindKindRow(0, 0, kKindMouse, kRoleCommand), 0);
  const DeviceSlot& receiver = SupportedInterfaces()[shipped + 2];
  EXPECT_EQ(receiver.kind, kKindLinkedMouse);
  // The file's "linkedTo" 0 indexes the file's own list; once appended, it is stored offset by the
  // shipped count.
  EXPECT_EQ(receiver.linked, 1);
  EXPECT_EQ(receiver.linkedIndex, shipped);  // absolute: the cable's command slot
  // The device row is found by the cable's vid and pid with kind 2 and the command role, and the
  // test expects it at index 4, after the shipped kind rows.
  const int row = FindKindRow(0x3A7D, 0x5052, kKindMouse, kRoleCommand);
  ASSERT_EQ(row, 4);
  EXPECT_STREQ(DeviceKinds()[4].kindName, "wireless mouse");
  EXPECT_STREQ(DevicePanels()[4].panelXml, kDevicePanelTable[0].panelXml);  // the mouse's page
  // powerFlag comes from the file, while ledCount, absent from the file, is taken from the row
  // named by "like".
  EXPECT_EQ(DevicePanels()[4].powerFlag, 1);
  EXPECT_EQ(DevicePanels()[4].ledCount, kDevicePanelTable[0].ledCount);
  EXPECT_STREQ(FactoryDataName(4), "mouse");  // the factory profile of the kind it is like
  // Shipped rows keep their factory names after the append.
  EXPECT_STREQ(FactoryDataName(1), "keyboard");

  // The slot list copies the rows: the receiver's command interface takes its slot.
  SlotList slots;
  // The path carries the receiver's pid_5053, mi_01 and col04 markers; IsCandidatePath accepting
  // it shows the slot list consults the appended rows.
  DeviceSlot scratch = SlotList::ScratchForPath("hidraw:vid_3a7d&pid_5053&mi_01&col04#0003:3A7D:5053.0001");
  ASSERT_TRUE(slots.IsCandidatePath(scratch));
  // Usage page and usage are set as a device would report them; with them ClaimSlot picks the
  // receiver's command row and writes its kind back into scratch.
  scratch.usagePage = 0xFF1C;
  scratch.usage = 0x92;
  EXPECT_EQ(slots.ClaimSlot(scratch), static_cast<int>(shipped + 2));
  EXPECT_EQ(scratch.kind, kKindLinkedMouse);
}

// Cases cover the file's shape, unknown and missing keys, numbers outside 0..65535, hex without 0x
// or with bad digits, fractions, bad kind or role, and links that are absent, point at a non-cable
// entry or run past the list. They also cover rows that duplicate a shipped row, and device rows
// whose "like", kind, command interface, name or LED count do not fit.
TEST_F(DeviceTableOverride, MalformedFilesAreRefusedWithTheirReason) {
  // A valid cable command entry written in decimal (65308 and 146 are 0xff1c and 0x92), reused so
  // each case fails only at the part under test.
  const std::string iface = R"({"vid": 1, "pid": 2, "interface": 1, "collection": 4, "kind": 2, "role": 0, "usagePage": 65308, "usage": 146})";
  struct Case {
    std::string text;
    const char* reason;  // a part of the message
  } cases[] = {
      {"{", "not JSON"},
      {"[]", "must hold one object"},
      {R"({"interfaces": []})", "\"interfaces\" must be a list"},
      {R"({"interfaces": [)" + iface + R"(], "extra": 1})", "unknown key \"extra\""},
      {R"({"interfaces": [{"vid": 1}]})", "interfaces[0]: \"pid\" is missing"},
      {R"({"interfaces": [{"vid": 70000, "pid": 2}]})", "\"vid\" 70000 is outside 0..65535"},
      {R"({"interfaces": [{"vid": "3a7d", "pid": 2}]})", "\"0x\" hexadecimal"},
      {R"({"interfaces": [{"vid": "0x3g", "pid": 2}]})", "not hexadecimal"},
      {R"({"interfaces": [{"vid": 1.5, "pid": 2}]})", "\"vid\" must be a whole number"},
      {R"({"interfaces": [{"vid": 1, "pid": 2, "interface": 1, "kind": 5, "role": 0, "usagePage": 1, "usage": 1}]})",
       "\"kind\" 5 is not"},
      {R"({"interfaces": [{"vid": 1, "pid": 2, "interface": 1, "kind": 2, "role": 3, "usagePage": 1, "usage": 1}]})",
       "\"role\" must be"},
      {R"({"interfaces": [{"vid": 1, "pid": 2, "interface": 1, "kind": 6, "role": 0, "usagePage": 1, "usage": 1}]})",
       "needs \"linkedTo\""},
      {R"({"interfaces": [)" + iface + R"(, {"vid": 1, "pid": 3, "interface": 1, "kind": 6, "role": 0, "usagePage": 1, "usage": 1, "linkedTo": 1}]})",
       "interfaces[1]: \"linkedTo\" 1 is not a cable's"},
      {R"({"interfaces": [)" + iface + R"(, {"vid": 1, "pid": 3, "interface": 1, "kind": 6, "role": 0, "usagePage": 1, "usage": 1, "linkedTo": 2}]})",
       "\"linkedTo\" 2 is not an entry of \"interfaces\" (0..1)"},
      {R"({"interfaces": [{"vid": "0x3a7d", "pid": "0x5041", "interface": 1, "collection": 4, "kind": 1, "role": 0, "usagePage": "0xff1c", "usage": "0x92"}]})",
       "already a row"},
      {R"({"interfaces": [)" + iface + R"(], "devices": [{"vid": 1, "pid": 2, "kind": 2, "like": "trackball"}]})",
       "no shipped device kind \"trackball\""},
      {R"({"interfaces": [)" + iface + R"(], "devices": [{"vid": 1, "pid": 2, "kind": 1, "like": "mouse"}]})",
       "is not the kind of \"mouse\""},
      {R"({"interfaces": [)" + iface + R"(], "devices": [{"vid": 1, "pid": 9, "kind": 2, "like": "mouse"}]})",
       "no command interface"},
      {R"({"interfaces": [)" + iface + R"(], "devices": [{"vid": 1, "pid": 2, "kind": 2, "like": "mouse", "name": "../x"}]})",
       "\"name\" must be"},
      {R"({"interfaces": [)" + iface + R"(], "devices": [{"vid": 1, "pid": 2, "kind": 2, "like": "mouse", "ledCount": 171}]})",
       "\"ledCount\" 171 is outside"},
  };
  // Each case gets fresh rows; the check is a substring of why, so the reason may also carry
  // context such as the entry's index.
  for (const Case& c : cases) {
    DeviceTableRows rows;
    std::string why;
    EXPECT_FALSE(ParseDeviceTableOverride(c.text, rows, &why)) << c.text;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.text << "\n  gave: " << why;
  }
}

// The text goes through a file, so the refusal by LoadDeviceTableOverride, not only by the parser,
// is seen to leave the tables untouched.
TEST_F(DeviceTableOverride, RefusedFileAddsNothing) {
  const std::string path = ::testing::TempDir() + "device_table_refused.json";
  {
    std::ofstream out(path);
    // The second row is wrong: the first must not be added either.
    out << R"({"interfaces": [{"vid": 1, "pid": 2, "interface": 1, "kind": 2, "role": 0, "usagePage": 1, "usage": 1},
                              {"vid": 1, "pid": 2, "interface": 1, "kind": 2, "role": 9, "usagePage": 1, "usage": 1}]})";
  }
  std::string why;
  EXPECT_FALSE(LoadDeviceTableOverride(path, &why));
  EXPECT_NE(why.find("interfaces[1]"), std::string::npos) << why;
  // Entry 0 was valid yet was not added: a file is taken whole or not at all.
  EXPECT_EQ(SupportedInterfaces().size(), kSupportedInterfaceCount);
  // A path that cannot be opened is refused with a fixed reason.
  EXPECT_FALSE(LoadDeviceTableOverride(path + ".missing", &why));
  EXPECT_EQ(why, "cannot be read");
  // Removes the temporary file; the tables need no cleanup since nothing was added.
  std::remove(path.c_str());
}

}  // namespace
}  // namespace whz
