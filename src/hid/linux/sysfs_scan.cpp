/*
 * Builds HidrawNodeInfo records from sysfs under a configurable root. Scan lists sys/class/hidraw
 * entries named hidraw<number> in numeric order and resolves each one's device link to the kernel
 * HID device name. It reuses the previous record when the same node still points at the same HID
 * device, and reads a new one otherwise. ReadNode gathers IDs from the uevent, the report
 * descriptor, and USB interface data from parent directories, then parses the descriptor into
 * collections, each given a path by MakeHidrawPath. Each pass replaces the maps wholesale, so a
 * node missing from a pass is forgotten.
 */
#include "hid/linux/sysfs_scan.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/log.h"

namespace whz {
namespace {

constexpr const char* kHidrawClass = "sys/class/hidraw";
// Holds the largest descriptor with one byte to spare; longer files are cut to this size.
constexpr size_t kMaxSysfsFile = kMaxDescriptorBytes + 1;

// Reads a small sysfs file whole; false when it cannot be opened or read.
bool ReadSysfsFile(const std::string& path, std::string& out) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  out.resize(kMaxSysfsFile);
  size_t total = 0;
  while (total < out.size()) {
    const ssize_t n = read(fd, out.data() + total, out.size() - total);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      return false;
    }
    if (n == 0) break;
    total += size_t(n);
  }
  close(fd);
  out.resize(total);
  return true;
}

bool ReadNumber(const std::string& path, int base, unsigned long& value) {
  std::string text;
  if (!ReadSysfsFile(path, text)) return false;
  char* end = nullptr;
  errno = 0;
  // A true result needs at least one digit parsed; empty or non-numeric text fails.
  value = std::strtoul(text.c_str(), &end, base);  // skips the padding spaces sysfs writes
  return errno == 0 && end != text.c_str();
}

std::string Parent(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  // For example, "/a/b" gives "/a", while "/a" and a path without a slash give "/".
  return slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
}

// HID_ID=bbbb:vvvvvvvv:pppppppp of the HID device's uevent.
bool ReadHidId(const std::string& hidDir, HidAttributes& attributes) {
  std::string uevent;
  if (!ReadSysfsFile(hidDir + "/uevent", uevent)) return false;
  const size_t at = uevent.find("HID_ID=");
  if (at == std::string::npos) return false;
  unsigned bus = 0, vendor = 0, product = 0;
  // The +7 skips "HID_ID=". Only the low 16 bits of vendor and product are kept, so
  // "0003:00003A7D:00005041" gives 0x3A7D and 0x5041.
  if (std::sscanf(uevent.c_str() + at + 7, "%x:%x:%x", &bus, &vendor, &product) != 3) return false;
  attributes.vendorId = uint16_t(vendor & 0xFFFF);
  attributes.productId = uint16_t(product & 0xFFFF);
  return true;
}

// Only a node named hidraw<number> is a hidraw node; returns its number or -1.
long HidrawNumber(const char* name) {
  // A digit must follow the prefix, so a bare "hidraw" or any other name gives -1.
  if (std::strncmp(name, "hidraw", 6) != 0 || !std::isdigit(uint8_t(name[6]))) return -1;
  return std::strtol(name + 6, nullptr, 10);
}

}  // namespace

SysfsHidScanner::SysfsHidScanner(std::string root) : root_(std::move(root)) {
  while (!root_.empty() && root_.back() == '/') root_.pop_back();
  classDir_ = root_ + "/" + kHidrawClass;
}

