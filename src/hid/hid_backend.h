#pragma once
// The operating-system side of HID access. CHidInterface talks to HID devices only through
// this interface; a back end exists per platform (linux/) and for the simulated devices
// (src/sim). A back end presents one logical interface per top-level collection: the path
// carries the markers "vid_xxxx", "pid_xxxx", "&mi_xx" and "&colxx" where they apply.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace whz {

// How every back end's reason for a refused open (no access rights) begins; the window
// recognises it to show its own translated hint.
inline constexpr std::string_view kNoPermissionReason = "no permission";

struct HidAttributes {
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  uint16_t versionNumber = 0;
};

// One opened top-level collection. Read and Write may run at once on two threads; Abort,
// Flush and the destructor may be called from any thread.
class HidConnection {
 public:
  virtual ~HidConnection() = default;

  virtual const HidAttributes& Attributes() const = 0;
  // The report descriptor of the whole USB interface, and which of its top-level collections
  // (0-based, descriptor order) this connection is.
  virtual const std::vector<uint8_t>& ReportDescriptor() const = 0;
  virtual int CollectionIndex() const = 0;

  // Waits up to timeoutMs (kInfinite from common/event.h: no limit) for the next input report
  // of this collection and copies it to buf, first byte the report ID (0 when the device uses
  // none). Returns the bytes copied (> 0); 0 on time-out or Abort; -1 when the device is gone.
  virtual int Read(uint8_t* buf, size_t len, uint32_t timeoutMs) = 0;
  // Sends one output report (first byte the report ID). Returns the bytes sent, 0 on time-out,
  // -1 when the device is gone or refused the report.
  virtual int Write(const uint8_t* buf, size_t len, uint32_t timeoutMs) = 0;
  // Wakes a Read blocked on this connection, which then returns 0. An Abort with no Read
  // waiting makes the next Read return 0 at once (an auto-reset abort event).
  virtual void Abort() = 0;
  // Ends the connection's use: blocked and later Read and Write calls return 0 promptly.
  // Called before the connection is released.
  virtual void Cancel() { Abort(); }
  // Drops the input reports received for this collection and not yet read.
  virtual void Flush() = 0;
};

class HidBackend {
 public:
  virtual ~HidBackend() = default;

  // Appends one path per top-level collection of every present HID interface. False when the
  // listing as a whole failed; interfaces that vanish while being listed are skipped.
  virtual bool Enumerate(std::vector<std::string>& paths) = 0;
  // True when path is one of this back end's paths.
  virtual bool Owns(const std::string& path) const = 0;
  // Opens the collection named by path; nullptr when it cannot, with a reason for the user in
  // *why (for example missing permission and how to grant it) when why is not null.
  virtual std::unique_ptr<HidConnection> Open(const std::string& path, bool forRead,
                                              bool forWrite, std::string* why) = 0;
};

// The back ends CHidInterface uses: the platform's, plus any added (the simulator's).
// Set up before the first device is opened; not changed while devices are open.
void SetHidBackends(std::vector<std::shared_ptr<HidBackend>> backends);
void AddHidBackend(std::shared_ptr<HidBackend> backend);
const std::vector<std::shared_ptr<HidBackend>>& HidBackends();

}  // namespace whz
