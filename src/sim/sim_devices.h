#pragma once
// What a simulated device is: its USB identity, its HID interfaces with their report
// descriptors and top-level collections, and its firmware. One model per device kind.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "hid/hid_backend.h"
#include "sim/sim_firmware.h"

namespace whz {

struct SimCollection {
  uint16_t usagePage = 0;
  uint16_t usage = 0;
  std::vector<uint8_t> inputReportIds;  // input reports routed to this collection (0: no ID)
};

struct SimInterface {
  uint8_t number = 0;
  std::vector<uint8_t> descriptor;  // the whole interface's report descriptor
  std::vector<SimCollection> collections;  // top-level collections in descriptor order
  int commandCollection = -1;  // index of the collection that carries the command frames
  int eventCollection = -1;    // index of the collection that carries the event reports
  // Output report ID of the headset's LED reports on the command collection (0: none).
  uint8_t ledReportId = 0;
};

struct SimDeviceModel {
  std::string kindName;
  HidAttributes attributes;
  // False for devices whose paths carry no "vid_"/"pid_" markers (vendor and product read 0).
  bool usbIds = true;
  std::vector<SimInterface> interfaces;
  SimFirmwareConfig firmware;
};

inline constexpr uint16_t kKeyboardVendorId = 0x3A7D;
inline constexpr uint16_t kKeyboardProductId = 0x5041;
inline constexpr uint16_t kKeyboardVersion = 0x0103;
inline constexpr uint8_t kKeyboardKeyCount = 126;

// The keyboard: interface 0 a boot keyboard; interface 1 with a keyboard, a system control,
// a Consumer Control (report ID 3, the event collection) and the vendor collection 0xFF1C /
// 0x92 (report ID 4, 63-byte input and output reports, the command collection).
// Its factory key table holds the factory function of logical key SimKeyboardLogicalKeyAt(k)
// at physical key k, and its LED table puts physical key k at LED position
// SimKeyboardLedAt(k) (orders of the firmware's own); its factory settings block has values
// in every zone (KeyboardFactorySettings). Live LED frames are violations.
SimDeviceModel KeyboardModel();
int SimKeyboardLogicalKeyAt(int physical);
uint8_t SimKeyboardLedAt(int physical);
// Slot 0's block: main zone mode 3 (path wave) at brightness 4, speed 2, direction 1,
// multicolour, colour (0, 128, 255); zone mode 2; 6-key flag on; polling rate 3, scan delay 1,
// custom group 1; the 15-LED zone mode 5, brightness 3, speed 3, multicolour, colour
// (255, 64, 0), on; the 6-LED zone mode 2, brightness 2, speed 1, direction 1, colour
// (10, 200, 30).
std::vector<uint8_t> KeyboardFactorySettings();

inline constexpr uint16_t kMouseVersion = 0x0105;
inline constexpr uint16_t kMousePadVersion = 0x0102;
inline constexpr uint16_t kHeadsetVersion = 0x0100;
inline constexpr uint8_t kMouseKeyCount = 10;
inline constexpr uint8_t kMouseDpiStep = 50;
inline constexpr uint16_t kMouseMaxDpiSlider = 520;
inline constexpr uint16_t kMouseMinDpi = 100;
inline constexpr uint8_t kSimBatteryLevel = 85;

// Devices without USB ids (paths carry no vid/pid, attributes read 0). The mouse and the pad:
// interface 1 with a keyboard, a system control, a Consumer Control (report ID 3, the event
// collection, "&col03") and the vendor collection (report ID 4, "&col04", the command
// collection), as on the keyboard; the mouse also has a boot mouse on interface 0, the pad a
// boot keyboard. The headset: interface 3 with one Consumer Control collection that carries
// its volume keys (report ID 3), the command frames (report ID 4) and its 17-byte LED output
// report (ID 0xFF); it has no event collection.
SimDeviceModel MouseModel();
// The mouse's factory key table holds the factory function of logical key
// kSimMouseKeyOrder[k] at physical key k (a firmware order of its own).
inline constexpr std::array<uint8_t, kMouseKeyCount> kSimMouseKeyOrder = {3, 0, 2, 1, 4,
                                                                           7, 5, 6, 9, 8};
// The factory settings block of slot 0: static white light, five stages (the first three on,
// 400, 800 and 1600 DPI, then 3200 and 6400) and stage 1 active.
std::vector<uint8_t> MouseFactorySettings();
// The factory settings image of slot 0 (at offset 0) of the mouse pad and the headset: a
// static colour at speed 2 (stored as 4 - 2), and bytes of the device's own in byte 4
// (direction 1) and bytes 9..20 (ownBytes, ownBytes + 1, ...).
inline constexpr uint8_t kSimPadOwnBytes = 0xA0;
inline constexpr uint8_t kSimHeadsetOwnBytes = 0xC0;
std::vector<uint8_t> ImageFactorySettings(uint8_t ownBytes);
SimDeviceModel MousePadModel();

// The wireless mouse: the mouse with USB ids and a battery (charging while its cable is in),
// and its receiver (the same interfaces, its own product id). Tie them with
// SimDevice::ServeThroughReceiver. Neither is in the shipped device table: their rows come
// from a device-table override (SimWirelessMouseTable).
inline constexpr uint16_t kWirelessMouseProductId = 0x5052;
inline constexpr uint16_t kMouseReceiverProductId = 0x5053;
inline constexpr uint8_t kSimWirelessBattery = 60;
SimDeviceModel WirelessMouseModel();
SimDeviceModel MouseReceiverModel();
// The device-table override text that makes the wireless mouse known: the cable's command
// and event interfaces, the receiver's (its command interface linked to the cable's), and
// the mouse as a device with a power panel, named "wireless mouse".
const char* SimWirelessMouseTable();
// The headset refuses framed LED data (command 0x12) on its command interface.
SimDeviceModel HeadsetModel();

}  // namespace whz
