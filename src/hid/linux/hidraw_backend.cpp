/*
 * Implements the Linux HidBackend by pairing a sysfs scanner with a table of shared open nodes.
 * Enumerate rescans and appends the paths of every node found. Open rescans too, checks that the
 * path still names a present node, and reuses a live HidrawNode for that HID device name;
 * otherwise it opens the device node through the opener and starts a new one. Each connection
 * holds its node, while the map holds only weak references, so a node closes when its last
 * connection is released. One mutex guards both the scanner and the map.
 */
#include "hid/linux/hidraw_backend.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>

#include "hid/linux/hidraw_node.h"
#include "hid/linux/sysfs_scan.h"

namespace whz {
namespace {

// Failure comes back as -errno, so the caller can tell permission errors (EACCES, EPERM) apart
// from the others.
int OpenDevNode(const std::string& devNode) {
  const int fd = open(devNode.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  return fd >= 0 ? fd : -errno;
}

class HidrawBackend final : public HidBackend {
 public:
  // An empty opener in the options falls back to OpenDevNode.
  explicit HidrawBackend(HidrawBackendOptions options)
      : scanner_(options.root),
        opener_(options.opener ? std::move(options.opener) : HidrawOpener(OpenDevNode)) {}

  bool Enumerate(std::vector<std::string>& paths) override {
    std::lock_guard lock(lock_);
    // Scan returns true with no nodes when the hidraw class directory is absent, so such a system
    // enumerates nothing rather than failing. The caller's list is appended to, never cleared.
    if (!scanner_.Scan()) return false;
    for (const auto& node : scanner_.Nodes())
      paths.insert(paths.end(), node->paths.begin(), node->paths.end());
    return true;
  }

  bool Owns(const std::string& path) const override {
    return path.compare(0, std::strlen(kHidrawPathPrefix), kHidrawPathPrefix) == 0;
  }

  std::unique_ptr<HidConnection> Open(const std::string& path, bool forRead, bool /*forWrite*/,
                                      std::string* why) override {
    std::string reason;
    auto connection = OpenConnection(path, forRead, reason);
    if (!connection && why) *why = reason;
    return connection;
  }

 private:
  std::unique_ptr<HidConnection> OpenConnection(const std::string& path, bool forRead,
                                                std::string& why) {
    // The text after the last '#' is the kernel's HID device name, the key for both the scanner
    // lookup and the node map.
    const size_t tail = path.rfind('#');
    if (!Owns(path) || tail == std::string::npos) {
      why = "not a hidraw path: " + path;
      return nullptr;
    }
    const std::string hidDeviceName = path.substr(tail + 1);
    std::lock_guard lock(lock_);
    // A fresh look: hidraw numbers are reused, so the node must still be this device.
    scanner_.Scan();
    std::shared_ptr<const HidrawNodeInfo> info = scanner_.Find(hidDeviceName);
    // A null info yields an empty iterator that the next test never compares, since it checks info
    // first.
    const auto match = info ? std::find(info->paths.begin(), info->paths.end(), path)
                            : std::vector<std::string>::const_iterator{};
    if (!info || match == info->paths.end()) {
      why = "the device " + path + " is not present";
      return nullptr;
    }
    // One open file per device node is shared by all its collections. A node whose reader saw the
    // device vanish is replaced by a fresh open.
    std::shared_ptr<HidrawNode> node = nodes_[hidDeviceName].lock();
    if (!node || node->Gone()) {
      const int fd = opener_(info->devNode);
      if (fd < 0) {
        // Permission failures get the udev-rule hint; every other failure names the errno text.
        why = fd == -EACCES || fd == -EPERM
                  ? HidrawPermissionHint(info->devNode)
                  : "cannot open " + info->devNode + ": " + std::strerror(-fd);
        return nullptr;
      }
      // Start closes fd itself when it fails, so nothing is left open on this path.
      node = HidrawNode::Start(fd, info);
      if (!node) {
        why = "cannot start reading " + info->devNode;
        return nullptr;
      }
      nodes_[hidDeviceName] = node;
    }
    // Drops entries whose nodes have been released, so the map does not grow with every device
    // name ever opened.
    std::erase_if(nodes_, [](const auto& entry) { return entry.second.expired(); });
    // Paths were built in collection order, so a path's position is its collection index; for
    // example, the third path gives collection 2.
    const int collection = int(match - info->paths.begin());
    auto connection = HidrawConnection::Create(node, collection, forRead);
    if (!connection) why = "cannot create a wake-up event for " + info->devNode;
    return connection;
  }

  std::mutex lock_;
  SysfsHidScanner scanner_;
  HidrawOpener opener_;
  std::map<std::string, std::weak_ptr<HidrawNode>> nodes_;  // by HID device name
};

}  // namespace

std::shared_ptr<HidBackend> MakeHidrawBackend(HidrawBackendOptions options) {
  return std::make_shared<HidrawBackend>(std::move(options));
}

std::string HidrawPermissionHint(const std::string& devNode) {
  return std::string(kNoPermissionReason) + " to open " + devNode +
         ": install the udev rule 70-whz04.rules (from packaging/) into /etc/udev/rules.d, "
         "run 'udevadm control --reload-rules', then unplug and replug the device";
}

}  // namespace whz
