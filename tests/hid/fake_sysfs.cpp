/*
 * Builds a throwaway sysfs and /dev tree of hidraw nodes under a temporary folder, and stands in
 * for opening those nodes with socket pairs. For each USB device, FakeSysfs writes its id files
 * under sys/devices. For each interface, it writes a HID device folder with uevent and
 * report_descriptor, a sys/class/hidraw entry linking to that folder, and an empty /dev node.
 * FakeDevices hands out an opener whose successful opens return one socket end to the caller and
 * keep the other, keyed by node name, for Send, Receive and Unplug. Apart from the destructor,
 * every read and write of its fields takes lock_, since opens and test calls can run on different
 * threads.
 */
#include "fake_sysfs.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace whz::test {
namespace fs = std::filesystem;

namespace {

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Zero-pads to digits places in lower or upper case: Hex(0x0A, 4, true) gives "000A" and Hex(1, 2,
// false) gives "01".
std::string Hex(unsigned value, int digits, bool upper) {
  char text[16];
  std::snprintf(text, sizeof text, upper ? "%0*X" : "%0*x", digits, value);
  return text;
}

// Reduces a device node path such as <root>/dev/hidraw3 to hidraw3, the key that FakeSysfs hands
// out.
std::string NameOf(const std::string& devNode) { return fs::path(devNode).filename().string(); }

}  // namespace

FakeSysfs::FakeSysfs() {
  // mkdtemp replaces the six X's in place, so on success pattern holds the created folder's name.
  std::string pattern = (fs::temp_directory_path() / "whz04-sysfs-XXXXXX").string();
  root_ = mkdtemp(pattern.data()) ? pattern : std::string();
  fs::create_directories(fs::path(root_) / "sys/class/hidraw");
  fs::create_directories(fs::path(root_) / "dev");
}

FakeSysfs::~FakeSysfs() {
  std::error_code ignored;
  // Removing the whole tree keeps each test's folder from outliving it; errors are ignored because
  // a destructor cannot report them.
  if (!root_.empty()) fs::remove_all(root_, ignored);
}

std::string FakeSysfs::AddUsbDevice(const Usb& usb) {
  // Devices are named 1-1, 1-2, … in creation order; the name is the key later passed to
  // AddInterface.
  const std::string name = "1-" + std::to_string(nextUsb_++);
  const fs::path dir = fs::path(root_) / "sys/devices/pci0000:00/usb1" / name;
  fs::create_directories(dir);
  WriteFile(dir / "idVendor", Hex(usb.vid, 4, false) + "\n");
  WriteFile(dir / "idProduct", Hex(usb.pid, 4, false) + "\n");
  WriteFile(dir / "bcdDevice", Hex(usb.bcdDevice, 4, false) + "\n");
  char padded[8];
  std::snprintf(padded, sizeof padded, "%2d\n", usb.interfaces);  // sysfs pads with a space
  WriteFile(dir / "bNumInterfaces", padded);
  // Kept so AddInterface can put the ids into the HID device's name and uevent.
  usbVid_[name] = usb.vid;
  usbPid_[name] = usb.pid;
  return name;
}

std::string FakeSysfs::AddInterface(const std::string& usbDevice, int number,
                                    const std::vector<uint8_t>& descriptor) {
  const fs::path interfaceDir = fs::path(root_) / "sys/devices/pci0000:00/usb1" / usbDevice /
                                (usbDevice + ":1." + std::to_string(number));
  const uint16_t vid = usbVid_[usbDevice], pid = usbPid_[usbDevice];
  // Kernel-style name, e.g. 0003:3A7D:5041.000A for the first interface of the default device; the
  // sequence grows with every interface and is never reused, so a replugged device gets a new
  // name.
  const std::string hidName = "0003:" + Hex(vid, 4, true) + ":" + Hex(pid, 4, true) + "." +
                              Hex(nextHidSequence_++, 4, true);
  const fs::path hidDir = interfaceDir / hidName;
  fs::create_directories(hidDir);
  WriteFile(interfaceDir / "bInterfaceNumber", Hex(unsigned(number), 2, false) + "\n");
  // Only HID_ID depends on the device: for vid 0x3A7D it reads 0003:00003A7D:…, and the other
  // lines are the same for every node.
  WriteFile(hidDir / "uevent", "DRIVER=hid-generic\nHID_ID=0003:0000" + Hex(vid, 4, true) +
                                   ":0000" + Hex(pid, 4, true) + "\nHID_NAME=Any Name &col09 vid_ffff\n"
                                   "HID_UNIQ=\nMODALIAS=hid:b0003g0001v00003A7Dp00005041\n");
  WriteFile(hidDir / "report_descriptor", std::string(descriptor.begin(), descriptor.end()));

  // Takes the lowest unused hidraw number, so a number freed by Remove is handed out again.
  int number2 = 0;
  while (fs::exists(fs::path(root_) / "sys/class/hidraw" / ("hidraw" + std::to_string(number2))))
    ++number2;
  const std::string hidraw = "hidraw" + std::to_string(number2);
  const fs::path classEntry = fs::path(root_) / "sys/class/hidraw" / hidraw;
  fs::create_directories(classEntry);
  // The relative link from the class entry to the HID folder is what BreakLink leaves dangling.
  fs::create_directory_symlink(fs::relative(hidDir, classEntry), classEntry / "device");
  // An empty file is enough, because the fake opener only checks that the node exists.
  WriteFile(fs::path(root_) / "dev" / hidraw, "");
  hidDirs_[hidraw] = hidDir.string();
  return hidraw;
}

std::string FakeSysfs::HidDeviceName(const std::string& hidraw) const {
  // at throws for a name that AddInterface did not return or that was already removed.
  return fs::path(hidDirs_.at(hidraw)).filename().string();
}

void FakeSysfs::Remove(const std::string& hidraw) {
  fs::remove_all(fs::path(root_) / "sys/class/hidraw" / hidraw);
  fs::remove_all(hidDirs_.at(hidraw));
  fs::remove(fs::path(root_) / "dev" / hidraw);
  hidDirs_.erase(hidraw);
}

// Only the HID folder goes, so the class entry and the /dev node remain, with a link to nothing.
void FakeSysfs::BreakLink(const std::string& hidraw) { fs::remove_all(hidDirs_.at(hidraw)); }

FakeDevices::~FakeDevices() {
  // Closes every test end ever handed out, including ends replaced in ends_ by later opens; the
  // pair[0] ends given to callers are not closed here.
  for (int fd : allEnds_) close(fd);
}

HidrawOpener FakeDevices::Opener() {
  return [this](const std::string& devNode) {
    std::lock_guard lock(lock_);
    // A refusal is checked first, so no socket is made and OpenCount does not grow; errors come
    // back as negative errno values.
    if (refuse_) return -refuse_;
    if (!fs::exists(devNode)) return -ENOENT;
    int pair[2];
    // SEQPACKET keeps each report a separate message; the non-blocking and close-on-exec flags
    // apply to both ends.
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair) < 0)
      return -errno;
    ++opens_;
    // A reopen of the same node replaces its entry, so DeviceEnd gives the newest opening.
    ends_[NameOf(devNode)] = pair[1];
    allEnds_.push_back(pair[1]);
    return pair[0];
  };
}

