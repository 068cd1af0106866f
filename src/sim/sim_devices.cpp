/*
 * Builds the simulated device models. Each model bundles HID attributes, interfaces with their
 * report descriptors and collection lists, the collections that carry command frames and events,
 * and the factory contents of the firmware's memory regions. Helpers in the anonymous namespace
 * assemble key tables, light tables, info blocks and settings blocks from the memory-layout
 * constants. The public functions return complete models by value, and some build on others: the
 * wireless mouse starts from the mouse model and changes its attributes, its battery and one
 * status byte, while the receiver reuses the mouse's interfaces and memory layout.
 */
#include "sim/sim_devices.h"

#include <algorithm>

#include "hid/headset_led_report.h"
#include "hid/keyboard_memory.h"

namespace whz {
namespace {

constexpr uint8_t kKeyboardReportId = 1;
constexpr uint8_t kSystemControlReportId = 2;
constexpr uint8_t kConsumerReportId = 3;

// Boot keyboard without report IDs: modifiers, a reserved byte, six key codes; five LEDs.
const std::vector<uint8_t> kBootKeyboardDescriptor = {
    0x05, 0x01, 0x09, 0x06, 0xA1, 0x01,                          // Generic Desktop, Keyboard
    0x05, 0x07, 0x19, 0xE0, 0x29, 0xE7, 0x15, 0x00, 0x25, 0x01,  //   modifier bits
    0x75, 0x01, 0x95, 0x08, 0x81, 0x02,                          //
    0x75, 0x08, 0x95, 0x01, 0x81, 0x01,                          //   reserved byte
    0x19, 0x00, 0x2A, 0xFF, 0x00, 0x15, 0x00, 0x26, 0xFF, 0x00,  //   key array
    0x75, 0x08, 0x95, 0x06, 0x81, 0x00,                          //
    0x05, 0x08, 0x19, 0x01, 0x29, 0x05, 0x75, 0x01, 0x95, 0x05,  //   LEDs
    0x91, 0x02, 0x75, 0x03, 0x95, 0x01, 0x91, 0x01,              //
    0xC0,
};

// Interface 1: four top-level collections.
const std::vector<uint8_t> kKeyboardInterface1Descriptor = {
    // Keyboard, report ID 1: modifiers and a bitmap of key codes 0x00..0x77.
    0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x85, kKeyboardReportId,  //
    0x05, 0x07, 0x19, 0xE0, 0x29, 0xE7, 0x15, 0x00, 0x25, 0x01,   //
    0x75, 0x01, 0x95, 0x08, 0x81, 0x02,                           //
    0x19, 0x00, 0x29, 0x77, 0x95, 0x78, 0x81, 0x02,               //
    0xC0,
    // System Control, report ID 2: power down, sleep, wake up.
    0x05, 0x01, 0x09, 0x80, 0xA1, 0x01, 0x85, kSystemControlReportId,  //
    0x19, 0x81, 0x29, 0x83, 0x15, 0x00, 0x25, 0x01, 0x75, 0x01,        //
    0x95, 0x03, 0x81, 0x02, 0x95, 0x05, 0x81, 0x01,                    //
    0xC0,
    // Consumer Control, report ID 3: one 16-bit usage (also the device's notifications).
    0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, 0x85, kConsumerReportId,  //
    0x19, 0x00, 0x2A, 0xFF, 0x0F, 0x15, 0x00, 0x26, 0xFF, 0x0F,   //
    0x75, 0x10, 0x95, 0x01, 0x81, 0x00,                           //
    0xC0,
    // Vendor 0xFF1C / 0x92, report ID 4: 63-byte input and output reports.
    0x06, 0x1C, 0xFF, 0x09, 0x92, 0xA1, 0x01, 0x85, frame::kReportId,  //
    0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08, 0x95, 0x3F,              //
    0x09, 0x01, 0x81, 0x02,                                            //
    0x09, 0x02, 0x91, 0x02,                                            //
    0xC0,
};

constexpr uint8_t kMacroUnits = 32;  // macro capacity in 128-byte units (info byte 6)

// Holds three bytes per physical key: the default function of the logical key mapped to that
// position. Its size is 3 times kKeyboardKeyCount.
std::vector<uint8_t> KeyboardKeyTable() {
  std::vector<uint8_t> table;
  for (int k = 0; k < kKeyboardKeyCount; ++k) {
    const auto& f = keyboard_memory::kDefaultFunctions[static_cast<size_t>(SimKeyboardLogicalKeyAt(k))];
    table.insert(table.end(), {f.type, f.p1, f.p2});
  }
  return table;
}

// Gives each physical key its LED index from SimKeyboardLedAt.
std::vector<uint8_t> KeyboardLightTable() {
  std::vector<uint8_t> table(kKeyboardKeyCount);
  for (int k = 0; k < kKeyboardKeyCount; ++k) table[static_cast<size_t>(k)] = SimKeyboardLedAt(k);
  return table;
}

// Copies eight bytes to offset at; the block must already hold at + 8 bytes.
void PutKeyboardZone(std::vector<uint8_t>& block, size_t at, std::array<uint8_t, 8> zone) {
  std::copy(zone.begin(), zone.end(), block.begin() + static_cast<long>(at));
}

// Boot mouse without report IDs: five buttons, X, Y and wheel.
const std::vector<uint8_t> kBootMouseDescriptor = {
    0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x09, 0x01, 0xA1, 0x00,  // Mouse, Pointer
    0x05, 0x09, 0x19, 0x01, 0x29, 0x05, 0x15, 0x00, 0x25, 0x01,  //   buttons 1..5
    0x95, 0x05, 0x75, 0x01, 0x81, 0x02, 0x95, 0x01, 0x75, 0x03,  //
    0x81, 0x01,                                                  //   padding
    0x05, 0x01, 0x09, 0x30, 0x09, 0x31, 0x09, 0x38, 0x15, 0x81,  //   X, Y, wheel
    0x25, 0x7F, 0x75, 0x08, 0x95, 0x03, 0x81, 0x06,              //
    0xC0, 0xC0,
};

// Headset interface 3: one Consumer Control collection with the volume keys (report ID 3),
// the command frames (report ID 4, 63-byte input and output) and the LED report (ID 0xFF).
const std::vector<uint8_t> kHeadsetDescriptor = {
    0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01,                                //
    0x85, kConsumerReportId, 0x19, 0x00, 0x2A, 0xFF, 0x0F, 0x15, 0x00,  //
    0x26, 0xFF, 0x0F, 0x75, 0x10, 0x95, 0x01, 0x81, 0x00,              //
    0x85, frame::kReportId, 0x06, 0x1C, 0xFF, 0x15, 0x00, 0x26, 0xFF,  //
    0x00, 0x75, 0x08, 0x95, 0x3F, 0x09, 0x01, 0x81, 0x02,              //
    0x09, 0x02, 0x91, 0x02,                                            //
    0x85, headset_led::kReportId, 0x09, 0x03, 0x95,                    //
    static_cast<uint8_t>(headset_led::kReportSize - 1), 0x91, 0x02,    //
    0xC0,
};

// Starts from a zero-filled block of kDeviceInfoSize bytes, with the version little-endian at
// bytes 32 and 33. Example: 0x0102 puts 0x02 at byte 32 and 0x01 at byte 33.
std::vector<uint8_t> DeviceInfo(uint8_t kindByte, uint16_t version, uint8_t keyCount,
                                uint8_t macroUnits) {
  std::vector<uint8_t> info(frame::kDeviceInfoSize, 0);
  info[0] = kindByte;
  info[5] = keyCount;
  info[6] = macroUnits;
  info[32] = static_cast<uint8_t>(version);
  info[33] = static_cast<uint8_t>(version >> 8);
  return info;
}

// All bytes are zero except the battery level at byte 0.
std::vector<uint8_t> FactoryStatus() {
  std::vector<uint8_t> status(kStatusBlockSize, 0);
  status[0] = kSimBatteryLevel;
  return status;
}

// Puts the default functions in kSimMouseKeyOrder, three bytes each.
std::vector<uint8_t> MouseKeyTable() {
  std::vector<uint8_t> table;
  for (uint8_t logical : kSimMouseKeyOrder) {
    const mouse_memory::KeyEntry& f = mouse_memory::kDefaultFunctions[logical];
    table.insert(table.end(), {f.type, f.p1, f.p2});
  }
  return table;
}

// Interface 1 of the keyboard, the mouse and the pad: four collections.
SimInterface VendorInterface1() {
  // Four collections, each given as usage page, usage and report IDs. The trailing 3 and 2 are
  // collection indexes: the vendor collection and the Consumer Control collection.
  return {1,
          kKeyboardInterface1Descriptor,
          {{0x01, 0x06, {kKeyboardReportId}},
           {0x01, 0x80, {kSystemControlReportId}},
           {0x0C, 0x01, {kConsumerReportId}},
           {0xFF1C, 0x92, {frame::kReportId}}},
          3,
          2};
}

// Vendor and product are 0 and usbIds is false, so paths use "hid" and the reported attributes
// carry zeros. The receiver overrides both.
SimDeviceModel WithoutUsbIds(const char* kindName, uint16_t version,
                             const DeviceMemoryLayout& layout) {
  SimDeviceModel model;
  model.kindName = kindName;
  model.attributes = {0, 0, version};
  model.usbIds = false;
  model.firmware.layout = layout;
  model.firmware.eventReportId = kConsumerReportId;
  return model;
}

// Returns a reference, so an assignment replaces that region's factory contents in the model.
std::vector<uint8_t>& Factory(SimDeviceModel& model, MemoryRegion region) {
  return model.firmware.factory[static_cast<size_t>(region)];
}

}  // namespace

int SimKeyboardLogicalKeyAt(int physical) {
  // 37 and the key count have no common factor: every logical key sits at one physical key.
  return (physical * 37 + 5) % kKeyboardKeyCount;
}

// Reversed order: physical key 0 gets the last LED and the last key gets LED 0.
uint8_t SimKeyboardLedAt(int physical) {
  return static_cast<uint8_t>(kKeyboardKeyCount - 1 - physical);
}

std::vector<uint8_t> KeyboardFactorySettings() {
  namespace km = keyboard_memory;
  // The block is zero-filled, so only the bytes set below have other factory values.
  std::vector<uint8_t> block(km::kBlockLength, 0);
  PutKeyboardZone(block, km::kMainZoneAt, {3, 4, 2, 1, 1, 0, 128, 255});
  block[km::kZoneModeAt] = 2;
  block[km::kKey6FlagAt] = 1;
  block[km::kPollingRateAt] = 3;
  block[km::kScanDelayAt] = 1;
  block[km::kCustomGroupAt] = 1;
  PutKeyboardZone(block, km::kLogoZoneAt, {5, 3, 1, 0, 1, 255, 64, 0});
  block[km::kLogoOnAt] = 1;
  PutKeyboardZone(block, km::kStripZoneAt, {2, 2, 3, 1, 0, 10, 200, 30});
  return block;
}

SimDeviceModel KeyboardModel() {
  SimDeviceModel model;
  model.kindName = "keyboard";
  model.attributes = {kKeyboardVendorId, kKeyboardProductId, kKeyboardVersion};
  // The boot interface has one collection with report ID 0 and -1 for both roles, so it serves
  // neither commands nor events.
  model.interfaces.push_back({0, kBootKeyboardDescriptor, {{0x01, 0x06, {0}}}, -1, -1});
  model.interfaces.push_back(VendorInterface1());
  model.firmware.layout = kKeyboardMemory;
  model.firmware.eventReportId = kConsumerReportId;
  Factory(model, MemoryRegion::DeviceInfo) =
      DeviceInfo(0x01, kKeyboardVersion, kKeyboardKeyCount, kMacroUnits);
  Factory(model, MemoryRegion::KeyTable) = KeyboardKeyTable();
  Factory(model, MemoryRegion::LightTable) = KeyboardLightTable();
  Factory(model, MemoryRegion::Settings) = KeyboardFactorySettings();
  model.firmware.refusedCommands = {frame::kSendLedFrame};  // it runs its effects itself
  return model;
}

std::vector<uint8_t> MouseFactorySettings() {
  namespace mm = mouse_memory;
  std::vector<uint8_t> block(mm::kSlotSize, 0);
  block[mm::kLightModeAt] = 3;
  block[mm::kBrightnessAt] = 4;
  block[mm::kRedAt] = block[mm::kGreenAt] = block[mm::kBlueAt] = 255;
  block[mm::kActiveDpiStageAt] = 1;
  constexpr std::array<uint16_t, mm::kDpiStageCount> kDpi = {400, 800, 1600, 3200, 6400};
  for (size_t s = 0; s < mm::kDpiStageCount; ++s) {
    // Each stage's slider is its DPI divided by kMouseDpiStep. Only the first three stages are
    // enabled, and the slider goes in stage bytes 2 and 4.
    const auto slider = static_cast<uint8_t>(kDpi[s] / kMouseDpiStep);  // all below 256
    const uint8_t enabled = s < 3 ? 1 : 0;
    const std::array<uint8_t, mm::kDpiStageSize> stage = {enabled, 0, slider, 0, slider, 0,
                                                          255, 0, 0};
    std::copy(stage.begin(), stage.end(), block.begin() + mm::kDpiStagesAt + s * mm::kDpiStageSize);
  }
  block[mm::kFlagAt] = 1;
  return block;
}

SimDeviceModel MouseModel() {
  SimDeviceModel model = WithoutUsbIds("mouse", kMouseVersion, kMouseMemory);
  model.interfaces.push_back({0, kBootMouseDescriptor, {{0x01, 0x02, {0}}}, -1, -1});
  model.interfaces.push_back(VendorInterface1());
  // The macro capacity the mouse reports is its macro memory.
  std::vector<uint8_t> info = DeviceInfo(
      0x02, kMouseVersion, kMouseKeyCount,
      static_cast<uint8_t>(kMouseMemory.SizeOf(MemoryRegion::Macro) / mouse_memory::kMacroUnitSize));
  info[mouse_memory::kInfoDpiStepAt] = kMouseDpiStep;
  // The slider maximum and the minimum DPI are stored low byte first.
  info[mouse_memory::kInfoMaxSliderAt] = static_cast<uint8_t>(kMouseMaxDpiSlider);
  info[mouse_memory::kInfoMaxSliderAt + 1] = static_cast<uint8_t>(kMouseMaxDpiSlider >> 8);
  info[mouse_memory::kInfoMinDpiAt] = static_cast<uint8_t>(kMouseMinDpi);
  info[mouse_memory::kInfoMinDpiAt + 1] = static_cast<uint8_t>(kMouseMinDpi >> 8);
  Factory(model, MemoryRegion::DeviceInfo) = info;
  Factory(model, MemoryRegion::KeyTable) = MouseKeyTable();
  Factory(model, MemoryRegion::Settings) = MouseFactorySettings();
  Factory(model, MemoryRegion::Status) = FactoryStatus();
  return model;
}

SimDeviceModel WirelessMouseModel() {
  // Built on the mouse model, so it keeps the mouse's interfaces, memory layout and factory
  // regions.
  SimDeviceModel model = MouseModel();
  model.kindName = "wireless mouse";
  model.attributes = {kKeyboardVendorId, kWirelessMouseProductId, kMouseVersion};
  model.usbIds = true;
  model.firmware.battery = true;
  Factory(model, MemoryRegion::Status)[kSimBatteryLevelAt] = kSimWirelessBattery;
  return model;
}

SimDeviceModel MouseReceiverModel() {
  // The receiver answers CheckLink itself and passes everything else on to its mouse.
  SimDeviceModel model = WithoutUsbIds("mouse receiver", kMouseVersion, kMouseMemory);
  model.attributes = {kKeyboardVendorId, kMouseReceiverProductId, kMouseVersion};
  model.usbIds = true;
  model.interfaces.push_back({0, kBootMouseDescriptor, {{0x01, 0x02, {0}}}, -1, -1});
  model.interfaces.push_back(VendorInterface1());
  return model;
}

const char* SimWirelessMouseTable() {
  // The raw string literal has static storage, so the returned pointer stays valid.
  return R"({
  "interfaces": [
    {"vid": "0x3a7d", "pid": "0x5052", "interface": 1, "collection": 4, "kind": 2, "role": 0,
     "usagePage": "0xff1c", "usage": "0x92"},
    {"vid": "0x3a7d", "pid": "0x5052", "interface": 1, "collection": 3, "kind": 2, "role": 255,
     "usagePage": "0x0c", "usage": "0x01"},
    {"vid": "0x3a7d", "pid": "0x5053", "interface": 1, "collection": 4, "kind": 6, "role": 0,
     "usagePage": "0xff1c", "usage": "0x92", "linkedTo": 0},
    {"vid": "0x3a7d", "pid": "0x5053", "interface": 1, "collection": 3, "kind": 6, "role": 255,
     "usagePage": "0x0c", "usage": "0x01"}
  ],
  "devices": [
    {"vid": "0x3a7d", "pid": "0x5052", "kind": 2, "like": "mouse", "name": "wireless mouse",
     "powerFlag": 1}
  ]
})";
}

