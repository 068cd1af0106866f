/*
 * Keeps the headset's audio state (equaliser gains, microphone and monitor levels and mutes, voice
 * changer) in one record, mirrored to the audio library's endpoint properties and to the profile.
 * InitAudio loads the library once and looks for the playback and capture endpoints on each call.
 * LoadFromProfile fills the state from the profile, with each value brought into range. The
 * microphone, monitor and voice-changer setters write the library first and change the state only
 * when that write succeeds. Store then puts the system settings into the profile and calls the
 * save callback.
 */
#include "devices/headset/protocol/headset_audio.h"

#include <algorithm>
#include <cmath>

namespace whz {
namespace {


// Gains per preset type: one row per type starting at type 1, and one value per band.
const EqValues kPresets[kEqPresetCount] = {
    {7, 11, 2, -3, -1, 4, 9, 12, 9, 5},      {7, 11, 6, -3, -11, -1, 6, 13, 6, 13},
    {10, 4, 0, -3, -4, -3, -2, -1, 0, 0},    {2, 1, -2, -3, -5, -7, 0, 4, 9, 8},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},          {7, 14, -13, -6, -1, 8, 13, 7, 2, 6},
    {14, 10, 4, 0, -4, -3, -1, 1, 2, 3},     {2, 1, -2, -3, -5, -1, 7, 11, 15, 13},
    {8, 2, -4, -8, 1, 3, 8, 11, 14, 16},     {-3, 4, 10, 0, -11, 3, 9, 13, 6, 0},
    {18, 14, 8, 2, -3, -6, -1, 2, 5, 6},     {2, 1, -2, -4, -8, 4, 12, 16, 18, 15},
};

// Library property names count from 1: band 0 is EQ_Slider1.
std::string BandName(size_t band) { return "EQ_Slider" + std::to_string(band + 1); }

int Gain(int value) { return std::clamp(value, kEqMinGainDb, kEqMaxGainDb); }

// The result is always kEqBands long. Missing values become 0, extra ones are dropped, and each
// value is clamped to the gain range.
EqValues Gains(const EqValues& values) {
  EqValues out(kEqBands, 0);
  for (size_t i = 0; i < kEqBands && i < values.size(); ++i) out[i] = Gain(values[i]);
  return out;
}

// A level read as a scalar: rounded, not truncated (0.29 is 29, not 28), and 0..100.
int Percent(double scalar) { return static_cast<int>(std::clamp<long>(std::lround(scalar * 100), 0, 100)); }

// Compares byte by byte, ignoring case. Passing unsigned char keeps std::tolower defined for bytes
// above 127.
bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

// Properties given a value when the library cannot read them (a first start).
struct DefaultProperty {
  // Selects the endpoint that holds the property: playback when true, capture otherwise.
  bool playback;
  const char* name;
  // The default is written as float 0.0 when true and as integer 0 otherwise.
  bool isFloat;
  // Passed unchanged to both the read and the write.
  std::optional<int32_t> channel;
};
const DefaultProperty kDefaults[] = {
    {true, "VirtualSurroundEffectControl", false, 4}, {true, "Enable_EQ_GFX", false, {}},
    {true, "Enable_RFX_GFX", false, {}},  {true, "RFX_ENVIRONMENT", false, {}},
    {true, "RFX_ROOMSIZE", false, {}},    {false, "Enable_ENC_LFX", false, {}},
    {false, "VolumeControl", true, -1},   {false, "MuteControl", false, {}},
    {false, "VolumeScalarControl", true, -1}, {false, "AAVolumeControl", true, 0},
    {false, "AAMuteControl", false, {}},  {false, "AAVolumeScalarControl", true, 0},
    {false, "Enable_MAGICVOICE", false, {}}, {false, "MagicVoice_Selection", false, {}},
};

}  // namespace

const EqValues& EqPresetGains(int type) {
  // The type is clamped into 1..kEqPresetCount, so type 0 reads preset 1 and a type past the count
  // reads the last row.
  return kPresets[std::clamp(type, 1, kEqPresetCount) - 1];
}

HeadsetAudio::HeadsetAudio(CRi6533Profiledata& profile, std::function<void()> save)
    : profile_(profile), save_(std::move(save)) {}

HeadsetAudio::~HeadsetAudio() { Shutdown(); }

