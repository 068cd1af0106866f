#pragma once
// The audio library behind the entry points of libosConfLib.so: the headset's playback and
// capture devices in the sound server, found by the USB ids of the headset.
//
// Applied for real: microphone volume and mute (the capture device), the monitor (a loopback
// from the capture to the playback device with its own volume; muted = no loopback) and the
// 10-band equaliser (a LADSPA equaliser sink in front of the playback device while EQ is on).
// Kept in the state file only: voice changer, virtual surround, room effects, noise
// cancellation, echo. The state file also keeps the monitor and equaliser settings, which the
// library applies again when it finds the headset.

#include <json/json.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/audio/osconf_abi.h"
#include "platform/audio/pulse_client.h"

namespace whz::audio {

// The name of the equaliser sink the library puts in front of the headset.
inline constexpr const char* kEqSinkName = "whz04_headset_eq";
// The LADSPA plugin: caps' stereo 10-band equaliser (31 Hz .. 16 kHz, gains in dB).
inline constexpr const char* kEqPlugin = "caps";
inline constexpr const char* kEqLabel = "Eq10X2";
inline constexpr int kEqMinGain = -48;
inline constexpr int kEqMaxGain = 24;

// "vvvv:pppp" entries (hex, lower case) from text: one or more separated by space, comma or
// newline; '#' starts a comment. Malformed entries are skipped.
std::set<std::string> ParseUsbIds(const std::string& text);

class AudioLibrary {
 public:
  AudioLibrary(std::set<std::string> usbIds, std::string statePath);
  ~AudioLibrary();

  int Init();
  int UnInit();
  int CreateDeviceList();
  int GetDeviceCount(int flow, unsigned* count) const;
  int GetDeviceById(int flow, unsigned index, AudioEndpoint* out) const;
  // Read: the value as text; write: an int or float value and an optional channel.
  int Read(const AudioEndpoint& endpoint, const std::string& name, std::optional<int> channel,
           std::string* text);
  int Write(const AudioEndpoint& endpoint, const std::string& name, const void* value,
            std::optional<int> channel);

 private:
  struct Node {
    uint32_t index;
    std::string name;
  };
  const Node* NodeOf(const AudioEndpoint& endpoint) const;
  bool Matches(const PulseNode& node) const;
  Json::Value& Flow(int flow) { return state_[flow == kOsConfFlowPlayback ? "playback" : "capture"]; }
  double Stored(int flow, const std::string& name, double fallback);
  void Store(int flow, const std::string& name, const Json::Value& value);
  void SaveState() const;

  bool ApplyEq();
  bool RemoveEq();
  bool ApplyMonitor();
  bool RemoveMonitor();
  std::optional<uint32_t> MonitorInput();
  pa_cvolume ScaledVolume(const pa_cvolume& base, float scalar, std::optional<int> channel) const;

  std::set<std::string> usbIds_;
  std::string statePath_;
  Json::Value state_;
  PulseClient pulse_;
  bool initialised_ = false;
  std::vector<Node> playback_, capture_;
  uint32_t eqModule_ = PA_INVALID_INDEX;
  uint32_t monitorModule_ = PA_INVALID_INDEX;
  bool eqWasDefault_ = false;
};

}  // namespace whz::audio
