#pragma once
// The sound devices of the demo headset: a playback and a capture device that carry the demo
// headset's USB id, loaded into the sound server for this run and unloaded when it ends
// (also ones left behind by a run that did not end cleanly). The audio library finds them
// through WHZ04_HEADSET_USB_IDS; the user's own devices are never the demo headset's.

#include <cstdint>
#include <vector>

#include "platform/audio/pulse_client.h"

namespace whz::audio {

inline constexpr const char* kDemoHeadsetUsbId = "0000:6533";

class DemoAudioSession {
 public:
  DemoAudioSession() = default;
  ~DemoAudioSession() { Stop(); }
  DemoAudioSession(const DemoAudioSession&) = delete;
  DemoAudioSession& operator=(const DemoAudioSession&) = delete;

  // False when no sound server answers (the demo headset then has no audio devices).
  bool Start();
  void Stop();

 private:
  PulseClient pulse_;
  std::vector<uint32_t> modules_;
};

}  // namespace whz::audio
