#pragma once
// A sysfs and /dev tree of hidraw nodes laid out in a temporary folder, and a device-node
// opener that hands the back end one end of a SOCK_SEQPACKET socket pair (which keeps report
// boundaries like hidraw) while the test holds the other end as the device.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "hid/linux/hidraw_backend.h"

namespace whz::test {

class FakeSysfs {
 public:
  FakeSysfs();
  ~FakeSysfs();
  FakeSysfs(const FakeSysfs&) = delete;
  FakeSysfs& operator=(const FakeSysfs&) = delete;

  const std::string& Root() const { return root_; }

  struct Usb {
    uint16_t vid = 0x3A7D;
    uint16_t pid = 0x5041;
    uint16_t bcdDevice = 0x0102;
    int interfaces = 2;
  };
  // Adds a USB device (its folder named by the returned key).
  std::string AddUsbDevice(const Usb& usb);
  // Adds interface `number` of the USB device with one hidraw node; returns "hidrawN".
  std::string AddInterface(const std::string& usbDevice, int number,
                           const std::vector<uint8_t>& descriptor);
  // The kernel's name of the node's HID device ("0003:3A7D:5041.000A").
  std::string HidDeviceName(const std::string& hidraw) const;
  // The node disappears; the next node gets the same hidraw number, as the kernel does.
  void Remove(const std::string& hidraw);
  // The class entry stays but its device has gone (removed while being listed).
  void BreakLink(const std::string& hidraw);

 private:
  std::string root_;
  int nextUsb_ = 1;
  unsigned nextHidSequence_ = 0x0A;
  std::map<std::string, std::string> hidDirs_;  // hidraw name -> HID device folder
  std::map<std::string, uint16_t> usbVid_, usbPid_;
};

// The device ends of the opened nodes.
class FakeDevices {
 public:
  ~FakeDevices();
  HidrawOpener Opener();
  // Makes later opens fail with this errno (0: succeed again).
  void Refuse(int error);
  // The test's end of the last opening of the node, -1 when never opened.
  int DeviceEnd(const std::string& hidraw) const;
  int OpenCount() const;
  // Sends one input report from the device; false when it cannot.
  bool Send(const std::string& hidraw, const std::vector<uint8_t>& report) const;
  // Receives one output report the back end wrote, waiting up to timeoutMs.
  std::vector<uint8_t> Receive(const std::string& hidraw, int timeoutMs = 10000) const;
  // The device goes away: its end is closed.
  void Unplug(const std::string& hidraw);

 private:
  mutable std::mutex lock_;
  int refuse_ = 0;
  int opens_ = 0;
  std::map<std::string, int> ends_;  // by hidraw name
  std::vector<int> allEnds_;
};

}  // namespace whz::test
