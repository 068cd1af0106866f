/*
 * Keeps selected simulated memory regions across runs in a binary file: a magic line, then for
 * each kept region in fixed order, one region byte, a little-endian 32-bit size and the raw bytes.
 * KeepSimMemory loads the file named after the device serial, then saves it after every EndSession
 * frame.
 */
#include "sim/sim_memory_file.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "common/log.h"
#include "profile/json_file.h"

namespace whz {
namespace {

constexpr char kMagic[] = "WHZ04-SIM-MEMORY-1\n";
constexpr size_t kMagicSize = sizeof(kMagic) - 1;
constexpr MemoryRegion kKeptRegions[] = {MemoryRegion::Settings, MemoryRegion::KeyTable,
                                         MemoryRegion::KeyLight, MemoryRegion::Macro,
                                         MemoryRegion::Shoot};

// Little-endian: 0x120 is written as 20 01 00 00.
void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

uint32_t GetU32(const std::string& in, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(in[at + i])) << (8 * i);
  return v;
}

}  // namespace

// Regions are written in kKeptRegions order, which LoadSimMemory requires. error is set only when
// the write fails and a pointer was given.
bool SaveSimMemory(const SimFirmware& firmware, const std::string& path, std::string* error) {
  std::string out(kMagic, kMagicSize);
  for (MemoryRegion region : kKeptRegions) {
    const std::vector<uint8_t>& memory = firmware.Memory(region);
    out.push_back(static_cast<char>(region));
    PutU32(out, static_cast<uint32_t>(memory.size()));
    out.append(memory.begin(), memory.end());
  }
  if (!WriteFileAtomic(path, out)) {
    if (error != nullptr) *error = "cannot write " + path;
    return false;
  }
  return true;
}

// A missing file, wrong magic, out-of-order region, size different from the current region, or
// truncated data returns false with memory unchanged. Bytes after the last region are ignored.
bool LoadSimMemory(SimFirmware& firmware, const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  const std::string in((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (in.compare(0, kMagicSize, kMagic, kMagicSize) != 0) return false;
  // Check the whole file before changing anything: a stale layout keeps the factory memory.
  std::vector<std::pair<MemoryRegion, size_t>> found;
  size_t at = kMagicSize;
  for (MemoryRegion region : kKeptRegions) {
    // Each region header is 5 bytes: the region byte, then the 4-byte size.
    if (in.size() < at + 5 || static_cast<MemoryRegion>(in[at]) != region) return false;
    const uint32_t size = GetU32(in, at + 1);
    if (size != firmware.Memory(region).size() || in.size() < at + 5 + size) return false;
    found.emplace_back(region, at + 5);
    at += 5 + size;
  }
  for (const auto& [region, from] : found) {
    std::vector<uint8_t>& memory = firmware.Memory(region);
    std::copy_n(in.begin() + static_cast<std::ptrdiff_t>(from), memory.size(), memory.begin());
  }
  return true;
}

// The folder is prepended as given, so it needs its own trailing separator. The load result is
// ignored. The observer captures device by reference, so the device must outlive it.
void KeepSimMemory(SimDevice& device, const std::string& folder) {
  const std::string path = folder + device.Serial() + ".mem";
  device.WithFirmware([&](SimFirmware& firmware) { return LoadSimMemory(firmware, path); });
  device.SetFrameObserver([&device, path](const SimFrameRecord& record) {
    // Only EndSession triggers a save, and save failures are only logged.
    if (record.command != frame::kEndSession) return;
    std::string error;
    if (!device.WithFirmware([&](SimFirmware& f) { return SaveSimMemory(f, path, &error); })) {
      DebugLog("demo device %s: %s", device.Serial().c_str(), error.c_str());
    }
  });
}

}  // namespace whz