void FakeDevices::Refuse(int error) {
  std::lock_guard lock(lock_);
  refuse_ = error;
}

int FakeDevices::DeviceEnd(const std::string& hidraw) const {
  std::lock_guard lock(lock_);
  const auto it = ends_.find(hidraw);
  return it == ends_.end() ? -1 : it->second;
}

int FakeDevices::OpenCount() const {
  std::lock_guard lock(lock_);
  return opens_;
}

bool FakeDevices::Send(const std::string& hidraw, const std::vector<uint8_t>& report) const {
  const int fd = DeviceEnd(hidraw);
  // MSG_NOSIGNAL turns a send to a closed peer into a failure instead of SIGPIPE; a partial send
  // also counts as failure.
  return fd >= 0 && send(fd, report.data(), report.size(), MSG_NOSIGNAL) == ssize_t(report.size());
}

std::vector<uint8_t> FakeDevices::Receive(const std::string& hidraw, int timeoutMs) const {
  const int fd = DeviceEnd(hidraw);
  if (fd < 0) return {};
  pollfd p{fd, POLLIN, 0};
  // A timeout and a poll error both give an empty report.
  if (poll(&p, 1, timeoutMs) <= 0) return {};
  std::vector<uint8_t> report(8192);
  const ssize_t n = recv(fd, report.data(), report.size(), 0);
  // The buffer is trimmed to the single message recv returned, or to nothing on error.
  report.resize(n > 0 ? size_t(n) : 0);
  return report;
}

void FakeDevices::Unplug(const std::string& hidraw) {
  std::lock_guard lock(lock_);
  const auto it = ends_.find(hidraw);
  if (it == ends_.end()) return;
  // shutdown rather than close keeps the descriptor valid for the destructor's close, while the
  // peer's reads see end of stream.
  shutdown(it->second, SHUT_RDWR);
}

}  // namespace whz::test
