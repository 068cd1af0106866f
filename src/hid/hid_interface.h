#pragma once
// CHidInterface: one HID top-level collection of the machine, opened through a HidBackend.
// Lists the present interfaces, opens one, reads its attributes and capabilities from the
// report descriptor, moves single reports with a time-out that another thread can cut short
// (Close or Abort), and decodes the usages of an input report.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <condition_variable>

#include "common/event.h"
#include "hid/hid_backend.h"
#include "hid/report_descriptor.h"
#include "hid/usage_items.h"

namespace whz {

// Capabilities of the opened top-level collection. Byte lengths include the report ID byte
// (one byte more than the largest report, also when the device uses no report IDs).
struct HidCaps {
  uint16_t usagePage = 0;
  uint16_t usage = 0;
  uint16_t inputReportByteLength = 0;
  uint16_t outputReportByteLength = 0;
  uint16_t featureReportByteLength = 0;
  // Length of each report by report ID (0: the collection has no such report).
  std::array<std::array<uint16_t, 256>, 3> reportByteLength{};
};

class CHidInterface {
 public:
  CHidInterface();
  ~CHidInterface();
  CHidInterface(const CHidInterface&) = delete;
  CHidInterface& operator=(const CHidInterface&) = delete;

  // Path list of every present interface (all back ends). True when the whole list was built;
  // false leaves the list empty.
  bool EnumeratePaths();
  // Next path of the list, or nullptr when absent or exhausted.
  const char* NextPath();
  void FreePaths();
  size_t PathCount() const { return paths_.size(); }

  // Opens path; false (and closed) on failure, with the reason in LastOpenError(). The
  // overlapped and exclusive flags change nothing: transfers are always abortable and opens
  // always shared.
  bool Open(const std::string& path, bool forRead, bool forWrite, bool overlapped, bool exclusive);
  // Opens the stored path again; false (and closed) on failure.
  bool Reopen();
  // Ends waiting transfers and closes; returns only once no transfer is inside the back end.
  // The capabilities, items and report buffers of the last opening stay readable until the
  // next Open, so that a listener finishing its last report never reads freed memory.
  void Close();
  bool IsOpen() const;
  // True once a transfer found the device gone (unplugged); cleared by Open.
  bool IsGone() const { return gone_.load(std::memory_order_relaxed); }
  const std::string& LastOpenError() const { return lastOpenError_; }

  // 1 when a report was received, 0 otherwise (time-out, abort, closed, device gone, or
  // length below Caps().inputReportByteLength). The report is normalised: first byte the
  // report ID (0 when the device uses none), zero-filled to inputReportByteLength, which is
  // then the byte count. timeoutMs may be kInfinite.
  int ReadReport(uint32_t length, uint32_t* bytesRead, uint8_t* buffer, uint32_t timeoutMs);
  // Sends the output report whose ID is buffer[0], in that report's own length (the rest of a
  // longer buffer is not sent). 1 when sent, 0 otherwise (time-out, closed, gone, an ID that
  // is not an output report of this collection, or a buffer shorter than the report).
  int WriteReport(uint32_t length, uint32_t* bytesWritten, const uint8_t* buffer,
                  uint32_t timeoutMs);
  // Wakes a ReadReport waiting on this interface (the abort event of the listeners); does
  // nothing when no read is pending.
  void Abort();
  // Drops input reports received and not yet read (a stale reply is never taken for the next).
  void FlushInput();

  // Decodes report into the items whose report ID equals report[0]. False only when reading
  // a value usage fails; items of other report IDs stay untouched.
  bool UnpackInputReport(std::vector<UsageItem>& items, const uint8_t* report, uint16_t length,
                         HidReportType type) const;

  const HidCaps& Caps() const { return caps_; }
  const HidAttributes& Attributes() const { return attributes_; }
  const std::string& DevicePath() const { return devicePath_; }
  uint32_t InterfaceNumber() const { return interfaceNumber_; }
  uint32_t CollectionNumber() const { return collectionNumber_; }
  std::vector<UsageItem>& InputItems() { return inputItems_; }
  std::vector<UsageItem>& OutputItems() { return outputItems_; }
  std::vector<UsageItem>& FeatureItems() { return featureItems_; }
  // The interface's own input buffer; its storage never moves, so a listener may keep its
  // address across Close and Open.
  std::vector<uint8_t>& InputReport() { return inputReport_; }

 private:
  struct Parsed;
  class Transfer;
  bool ReadCapabilities(const HidConnection& connection);

  std::vector<std::string> paths_;
  size_t pathCursor_ = 0;

  bool openForRead_ = false;
  bool openForWrite_ = false;
  std::string devicePath_;
  std::string lastOpenError_;

  // The connection is shared with transfers in flight; Close waits for them before it lets go.
  mutable std::mutex connectionLock_;
  std::condition_variable transfersDone_;
  int transfersInFlight_ = 0;
  std::shared_ptr<HidConnection> connection_;
  std::shared_ptr<const Parsed> parsed_;

  HidCaps caps_;
  HidAttributes attributes_;
  std::vector<uint8_t> inputReport_;
  std::vector<UsageItem> inputItems_, outputItems_, featureItems_;
  uint32_t interfaceNumber_ = 0;
  uint32_t collectionNumber_ = 0;
  std::atomic<bool> readPending_{false};
  std::atomic<bool> gone_{false};
};

// 16-bit number after "vid_", "pid_", "&mi_", "&col" (case-insensitive, hexadecimal);
// 0 when the marker is absent or no hexadecimal digit follows.
uint16_t ParsePathVid(const std::string& path);
uint16_t ParsePathPid(const std::string& path);
uint16_t ParsePathInterface(const std::string& path);
uint16_t ParsePathCollection(const std::string& path);

}  // namespace whz