audio::ConfLibLoad HeadsetAudio::InitAudio(const std::string& libraryPath) {
  // The library load is tried only once; later calls return the first load's result.
  if (!loadTried_) {
    loadTried_ = true;
    loadResult_ = lib_.Load(libraryPath);
    state_.libraryLoaded = lib_.Loaded();
  }
  // Looked for again at every call: the headset's devices may come later, and a sound server
  // that was given up is connected anew.
  const bool foundBefore = state_.endpointsFound;
  // Defaults and the state read run only when the endpoints go from missing to found, not on every
  // call that finds them.
  if (FindEndpoints() && !foundBefore) {
    EnsureAudioDefaults();
    ReadAudioState();
  }
  return loadResult_;
}

bool HeadsetAudio::FindEndpoints() {
  if (!lib_.Loaded()) return false;
  endpoints_ = lib_.FindEndpoints();
  // Counts as found when either endpoint was matched; a zero type marks a missing one.
  state_.endpointsFound = endpoints_.playback.type != 0 || endpoints_.capture.type != 0;
  const auto feature = audio::ParseSupportFeature(lib_.Read(endpoints_.capture, "GetSupportFeature").value_or(""));
  // The voice changer is available only when the capture endpoint's feature string parses and has
  // the kVoiceChangerFeature bit. The monitor is available only when its maximum volume can be
  // read.
  state_.voiceChangerAvailable = feature && (feature->word & kVoiceChangerFeature);
  state_.monitorAvailable = lib_.Read(endpoints_.capture, "GetAAMaxVol").has_value();
  return state_.endpointsFound;
}

void HeadsetAudio::EnsureAudioDefaults() {
  auto ensure = [this](const AudioEndpoint& ep, const std::string& name, bool isFloat, std::optional<int32_t> channel) {
    // A property that already reads back is left as it is; only unreadable properties are set to
    // zero.
    if (lib_.Read(ep, name, channel)) return;
    if (isFloat) lib_.WriteFloat(ep, name, 0.0f, channel);
    else lib_.WriteInt(ep, name, 0, channel);
  };
  for (const DefaultProperty& p : kDefaults) {
    ensure(p.playback ? endpoints_.playback : endpoints_.capture, p.name, p.isFloat, p.channel);
  }
  for (size_t band = 0; band < kEqBands; ++band) ensure(endpoints_.playback, BandName(band), false, {});
}

void HeadsetAudio::ReadAudioState() {
  const AudioEndpoint& capture = endpoints_.capture;
  HeadsetSystemSettings& s = state_.system;
  // Each value is replaced only when it can be read; otherwise the profile's value stays. A select
  // byte of 0 means muted and 1 means unmuted.
  if (const auto muted = lib_.ReadNumber(capture, "MuteControl")) {
    state_.micMuted = *muted != 0;
    s.micInSelect = state_.micMuted ? 0 : 1;
  }
  if (const auto level = lib_.ReadNumber(capture, "VolumeScalarControl", -1)) s.micInValue = Percent(*level);
  if (lib_.Read(capture, "GetAAMaxVol")) {
    if (const auto muted = lib_.ReadNumber(capture, "AAMuteControl")) {
      state_.monitorMuted = *muted != 0;
      s.micMonitorSelect = state_.monitorMuted ? 0 : 1;
    }
    if (const auto level = lib_.ReadNumber(capture, "AAVolumeScalarControl", 0)) s.micMonitorValue = Percent(*level);
  }
  if (state_.voiceChangerAvailable) {
    if (const auto on = lib_.ReadNumber(capture, "Enable_MAGICVOICE")) s.magicEnable = *on != 0 ? 1 : 0;
  }
  // The library's 0-based selection becomes the 1-based magicType. A value outside
  // 0..kVoiceTypes-1 leaves magicType unchanged.
  if (const auto type = lib_.ReadNumber(capture, "MagicVoice_Selection"); type && *type >= 0 && *type < kVoiceTypes) {
    s.magicType = static_cast<int32_t>(*type) + 1;
  }
}

