#pragma once
// MouseProtocol: the mouse's configuration exchanges over its command channel: the first
// read (device information and key table), the settings block read and write, the key table
// write from the user's assignments, and the macro and shoot downloads. No window, no thread:
// the device page calls it on the UI thread.
//
// Every exchange is bracketed by BeginSession / EndSession; with the channel's slow mode set
// (a mouse behind its receiver) each primitive is preceded by CheckLink, and a link that is
// down ends the exchange.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "devices/mouse/protocol/dpi.h"
#include "devices/mouse/protocol/mouse_settings.h"
#include "hid/command_channel.h"
#include "hid/device_memory.h"
#include "hid/event_image.h"
#include "profile/records.h"

namespace whz {

// Results of DownloadMacros and DownloadShootData.
inline constexpr int kDownloadDone = 0;     // sent, or nothing to send
inline constexpr int kDownloadFailed = -1;  // channel closed, link down or a primitive failed
// A positive result: the image is too large and nothing was sent; the number of 4-byte events
// that are too many.

// What a settings read found.
struct MouseSettingsReadout {
  uint8_t activeSlot = 0;
  MouseSettingsBlock raw{};  // byte 9 cleared
  DecodedMouseSettings decoded;
};

// True for a function that plays a macro (types 0x70 and 0x71; parameter 1 is the macro).
bool IsMacroFunction(const KeyFunction& f);
// Keys bound to a macro the user's macro list (userFolder's macro.config) no longer has get
// their factory function back; true when one did.
bool ResetStaleMacroBindings(std::vector<KeyAssignment>& keys, const std::string& userFolder);

class MouseProtocol {
 public:
  // A logical key whose factory function the key table lacks. No physical index is negative.
  static constexpr int kKeyNotMapped = -1;
  using KeyMap = std::array<int, mouse_memory::kLogicalKeys>;

  explicit MouseProtocol(CCommandChannel& channel) : channel_(channel) {}

  // The first read: device information, then the key table (keyCount x 3 bytes). 1 on
  // success; 0 when the channel is closed, a step fails or the key count is above 170; a
  // failed read leaves the previous image and map as they were.
  int ReadDeviceState();
  bool KeyTableValid() const { return keyTableValid_; }
  int KeyCount() const { return keyCount_; }
  using KeyTable = std::array<uint8_t, CCommandChannel::kMaxBlockSize>;
  DpiLimits Dpi() const { return DpiLimits::FromDeviceInfo(info_); }

  // For each logical key the first physical index (below keyCount) whose entry holds the key's
  // factory function; kKeyNotMapped when none does.
  static KeyMap BuildKeyMap(const uint8_t* table, int keyCount);
  const KeyMap& DefaultKeyMap() const { return keyMap_; }

  // Reads the active slot (1 byte at 0), then that slot's block. 1 and out filled only when
  // both reads succeed and the slot is one the memory has; 0 otherwise (nothing changes).
  int ReadSettings(MouseSettingsReadout& out);
  uint8_t ActiveSlot() const { return activeSlot_; }

  // Sends the first 66 bytes of block at slot x 128 in one session. 1 on success; 0 when the
  // channel is closed, the slot is not one the memory has, or a step fails.
  int WriteSettings(const MouseSettingsBlock& block, int slot);

  // Writes the key table: the table as read at start-up with list[j] put at the physical
  // index of every mapped logical key j (j below list.size()). With skipMacroKeys, entries
  // bound to a macro (types 0x70, 0x71) keep the table's value. 1 on success; 0 without a
  // complete start-up read, on a closed channel, a page other than 0, a changed key count or
  // a failed step (-201 for a refused page comes back as 0 too).
  int WriteKeyTable(const std::vector<KeyAssignment>& list, int page, bool skipMacroKeys = false);

  // Sends the macros of userFolder's macro list (macro.config and its ".mac" files) as one
  // image. kDownloadDone when sent or when the list is empty; kDownloadFailed on a closed
  // channel, a link down or any failed step; a positive count when the image exceeds the
  // macro capacity (nothing sent).
  int DownloadMacros(const std::string& userFolder);
  // The four shoot patterns ("ShootData_<p>.Shoot", a missing file an empty pattern). Results
  // as DownloadMacros; the size limit is the image format's 16-bit size.
  int DownloadShootData(const std::string& userFolder);

  // How many exchanges a failed link check has stopped (a mouse asleep or out of reach of
  // its receiver); callers compare it across an exchange to tell the user why it failed.
  uint32_t LinkFailures() const { return channel_.LinkFailures(); }

 private:
  // A primitive's result, preceded by CheckLink in slow mode (link down: frame::kNoReply).
  template <class Primitive>
  int Guarded(Primitive&& primitive);
  // BeginSession, body, EndSession; the session is ended even when the body fails. 1 when
  // all three succeeded, else 0.
  template <class Body>
  int InSession(Body&& body);
  int Download(const std::vector<event_image::Record>& records, bool shoot);

  CCommandChannel& channel_;
  DeviceInfoRecord info_;
  int keyCount_ = 0;
  bool keyTableValid_ = false;
  KeyTable keyTable_{};
  KeyMap keyMap_ = MakeEmptyMap();
  uint8_t activeSlot_ = 0;

  static KeyMap MakeEmptyMap() {
    KeyMap map;
    map.fill(kKeyNotMapped);
    return map;
  }
};

// Sends records as one macro image (shoot false; its capacity read from device-information
// byte 6) or shoot image in one session. Results as MouseProtocol::DownloadMacros.
int DownloadEventImage(CCommandChannel& channel, const std::vector<event_image::Record>& records,
                       bool shoot);

// The records of the user's macro list, in list order (a macro without a readable file has
// no events).
std::vector<event_image::Record> ReadMacroRecords(const std::string& userFolder);
// The four shoot patterns in order; a missing or broken file gives a pattern without events.
std::vector<event_image::Record> ReadShootRecords(const std::string& userFolder);

}  // namespace whz
