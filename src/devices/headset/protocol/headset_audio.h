#pragma once
// The headset's audio operations (equaliser presets and custom equalisers, microphone,
// monitor, voice changer) between the audio library (platform/audio), the headset profile and
// the headset panels. Without Qt: the page passes in what its controls hold and shows State()
// after each operation.
//
// Every operation changes the library first; what it stores follows the library's answer:
// a refused microphone or monitor change leaves the state (and so what is shown) as it was.
// The equaliser is stored even without the library (as a chip keeps its own settings, the
// profile keeps the user's choice for the next start).
//
// Threads: UI thread only.

#include <functional>
#include <string>
#include <vector>

#include "platform/audio/conf_lib.h"
#include "profile/profile_data.h"

namespace whz {

// The band sliders' range (dB); profile values outside it are clamped when read.
inline constexpr int kEqMinGainDb = -20;
inline constexpr int kEqMaxGainDb = 20;
inline constexpr int kVoiceTypes = 4;
// Bit of the capture endpoint's feature word: a voice changer is there.
inline constexpr uint32_t kVoiceChangerFeature = 0x20000;

// The gains of presets 1..12.
const EqValues& EqPresetGains(int type);

struct HeadsetAudioState {
  HeadsetSystemSettings system;
  EqValues eqValues = EqValues(kEqBands, 0);  // the gains applied
  std::vector<std::string> customEqNames;
  bool micMuted = false;
  bool monitorMuted = true;
  bool libraryLoaded = false;   // the audio library answered
  bool endpointsFound = false;  // the headset's endpoints are in the sound server
  bool monitorAvailable = false;
  bool voiceChangerAvailable = false;
};

class HeadsetAudio {
 public:
  // save stores the profile (the device's SaveProfile).
  HeadsetAudio(CRi6533Profiledata& profile, std::function<void()> save);
  ~HeadsetAudio();

  // Loads the library at path once and looks for the endpoints; when they are found for the
  // first time, EnsureAudioDefaults and ReadAudioState. Later calls look for them again.
  audio::ConfLibLoad InitAudio(const std::string& libraryPath);
  bool FindEndpoints();
  void EnsureAudioDefaults();
  void ReadAudioState();
  // The audio state from the profile, range-checked.
  void LoadFromProfile();
  // Removes what the library put into the sound server (the program ends).
  void Shutdown();

  const HeadsetAudioState& State() const { return state_; }

  // 1..12 presets, 13 the selected custom equaliser; anything else changes nothing.
  void SetEqPreset(int type);
  // A band moved: applied at once, switches to custom without saving. Band outside 0..9:
  // nothing.
  void SetEqBand(int band, int gain);
  void SelectCustomEq(int index);
  // 1 saved, 0 the name is there already (any letter case), -1 refused (21st, or nothing
  // selected for an empty name). gains: what the sliders show.
  int SaveCustomEq(const std::string& name, int selected, const EqValues& gains);
  void DeleteCustomEq(int index);
  // The combo's selection: CustomEqSeletIndex while the custom type is shown, else -1.
  int CustomSelection() const;

  bool SetMicInVolume(int value);
  bool ToggleMicInMute();
  bool SetMonitorVolume(int value);
  bool ToggleMonitorMute();
  bool SetVoiceChangerEnabled(bool on);
  bool SetVoiceChangerType(int type);

 private:
  void ApplyGains(const EqValues& gains);
  void Store();

  CRi6533Profiledata& profile_;
  std::function<void()> save_;
  audio::ConfLib lib_;
  bool loadTried_ = false;
  audio::ConfLibLoad loadResult_ = audio::ConfLibLoad::kNoFile;
  audio::AudioEndpoints endpoints_;
  HeadsetAudioState state_;
  bool customSelected_ = false;  // a custom equaliser is selected in the combo
};

}  // namespace whz
