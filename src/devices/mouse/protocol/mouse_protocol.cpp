/*
 * Carries out the mouse's configuration exchanges over its command channel. ReadDeviceState has to
 * succeed first: it stores the device information, the key count, the raw key table and the map
 * from logical keys to physical indexes, and WriteKeyTable later rewrites a copy of that stored
 * table. Settings are read and written one slot at a time. Macros and shoot patterns are packed
 * from the user folder's files into one event image, and its size is checked against a limit
 * before anything is written. Multi-step exchanges are wrapped in InSession, and each primitive in
 * Guarded.
 */
#include "devices/mouse/protocol/mouse_protocol.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "devices/engine/exchange.h"
#include "profile/json_access.h"
#include "profile/json_file.h"
#include "profile/macro_files.h"
#include "profile/folders.h"

namespace whz {
namespace {

namespace mm = mouse_memory;

constexpr uint8_t kMacroType = 0x70;
constexpr uint8_t kMacroRepeatType = 0x71;

int KeyCountOf(const DeviceInfoRecord& info) { return info.bytes[mm::kInfoKeyCountAt]; }

// A value that is not an array gives an empty record, and events that PackMacroEvent rejects are
// dropped, so a damaged file shortens a macro instead of failing the download.
event_image::Record PackEvents(const Json::Value& events) {
  event_image::Record record;
  if (!events.isArray()) return record;
  for (const Json::Value& event : events) {
    event_image::PackedEvent packed{};
    if (PackMacroEvent(event, packed)) record.push_back(packed);
  }
  return record;
}

// Events that do not fit: the excess in 4-byte events, plus one.
int Excess(size_t size, size_t limit) {
  // The +1 keeps the result at least 1 whenever size exceeds limit, so it can never be mistaken
  // for kDownloadDone: an excess of 10 bytes gives 10 / 4 + 1 = 3. The cap keeps the count a
  // positive int.
  return static_cast<int>(std::min<size_t>((size - limit) / event_image::kEventSize + 1, 0x7FFFFFFF));
}

}  // namespace

bool IsMacroFunction(const KeyFunction& f) {
  return f.type == kMacroType || f.type == kMacroRepeatType;
}

bool ResetStaleMacroBindings(std::vector<KeyAssignment>& keys, const std::string& userFolder) {
  CMacroStore macros(userFolder, kMacroListFile);
  macros.Load();
  const size_t count = macros.Entries().size();
  bool changed = false;
  for (KeyAssignment& key : keys) {
    // A binding is stale when its macro index p1 is at or past the list's length. With 3 macros, a
    // key on macro 3 gets its default index and function back, while keys that play no macro are
    // never touched.
    if (!IsMacroFunction(key.current) || key.current.p1 < count) continue;
    key.keyIndex = key.defaultKeyIndex;
    key.current = key.defaults;
    changed = true;
  }
  return changed;
}

template <class Primitive>
int MouseProtocol::Guarded(Primitive&& primitive) {
  return exchange::Guarded(channel_, std::forward<Primitive>(primitive));
}

template <class Body>
int MouseProtocol::InSession(Body&& body) {
  return exchange::InSession(channel_, std::forward<Body>(body));
}

int MouseProtocol::ReadDeviceState() {
  if (!channel_.IsOpen()) return 0;
  DeviceInfoRecord info;
  KeyTable table{};
  int keyCount = 0;
  // The table and key count are read into locals and committed only after the whole session
  // succeeds; info_, however, is updated as soon as the information read succeeds, even when the
  // table read fails later.
  const int result = InSession([&] {
    const int read = Guarded([&] { return channel_.ReadDeviceInfo(info); });
    if (read != frame::kOk) return read;
    info_ = info;
    keyCount = KeyCountOf(info);
    // The key count sets the block size for the table read; a count above kMaxKeys or a refused
    // size ends the session with kNoReply.
    if (keyCount > mm::kMaxKeys ||
        !channel_.SetBlockSize(static_cast<uint32_t>(keyCount) * mm::kKeyEntrySize)) {
      return frame::kNoReply;
    }
    return Guarded([&] { return channel_.ReadKeyTable(table.data()); });
  });
  // InSession returns 1 only when the session start, the body and the session end all succeeded.
  if (result != 1) return 0;
  keyCount_ = keyCount;
  keyTable_ = table;
  keyTableValid_ = true;
  keyMap_ = BuildKeyMap(keyTable_.data(), keyCount_);
  return 1;
}

MouseProtocol::KeyMap MouseProtocol::BuildKeyMap(const uint8_t* table, int keyCount) {
  KeyMap map = MakeEmptyMap();
  // The count is clamped so that a bad key count never makes the scan read past kMaxKeys entries.
  const int count = std::clamp(keyCount, 0, mm::kMaxKeys);
  for (size_t j = 0; j < mm::kLogicalKeys; ++j) {
    const mm::KeyEntry& wanted = mm::kDefaultFunctions[j];
    for (int k = 0; k < count; ++k) {
      const uint8_t* entry = table + static_cast<size_t>(k) * mm::kKeyEntrySize;
      // The first physical entry holding the 3-byte factory function wins: if keys 4 and 7 both
      // hold it, logical key j maps to 4.
      if (mm::KeyEntry{entry[0], entry[1], entry[2]} == wanted) {
        map[j] = k;
        break;
      }
    }
  }
  return map;
}

int MouseProtocol::ReadSettings(MouseSettingsReadout& out) {
  if (!channel_.IsOpen()) return 0;
  uint8_t slot = 0;
  // The active slot is read first, from one byte at offset 0. A slot at or past kSlotCount is
  // rejected before its block is read at slot x kSlotSize.
  if (Guarded([&] { return channel_.ReadSettings(&slot, 1, 0); }) != frame::kOk) return 0;
  if (slot >= mm::kSlotCount) return 0;
  MouseSettingsBlock raw{};
  const int read = Guarded(
      [&] { return channel_.ReadSettings(raw.data(), raw.size(), slot * mm::kSlotSize); });
  if (read != frame::kOk) return 0;
  raw[mm::kClearedOnReadAt] = 0;
  // The stored slot and out change only after both reads have succeeded.
  activeSlot_ = slot;
  out.activeSlot = slot;
  out.raw = raw;
  out.decoded = DecodeMouseSettings(raw);
  return 1;
}

int MouseProtocol::WriteSettings(const MouseSettingsBlock& block, int slot) {
  if (!channel_.IsOpen() || slot < 0 || slot >= static_cast<int>(mm::kSlotCount)) return 0;
  return InSession([&] {
    return Guarded([&] {
      // Only the first kWriteLength bytes are sent, at the slot's base offset slot x kSlotSize.
      return channel_.WriteSettings(block.data(), mm::kWriteLength,
                                    static_cast<uint32_t>(slot) * mm::kSlotSize);
    });
  });
}

int MouseProtocol::WriteKeyTable(const std::vector<KeyAssignment>& list, int page,
                                 bool skipMacroKeys) {
  if (!keyTableValid_ || !channel_.IsOpen() || page != 0) return 0;
  DeviceInfoRecord info;
  // The device information is read again before writing. If the key count differs from start-up,
  // the stored table and map would place functions at the wrong indexes, so the write is refused.
  if (Guarded([&] { return channel_.ReadDeviceInfo(info); }) != frame::kOk) return 0;
  if (KeyCountOf(info) != keyCount_) return 0;  // the table read at start-up no longer fits
  info_ = info;

  // The copy starts from the start-up table, so physical keys with no mapped logical key keep the
  // bytes they had; the part of the buffer past keyCount entries stays zero.
  KeyTable buffer{};
  std::copy_n(keyTable_.begin(), static_cast<size_t>(keyCount_) * mm::kKeyEntrySize,
              buffer.begin());
  for (size_t j = 0; j < mm::kLogicalKeys && j < list.size(); ++j) {
    const int k = keyMap_[j];
    const KeyFunction& f = list[j].current;
    // Logical keys with no physical index are skipped, and so, when skipMacroKeys is set, are
    // macro bindings, which keep the start-up table's bytes.
    if (k == kKeyNotMapped || (skipMacroKeys && IsMacroFunction(f))) continue;
    uint8_t* entry = buffer.data() + static_cast<size_t>(k) * mm::kKeyEntrySize;
    entry[0] = f.type;
    entry[1] = f.p1;
    entry[2] = f.p2;
  }
  // The block size has to match keyCount entries of the table before the write is sent.
  if (!channel_.SetBlockSize(static_cast<uint32_t>(keyCount_) * mm::kKeyEntrySize)) return 0;
  return InSession([&] { return Guarded([&] { return channel_.WriteKeyTable(buffer.data(), page); }); });
}

int MouseProtocol::DownloadMacros(const std::string& userFolder) {
  const std::vector<event_image::Record> records = ReadMacroRecords(userFolder);
  // An empty list returns kDownloadDone without reading device information or opening a session.
  if (records.empty()) return kDownloadDone;
  return Download(records, false);
}

int MouseProtocol::DownloadShootData(const std::string& userFolder) {
  // ReadShootRecords always returns one record per pattern, so the shoot image is always sent,
  // even when every pattern is empty.
  return Download(ReadShootRecords(userFolder), true);
}

int MouseProtocol::Download(const std::vector<event_image::Record>& records, bool shoot) {
  return DownloadEventImage(channel_, records, shoot);
}

int DownloadEventImage(CCommandChannel& channel, const std::vector<event_image::Record>& records,
                       bool shoot) {
  if (!channel.IsOpen()) return kDownloadFailed;
  size_t limit = event_image::kMaxImageSize;
  if (!shoot) {
    DeviceInfoRecord info;
    if (exchange::Guarded(channel, [&] { return channel.ReadDeviceInfo(info); }) != frame::kOk) {
      return kDownloadFailed;
    }
    // The macro capacity is the device's unit count times the unit size, and never more than the
    // image format's maximum.
    limit = std::min<size_t>(limit, info.bytes[mm::kInfoMacroUnitsAt] * size_t{mm::kMacroUnitSize});
  }
  const size_t size = event_image::ImageSize(records);
  // The size is checked before the image is built, so an image that is too large sends nothing.
  if (size > limit) return Excess(size, limit);
  const std::vector<uint8_t> image = event_image::Build(records);
  const int sent = exchange::InSession(channel, [&] {
    return exchange::Guarded(channel, [&] {
      return shoot ? channel.WriteShootMemory(image.data(), image.size())
                   : channel.WriteMacroMemory(image.data(), image.size());
    });
  });
  return sent == 1 ? kDownloadDone : kDownloadFailed;
}

std::vector<event_image::Record> ReadMacroRecords(const std::string& userFolder) {
  CMacroStore store(userFolder, kMacroListFile);
  store.Load();
  std::vector<event_image::Record> records;
  // Each file is read once, however often a damaged list names its Guid.
  std::map<std::string, size_t> firstOfGuid;
  // One record is pushed per entry, so records[i] lines up with list entry i, and the first index
  // of a guid is also the index of its record; a repeated guid copies that record instead of
  // reading the file again.
  for (size_t i = 0; i < store.Entries().size(); ++i) {
    const std::string& guid = store.Entries()[i].guid;
    const auto [seen, added] = firstOfGuid.emplace(guid, i);
    records.push_back(added ? PackEvents(store.ReadEvents(static_cast<int>(i))) : records[seen->second]);
  }
  return records;
}

std::vector<event_image::Record> ReadShootRecords(const std::string& userFolder) {
  std::vector<event_image::Record> records;
  for (int p = 0; p < kShootPatterns; ++p) {
    const Json::Value document = ReadJsonFile(userFolder + ShootFileName(p));
    // Member's result goes through PackEvents, so a missing or broken file gives an empty record
    // and every pattern keeps its place in the list.
    records.push_back(PackEvents(Member(document, "Events")));
  }
  return records;
}

}  // namespace whz
