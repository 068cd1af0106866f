/*
 * Simulates HID devices behind one shared hub (a mutex, a condition variable and a clock), so
 * devices, connections and the back end all coordinate under a single lock. SimBackend attaches
 * devices by serial, lists the paths of plugged ones, and Open matches a path to an interface
 * collection to create a SimConnection, which registers itself with its device. A frame written to
 * the command collection goes to the device's firmware, or through a receiver to its mouse's
 * firmware. Replies are queued, each with the time it becomes available, on every connection of
 * the same collection, and reads pop them in time order while waiting on the hub. Each plug-in
 * advances a generation counter, so connections opened earlier stay dead.
 */
#include "sim/sim_backend.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>

#include "common/event.h"
#include "sim/sim_memory_file.h"

namespace whz {
namespace {

constexpr char kPathPrefix[] = "sim:";
// Serves as both the deadline of an unlimited read and the next-report time of an empty queue;
// Read takes the minimum of the two, so a wait with neither becomes an untimed wait.
constexpr int64_t kNever = std::numeric_limits<int64_t>::max();
// Like a hidraw file, a connection keeps at most this many unread reports; newer ones are lost.
constexpr size_t kQueueCapacity = 64;

// Each character goes through unsigned char before isalnum, so negative char values never reach
// it. Only letters and digits are allowed, which keeps '/' out of a serial; Open splits the path
// at the first '/'.
bool IsSerial(const std::string& serial) {
  return !serial.empty() && std::all_of(serial.begin(), serial.end(), [](unsigned char c) {
    return std::isalnum(c) != 0;
  });
}

// A device without USB ids reports vendor and product 0, as its paths carry no markers.
HidAttributes ReportedAttributes(const SimDeviceModel& model) {
  HidAttributes attributes = model.attributes;
  if (!model.usbIds) attributes.vendorId = attributes.productId = 0;
  return attributes;
}

}  // namespace

// Under the virtual clock, time moves only through AdvanceClock and Read. The real clock counts
// steady_clock microseconds. clock is const, so a hub never switches modes.
int64_t SimHub::NowUs() const {
  if (clock == Clock::Virtual) return virtualNowUs;
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// One open collection of a simulated device.
class SimConnection : public HidConnection {
 public:
  // device_ is declared before hub_ and generation_, so it is already set when they are read
  // through it. The generation at open time is kept so that GoneLocked can spot a later replug.
  SimConnection(std::shared_ptr<SimDevice> device, const SimInterface& iface, int collection)
      : device_(std::move(device)),
        hub_(*device_->hub_),
        iface_(iface),
        collection_(collection),
        generation_(device_->generation_) {
    device_->connections_.push_back(this);  // the caller holds the hub mutex
  }
  // Taking the hub mutex keeps DeliverLocked from walking a pointer that is being removed. device_
  // keeps the device alive until the erase is done.
  ~SimConnection() override {
    std::lock_guard lock(hub_.mutex);
    std::erase(device_->connections_, this);
  }

  const HidAttributes& Attributes() const override { return attributes_; }
  const std::vector<uint8_t>& ReportDescriptor() const override { return iface_.descriptor; }
  int CollectionIndex() const override { return collection_; }

  int Read(uint8_t* buf, size_t len, uint32_t timeoutMs) override;
  int Write(const uint8_t* buf, size_t len, uint32_t timeoutMs) override;
  // Abort is one-shot: the next Read that sees the flag clears it and returns 0. Cancel below is
  // sticky: every later Read and Write returns 0. Both notify after releasing the lock so that a
  // blocked reader rechecks its state.
  void Abort() override {
    {
      std::lock_guard lock(hub_.mutex);
      abortPending_ = true;
    }
    hub_.wake.notify_all();
  }
  void Cancel() override {
    {
      std::lock_guard lock(hub_.mutex);
      cancelled_ = true;
    }
    hub_.wake.notify_all();
  }
  // Drops the reports that are already due and keeps the ones scheduled later, in their order.
  // Example: times 100, 200 and 500 at now 250 leave only 500.
  void Flush() override {
    std::lock_guard lock(hub_.mutex);
    const int64_t now = hub_.NowUs();
    size_t kept = 0;
    for (size_t i = 0; i < count_; ++i) {
      if (queue_[i].availableUs > now) queue_[kept++] = queue_[i];
    }
    count_ = kept;
  }

  // Hub mutex held.
  bool Serves(const SimInterface& iface, int collection) const {
    // Interfaces are compared by address. iface_ refers into the device's const model, so the
    // address stays fixed for the device's lifetime.
    return &iface == &iface_ && collection == collection_;
  }
  // A full queue drops the new report. Otherwise an insertion step keeps the queue sorted by
  // availableUs, and the strict > keeps equal times in arrival order. Example: inserting 20 into
  // [10, 30] moves 30 up one place and puts 20 at index 1.
  void QueueLocked(const SimReport& report, int64_t availableUs) {
    if (count_ == kQueueCapacity) return;
    size_t at = count_;
    while (at > 0 && queue_[at - 1].availableUs > availableUs) {
      queue_[at] = queue_[at - 1];
      --at;
    }
    queue_[at] = {report, availableUs};
    ++count_;
  }

 private:
  struct Queued {
    SimReport report;
    int64_t availableUs = 0;
  };

  // A connection is gone when its device is unplugged, or was replugged after the open. Example:
  // opened at generation 1, then unplugged and plugged, the generation is 2 and the connection
  // stays gone.
  bool GoneLocked() const {
    return !device_->plugged_ || device_->generation_ != generation_;
  }
  // Callers record the transfer before any check, so failing and cancelled calls are logged too.
  void RecordLocked(bool write, uint32_t timeoutMs) {
    if (device_->recording_) {
      device_->transfers_.push_back({iface_.number, collection_, write, timeoutMs});
    }
  }
  // Needs at least one queued report whose time has come. A report longer than len is cut short,
  // and the rest of it is lost. The remaining entries then shift down by one.
  int PopLocked(uint8_t* buf, size_t len) {
    const SimReport& report = queue_[0].report;
    const size_t copied = std::min<size_t>(len, report.length);
    std::memcpy(buf, report.bytes.data(), copied);
    std::move(queue_.begin() + 1, queue_.begin() + count_, queue_.begin());
    --count_;
    return static_cast<int>(copied);
  }

  std::shared_ptr<SimDevice> device_;
  SimHub& hub_;
  // Refers into device_'s model, so it stays valid for as long as device_ is held.
  const SimInterface& iface_;
  const int collection_;
  const uint32_t generation_;
  const HidAttributes attributes_ = ReportedAttributes(device_->model_);
  bool abortPending_ = false;
  bool cancelled_ = false;
  // Entries 0 to count_ - 1 are sorted by availableUs, with the earliest first.
  std::array<Queued, kQueueCapacity> queue_{};
  size_t count_ = 0;
};

int SimConnection::Read(uint8_t* buf, size_t len, uint32_t timeoutMs) {
  std::unique_lock lock(hub_.mutex);
  RecordLocked(false, timeoutMs);
  const bool limited = timeoutMs != kInfinite;
  // The time-out is widened to int64 before multiplying, so large millisecond values cannot
  // overflow. Example: 1500 ms gives now + 1,500,000 us.
  const int64_t deadline = limited ? hub_.NowUs() + int64_t{timeoutMs} * 1000 : kNever;
  for (;;) {
    // Order of precedence: a cancel beats a lost device, and a lost device beats a pending abort.
    if (cancelled_) return 0;
    if (GoneLocked()) return -1;
    if (abortPending_) {
      abortPending_ = false;
      return 0;
    }
    const int64_t now = hub_.NowUs();
    const int64_t next = count_ > 0 ? queue_[0].availableUs : kNever;
    // The head of the queue is the earliest report, so if it is not due yet, nothing is.
    if (next <= now) return PopLocked(buf, len);
    // Under the virtual clock a finite wait never sleeps. Example: now 0, a report due at 5000 us,
    // and a 10 ms time-out; the clock jumps to 5000 and the loop pops the report.
    if (hub_.clock == SimHub::Clock::Virtual) {
      // Time moves to the next report, or to the deadline when none comes before it.
      if (count_ > 0 && next <= deadline) {
        hub_.virtualNowUs = next;
        continue;
      }
      if (limited) {
        // max keeps the clock from going backwards when the deadline has already passed.
        hub_.virtualNowUs = std::max(now, deadline);
        return 0;
      }
      // An unlimited read with nothing pending sleeps until a write, an event, a plug change or an
      // abort notifies the hub.
      hub_.wake.wait(lock);
      continue;
    }
    if (now >= deadline) return 0;
    // Sleeps until the earlier of the next report and the deadline. Spurious wake-ups just go
    // round the loop again.
    const int64_t until = std::min(next, deadline);
    if (until == kNever) {
      hub_.wake.wait(lock);
    } else {
      hub_.wake.wait_for(lock, std::chrono::microseconds(until - now));
    }
  }
}

// The work happens under the lock. The notify and the observer call happen after it is released,
// using copies, so an observer can call back into the device, which takes the same lock.
int SimConnection::Write(const uint8_t* buf, size_t len, uint32_t timeoutMs) {
  SimFrameRecord handled;
  std::function<void(const SimFrameRecord&)> observer;
  {
    std::lock_guard lock(hub_.mutex);
    RecordLocked(true, timeoutMs);
    if (cancelled_) return 0;
    // Rejecting len 0 also keeps buf[0] from being read below.
    if (GoneLocked() || len == 0) return -1;
    // Writes to any other collection are accepted and discarded.
    if (collection_ != iface_.commandCollection) return static_cast<int>(len);
    // LED reports go to the firmware without any reply or observer call.
    if (iface_.ledReportId != 0 && buf[0] == iface_.ledReportId) {
      device_->firmware_.HandleLedReport(buf, len);
      return static_cast<int>(len);
    }
    const SimResponse response = device_->HandleFrameLocked(buf, len);
    for (uint8_t i = 0; i < response.replyCount; ++i) {
      device_->DeliverLocked(iface_, collection_, response.replies[i]);
    }
    // Read checks GoneLocked before popping, so replies queued just above are not returned once
    // the device unplugs itself.
    if (response.unplug) device_->UnplugLocked();
    // Frames a receiver passes on are the mouse's to observe (its memory kept across runs).
    const std::shared_ptr<SimDevice> behind = device_->mouseBehind_.lock();
    const auto& watcher = behind != nullptr ? behind->observer_ : device_->observer_;
    if (watcher) {
      handled = response.request;
      observer = watcher;
    }
  }
  hub_.wake.notify_all();
  if (observer) observer(handled);
  return static_cast<int>(len);
}

// A device's own firmware handles the frame unless it is a receiver with a live mouse and a frame
// long enough to hold a command other than CheckLink.
SimResponse SimDevice::HandleFrameLocked(const uint8_t* buf, size_t len) {
  const std::shared_ptr<SimDevice> mouse = mouseBehind_.lock();
  if (mouse == nullptr || len <= frame::kCommandAt || buf[frame::kCommandAt] == frame::kCheckLink)
    return firmware_.HandleRequest(buf, len);
  // A receiver passes the frame on; while the link is down nobody answers.
  SimResponse response;
  // The receiver logs the frame even when the link is down and nothing answers.
  response.request = firmware_.Record(buf, len);
  if (!firmware_.LinkUp()) return response;
  // The whole response is replaced, including its request record, by the mouse's response.
  response = mouse->firmware_.HandleRequest(buf, len);
  return response;
}

void SimDevice::ServeThroughReceiver(const std::shared_ptr<SimDevice>& mouse) {
  // Null, self and a mouse from another hub are ignored. A shared hub means both devices use one
  // mutex, so the single lock below covers both links.
  if (mouse == nullptr || mouse.get() == this || mouse->hub_ != hub_) return;
  std::lock_guard lock(hub_->mutex);
  // Both links are weak_ptrs, so neither device keeps the other alive. weak_from_this needs this
  // device to be owned by a shared_ptr, as Attach makes it.
  mouseBehind_ = mouse;
  // Locks are the hub's: the mouse shares it.
  mouse->receiver_ = weak_from_this();
}

void SimDevice::SetLinkUp(bool up) {
  std::lock_guard lock(hub_->mutex);
  firmware_.SetLinkUp(up);
}

bool SimDevice::LinkUp() const {
  std::lock_guard lock(hub_->mutex);
  return firmware_.LinkUp();
}

std::shared_ptr<SimDevice> SimDevice::MouseBehind() const {
  std::lock_guard lock(hub_->mutex);
  return mouseBehind_.lock();
}

std::shared_ptr<SimDevice> SimDevice::Receiver() const {
  std::lock_guard lock(hub_->mutex);
  return receiver_.lock();
}

SimDevice::SimDevice(std::shared_ptr<SimHub> hub, SimDeviceModel model, std::string serial)
    : hub_(std::move(hub)),
      model_(std::move(model)),
      serial_(std::move(serial)),
      firmware_(model_.firmware) {
  firmware_.SetCharging(true);  // plugged in: a battery charges from the cable
}

// Returns an empty string for an unknown interface or a collection out of range. The collection
// number in the path is index + 1 in two hex digits. Example: interface 1, collection index 3 of
// four gives a tail ending in "&mi_01&col04"; an interface with only one collection drops the
// "&colxx" part.
std::string SimDevice::Path(uint8_t interfaceNumber, int collection) const {
  const SimInterface* iface = FindInterface(interfaceNumber);
  if (iface == nullptr || collection < 0 ||
      collection >= static_cast<int>(iface->collections.size())) {
    return "";
  }
  char tail[64];
  int used = model_.usbIds ? std::snprintf(tail, sizeof tail, "vid_%04x&pid_%04x",
                                           model_.attributes.vendorId, model_.attributes.productId)
                           : std::snprintf(tail, sizeof tail, "hid");
  used += std::snprintf(tail + used, sizeof tail - used, "&mi_%02x", interfaceNumber);
  if (iface->collections.size() > 1) {
    std::snprintf(tail + used, sizeof tail - used, "&col%02x", collection + 1);
  }
  return kPathPrefix + serial_ + "/" + tail;
}

// Lists every collection of every interface in model order, plugged or not; Enumerate does the
// filtering.
std::vector<std::string> SimDevice::Paths() const {
  std::vector<std::string> paths;
  for (const SimInterface& iface : model_.interfaces) {
    for (size_t c = 0; c < iface.collections.size(); ++c) {
      paths.push_back(Path(iface.number, static_cast<int>(c)));
    }
  }
  return paths;
}

// The first interface with a command collection wins; EventPath below works the same way.
std::string SimDevice::CommandPath() const {
  for (const SimInterface& iface : model_.interfaces) {
    if (iface.commandCollection >= 0) return Path(iface.number, iface.commandCollection);
  }
  return "";
}

std::string SimDevice::EventPath() const {
  for (const SimInterface& iface : model_.interfaces) {
    if (iface.eventCollection >= 0) return Path(iface.number, iface.eventCollection);
  }
  return "";
}

const SimInterface* SimDevice::FindInterface(uint8_t number) const {
  for (const SimInterface& iface : model_.interfaces) {
    if (iface.number == number) return &iface;
  }
  return nullptr;
}

// The availability time is computed once and shared by all matching connections. Example: delayMs
// 20 at now 1000 us gives 21000 us.
void SimDevice::DeliverLocked(const SimInterface& iface, int collection,
                              const SimReport& report) {
  const int64_t availableUs = hub_->NowUs() + int64_t{report.delayMs} * 1000;
  for (SimConnection* connection : connections_) {
    if (connection->Serves(iface, collection)) connection->QueueLocked(report, availableUs);
  }
}

// Plugging twice has no effect. The generation advances only on a real transition, and that is
// what keeps older connections gone.
void SimDevice::Plug() {
  {
    std::lock_guard lock(hub_->mutex);
    if (plugged_) return;
    plugged_ = true;
    ++generation_;
    firmware_.SetCharging(true);
  }
  hub_->wake.notify_all();
}

// Leaves the generation alone and does not notify; Unplug and Write notify after releasing the
// lock.
void SimDevice::UnplugLocked() {
  plugged_ = false;
  firmware_.SetCharging(false);
}

void SimDevice::Unplug() {
  {
    std::lock_guard lock(hub_->mutex);
    UnplugLocked();
  }
  hub_->wake.notify_all();
}

bool SimDevice::IsPlugged() const {
  std::lock_guard lock(hub_->mutex);
  return plugged_;
}

// The report comes from this device's firmware but is delivered on the event collection of the
// device it goes through. A plugged mouse uses its own collection even when it has a receiver.
bool SimDevice::RaiseEvent(uint16_t usage) {
  {
    std::lock_guard lock(hub_->mutex);
    SimDevice* via = this;
    if (!plugged_) {
      // A wireless mouse without its cable speaks through its receiver.
      const std::shared_ptr<SimDevice> receiver = receiver_.lock();
      if (receiver == nullptr || !receiver->plugged_ || !receiver->firmware_.LinkUp()) return false;
      via = receiver.get();
    }
    const auto& interfaces = via->model_.interfaces;
    const auto iface = std::find_if(interfaces.begin(), interfaces.end(),
                                    [](const SimInterface& i) { return i.eventCollection >= 0; });
    if (iface == interfaces.end()) return false;
    // Only the first interface that has an event collection is used.
    via->DeliverLocked(*iface, iface->eventCollection, firmware_.EventReport(usage));
  }
  hub_->wake.notify_all();
  return true;
}

void SimDevice::SetFrameObserver(std::function<void(const SimFrameRecord&)> observer) {
  std::lock_guard lock(hub_->mutex);
  observer_ = std::move(observer);
}

// Switches the transfer log and the firmware's frame log together.
void SimDevice::SetRecording(bool on) {
  std::lock_guard lock(hub_->mutex);
  recording_ = on;
  firmware_.SetRecording(on);
}

std::vector<SimTransfer> SimDevice::Transfers() const {
  std::lock_guard lock(hub_->mutex);
  return transfers_;
}

void SimDevice::ClearRecords() {
  std::lock_guard lock(hub_->mutex);
  transfers_.clear();
  firmware_.ClearFrames();
}

SimBackend::SimBackend(Clock clock) : hub_(std::make_shared<SimHub>(clock)) {}

// The serial is checked and the device built before the lock is taken. The duplicate check is made
// under the lock, and on a duplicate the new device is simply dropped.
std::shared_ptr<SimDevice> SimBackend::Attach(SimDeviceModel model, const std::string& serial) {
  if (!IsSerial(serial)) return nullptr;
  auto device = std::make_shared<SimDevice>(hub_, std::move(model), serial);
  std::lock_guard lock(hub_->mutex);
  for (const auto& other : devices_) {
    if (other->serial_ == serial) return nullptr;
  }
  devices_.push_back(device);
  return device;
}

// Matches exactly and also returns unplugged devices.
std::shared_ptr<SimDevice> SimBackend::Find(const std::string& serial) const {
  std::lock_guard lock(hub_->mutex);
  for (const auto& device : devices_) {
    if (device->serial_ == serial) return device;
  }
  return nullptr;
}

// Assigning a new jthread stops and joins any earlier cycle. The local mutex and condition
// variable only serve the stop-aware wait: its predicate is always false, so the wait ends on the
// period or on a stop request. The first toggle comes one full period after the call.
void SimBackend::CyclePlug(std::shared_ptr<SimDevice> device, uint32_t periodMs) {
  plugCycle_ = std::jthread([device = std::move(device), periodMs](std::stop_token stop) {
    std::mutex m;
    std::condition_variable_any cv;
    std::unique_lock lock(m);
    for (;;) {
      cv.wait_for(lock, stop, std::chrono::milliseconds(periodMs), [] { return false; });
      if (stop.stop_requested()) return;
      if (device->IsPlugged()) {
        device->Unplug();
      } else {
        device->Plug();
      }
    }
  });
}

void SimBackend::AdvanceClock(uint32_t ms) {
  {
    std::lock_guard lock(hub_->mutex);
    if (hub_->clock == Clock::Virtual) hub_->virtualNowUs += int64_t{ms} * 1000;
  }
  hub_->wake.notify_all();
}

// Appends to paths without clearing it, and always reports success.
bool SimBackend::Enumerate(std::vector<std::string>& paths) {
  std::lock_guard lock(hub_->mutex);
  for (const auto& device : devices_) {
    if (!device->plugged_) continue;
    std::vector<std::string> own = device->Paths();
    paths.insert(paths.end(), own.begin(), own.end());
  }
  return true;
}

bool SimBackend::Owns(const std::string& path) const { return path.starts_with(kPathPrefix); }

// The serial lies between the prefix and the first '/'. Find takes and releases the lock, so the
// plug state is checked again under a fresh lock. Paths are matched by rebuilding each one and
// comparing exact strings, so case matters. The connection's constructor registers it while this
// lock is held.
std::unique_ptr<HidConnection> SimBackend::Open(const std::string& path, bool /*forRead*/,
                                                bool /*forWrite*/, std::string* why) {
  auto fail = [why](const std::string& reason) -> std::unique_ptr<HidConnection> {
    if (why != nullptr) *why = reason;
    return nullptr;
  };
  if (!Owns(path)) return fail("not a simulated device: " + path);
  const size_t slash = path.find('/');
  const std::string serial = path.substr(std::strlen(kPathPrefix), slash - std::strlen(kPathPrefix));
  const std::shared_ptr<SimDevice> device = Find(serial);
  if (device == nullptr) return fail("no simulated device " + serial);
  std::lock_guard lock(hub_->mutex);
  if (!device->plugged_) return fail("simulated device " + serial + " is unplugged");
  for (const SimInterface& iface : device->model_.interfaces) {
    for (size_t c = 0; c < iface.collections.size(); ++c) {
      if (device->Path(iface.number, static_cast<int>(c)) == path) {
        return std::make_unique<SimConnection>(device, iface, static_cast<int>(c));
      }
    }
  }
  return fail("no such collection: " + path);
}

// The demo's wireless mouse: its cable goes in and out every 40 s.
constexpr uint32_t kDemoCablePeriodMs = 40000;

std::shared_ptr<SimBackend> MakeDemoBackend(const std::string& memoryFolder) {
  auto backend = std::make_shared<SimBackend>(SimBackend::Clock::Real);
  backend->Attach(KeyboardModel(), "DEMO1");
  // Devices without USB ids take the mouse slots before the pad slots, in enumeration order.
  backend->Attach(MouseModel(), "DEMO2");
  backend->Attach(MousePadModel(), "DEMO3");
  backend->Attach(HeadsetModel(), "DEMO4");
  // The wireless mouse starts on its receiver, its cable out (the battery drains).
  const auto wireless = backend->Attach(WirelessMouseModel(), "DEMO5");
  const auto receiver = backend->Attach(MouseReceiverModel(), "DEMO6");
  receiver->ServeThroughReceiver(wireless);
  // The cable is pulled after the receiver link is made, so the mouse's events go through the
  // receiver from the start. Example: plugged at 40 s, unplugged at 80 s.
  wireless->Unplug();
  backend->CyclePlug(wireless, kDemoCablePeriodMs);
  // A demo runs for hours: the records that tests read would only grow.
  for (const char* serial : {"DEMO1", "DEMO2", "DEMO3", "DEMO4", "DEMO5", "DEMO6"}) {
    // Every serial here was attached just above with a valid, unique name, so Find returns a
    // device.
    SimDevice& device = *backend->Find(serial);
    device.SetRecording(false);
    // The receiver, DEMO6, is skipped.
    if (!memoryFolder.empty() && serial != std::string("DEMO6")) KeepSimMemory(device, memoryFolder);
  }
  return backend;
}

}  // namespace whz
