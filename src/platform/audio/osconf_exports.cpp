// The entry points of libosConfLib.so (C linkage, see osconf_abi.h). One library instance per
// process, created by ConfLibInit; the calls are serialised by one lock.

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>

#include "platform/audio/audio_library.h"

using whz::audio::AudioLibrary;

namespace {

std::mutex gLock;
std::unique_ptr<AudioLibrary> gLibrary;

// The headset's USB ids: those of the file headset-usb-ids beside the library and those of
// $WHZ04_HEADSET_USB_IDS (the demo headset's, a test's).
std::set<std::string> HeadsetIds() {
  std::string text;
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&HeadsetIds), &info) && info.dli_fname) {
    std::string path = info.dli_fname;
    path = path.substr(0, path.rfind('/') + 1) + "headset-usb-ids";
    std::ifstream in(path);
    std::stringstream file;
    file << in.rdbuf();
    text = file.str();
  }
  if (const char* env = std::getenv("WHZ04_HEADSET_USB_IDS")) text += std::string("\n") + env;
  return whz::audio::ParseUsbIds(text);
}

// $WHZ04_AUDIO_STATE, else audio-state.json in the program's settings folder.
std::string StatePath() {
  if (const char* env = std::getenv("WHZ04_AUDIO_STATE"); env && *env) return env;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && config[0] == '/') return std::string(config) + "/WHZ04/audio-state.json";
  const char* home = std::getenv("HOME");
  return home && *home ? std::string(home) + "/.config/WHZ04/audio-state.json" : std::string();
}

std::string Narrow(const char16_t* name) {
  std::string out;
  for (size_t i = 0; name && name[i] && i < OSCONF_BUFFER_BYTES / 2; ++i) {
    if (name[i] > 0x7F) return {};
    out.push_back(static_cast<char>(name[i]));
  }
  return out;
}

void WriteText(const std::string& text, void* buffer) {
  auto* out = static_cast<char16_t*>(buffer);
  size_t i = 0;
  for (; i < text.size() && i + 1 < OSCONF_BUFFER_BYTES / 2; ++i) out[i] = static_cast<unsigned char>(text[i]);
  out[i] = 0;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int ConfLibInit(void) {
  std::lock_guard lock(gLock);
  if (!gLibrary) gLibrary = std::make_unique<AudioLibrary>(HeadsetIds(), StatePath());
  return gLibrary->Init();
}

__attribute__((visibility("default"))) int ConfLibUnInit(void) {
  std::lock_guard lock(gLock);
  if (!gLibrary) return 0;
  const int result = gLibrary->UnInit();
  gLibrary.reset();
  return result;
}

__attribute__((visibility("default"))) int CreateDeviceList(void) {
  std::lock_guard lock(gLock);
  return gLibrary ? gLibrary->CreateDeviceList() : 1;
}

__attribute__((visibility("default"))) int GetDeviceCount(int flow, unsigned* count) {
  std::lock_guard lock(gLock);
  if (!gLibrary) {
    if (count) *count = 0;
    return 1;
  }
  return gLibrary->GetDeviceCount(flow, count);
}

__attribute__((visibility("default"))) int GetDeviceById(int flow, unsigned index, AudioEndpoint* out) {
  std::lock_guard lock(gLock);
  return gLibrary ? gLibrary->GetDeviceById(flow, index, out) : 1;
}

__attribute__((visibility("default"))) int PropertyControl(AudioEndpoint endpoint, const char16_t* name,
                                                           void** value, void** param, int set) {
  std::lock_guard lock(gLock);
  if (!gLibrary || !name || !value || !*value) return 1;
  std::optional<int> channel;
  if (param && *param) {
    int32_t c = 0;
    std::memcpy(&c, *param, sizeof c);
    channel = c;
  }
  const std::string property = Narrow(name);
  if (set) return gLibrary->Write(endpoint, property, *value, channel);
  std::string text;
  const int result = gLibrary->Read(endpoint, property, channel, &text);
  if (result == 0) WriteText(text, *value);
  return result;
}

// Entry points of the interface this library has no use for.
__attribute__((visibility("default"))) int RegisterCallbackFunction(void*, void*) { return 0; }
__attribute__((visibility("default"))) int ShowAsioPanel(void) { return 0; }
__attribute__((visibility("default"))) int PlayTestSound(void) { return 0; }
__attribute__((visibility("default"))) int StopTestSound(void) { return 0; }
__attribute__((visibility("default"))) int CloseTestSound(void) { return 0; }

}  // extern "C"
