#pragma once
// Helpers shared by the fuzz targets: a reader that cuts the fuzzer's bytes into pieces, a
// private scratch folder for the loaders that read files, and a scripted HID back end whose
// report descriptor and input reports come from the fuzzer.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "hid/hid_backend.h"

// The entry point every target defines (libFuzzer's name; the replay runner calls it too).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace whz::fuzz {

// Takes pieces from the front of the input; an exhausted reader yields zeros and empty pieces.
class InputReader {
 public:
  InputReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool Empty() const { return pos_ >= size_; }
  size_t Remaining() const { return size_ - pos_; }
  uint8_t Byte();
  uint16_t Word();  // little-endian
  // Up to count bytes.
  std::vector<uint8_t> Bytes(size_t count);
  // A piece whose length is given by the next byte (up to 255 bytes).
  std::vector<uint8_t> ShortPiece() { return Bytes(Byte()); }
  std::vector<uint8_t> Rest() { return Bytes(Remaining()); }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// Cuts the input at the separator line "\n#--\n": the JSON targets take several files from
// one input. Missing parts are empty.
std::vector<std::string_view> SplitParts(const uint8_t* data, size_t size, size_t parts);

// A private folder under /dev/shm (or TMPDIR), emptied by Reset() before each input and
// removed at exit.
class ScratchFolder {
 public:
  static ScratchFolder& Get();
  const std::string& Path() const { return path_; }  // ends in '/'
  std::string File(std::string_view name) const { return path_ + std::string(name); }
  void Reset();  // removes everything inside
  void Write(std::string_view name, std::string_view bytes) const;
  // Total bytes of the files inside and how many there are.
  size_t TotalBytes(size_t* files = nullptr) const;

 private:
  ScratchFolder();
  std::string path_;
};

// A HID back end with one path; opening it gives a connection with the configured descriptor,
// attributes and collection, whose input reports come from the reply function.
class ScriptedBackend : public HidBackend {
 public:
  // Fills buf (len bytes of room) with the next input report, given the last output report
  // written; returns the bytes filled, 0 for "nothing in time", -1 for "device gone".
  using ReplyFn = std::function<int(const std::vector<uint8_t>& lastWrite, uint8_t* buf, size_t len)>;

  // Installs the back end as the only one, once per process.
  static ScriptedBackend& Install();

  void Configure(std::string path, std::vector<uint8_t> descriptor, int collection,
                 HidAttributes attributes, ReplyFn reply);

  bool Enumerate(std::vector<std::string>& paths) override;
  bool Owns(const std::string& path) const override;
  std::unique_ptr<HidConnection> Open(const std::string& path, bool forRead, bool forWrite,
                                      std::string* why) override;

 private:
  std::string path_;
  std::vector<uint8_t> descriptor_;
  int collection_ = 0;
  HidAttributes attributes_;
  ReplyFn reply_;
};

}  // namespace whz::fuzz

namespace whz {
class CCommandChannel;
}

namespace whz::fuzz {

// Which simulated model's interface a device target speaks through.
enum class SimKind { Keyboard, Mouse, MousePad, Headset };
SimKind PickSimKind(uint8_t byte);

// Opens channel on the command collection (events: false) or the event collection (true) of
// the model's real report descriptor, served by the scripted back end. The replies to the
// channel's requests are taken from reader: each reply starts with a control byte (bit 7:
// answer the request's report ID and command; bit 6: a short reply; bits 0..5: how many
// payload bytes follow), then those bytes. An exhausted reader gives no reply. False when the
// model has no such collection.
bool OpenScriptedChannel(CCommandChannel& channel, SimKind kind, bool events, InputReader& reader);

}  // namespace whz::fuzz

namespace whz::fuzz {

// A factory file of resources/DefaultData of the source tree ("mouse.Json", "Language.config").
std::string FactoryFile(std::string_view name);
std::string FactoryFolder();  // ends in '/'

}  // namespace whz::fuzz
