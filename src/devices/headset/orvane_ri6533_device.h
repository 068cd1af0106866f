#pragma once
// COrvaneRI6533Device: the device page of the headset. Its settings image and the exchanges
// are the engine's (SettingsImageProtocol: read at slot x 44, written at slot x 64), its
// effects and LED output reports the HeadsetEngine's (headset/protocol, without Qt); this class
// ties them to the headset profile and the page. The audio side (equaliser, microphone,
// monitor, voice changer) is HeadsetAudio, on the audio library in SDK/; this class hands it
// what the Sound and Voice changer panels hold and shows its state on them.
//
// Threads: UI thread only; the light thread runs the engine's generators.

#include <memory>

#include "devices/headset/protocol/headset_audio.h"
#include "devices/headset/protocol/headset_engine.h"
#include "devices/image_device.h"
#include "profile/profile_data.h"

namespace whz {

class CVoice6533ControlUI;
class CMagicControlUI;

class COrvaneRI6533Device : public COrvaneImageDevice<COrvaneRI6533Device, kKindHeadset,
                                                      HeadsetEngine, CRi6533Profiledata> {
 public:
  static constexpr const char* kClassName = "OrvaneRI6533Device";

  explicit COrvaneRI6533Device(QWidget* parent = nullptr);
  ~COrvaneRI6533Device() override;

  // The preview buttons, the profile panel, the lighting and audio panels, then the audio
  // library.
  void InitDeviceView() override;
  // The headset's settings image (its own bytes are carried from here on), the profile
  // applied and shown (audio state included, endpoints looked for again when missing), then
  // the light thread.
  void OnDeviceReady() override;
  int LoadProfile() override;
  void RefreshView() override;

  // The headset's settings image again (see ReadSettingsFromDevice).
  int ReadDeviceSettings(int* activeSlot = nullptr) { return ReadSettingsFromDevice(activeSlot); }

  // --- The audio panels' operations (the main window's handlers); each shows the result.
  void SetEqPreset(int type);
  void SetEqBand(int band);  // the band slider's value
  void SelectCustomEq();     // the combo's selection
  int SaveCustomEq();        // the name edit and the sliders; 1, 0 (duplicate), -1
  void DeleteCustomEq();
  void ToggleMicInMute();
  void SetMicInVolume();
  void ToggleMonitorMute();
  void SetMonitorVolume();
  void SetVoiceChangerEnabled();
  void SetVoiceChangerType(int type);

  HeadsetAudio& Audio() { return *audio_; }
  CVoice6533ControlUI* SoundPanel();
  CMagicControlUI* MagicPanel();

 private:
  void ShowAudio();

  std::unique_ptr<HeadsetAudio> audio_;
};

}  // namespace whz
