#include "platform/audio/demo_session.h"

#include <cstdlib>
#include <string>

namespace whz::audio {
namespace {

constexpr const char* kTag = "whz04_demo";  // in the names of everything the session loads
constexpr const char* kProps = "device.bus=usb device.vendor.id=0000 device.product.id=6533";

}  // namespace

bool DemoAudioSession::Start() {
  if (!pulse_.Connect()) return false;
  if (const auto modules = pulse_.Modules()) {
    for (const PulseNode& m : *modules) {
      const auto it = m.properties.find("argument");
      if (it != m.properties.end() && it->second.find(kTag) != std::string::npos) pulse_.UnloadModule(m.index);
    }
  }
  const std::string tag = kTag;
  const std::pair<const char*, std::string> loads[] = {
      {"module-null-sink", "sink_name=" + tag + "_headset sink_properties=\"" + kProps +
                               " device.description='Demo\\ headset'\""},
      {"module-null-sink", "sink_name=" + tag + "_mic_raw sink_properties=\"device.description='Demo\\ microphone\\ input'\""},
      {"module-remap-source", "master=" + tag + "_mic_raw.monitor source_name=" + tag + "_mic source_properties=\"" +
                                  kProps + " device.description='Demo\\ headset\\ microphone'\""},
  };
  for (const auto& [name, args] : loads) {
    const uint32_t index = pulse_.LoadModule(name, args);
    if (index == PA_INVALID_INDEX) {
      Stop();
      return false;
    }
    modules_.push_back(index);
  }
  const char* ids = std::getenv("WHZ04_HEADSET_USB_IDS");
  const std::string all = ids && *ids ? std::string(ids) + " " + kDemoHeadsetUsbId : kDemoHeadsetUsbId;
  setenv("WHZ04_HEADSET_USB_IDS", all.c_str(), 1);
  return true;
}

void DemoAudioSession::Stop() {
  for (auto it = modules_.rbegin(); it != modules_.rend(); ++it) pulse_.UnloadModule(*it);
  modules_.clear();
  pulse_.Disconnect();
}

}  // namespace whz::audio
