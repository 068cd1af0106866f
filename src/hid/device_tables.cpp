/*
 * Holds the shipped interface, kind, panel and model tables, plus an active copy that override
 * rows are appended to. The lookups and accessors read only the active copy. That copy lives in a
 * function-local static that is filled from the shipped tables on first use, and ResetDeviceTables
 * restores it to the shipped state. kinds, panels and factoryNames are kept the same length, so
 * one index selects a device's row in each.
 */
#include "hid/device_tables.h"

#include <algorithm>

namespace whz {
namespace {

constexpr uint16_t kKeyboardVid = 0x3A7D;
constexpr uint16_t kKeyboardPid = 0x5041;
constexpr uint16_t kVendorPage = 0xFF1C;
constexpr uint16_t kVendorUsage = 0x92;
constexpr uint16_t kConsumerPage = 0x000C;
constexpr uint16_t kConsumerControl = 0x01;

// Fills only the eight matching fields; the link fields keep DeviceSlot's defaults.
DeviceSlot Row(uint16_t vid, uint16_t pid, uint16_t interfaceNumber, uint16_t collection,
               uint16_t kind, uint16_t role, uint16_t usagePage, uint16_t usage) {
  DeviceSlot s;
  s.vid = vid;
  s.pid = pid;
  s.interfaceNumber = interfaceNumber;
  s.collection = collection;
  s.kind = kind;
  s.role = role;
  s.usagePage = usagePage;
  s.usage = usage;
  return s;
}

constexpr const char* kSelectorXml = "XML\\CustomControlXML\\DeviceOption.xml";
constexpr const char* kTabHeader = "tab_header_device";
constexpr const char* kPowerSwitch = "device_power_switch";

// Built on first call as a function-local static. The keyboard has two rows on interface 1:
// collection 4 is the vendor-page command interface, and collection 3 is the consumer-control
// event interface.
const SupportedInterfaceTable& ShippedInterfaces() {
  static const SupportedInterfaceTable table = {
      Row(kKeyboardVid, kKeyboardPid, 1, 4, kKindKeyboard, kRoleCommand, kVendorPage, kVendorUsage),
      Row(kKeyboardVid, kKeyboardPid, 1, 3, kKindKeyboard, kRoleEvent, kConsumerPage, kConsumerControl),
      Row(0, 0, 1, 4, kKindMouse, kRoleCommand, kVendorPage, kVendorUsage),
      Row(0, 0, 1, 3, kKindMouse, kRoleEvent, kConsumerPage, kConsumerControl),
      Row(0, 0, 1, 4, kKindMousePad, kRoleCommand, kVendorPage, kVendorUsage),
      Row(0, 0, 1, 3, kKindMousePad, kRoleEvent, kConsumerPage, kConsumerControl),
      Row(0, 0, 3, 0, kKindHeadset, kRoleCommand, kConsumerPage, kConsumerControl),
  };
  return table;
}

}  // namespace

// Compares all eight identifying fields; the link fields are not compared.
bool SameInterface(const DeviceSlot& a, const DeviceSlot& b) {
  return a.vid == b.vid && a.pid == b.pid && a.interfaceNumber == b.interfaceNumber &&
         a.collection == b.collection && a.kind == b.kind && a.role == b.role &&
         a.usagePage == b.usagePage && a.usage == b.usage;
}

// Index order is mouse, keyboard, MousePad, HD. kDevicePanelTable must follow the same order,
// because ParseKind copies both rows by one index.
const std::array<DeviceKindRow, kDeviceKindCount> kDeviceKindTable = {{
    {kSelectorXml, kTabHeader, kPowerSwitch, "mouse", 1, 0, 0, kKindMouse, kRoleCommand},
    {kSelectorXml, kTabHeader, kPowerSwitch, "keyboard", 0, kKeyboardVid, kKeyboardPid,
     kKindKeyboard, kRoleCommand},
    {kSelectorXml, kTabHeader, kPowerSwitch, "MousePad", 2, 0, 0, kKindMousePad, kRoleCommand},
    {kSelectorXml, kTabHeader, kPowerSwitch, "HD", 3, 0, 0, kKindHeadset, kRoleCommand},
}};

const std::array<DevicePanelRow, kDeviceKindCount> kDevicePanelTable = {{
    {6, 7, 0, -1, "XML\\DeviceXml\\mousedevice.xml", "qorin_light"},
    {126, 126, 0, -1, "XML\\DeviceXml\\keyboarddevice.xml", "qorin_light"},
    {15, 0, 0, -1, "XML\\DeviceXml\\mousepaddevice.xml", "qorin_light"},
    {13, 0, 0, -1, "XML\\DeviceXml\\ri6533device.xml", "qorin_light"},
}};

const std::array<ModelRow, kModelCount> kModelTable = {{
    {1, 1, 0, "QORIN", "RQ40M22B", "LX3", "LX3", ""},
    {1, 1, 0, "TVK03", "RQ40M21B", "N-508", "Ember Sentinel", ""},
    {2, 1, 0, "QORIN", "RQ40M14B_1", "T48", "T48", ""},
    {0, 1, 0, "TVK03", "ALL", "T48_LX3_LX2", "AP", "V1.0.0"},
}};

namespace {

// The default member initialisers copy the shipped tables, so assigning a fresh ActiveTables
// resets everything. factoryNames starts as each shipped kind's own name.
struct ActiveTables {
  SupportedInterfaceTable interfaces = ShippedInterfaces();
  std::vector<DeviceKindRow> kinds{kDeviceKindTable.begin(), kDeviceKindTable.end()};
  std::vector<DevicePanelRow> panels{kDevicePanelTable.begin(), kDevicePanelTable.end()};
  std::vector<const char*> factoryNames = ShippedNames();

