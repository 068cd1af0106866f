#pragma once
// Lists the hidraw nodes of the machine by reading sysfs under a root folder ("/" normally;
// tests lay out a tree of their own). What is learnt about a node (descriptor, attributes,
// USB interface, logical paths) is kept until the node goes away, so that a pass over nodes
// already seen reads one link per node.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "hid/hid_backend.h"
#include "hid/report_descriptor.h"

namespace whz {

inline constexpr const char* kHidrawPathPrefix = "hidraw#";

// One hidraw node: one HID device of the kernel, the whole USB interface.
struct HidrawNodeInfo {
  std::string hidrawName;     // "hidraw3"
  std::string hidDeviceName;  // sysfs name of the HID device, "0003:3A7D:5041.000A": unique
  std::string devNode;        // "<root>/dev/hidraw3"
  HidAttributes attributes;
  int interfaceNumber = -1;  // USB bInterfaceNumber, -1 when not on USB
  bool multiInterface = false;
  std::vector<uint8_t> descriptor;
  HidDescriptor parsed;
  // One logical path per top-level collection, in descriptor order.
  std::vector<std::string> paths;
};

class SysfsHidScanner {
 public:
  explicit SysfsHidScanner(std::string root);

  // Brings the node list up to date. False when the hidraw class folder cannot be read
  // (its absence is an empty list). Nodes that vanish while being read are left out.
  bool Scan();
  // The nodes of the last scan, ordered by hidraw number.
  const std::vector<std::shared_ptr<const HidrawNodeInfo>>& Nodes() const { return nodes_; }
  // The node with that HID device name in the last scan, or null.
  std::shared_ptr<const HidrawNodeInfo> Find(const std::string& hidDeviceName) const;

 private:
  std::shared_ptr<const HidrawNodeInfo> ReadNode(const std::string& hidrawName,
                                                 const std::string& hidDeviceName) const;

  std::string root_;
  std::string classDir_;
  std::vector<std::shared_ptr<const HidrawNodeInfo>> nodes_;
  std::map<std::string, std::shared_ptr<const HidrawNodeInfo>> byHidraw_;
};

// The logical path of a collection: "hidraw#vid_xxxx&pid_xxxx[&mi_xx][&colxx]#<HID device>".
std::string MakeHidrawPath(const HidrawNodeInfo& node, size_t collection);

}  // namespace whz
