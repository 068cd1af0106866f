/*
 * Loads a shared library with the osConf interface at run time and wraps its calls. ConfLibPath
 * chooses the file. ConfLib::Load opens it, checks every entry point and runs its init.
 * FindEndpoints refreshes the device list and picks one playback and one capture endpoint. Read,
 * ReadNumber, WriteInt and WriteFloat pass a named property through Control to PropertyControl
 * using fixed-size buffers. A non-null handle_ means loaded and initialised; Unload and the
 * destructor call ConfLibUnInit before closing.
 */
#include "platform/audio/conf_lib.h"

#include <dlfcn.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "profile/folders.h"

namespace whz::audio {
namespace {

// Every entry point of the interface; the library counts as absent without any of them.
constexpr const char* kEntryPoints[] = {
    "ConfLibInit", "GetDeviceById", "PropertyControl", "RegisterCallbackFunction", "GetDeviceCount",
    "CreateDeviceList", "ConfLibUnInit", "ShowAsioPanel", "PlayTestSound", "StopTestSound",
    "CloseTestSound"};

// Playback endpoint types in order of preference; the first type with an endpoint in state 1 wins.
constexpr uint32_t kPlaybackOrder[] = {1, 12, 7, 4};

template <typename Fn>
Fn Symbol(void* handle, const char* name) {
  return reinterpret_cast<Fn>(dlsym(handle, name));
}

}  // namespace

std::string ConfLibPath() {
  // The environment variable comes first. Next come "SDK/" beside the executable and the
  // build-configured folder relative to it. Last is the install folder, which is returned even if
  // the file is absent there.
  if (const char* dir = std::getenv("WHZ04_SDK_DIR"); dir && *dir) return std::string(dir) + "/" + kConfLibFile;
  const std::string exe = ExecutableFolder();
  std::error_code error;
  for (const std::string& folder : {exe.empty() ? std::string() : exe + "SDK/",
                                    exe.empty() ? std::string() : exe + WHZ04_SDKDIR_FROM_BINDIR "/"}) {
    if (!folder.empty() && std::filesystem::exists(folder + kConfLibFile, error)) return folder + kConfLibFile;
  }
  return std::string(WHZ04_INSTALL_SDKDIR "/") + kConfLibFile;
}

AudioEndpoint SelectPlayback(const std::vector<AudioEndpoint>& endpoints) {
  for (uint32_t type : kPlaybackOrder) {
    for (const AudioEndpoint& e : endpoints) if (e.type == type && e.state == 1) return e;
  }
  // A value-initialised endpoint has type 0, which Control rejects.
  return AudioEndpoint{};
}

AudioEndpoint SelectCapture(const std::vector<AudioEndpoint>& endpoints) {
  for (const AudioEndpoint& e : endpoints) if (e.type == 2) return e;
  return AudioEndpoint{};
}

std::optional<double> ParseNumber(std::string_view text) {
  std::string s(text);
  const auto first = s.find_first_not_of(" \t");
  const auto last = s.find_last_not_of(" \t");
  if (first == std::string::npos) return std::nullopt;
  s = s.substr(first, last - first + 1);
  char* end = nullptr;
  errno = 0;
  const bool hex = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
  const double value = hex ? static_cast<double>(std::strtoull(s.c_str() + 2, &end, 16))
                           : std::strtod(s.c_str(), &end);
  if (errno || !end || *end || end == s.c_str() + (hex ? 2 : 0) || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<SupportFeature> ParseSupportFeature(std::string_view text) {
  std::vector<uint32_t> items;
  size_t start = 0;
  // Because of <=, a trailing comma yields an empty item, which fails. Example:
  // "131072,0,0,0,6,0,0" gives {131072, 6, 0}; items after the seventh are parsed but ignored.
  while (start <= text.size()) {
    const size_t comma = std::min(text.find(',', start), text.size());
    const auto n = ParseNumber(text.substr(start, comma - start));
    if (!n || *n < 0 || *n > 0xFFFFFFFFu) return std::nullopt;
    items.push_back(static_cast<uint32_t>(*n));
    start = comma + 1;
  }
  if (items.size() < 7) return std::nullopt;
  return SupportFeature{items[0], items[4], items[6]};
}

ConfLib::~ConfLib() { Unload(); }

ConfLibLoad ConfLib::Load(const std::string& path) {
  Unload();
  // Any library loaded before is unloaded first; RTLD_LOCAL keeps its symbols out of the global
  // namespace.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return ConfLibLoad::kNoFile;
  for (const char* name : kEntryPoints) {
    if (!dlsym(handle, name)) {
      dlclose(handle);
      return ConfLibLoad::kMissingEntryPoint;
    }
  }
  init_ = Symbol<OsConfLibInitFn>(handle, "ConfLibInit");
  unInit_ = Symbol<OsConfLibUnInitFn>(handle, "ConfLibUnInit");
  createDeviceList_ = Symbol<OsConfCreateDeviceListFn>(handle, "CreateDeviceList");
  getDeviceCount_ = Symbol<OsConfGetDeviceCountFn>(handle, "GetDeviceCount");
  getDeviceById_ = Symbol<OsConfGetDeviceByIdFn>(handle, "GetDeviceById");
  propertyControl_ = Symbol<OsConfPropertyControlFn>(handle, "PropertyControl");
  // A library that failed to start is not called further.
  if (init_() != 0) {
    unInit_();
    dlclose(handle);
    return ConfLibLoad::kInitFailed;
  }
  handle_ = handle;
  return ConfLibLoad::kLoaded;
}

void ConfLib::Unload() {
  if (!handle_) return;
  unInit_();
  dlclose(handle_);
  handle_ = nullptr;
}

std::vector<AudioEndpoint> ConfLib::List(int flow) {
  std::vector<AudioEndpoint> out;
  unsigned count = 0;
  if (getDeviceCount_(flow, &count) != 0) return out;
  // Lists at most 64 endpoints and skips ids whose lookup fails.
  for (unsigned i = 0; i < count && i < 64; ++i) {
    AudioEndpoint e{};
    if (getDeviceById_(flow, i, &e) == 0) out.push_back(e);
  }
  return out;
}

AudioEndpoints ConfLib::FindEndpoints() {
  if (!handle_) return {};
  // The device list is refreshed before every query; its result is not checked.
  createDeviceList_();
  return AudioEndpoints{SelectPlayback(List(kOsConfFlowPlayback)), SelectCapture(List(kOsConfFlowCapture))};
}

int ConfLib::Control(const AudioEndpoint& endpoint, std::string_view name, const void* value, size_t size,
                     std::optional<int32_t> channel, int set, std::u16string* text) {
  if (!handle_ || endpoint.type == 0) return -1;
  alignas(8) std::array<unsigned char, OSCONF_BUFFER_BYTES> valueBuffer{};
  alignas(8) std::array<unsigned char, OSCONF_BUFFER_BYTES> paramBuffer{};
  // size must not exceed OSCONF_BUFFER_BYTES. Both buffers start zeroed, and the channel pointer
  // is passed only when a channel is given.
  if (value) std::memcpy(valueBuffer.data(), value, size);
  if (channel) std::memcpy(paramBuffer.data(), &*channel, sizeof *channel);
  // Each byte is widened on its own, so only ASCII names map to the right UTF-16 text.
  std::u16string wide(name.begin(), name.end());
  void* valuePointer = valueBuffer.data();
  void* paramPointer = paramBuffer.data();
  const int result = propertyControl_(endpoint, wide.c_str(), &valuePointer, channel ? &paramPointer : nullptr, set);
  if (result == 0 && text) {
    // The text ends at the buffer's end at the latest, whatever the library wrote.
    valueBuffer[OSCONF_BUFFER_BYTES - 2] = valueBuffer[OSCONF_BUFFER_BYTES - 1] = 0;
    std::u16string read(OSCONF_BUFFER_BYTES / 2, u'\0');
    std::memcpy(read.data(), valueBuffer.data(), OSCONF_BUFFER_BYTES);
    // The answer is read back as UTF-16 up to the first zero.
    read.resize(read.find(u'\0'));
    *text = read;
  }
  return result;
}

std::optional<std::string> ConfLib::Read(const AudioEndpoint& endpoint, std::string_view name,
                                         std::optional<int32_t> channel) {
  std::u16string text;
  if (Control(endpoint, name, nullptr, 0, channel, 0, &text) != 0) return std::nullopt;
  std::string narrow;
  // Characters outside ASCII become '?'.
  for (char16_t c : text) narrow.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return narrow;
}

std::optional<double> ConfLib::ReadNumber(const AudioEndpoint& endpoint, std::string_view name,
                                          std::optional<int32_t> channel) {
  const auto text = Read(endpoint, name, channel);
  return text ? ParseNumber(*text) : std::nullopt;
}

bool ConfLib::WriteInt(const AudioEndpoint& endpoint, std::string_view name, int32_t value,
                       std::optional<int32_t> channel) {
  // set 1 marks a write; the value goes as its 4 bytes.
  return Control(endpoint, name, &value, sizeof value, channel, 1, nullptr) == 0;
}

bool ConfLib::WriteFloat(const AudioEndpoint& endpoint, std::string_view name, float value,
                         std::optional<int32_t> channel) {
  return Control(endpoint, name, &value, sizeof value, channel, 1, nullptr) == 0;
}

}  // namespace whz::audio
