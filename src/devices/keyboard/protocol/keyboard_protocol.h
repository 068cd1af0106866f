#pragma once
// KeyboardProtocol: the keyboard's configuration exchanges over its command channel: the first
// read (device information, key table and LED table), the settings block read and write, the
// key table write from the user's assignments, the macro download and the custom colour
// pages. No window, no thread: the device page calls it on the UI thread. The keyboard is
// reached by cable only; every exchange is bracketed by BeginSession / EndSession.

#include <cstdint>
#include <string>
#include <vector>

#include "devices/keyboard/protocol/keyboard_keys.h"
#include "devices/keyboard/protocol/keyboard_settings.h"
#include "hid/command_channel.h"
#include "profile/records.h"

namespace whz {

struct KeyboardSettingsReadout {
  uint8_t activeSlot = 0;
  KeyboardSettingsBlock raw{};  // byte 16 cleared
  DecodedKeyboardSettings decoded;
};

class KeyboardProtocol {
 public:
  using KeyTable = std::array<uint8_t, CCommandChannel::kMaxBlockSize>;

  explicit KeyboardProtocol(CCommandChannel& channel) : channel_(channel) {}

  // The first read: device information, key table (keyCount x 3 bytes) and LED table
  // (keyCount bytes), then the key maps. 1 on success; 0 when the channel is closed, a step
  // fails or the key count is above 170. The tables are read into temporaries: a failed read
  // leaves the images and maps of the last good read.
  int ReadDeviceState();
  bool KeyTableValid() const { return keyTableValid_; }
  int KeyCount() const { return keyCount_; }
  const KeyTable& KeyTableImage() const { return keyTable_; }
  const KeyTable& LedTableImage() const { return ledTable_; }
  const KeyboardKeyMaps& Maps() const { return maps_; }

  // Reads the active slot (1 byte at 0), then that slot's 46 bytes. 1 and out filled only
  // when both reads succeed and the slot is one the memory has; 0 otherwise (nothing changes).
  int ReadSettings(KeyboardSettingsReadout& out);
  uint8_t ActiveSlot() const { return activeSlot_; }

  // Sends the 46 bytes of block at slot x 44 in one session. 1 on success; 0 when the channel
  // is closed, the slot is not one the memory has, or a step fails.
  int WriteSettings(const KeyboardSettingsBlock& block, int slot);

  // Writes the key table: the table as read at start-up with list[j] put at the physical key
  // of every mapped logical key j (j below list.size()). 1 on success; 0 without a complete
  // start-up read, on a closed channel, a page other than 0, a changed key count or a failed
  // step.
  int WriteKeyTable(const std::vector<KeyAssignment>& list, int page);

  // Sends the macros of userFolder's macro list as one image (results as the mouse's:
  // kDownloadDone, kDownloadFailed or the count of events that do not fit).
  int DownloadMacros(const std::string& userFolder);

  // Writes page as custom colour group group's page (offset group x 512). 1 when sent; 0 and
  // nothing sent when the group is not one of groupCount (IsCustomGroup), the channel is
  // closed or a chunk fails.
  int WriteCustomPage(const CustomPage& page, int group, int groupCount);

 private:
  CCommandChannel& channel_;
  DeviceInfoRecord info_;
  int keyCount_ = 0;
  bool keyTableValid_ = false;
  KeyTable keyTable_{};
  KeyTable ledTable_{};
  KeyboardKeyMaps maps_;
  uint8_t activeSlot_ = 0;
};

}  // namespace whz
