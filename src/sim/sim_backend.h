#pragma once
// SimBackend: a HID back end of simulated devices. Each device serves one path per top-level
// collection, "sim:<serial>/vid_3a7d&pid_5041&mi_01&col04" (without "&colxx" when the interface
// has one collection; "sim:<serial>/hid&mi_01&col04" for a device without USB ids, whose
// attributes then read vendor and product 0). Command frames written to the command
// collection go to the device's firmware; its replies and event reports arrive as input
// reports. Devices can be plugged and unplugged at run time; an unplugged device's open
// connections read -1 and fail writes, also after it is plugged in again.
//
// Time is real by default (waits and reply delays take real time) or virtual: a read that
// would wait for a finite time-out returns at once with the clock moved on, so that tests of
// time-outs take no time. Reads without a time limit really wait in both modes.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "hid/hid_backend.h"
#include "sim/sim_devices.h"
#include "sim/sim_firmware.h"

namespace whz {

class SimConnection;

// The lock, wake-up and clock shared by a back end's devices and connections.
struct SimHub {
  enum class Clock { Real, Virtual };
  explicit SimHub(Clock c) : clock(c) {}
  int64_t NowUs() const;  // callers hold mutex

  const Clock clock;
  int64_t virtualNowUs = 0;
  std::mutex mutex;
  std::condition_variable wake;
};

// One transfer asked of a device's connection, as recorded for tests.
struct SimTransfer {
  uint8_t interfaceNumber = 0;
  int collection = 0;  // index in descriptor order
  bool write = false;
  uint32_t timeoutMs = 0;
};

class SimDevice : public std::enable_shared_from_this<SimDevice> {
 public:
  SimDevice(std::shared_ptr<SimHub> hub, SimDeviceModel model, std::string serial);

  const std::string& Serial() const { return serial_; }
  const SimDeviceModel& Model() const { return model_; }
  // Path of a collection (index in descriptor order) of an interface; "" when none.
  std::string Path(uint8_t interfaceNumber, int collection) const;
  std::vector<std::string> Paths() const;
  // Paths of the collections that carry the command frames and the events; "" when none.
  std::string CommandPath() const;
  std::string EventPath() const;

  void Plug();
  void Unplug();
  bool IsPlugged() const;
  // Sends an event report with usage on the event collection; false when unplugged or none.
  // A wireless mouse whose cable is out sends it through its receiver while the link is up.
  bool RaiseEvent(uint16_t usage);

  // Makes this device the wireless receiver of mouse (a device of the same back end): its
  // command frames other than CheckLink reach the mouse's firmware while the link is up and
  // get no reply while it is down; CheckLink is answered by the receiver. The receiver's own
  // firmware records every frame it gets (its frame log).
  void ServeThroughReceiver(const std::shared_ptr<SimDevice>& mouse);
  // The receiver's link to its mouse (the mouse asleep or out of range: down).
  void SetLinkUp(bool up);
  bool LinkUp() const;
  // The mouse behind this receiver, or the receiver of this mouse; nullptr when none.
  std::shared_ptr<SimDevice> MouseBehind() const;
  std::shared_ptr<SimDevice> Receiver() const;

  // Runs f(SimFirmware&) under the device lock: memories, faults, records.
  template <class F>
  auto WithFirmware(F&& f) {
    std::lock_guard lock(hub_->mutex);
    return f(firmware_);
  }
  // Called, outside the lock, on the writing thread after each command frame was handled.
  void SetFrameObserver(std::function<void(const SimFrameRecord&)> observer);
  // Records of frames (in the firmware) and transfers; on by default.
  void SetRecording(bool on);
  std::vector<SimTransfer> Transfers() const;
  void ClearRecords();

 private:
  friend class SimConnection;
  friend class SimBackend;

  const SimInterface* FindInterface(uint8_t number) const;
  // The replies to a command frame: the firmware's, or through a receiver the mouse's.
  SimResponse HandleFrameLocked(const uint8_t* buf, size_t len);
  // Queues report on every open connection of the collection; hub mutex held.
  void DeliverLocked(const SimInterface& iface, int collection, const SimReport& report);
  void UnplugLocked();

  std::shared_ptr<SimHub> hub_;
  const SimDeviceModel model_;
  const std::string serial_;
  SimFirmware firmware_;
  bool plugged_ = true;
  uint32_t generation_ = 0;  // advanced by every plug-in
  bool recording_ = true;
  std::vector<SimTransfer> transfers_;
  std::vector<SimConnection*> connections_;
  std::function<void(const SimFrameRecord&)> observer_;
  std::weak_ptr<SimDevice> mouseBehind_;  // set on a receiver
  std::weak_ptr<SimDevice> receiver_;     // set on a wireless mouse
};

class SimBackend : public HidBackend {
 public:
  using Clock = SimHub::Clock;
  explicit SimBackend(Clock clock = Clock::Real);

  // Adds a plugged device; nullptr when serial is empty, not letters and digits, or taken.
  std::shared_ptr<SimDevice> Attach(SimDeviceModel model, const std::string& serial);
  // Plugs device in and out every periodMs of real time until the back end goes (the demo's
  // wireless mouse moves between its receiver and its cable by itself).
  void CyclePlug(std::shared_ptr<SimDevice> device, uint32_t periodMs);
  std::shared_ptr<SimDevice> Find(const std::string& serial) const;
  // Moves the virtual clock on (no effect on a real clock).
  void AdvanceClock(uint32_t ms);

  bool Enumerate(std::vector<std::string>& paths) override;
  bool Owns(const std::string& path) const override;
  std::unique_ptr<HidConnection> Open(const std::string& path, bool forRead, bool forWrite,
                                      std::string* why) override;

 private:
  std::shared_ptr<SimHub> hub_;
  std::vector<std::shared_ptr<SimDevice>> devices_;  // guarded by hub_->mutex
  std::jthread plugCycle_;  // last: stopped and joined before the devices go
};

// The devices the program's --demo mode shows: keyboard "DEMO1", mouse "DEMO2", mouse pad
// "DEMO3", headset "DEMO4" (the mouse before the pad, so each takes its own slots), and the
// wireless mouse "DEMO5" with its receiver "DEMO6" (cable out at start, then in and out every
// 40 s; their rows come from SimWirelessMouseTable). With a memory folder, each device keeps what it stores across runs
// (see KeepSimMemory; the receiver has no memory of its own).
std::shared_ptr<SimBackend> MakeDemoBackend(const std::string& memoryFolder = "");

}  // namespace whz
