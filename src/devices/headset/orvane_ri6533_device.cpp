/*
 * Headset device page: it builds the image-based lighting page and adds the audio side through one
 * HeadsetAudio, which shares the page's profile and saves through SaveProfile. When the device is
 * ready, the page reads the image, loads the profile into both lighting and audio, and looks for
 * the sound endpoints again. It then refreshes the view and only after that starts the light
 * thread. Each audio handler reads its panel's control, passes the value on, and redraws both
 * audio panels from the resulting state.
 */
#include "devices/headset/orvane_ri6533_device.h"

#include "panels/headset/headset_panels.h"
#include "platform/audio/conf_lib.h"
#include "ui/basic_controls.h"

namespace whz {
namespace {

constexpr const char* kSoundPanelName = "Voice6533ControlItem";
constexpr const char* kMagicPanelName = "MagicControlItem";

}  // namespace

// Every Store in HeadsetAudio calls back into SaveProfile through the captured this.
COrvaneRI6533Device::COrvaneRI6533Device(QWidget* parent)
    : COrvaneImageDevice(kHeadsetImageLayout, parent),
      audio_(std::make_unique<HeadsetAudio>(Profile(), [this] { SaveProfile(); })) {}

// No device thread may run while this kind is destroyed; what the audio library put into the
// sound server goes with the page.
COrvaneRI6533Device::~COrvaneRI6533Device() {
  audio_->Shutdown();
  Shutdown();
}

void COrvaneRI6533Device::InitDeviceView() {
  // When the image page cannot be built, the audio library is neither loaded nor shown.
  if (!BuildImagePage()) return;
  audio_->InitAudio(audio::ConfLibPath());
  ShowAudio();
}

void COrvaneRI6533Device::OnDeviceReady() {
  ReadImage();
  LoadProfile();
  // The headset's sound devices may have come after the page was built.
  audio_->InitAudio(audio::ConfLibPath());
  // This runs even when InitAudio has just found the endpoints and read them itself. Values that
  // cannot be read keep what LoadProfile took from the profile.
  audio_->ReadAudioState();
  RefreshView();
  // The light thread starts only after the image, the profile and the audio state are in place and
  // shown.
  StartLightThread();
}

int COrvaneRI6533Device::LoadProfile() {
  // The base loads its profile first, then the audio state is loaded from the same profile. The
  // base's result is returned.
  const int result = COrvaneImageDevice::LoadProfile();
  audio_->LoadFromProfile();
  return result;
}

void COrvaneRI6533Device::RefreshView() {
  COrvaneImageDevice::RefreshView();
  ShowAudio();
}

CVoice6533ControlUI* COrvaneRI6533Device::SoundPanel() {
  CControlUI* control = FindSubControl(kSoundPanelName);
  // Returns nullptr when the control is not on the page; otherwise returns the control's interface
  // for the panel's class name.
  return control == nullptr ? nullptr
                            : static_cast<CVoice6533ControlUI*>(control->GetInterface(CVoice6533ControlUI::kClassName));
}

CMagicControlUI* COrvaneRI6533Device::MagicPanel() {
  CControlUI* control = FindSubControl(kMagicPanelName);
  return control == nullptr ? nullptr
                            : static_cast<CMagicControlUI*>(control->GetInterface(CMagicControlUI::kClassName));
}

void COrvaneRI6533Device::ShowAudio() {
  if (CMagicControlUI* magic = MagicPanel()) magic->ShowAudio(audio_->State());
  if (CVoice6533ControlUI* sound = SoundPanel()) sound->ShowAudio(audio_->State(), audio_->CustomSelection());
}

void COrvaneRI6533Device::SetEqPreset(int type) {
  audio_->SetEqPreset(type);
  ShowAudio();
}

void COrvaneRI6533Device::SetEqBand(int band) {
  CVoice6533ControlUI* panel = SoundPanel();
  // Ignored when the panel is missing or the band is outside 0..kEqBands-1, so GetBandValue is
  // only asked for a valid band.
  if (panel == nullptr || band < 0 || band >= static_cast<int>(kEqBands)) return;
  audio_->SetEqBand(band, panel->GetBandValue(band));
  ShowAudio();
}

void COrvaneRI6533Device::SelectCustomEq() {
  if (CVoice6533ControlUI* panel = SoundPanel()) audio_->SelectCustomEq(panel->GetCustomSelection());
  ShowAudio();
}

int COrvaneRI6533Device::SaveCustomEq() {
  CVoice6533ControlUI* panel = SoundPanel();
  if (panel == nullptr) return -1;
  // Every slider value is collected; HeadsetAudio clamps each one to the gain range.
  EqValues gains(kEqBands, 0);
  for (size_t band = 0; band < kEqBands; ++band) gains[band] = panel->GetBandValue(static_cast<int>(band));
  const int result = audio_->SaveCustomEq(panel->GetCustomName(), panel->GetCustomSelection(), gains);
  // Only a successful save clears the name edit. A duplicate (0) or a full or unselected list (-1)
  // leaves the name for correction.
  if (result == 1) panel->SetCustomName("");
  ShowAudio();
  return result;
}

void COrvaneRI6533Device::DeleteCustomEq() {
  if (CVoice6533ControlUI* panel = SoundPanel()) audio_->DeleteCustomEq(panel->GetCustomSelection());
  ShowAudio();
}

// A refused change is shown as refused: the panel shows the state again, which did not change.
void COrvaneRI6533Device::ToggleMicInMute() {
  audio_->ToggleMicInMute();
  ShowAudio();
}

void COrvaneRI6533Device::SetMicInVolume() {
  // Without the panel nothing is written, but the panels are still redrawn.
  if (CVoice6533ControlUI* panel = SoundPanel()) audio_->SetMicInVolume(panel->GetMicInLevel());
  ShowAudio();
}

void COrvaneRI6533Device::ToggleMonitorMute() {
  audio_->ToggleMonitorMute();
  ShowAudio();
}

void COrvaneRI6533Device::SetMonitorVolume() {
  if (CVoice6533ControlUI* panel = SoundPanel()) audio_->SetMonitorVolume(panel->GetMonitorLevel());
  ShowAudio();
}

void COrvaneRI6533Device::SetVoiceChangerEnabled() {
  if (CMagicControlUI* panel = MagicPanel()) audio_->SetVoiceChangerEnabled(panel->IsVoiceChangerOn());
  ShowAudio();
}

void COrvaneRI6533Device::SetVoiceChangerType(int type) {
  audio_->SetVoiceChangerType(type);
  ShowAudio();
}

}  // namespace whz
