#pragma once
// The hardware the program knows: the supported HID interfaces, the device kinds with the skin
// of their selector item, the device pages with their sizes, and the model catalogue of the
// update check. Fixed tables compiled into the program.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace whz {

// Device kind codes.
enum DeviceKind : uint16_t {
  kKindKeyboard = 1,
  kKindMouse = 2,
  kKindMousePad = 3,
  kKindLinkedMouse = 6,  // a mouse reached through its wireless receiver; treated as a mouse
  kKindHeadset = 7,
};

// Interface roles.
inline constexpr uint16_t kRoleCommand = 0;
inline constexpr uint16_t kRoleEvent = 0xFF;

// Identification record of one HID interface (a table row, a slot, or a scratch record).
struct DeviceSlot {
  uint16_t vid = 0;
  uint16_t pid = 0;
  uint16_t interfaceNumber = 0;
  uint16_t collection = 0;
  uint16_t kind = 0;
  uint16_t role = 0;
  uint16_t present = 0;
  uint16_t usagePage = 0;
  uint16_t usage = 0;
  uint16_t linked = 0;
  uint16_t linkedIndex = 0;
  std::string path;

  bool IsFree() const { return present == 0 && path.empty(); }
};

// True when vid, pid, interface number, collection, kind, role, usage page and usage are equal.
bool SameInterface(const DeviceSlot& a, const DeviceSlot& b);

inline constexpr size_t kSupportedInterfaceCount = 7;
inline constexpr size_t kDeviceKindCount = 4;
inline constexpr size_t kModelCount = 4;

// The shipped rows, followed by the rows of an installed override (device_table_override.h).
using SupportedInterfaceTable = std::vector<DeviceSlot>;
const SupportedInterfaceTable& SupportedInterfaces();

struct DeviceKindRow {
  const char* selectorXml;
  const char* tabHeaderName;
  const char* powerSwitchName;
  const char* kindName;
  uint32_t modelVariant;
  uint16_t vid, pid, kind, role;
};
extern const std::array<DeviceKindRow, kDeviceKindCount> kDeviceKindTable;

struct DevicePanelRow {
  int ledCount;
  int keyCount;
  int powerFlag;
  int logoLedIndex;
  const char* panelXml;
  const char* lightCatalogue;
};
extern const std::array<DevicePanelRow, kDeviceKindCount> kDevicePanelTable;

struct ModelRow {
  int type;
  int flag;
  uint32_t versionNumber;
  const char* brand;
  const char* modelCode;
  const char* model;
  const char* name;
  const char* versionText;
};
extern const std::array<ModelRow, kModelCount> kModelTable;

// The device-kind and panel rows in use: the shipped ones (kDeviceKindTable, kDevicePanelTable),
// followed by those of an installed override; row i of one belongs to row i of the other.
const std::vector<DeviceKindRow>& DeviceKinds();
const std::vector<DevicePanelRow>& DevicePanels();

// Rows added to the shipped tables. Text fields of kind and panel rows must outlive the
// program (the override loader keeps its texts for the whole run).
struct DeviceTableRows {
  std::vector<DeviceSlot> interfaces;
  std::vector<DeviceKindRow> kinds;
  std::vector<DevicePanelRow> panels;  // one per kind row
  std::vector<const char*> factoryNames;  // one per kind row: the name of its factory data
};
// The name of a kind row's factory data (DefaultData/<name>.Json): the shipped kind's own
// name, or for an added row the shipped kind it is like.
const char* FactoryDataName(size_t kindRow);
// Appends rows after the shipped ones (and after rows added before). Call before the slot
// list and the device objects are made (at start, or in a test before its window).
void AddDeviceTableRows(const DeviceTableRows& rows);
// Back to the shipped tables alone (tests).
void ResetDeviceTables();

// Index of the first supported-interface row with these four values, or -1.
int FindInterfaceRow(uint16_t vid, uint16_t pid, uint16_t kind, uint16_t role);
// Index of the first device-kind row with these four values, or -1.
int FindKindRow(uint16_t vid, uint16_t pid, uint16_t kind, uint16_t role);

// "keyboard", "mouse", "mouse pad", "headset", or "unknown"; for messages and --list.
const char* KindLabel(uint16_t kind);

}  // namespace whz