  static std::vector<const char*> ShippedNames() {
    std::vector<const char*> names;
    for (const DeviceKindRow& k : kDeviceKindTable) names.push_back(k.kindName);
    return names;
  }
};

ActiveTables& Active() {
  static ActiveTables tables;
  return tables;
}

}  // namespace

// These return references to the live vectors, so rows added later show through. References or
// iterators to single elements taken before AddDeviceTableRows may be invalidated when a vector
// grows.
const SupportedInterfaceTable& SupportedInterfaces() { return Active().interfaces; }
const std::vector<DeviceKindRow>& DeviceKinds() { return Active().kinds; }
const std::vector<DevicePanelRow>& DevicePanels() { return Active().panels; }

void AddDeviceTableRows(const DeviceTableRows& rows) {
  ActiveTables& t = Active();
  t.interfaces.insert(t.interfaces.end(), rows.interfaces.begin(), rows.interfaces.end());
  // Only as many kinds as there are panels are added, so the two vectors stay parallel. For
  // example, 2 kinds with 1 panel add only the first kind.
  const size_t kinds = std::min(rows.kinds.size(), rows.panels.size());
  t.kinds.insert(t.kinds.end(), rows.kinds.begin(), rows.kinds.begin() + static_cast<std::ptrdiff_t>(kinds));
  t.panels.insert(t.panels.end(), rows.panels.begin(), rows.panels.begin() + static_cast<std::ptrdiff_t>(kinds));
  // When rows.factoryNames is shorter, the kind's own name serves as its factory name.
  for (size_t i = 0; i < kinds; ++i)
    t.factoryNames.push_back(i < rows.factoryNames.size() ? rows.factoryNames[i] : rows.kinds[i].kindName);
}

// Returns an empty text for an index past the end.
const char* FactoryDataName(size_t kindRow) {
  const auto& names = Active().factoryNames;
  return kindRow < names.size() ? names[kindRow] : "";
}

// Assigns a freshly built ActiveTables, which copies the shipped tables again and drops every
// added row.
void ResetDeviceTables() { Active() = ActiveTables{}; }

// Returns the first row matching vid, pid, kind and role, or -1 when none does. Interface number,
// collection and usage are ignored.
int FindInterfaceRow(uint16_t vid, uint16_t pid, uint16_t kind, uint16_t role) {
  const auto& rows = SupportedInterfaces();
  for (size_t i = 0; i < rows.size(); ++i) {
    const DeviceSlot& r = rows[i];
    if (r.vid == vid && r.pid == pid && r.kind == kind && r.role == role) return static_cast<int>(i);
  }
  return -1;
}

// Searches the active kinds, including rows added by an override, and returns -1 when none
// matches.
int FindKindRow(uint16_t vid, uint16_t pid, uint16_t kind, uint16_t role) {
  const auto& kinds = DeviceKinds();
  for (size_t i = 0; i < kinds.size(); ++i) {
    const DeviceKindRow& r = kinds[i];
    if (r.vid == vid && r.pid == pid && r.kind == kind && r.role == role) return static_cast<int>(i);
  }
  return -1;
}

// A linked mouse (receiver) is labelled the same as a cabled mouse.
const char* KindLabel(uint16_t kind) {
  switch (kind) {
    case kKindKeyboard: return "keyboard";
    case kKindMouse:
    case kKindLinkedMouse: return "mouse";
    case kKindMousePad: return "mouse pad";
    case kKindHeadset: return "headset";
    default: return "unknown";
  }
}

}  // namespace whz
