/*
 * Implements the fuzz helpers declared alongside it: byte reader, input splitter, scratch folder,
 * scripted HID back end and the opener that wires a simulated model to it. OpenScriptedChannel
 * picks the model's first interface with the wanted collection and configures the single
 * process-wide ScriptedBackend with that descriptor. It gives the back end a reply lambda that
 * holds the caller's InputReader by reference, so the reader must outlive every use of the
 * channel. Each Read on the opened connection then calls ScriptedReply with the last report
 * written, which drains further bytes from the same reader.
 */
#include "fuzz_support.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "hid/command_channel.h"
#include "sim/sim_devices.h"

namespace whz::fuzz {

uint8_t InputReader::Byte() { return pos_ < size_ ? data_[pos_++] : 0; }

// The low byte is read in its own statement so that it is taken first. The two operands of one `|`
// expression would be unsequenced. Bytes 0x34 then 0x12 give 0x1234, and a missing byte counts as
// 0.
uint16_t InputReader::Word() {
  const uint8_t low = Byte();
  return static_cast<uint16_t>(low | (Byte() << 8));
}

// Clamps to what is left, so asking past the end returns a shorter vector and leaves the reader
// empty.
std::vector<uint8_t> InputReader::Bytes(size_t count) {
  const size_t take = std::min(count, Remaining());
  std::vector<uint8_t> out(data_ + pos_, data_ + pos_ + take);
  pos_ += take;
  return out;
}

// Cuts at most parts-1 times, so the last part keeps any further separators. The resize pads with
// empty views. For example, "a\n#--\nb" with parts 3 yields "a", "b" and "".
std::vector<std::string_view> SplitParts(const uint8_t* data, size_t size, size_t parts) {
  constexpr std::string_view kSeparator = "\n#--\n";
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> out;
  while (out.size() + 1 < parts) {
    const size_t at = text.find(kSeparator);
    if (at == std::string_view::npos) break;
    out.push_back(text.substr(0, at));
    text.remove_prefix(at + kSeparator.size());
  }
  out.push_back(text);
  out.resize(parts);
  return out;
}

ScratchFolder& ScratchFolder::Get() {
  static ScratchFolder folder;
  return folder;
}

ScratchFolder::ScratchFolder() {
  namespace fs = std::filesystem;
  const char* tmp = std::getenv("TMPDIR");
  // Prefers /dev/shm whenever it exists, then a non-empty TMPDIR, then /tmp.
  const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm")
                        : tmp != nullptr && *tmp != '\0' ? fs::path(tmp) : fs::path("/tmp");
  std::string templ = (base / "whz04-fuzz-XXXXXX").string();
  if (::mkdtemp(templ.data()) == nullptr) std::abort();
  path_ = templ + "/";
  // A captureless lambda is needed for atexit, so the path is kept in a static. Get builds the
  // folder only once, so this runs once.
  static const std::string removeAtExit = path_;
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(removeAtExit, ignored);
  });
}

void ScratchFolder::Reset() {
  std::error_code ignored;
  // Only the contents go; the folder itself stays for the next input.
  for (const auto& entry : std::filesystem::directory_iterator(path_, ignored))
    std::filesystem::remove_all(entry.path(), ignored);
}

void ScratchFolder::Write(std::string_view name, std::string_view bytes) const {
  std::ofstream out(File(name), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

size_t ScratchFolder::TotalBytes(size_t* files) const {
  size_t total = 0, count = 0;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
    if (!entry.is_regular_file(ignored)) continue;
    total += static_cast<size_t>(entry.file_size(ignored));
    ++count;
  }
  if (files != nullptr) *files = count;
  return total;
}

namespace {

class ScriptedConnection : public HidConnection {
 public:
  ScriptedConnection(std::vector<uint8_t> descriptor, int collection, HidAttributes attributes,
                     ScriptedBackend::ReplyFn reply)
      : descriptor_(std::move(descriptor)), collection_(collection), attributes_(attributes),
        reply_(std::move(reply)) {}

  const HidAttributes& Attributes() const override { return attributes_; }
  const std::vector<uint8_t>& ReportDescriptor() const override { return descriptor_; }
  int CollectionIndex() const override { return collection_; }
  // Without a reply function every read reports 0, meaning nothing arrived in time.
  int Read(uint8_t* buf, size_t len, uint32_t) override {
    return reply_ ? reply_(lastWrite_, buf, len) : 0;
  }
  int Write(const uint8_t* buf, size_t len, uint32_t) override {
    lastWrite_.assign(buf, buf + len);
    return static_cast<int>(len);
  }
  void Abort() override {}
  void Flush() override {}

 private:
  std::vector<uint8_t> descriptor_;
  int collection_;
  HidAttributes attributes_;
  ScriptedBackend::ReplyFn reply_;
  std::vector<uint8_t> lastWrite_;
};

}  // namespace

ScriptedBackend& ScriptedBackend::Install() {
  // The static initializer installs the back end once per process. Later calls return the same
  // object, and Configure just replaces its single path.
  static std::shared_ptr<ScriptedBackend> backend = [] {
    auto b = std::make_shared<ScriptedBackend>();
    SetHidBackends({b});
    return b;
  }();
  return *backend;
}

void ScriptedBackend::Configure(std::string path, std::vector<uint8_t> descriptor, int collection,
                                HidAttributes attributes, ReplyFn reply) {
  path_ = std::move(path);
  descriptor_ = std::move(descriptor);
  collection_ = collection;
  attributes_ = attributes;
  reply_ = std::move(reply);
}

bool ScriptedBackend::Enumerate(std::vector<std::string>& paths) {
  paths.push_back(path_);
  return true;
}

bool ScriptedBackend::Owns(const std::string& path) const { return path == path_; }

std::unique_ptr<HidConnection> ScriptedBackend::Open(const std::string& path, bool, bool,
                                                     std::string* why) {
  if (path != path_) {
    if (why != nullptr) *why = "no such path";
    return nullptr;
  }
  // The connection receives copies of the configuration as it stands now. A later Configure does
  // not change a connection that is already open.
  return std::make_unique<ScriptedConnection>(descriptor_, collection_, attributes_, reply_);
}

}  // namespace whz::fuzz


