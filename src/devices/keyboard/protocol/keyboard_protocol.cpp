/*
 * KeyboardProtocol's reads and writes over its command channel. ReadDeviceState reads device info,
 * the key table and the light table in one session. Only when all succeed does it store them and
 * build the key maps. WriteKeyTable needs that stored state and rechecks the key count before
 * merging assignments into a copy of the stored table. Settings live in slots of kSlotSize bytes,
 * with the active slot number read from offset 0.
 */
#include "devices/keyboard/protocol/keyboard_protocol.h"

#include <algorithm>

#include "devices/engine/exchange.h"
#include "devices/mouse/protocol/mouse_protocol.h"

namespace whz {
namespace {

namespace km = keyboard_memory;
using exchange::InSession;

int KeyCountOf(const DeviceInfoRecord& info) { return info.bytes[km::kInfoKeyCountAt]; }

// The block size must match keyCount entries before the key table is read or written.
bool SetTableSize(CCommandChannel& channel, int keyCount) {
  return channel.SetBlockSize(static_cast<uint32_t>(keyCount) * km::kKeyEntrySize);
}

}  // namespace

int KeyboardProtocol::ReadDeviceState() {
  if (!channel_.IsOpen()) return 0;
  DeviceInfoRecord info;
  KeyTable keys{};
  KeyTable leds{};
  int keyCount = 0;
  const int result = InSession(channel_, [&] {
    const int read = channel_.ReadDeviceInfo(info);
    if (read != frame::kOk) return read;
    keyCount = KeyCountOf(info);
    // A key count above kMaxKeys or a rejected block size ends the session as kNoReply.
    if (keyCount > km::kMaxKeys || !SetTableSize(channel_, keyCount)) return frame::kNoReply;
    const int keyRead = channel_.ReadKeyTable(keys.data());
    if (keyRead != frame::kOk) return keyRead;
    return channel_.ReadLightTable(leds.data());
  });
  // On any failure the previously stored info, tables and maps stay as they were.
  if (result != 1) return 0;
  info_ = info;
  keyCount_ = keyCount;
  keyTable_ = keys;
  ledTable_ = leds;
  keyTableValid_ = true;
  maps_ = BuildKeyMaps(keyTable_.data(), ledTable_.data(), keyCount_);
  return 1;
}

int KeyboardProtocol::ReadSettings(KeyboardSettingsReadout& out) {
  if (!channel_.IsOpen()) return 0;
  uint8_t slot = 0;
  if (channel_.ReadSettings(&slot, 1, 0) != frame::kOk || slot >= km::kSlotCount) return 0;
  KeyboardSettingsBlock raw{};
  if (channel_.ReadSettings(raw.data(), raw.size(), slot * km::kSlotSize) != frame::kOk) return 0;
  // This byte is zeroed in the copy before it is returned and decoded.
  raw[km::kClearedOnReadAt] = 0;
  activeSlot_ = slot;
  out.activeSlot = slot;
  out.raw = raw;
  out.decoded = DecodeKeyboardSettings(raw);
  return 1;
}

int KeyboardProtocol::WriteSettings(const KeyboardSettingsBlock& block, int slot) {
  if (!channel_.IsOpen() || slot < 0 || slot >= static_cast<int>(km::kSlotCount)) return 0;
  return InSession(channel_, [&] {
    return channel_.WriteSettings(block.data(), block.size(),
                                  static_cast<uint32_t>(slot) * km::kSlotSize);
  });
}

int KeyboardProtocol::WriteKeyTable(const std::vector<KeyAssignment>& list, int page) {
  if (!keyTableValid_ || !channel_.IsOpen() || page != 0) return 0;
  DeviceInfoRecord info;
  // Device info is reread so that a key count changed since ReadDeviceState refuses the write.
  if (channel_.ReadDeviceInfo(info) != frame::kOk) return 0;
  if (KeyCountOf(info) != keyCount_) return 0;  // the table read at start-up no longer fits
  info_ = info;

  KeyTable buffer{};
  std::copy_n(keyTable_.begin(), static_cast<size_t>(keyCount_) * km::kKeyEntrySize,
              buffer.begin());
  // Index j is the logical key; keyMap gives its table entry. Only bytes 0–2 of that entry change,
  // and unmapped keys keep their stored entries.
  for (size_t j = 0; j < km::kLogicalKeys && j < list.size(); ++j) {
    const uint8_t k = maps_.keyMap[j];
    if (k == km::kNoLed) continue;
    const KeyFunction& f = list[j].current;
    uint8_t* entry = buffer.data() + size_t{k} * km::kKeyEntrySize;
    entry[0] = f.type;
    entry[1] = f.p1;
    entry[2] = f.p2;
  }
  if (!SetTableSize(channel_, keyCount_)) return 0;
  if (InSession(channel_, [&] { return channel_.WriteKeyTable(buffer.data(), page); }) != 1) {
    return 0;
  }
  keyTable_ = buffer;  // what the keyboard holds now
  return 1;
}

int KeyboardProtocol::DownloadMacros(const std::string& userFolder) {
  const std::vector<event_image::Record> records = ReadMacroRecords(userFolder);
  // With no macro records nothing is sent and the download counts as done.
  if (records.empty()) return kDownloadDone;
  return DownloadEventImage(channel_, records, false);
}

int KeyboardProtocol::WriteCustomPage(const CustomPage& page, int group, int groupCount) {
  if (!IsCustomGroup(group, groupCount) || !channel_.IsOpen()) return 0;
  const int sent = channel_.WriteKeyLightBlock(page.data(), page.size(),
                                               static_cast<uint32_t>(group), km::kLightPageSize);
  return sent == frame::kOk ? 1 : 0;
}

}  // namespace whz