// Bytes from kCarriedFrom up to kImageSize take ownBytes plus their offset, wrapping at 256, so
// each device's image differs. Example: ownBytes 10 gives 10, 11, 12 and so on.
std::vector<uint8_t> ImageFactorySettings(uint8_t ownBytes) {
  namespace si = settings_image;
  std::vector<uint8_t> block(si::kReadLength, 0);
  block[si::kActiveSlotAt] = 0;
  block[si::kLightModeAt] = 3;
  block[si::kBrightnessAt] = 4;
  block[si::kSpeedAt] = si::kMaxLightSpeed - 2;
  block[si::kDirectionAt] = 1;
  block[si::kRedAt] = 0;
  block[si::kGreenAt] = 160;
  block[si::kBlueAt] = 255;
  for (size_t i = si::kCarriedFrom; i < si::kImageSize; ++i) {
    block[i] = static_cast<uint8_t>(ownBytes + (i - si::kCarriedFrom));
  }
  return block;
}

SimDeviceModel MousePadModel() {
  SimDeviceModel model = WithoutUsbIds("mouse pad", kMousePadVersion, kMousePadMemory);
  model.interfaces.push_back({0, kBootKeyboardDescriptor, {{0x01, 0x06, {0}}}, -1, -1});
  model.interfaces.push_back(VendorInterface1());
  Factory(model, MemoryRegion::DeviceInfo) = DeviceInfo(0x03, kMousePadVersion, 0, 0);
  Factory(model, MemoryRegion::Settings) = ImageFactorySettings(kSimPadOwnBytes);
  Factory(model, MemoryRegion::Status) = FactoryStatus();
  return model;
}

SimDeviceModel HeadsetModel() {
  SimDeviceModel model = WithoutUsbIds("headset", kHeadsetVersion, kHeadsetMemory);
  // A single interface, number 3, with one Consumer Control collection that carries report IDs 3
  // and 4. Setting ledReportId below makes Write pass LED reports to the firmware.
  SimInterface iface{3, kHeadsetDescriptor, {{0x0C, 0x01, {kConsumerReportId, frame::kReportId}}},
                     0, -1};
  iface.ledReportId = headset_led::kReportId;
  model.interfaces.push_back(iface);
  Factory(model, MemoryRegion::DeviceInfo) = DeviceInfo(0x07, kHeadsetVersion, 0, 0);
  Factory(model, MemoryRegion::Settings) = ImageFactorySettings(kSimHeadsetOwnBytes);
  model.firmware.refusedCommands = {frame::kSendLedFrame};
  Factory(model, MemoryRegion::Status) = FactoryStatus();
  return model;
}

}  // namespace whz