namespace whz::fuzz {

SimKind PickSimKind(uint8_t byte) { return static_cast<SimKind>(byte % 4); }

namespace {

SimDeviceModel ModelOf(SimKind kind) {
  switch (kind) {
    case SimKind::Keyboard: return KeyboardModel();
    case SimKind::Mouse: return MouseModel();
    case SimKind::MousePad: return MousePadModel();
    case SimKind::Headset: return HeadsetModel();
  }
  // Reached only for a value outside the four enumerators.
  return KeyboardModel();
}

// Worked example with control 0xC3, a 64-byte last write and len 64. Bit 7 copies 7 header bytes,
// the 3 payload bytes land at 7..9, and bit 6 cuts the count to 10. Without bit 6 all 64 bytes are
// returned, zero-filled after the payload.
int ScriptedReply(InputReader& reader, const std::vector<uint8_t>& lastWrite, uint8_t* buf,
                  size_t len) {
  if (reader.Empty() || len == 0) return 0;
  const uint8_t control = reader.Byte();
  const std::vector<uint8_t> payload = reader.Bytes(control & 0x3F);
  std::vector<uint8_t> reply(std::max<size_t>(len, 1), 0);
  size_t at = 0;
  if ((control & 0x80) != 0) {
    // Echo the request's header (report ID, checksum, command, length, offset): a reply the
    // channel takes for the answer; the payload then starts at the status byte.
    const size_t header = std::min<size_t>({lastWrite.size(), reply.size(), 7});
    std::copy_n(lastWrite.begin(), header, reply.begin());
    at = header;
  }
  // Payload bytes that would run past len are dropped.
  for (size_t i = 0; i < payload.size() && at + i < reply.size(); ++i) reply[at + i] = payload[i];
  const size_t count = (control & 0x40) != 0 ? std::min(reply.size(), at + payload.size()) : len;
  std::copy_n(reply.begin(), count, buf);
  return static_cast<int>(count);
}

}  // namespace

bool OpenScriptedChannel(CCommandChannel& channel, SimKind kind, bool events, InputReader& reader) {
  const SimDeviceModel model = ModelOf(kind);
  // Only the first interface that has the requested collection is tried. The function returns
  // right after opening it, whether or not that succeeds.
  for (const SimInterface& iface : model.interfaces) {
    const int collection = events ? iface.eventCollection : iface.commandCollection;
    if (collection < 0) continue;
    char path[64];
    // Collection indexes start at 0 while the path numbers start at 1, so collection 2 becomes
    // "col03".
    std::snprintf(path, sizeof path, "fuzz:vid_%04x&pid_%04x&mi_%02x&col%02x",
                  model.attributes.vendorId, model.attributes.productId, iface.number,
                  collection + 1);
    ScriptedBackend::Install().Configure(
        path, iface.descriptor, collection, model.attributes,
        [&reader](const std::vector<uint8_t>& lastWrite, uint8_t* buf, size_t len) {
          return ScriptedReply(reader, lastWrite, buf, len);
        });
    return channel.OpenInterface(path, false);
  }
  return false;
}

}  // namespace whz::fuzz

namespace whz::fuzz {

std::string FactoryFolder() { return std::string(WHZ04_SOURCE_DIR) + "/resources/DefaultData/"; }
std::string FactoryFile(std::string_view name) { return FactoryFolder() + std::string(name); }

}  // namespace whz::fuzz