// Only the in-memory state changes; nothing is written to the library here.
void HeadsetAudio::LoadFromProfile() {
  HeadsetSystemSettings s = profile_.GetHeadsetSystem();
  std::vector<std::string> names = profile_.GetCustomEqNames();
  if (names.size() > static_cast<size_t>(kMaxCustomEq)) names.resize(kMaxCustomEq);
  // An eqType outside 0..kEqTypeCustom becomes 0, and a magicType outside 1..kVoiceTypes becomes
  // 1.
  if (s.eqType < 0 || s.eqType > kEqTypeCustom) s.eqType = 0;
  if (s.magicType < 1 || s.magicType > kVoiceTypes) s.magicType = 1;
  s.magicEnable = s.magicEnable ? 1 : 0;
  s.micInValue = std::clamp(s.micInValue, 0, 100);
  s.micMonitorValue = std::clamp(s.micMonitorValue, 0, 100);
  // An index the name list does not have (negative, or past its end) selects nothing.
  customSelected_ = s.customEqSelectIndex >= 0 && s.customEqSelectIndex < static_cast<int>(names.size());
  // Example: index 3 with two names leaves nothing selected and stores index 0. If eqType is
  // custom, the gains then become all 0.
  if (!customSelected_) s.customEqSelectIndex = 0;
  if (s.eqType == kEqTypeCustom) {
    state_.eqValues = customSelected_ ? Gains(profile_.GetCustomEqValues(s.customEqSelectIndex)) : EqValues(kEqBands, 0);
  } else {
    state_.eqValues = Gains(profile_.GetEqValues(s.eqType));
  }
  state_.system = s;
  state_.customEqNames = names;
  // The mute flags follow the select bytes, where 0 means muted.
  state_.micMuted = s.micInSelect == 0;
  state_.monitorMuted = s.micMonitorSelect == 0;
}

void HeadsetAudio::Shutdown() { lib_.Unload(); }

// -1 tells the panel that no custom entry is selected.
int HeadsetAudio::CustomSelection() const { return customSelected_ ? state_.system.customEqSelectIndex : -1; }

void HeadsetAudio::Store() {
  // Only the system settings are stored here; custom names and gains are written to the profile by
  // their own callers.
  profile_.SetHeadsetSystem(state_.system);
  if (save_) save_();
}

// The bands first and then EQ on, so that an equaliser that was off starts with the new gains.
void HeadsetAudio::ApplyGains(const EqValues& gains) {
  state_.eqValues = Gains(gains);
  for (size_t band = 0; band < kEqBands; ++band) {
    lib_.WriteInt(endpoints_.playback, BandName(band), state_.eqValues[band]);
  }
  lib_.WriteInt(endpoints_.playback, "Enable_EQ_GFX", 1);
}

void HeadsetAudio::SetEqPreset(int type) {
  if (type < 1 || type > kEqTypeCustom) return;
  if (type == kEqTypeCustom) {
    state_.system.eqType = kEqTypeCustom;
    // Choosing custom with an entry selected reapplies that entry's gains. Without a selected
    // entry, only the type is stored and the current gains stay.
    if (customSelected_) return SelectCustomEq(state_.system.customEqSelectIndex);
    Store();
    return;
  }
  ApplyGains(EqPresetGains(type));
  state_.system.eqType = type;
  // The preset's clamped gains are also written into the profile under that type.
  profile_.SetEqValues(type, state_.eqValues);
  Store();
}

void HeadsetAudio::SetEqBand(int band, int gain) {
  if (band < 0 || band >= static_cast<int>(kEqBands)) return;
  // The first band moved away from a preset or a saved entry turns the state into an unsaved
  // custom curve with no entry selected. This method itself stores nothing in the profile.
  if (state_.system.eqType != kEqTypeCustom) {
    state_.system.eqType = kEqTypeCustom;
    customSelected_ = false;
    lib_.WriteInt(endpoints_.playback, "Enable_EQ_GFX", 1);
  }
  state_.eqValues[band] = Gain(gain);
  lib_.WriteInt(endpoints_.playback, BandName(band), state_.eqValues[band]);
}

void HeadsetAudio::SelectCustomEq(int index) {
  if (index < 0 || index >= static_cast<int>(state_.customEqNames.size())) return;
  ApplyGains(profile_.GetCustomEqValues(index));
  state_.system.eqType = kEqTypeCustom;
  state_.system.customEqSelectIndex = index;
  customSelected_ = true;
  Store();
}