bool SysfsHidScanner::Scan() {
  DIR* dir = opendir(classDir_.c_str());
  if (!dir) {
    // ENOENT counts as success with no nodes; any other error fails. Both cases clear the previous
    // results.
    const bool absent = errno == ENOENT;
    nodes_.clear();
    byHidraw_.clear();
    return absent;
  }
  std::vector<std::pair<long, std::string>> names;
  while (const dirent* entry = readdir(dir)) {
    const long number = HidrawNumber(entry->d_name);
    if (number >= 0) names.emplace_back(number, entry->d_name);
  }
  closedir(dir);
  // Sorting on the number puts hidraw2 before hidraw10, which plain name order would reverse.
  std::sort(names.begin(), names.end());

  std::map<std::string, std::shared_ptr<const HidrawNodeInfo>> seen;
  std::vector<std::shared_ptr<const HidrawNodeInfo>> nodes;
  char link[PATH_MAX];
  for (const auto& [number, name] : names) {
    const std::string deviceLink = classDir_ + "/" + name + "/device";
    // readlink does not terminate the text, so one byte is kept for the 0 written below.
    const ssize_t n = readlink(deviceLink.c_str(), link, sizeof link - 1);
    if (n <= 0) continue;  // vanished meanwhile
    link[n] = 0;
    const char* slash = std::strrchr(link, '/');
    const std::string hidDeviceName = slash ? slash + 1 : link;
    std::shared_ptr<const HidrawNodeInfo> info;
    const auto known = byHidraw_.find(name);
    // hidraw numbers are reused, so a cached record counts only while the node still links to the
    // same HID device.
    if (known != byHidraw_.end() && known->second->hidDeviceName == hidDeviceName) {
      info = known->second;
    } else {
      info = ReadNode(name, hidDeviceName);
    }
    if (!info) continue;
    seen.emplace(name, info);
    nodes.push_back(std::move(info));
  }
  byHidraw_.swap(seen);
  nodes_.swap(nodes);
  return true;
}

std::shared_ptr<const HidrawNodeInfo> SysfsHidScanner::Find(const std::string& hidDeviceName) const {
  for (const auto& node : nodes_) {
    if (node->hidDeviceName == hidDeviceName) return node;
  }
  return nullptr;
}

std::shared_ptr<const HidrawNodeInfo> SysfsHidScanner::ReadNode(
    const std::string& hidrawName, const std::string& hidDeviceName) const {
  char resolved[PATH_MAX];
  // The resolved absolute path lets Parent climb to the USB interface and device directories.
  if (!realpath((classDir_ + "/" + hidrawName + "/device").c_str(), resolved)) return nullptr;
  const std::string hidDir = resolved;

  auto info = std::make_shared<HidrawNodeInfo>();
  info->hidrawName = hidrawName;
  info->hidDeviceName = hidDeviceName;
  info->devNode = root_ + "/dev/" + hidrawName;
  if (!ReadHidId(hidDir, info->attributes)) return nullptr;
  std::string descriptor;
  if (!ReadSysfsFile(hidDir + "/report_descriptor", descriptor) || descriptor.empty())
    return nullptr;
  info->descriptor.assign(descriptor.begin(), descriptor.end());

  // On USB the HID device sits in the interface, which sits in the USB device.
  const std::string usbInterface = Parent(hidDir);
  unsigned long number = 0;
  // Without bInterfaceNumber (not a USB interface), the interface number, multi-interface flag and
  // version stay as initialised.
  if (ReadNumber(usbInterface + "/bInterfaceNumber", 16, number)) {
    info->interfaceNumber = int(number & 0xFF);
    const std::string usbDevice = Parent(usbInterface);
    unsigned long interfaces = 0, bcd = 0;
    info->multiInterface = ReadNumber(usbDevice + "/bNumInterfaces", 10, interfaces) && interfaces > 1;
    if (ReadNumber(usbDevice + "/bcdDevice", 16, bcd)) info->attributes.versionNumber = uint16_t(bcd);
  }

  std::string error;
  if (!ParseReportDescriptor(info->descriptor.data(), info->descriptor.size(), info->parsed, &error)) {
    // Kept without paths, so that the descriptor is not read again on every pass.
    DebugLog("hidraw: %s (%s) not listed: %s", hidrawName.c_str(), hidDeviceName.c_str(),
             error.c_str());
    // A record with no paths is still kept in the maps, so later passes reuse it but enumerate
    // nothing for it.
    return info;
  }
  for (size_t c = 0; c < info->parsed.collections.size(); ++c)
    info->paths.push_back(MakeHidrawPath(*info, c));
  return info;
}

std::string MakeHidrawPath(const HidrawNodeInfo& node, size_t collection) {
  char text[64];
  int n = std::snprintf(text, sizeof text, "%svid_%04x&pid_%04x", kHidrawPathPrefix,
                        node.attributes.vendorId, node.attributes.productId);
  if (node.multiInterface && node.interfaceNumber >= 0)
    n += std::snprintf(text + n, sizeof text - size_t(n), "&mi_%02x", node.interfaceNumber);
  if (node.parsed.collections.size() > 1)
    std::snprintf(text + n, sizeof text - size_t(n), "&col%02x", unsigned(collection + 1));
  return std::string(text) + "#" + node.hidDeviceName;
}

}  // namespace whz
