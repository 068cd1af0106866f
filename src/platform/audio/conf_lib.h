#pragma once
// The program's side of the audio library: SDK/libosConfLib.so loaded at run time by absolute
// path. When the file, any entry point or the library's start is missing, the library counts
// as absent and every call answers "failed" without reaching it, so the headset works on
// without audio effects.
//
// Threads: the UI thread; each call waits at most for one bounded answer of the sound server.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/osconf_abi.h"

namespace whz::audio {

inline constexpr const char* kConfLibFile = "libosConfLib.so";

// The library's path: in $WHZ04_SDK_DIR when set (tests), else SDK/ beside the executable
// (build tree), else the private library folder
// found relative to the executable, else the one the program was installed to.
std::string ConfLibPath();

enum class ConfLibLoad { kLoaded, kNoFile, kMissingEntryPoint, kInitFailed };

// The headset's playback and capture endpoints; type 0 = none.
struct AudioEndpoints {
  AudioEndpoint playback{};
  AudioEndpoint capture{};
};

// Playback: the first present endpoint of type 1, else 12, else 7, else 4. Capture: the first
// endpoint of type 2. None (type 0) when nothing fits.
AudioEndpoint SelectPlayback(const std::vector<AudioEndpoint>& endpoints);
AudioEndpoint SelectCapture(const std::vector<AudioEndpoint>& endpoints);

// "GetSupportFeature" text: seven or more comma-separated numbers; items 0 (the feature
// word), 4 and 6 are kept. nullopt for anything else.
struct SupportFeature {
  uint32_t word = 0;
  uint32_t item4 = 0;
  uint32_t item6 = 0;
};
std::optional<SupportFeature> ParseSupportFeature(std::string_view text);

// A number read from the library: decimal (or 0x hex), surrounding blanks allowed.
std::optional<double> ParseNumber(std::string_view text);

class ConfLib {
 public:
  ConfLib() = default;
  ~ConfLib();
  ConfLib(const ConfLib&) = delete;
  ConfLib& operator=(const ConfLib&) = delete;

  // Loads the library at path and starts it (ConfLibInit).
  ConfLibLoad Load(const std::string& path);
  // ConfLibUnInit and unload; the library removes what it put into the sound server.
  void Unload();
  bool Loaded() const { return handle_ != nullptr; }

  // CreateDeviceList, then the endpoints selected from both flows.
  AudioEndpoints FindEndpoints();

  // Reads: the value as text (nullopt on failure or for an endpoint of type 0).
  std::optional<std::string> Read(const AudioEndpoint& endpoint, std::string_view name,
                                  std::optional<int32_t> channel = std::nullopt);
  std::optional<double> ReadNumber(const AudioEndpoint& endpoint, std::string_view name,
                                   std::optional<int32_t> channel = std::nullopt);
  bool WriteInt(const AudioEndpoint& endpoint, std::string_view name, int32_t value,
                std::optional<int32_t> channel = std::nullopt);
  bool WriteFloat(const AudioEndpoint& endpoint, std::string_view name, float value,
                  std::optional<int32_t> channel = std::nullopt);

 private:
  int Control(const AudioEndpoint& endpoint, std::string_view name, const void* value, size_t size,
              std::optional<int32_t> channel, int set, std::u16string* text);
  std::vector<AudioEndpoint> List(int flow);

  void* handle_ = nullptr;
  OsConfLibInitFn init_ = nullptr;
  OsConfLibUnInitFn unInit_ = nullptr;
  OsConfCreateDeviceListFn createDeviceList_ = nullptr;
  OsConfGetDeviceCountFn getDeviceCount_ = nullptr;
  OsConfGetDeviceByIdFn getDeviceById_ = nullptr;
  OsConfPropertyControlFn propertyControl_ = nullptr;
};

}  // namespace whz::audio