int HeadsetAudio::SaveCustomEq(const std::string& name, int selected, const EqValues& gains) {
  std::vector<std::string>& names = state_.customEqNames;
  int index = selected;
  // An empty name overwrites the selected entry, or returns -1 when none is selected. A new name
  // is appended unless the list is full (-1) or the name already exists ignoring case (0).
  // Example: with Rock and Pop saved, saving "rock" returns 0 and saving "Jazz" gets index 2.
  if (name.empty()) {
    if (selected < 0 || selected >= static_cast<int>(names.size())) return -1;
  } else {
    if (names.size() >= static_cast<size_t>(kMaxCustomEq)) return -1;
    if (std::any_of(names.begin(), names.end(), [&name](const std::string& n) { return SameName(n, name); })) return 0;
    names.push_back(name);
    index = static_cast<int>(names.size()) - 1;
    profile_.SetCustomEqNames(names);
  }
  state_.eqValues = Gains(gains);
  state_.system.customEqSelectIndex = index;
  customSelected_ = true;
  profile_.SetCustomEqValues(index, state_.eqValues);
  Store();
  return 1;
}

// The profile drops the name and its gains together, so the later entries keep their own
// gains; what is shown afterwards is also what the equaliser applies.
void HeadsetAudio::DeleteCustomEq(int index) {
  std::vector<std::string>& names = state_.customEqNames;
  if (index < 0 || index >= static_cast<int>(names.size())) return;
  profile_.RemoveCustomEq(index);
  names.erase(names.begin() + index);
  profile_.SetCustomEqNames(names);
  const bool customShown = state_.system.eqType == kEqTypeCustom;
  if (names.empty()) {
    customSelected_ = false;
    state_.system.customEqSelectIndex = 0;
    // With no entries left, a custom curve that is shown falls back to preset 1, which stores
    // itself. Otherwise the first entry is selected.
    if (customShown) return SetEqPreset(1);
  } else {
    state_.system.customEqSelectIndex = 0;
    customSelected_ = true;
    if (customShown) return SelectCustomEq(0);
  }
  Store();
}

bool HeadsetAudio::SetMicInVolume(int value) {
  value = std::clamp(value, 0, 100);
  // The library write comes first; if it fails, neither the state nor the profile changes and
  // false is returned. A value of 37 is sent as 0.37.
  if (!lib_.WriteFloat(endpoints_.capture, "VolumeScalarControl", static_cast<float>(value) / 100.0f, -1)) return false;
  state_.system.micInValue = value;
  Store();
  return true;
}

bool HeadsetAudio::ToggleMicInMute() {
  const bool muted = !state_.micMuted;
  if (!lib_.WriteInt(endpoints_.capture, "MuteControl", muted ? 1 : 0)) return false;
  state_.micMuted = muted;
  state_.system.micInSelect = muted ? 0 : 1;
  Store();
  return true;
}

bool HeadsetAudio::SetMonitorVolume(int value) {
  value = std::clamp(value, 0, 100);
  if (!lib_.WriteFloat(endpoints_.capture, "AAVolumeScalarControl", static_cast<float>(value) / 100.0f, 0)) return false;
  state_.system.micMonitorValue = value;
  Store();
  return true;
}

bool HeadsetAudio::ToggleMonitorMute() {
  const bool muted = !state_.monitorMuted;
  if (!lib_.WriteInt(endpoints_.capture, "AAMuteControl", muted ? 1 : 0)) return false;
  state_.monitorMuted = muted;
  state_.system.micMonitorSelect = muted ? 0 : 1;
  Store();
  return true;
}

bool HeadsetAudio::SetVoiceChangerEnabled(bool on) {
  if (!lib_.WriteInt(endpoints_.capture, "Enable_MAGICVOICE", on ? 1 : 0)) return false;
  // Enabling also writes Enable_MICECHO as 0; the result of that write does not affect the return
  // value.
  if (on) lib_.WriteInt(endpoints_.capture, "Enable_MICECHO", 0);
  state_.system.magicEnable = on ? 1 : 0;
  Store();
  return true;
}

bool HeadsetAudio::SetVoiceChangerType(int type) {
  if (type < 1 || type > kVoiceTypes) return false;
  // The 1-based type is sent 0-based, so type 1 is sent as selection 0.
  if (!lib_.WriteInt(endpoints_.capture, "MagicVoice_Selection", type - 1)) return false;
  state_.system.magicType = type;
  Store();
  return true;
}

}  // namespace whz
