#pragma once
// The Linux back end: hidraw nodes found through sysfs, one logical interface per top-level
// collection. Paths look like
//   hidraw#vid_3a7d&pid_5041&mi_01&col04#0003:3A7D:5041.000A
// where "&mi_xx" appears only when the USB device has several interfaces, "&colxx" (hex,
// from 01 in descriptor order) only when the interface has several top-level collections,
// and the tail is the kernel's name of the HID device, which is never reused: identical
// devices differ, and a replugged device gets a new path.

#include <functional>
#include <memory>
#include <string>

#include "hid/hid_backend.h"

namespace whz {

// Opens a device node for the back end; returns the file descriptor (non-blocking,
// close-on-exec) or -errno.
using HidrawOpener = std::function<int(const std::string& devNode)>;

struct HidrawBackendOptions {
  std::string root = "/";  // where sys/ and dev/ are found
  HidrawOpener opener;     // empty: open(devNode, O_RDWR | O_NONBLOCK | O_CLOEXEC)
};

std::shared_ptr<HidBackend> MakeHidrawBackend(HidrawBackendOptions options = {});

// The reason shown when a node cannot be opened for lack of permission: it names the command
// that installs and applies the udev rule.
std::string HidrawPermissionHint(const std::string& devNode);
// True when why is such a reason (the window then offers the fix).
bool IsPermissionHint(const std::string& why);

}  // namespace whz
