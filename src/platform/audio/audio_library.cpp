/*
 * Serves named headset properties over a PulseAudio client. Init loads the saved settings from a
 * JSON state file and connects. CreateDeviceList keeps the sinks and sources whose USB
 * vendor:product id is in the set. Read and Write look each name up in a fixed table whose Kind
 * decides where the value lives: only in the state, as read-only text, in the source's volume or
 * mute, or in one of two loaded modules (a LADSPA equaliser sink and a loopback monitor).
 * eqModule_ and monitorModule_ are the shared stage state, and PA_INVALID_INDEX means not loaded.
 * Every call fails until Init succeeds; UnInit removes both stages and saves.
 */
#include "platform/audio/audio_library.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace whz::audio {
namespace {

// Flow value of a property that either endpoint type accepts; Read and Write compare it with the
// endpoint's flow.
constexpr int kBoth = -1;
constexpr int kEqBands = 10;
// Reported as the first item of GetSupportFeature, and only on capture endpoints.
constexpr uint32_t kVoiceChangerFeature = 0x20000;
// The second feature number: what the library applies for real on this endpoint.
constexpr int kRealEq = 1, kRealMicrophone = 2, kRealMonitor = 4;
// Property key set on the loopback's sink input. ApplyEq uses it to leave the monitor stream on
// the headset, and ApplyMonitor uses it to find loopbacks left from earlier runs.
constexpr const char* kMonitorRole = "whz04.role";
// The monitor's level until one is set: about the level a headset's sidetone starts at.
constexpr double kDefaultMonitorLevel = 0.3;

// Decides, in both Read and Write, where a property's value comes from and where it goes.
enum class Kind {
  kStored, kEqEnable, kEqBand, kFeature, kConstant, kMonitorRange,
  kMicScalar, kMicDb, kMicMute, kMonitorScalar, kMonitorDb, kMonitorMute,
};

// flow limits which endpoint type accepts the name; isFloat makes Write take the 4 value bytes as
// a float rather than an int32.
struct Property {
  const char* name;
  int flow;
  Kind kind;
  bool isFloat;
  const char* constant;  // kConstant, kMonitorRange: the text read
};

// The EQ_Slider names are not listed here; Find builds their entry from EqBandOf.
constexpr Property kProperties[] = {
    {"VirtualSurroundEffectControl", kOsConfFlowPlayback, Kind::kStored, false, nullptr},
    {"Enable_EQ_GFX", kOsConfFlowPlayback, Kind::kEqEnable, false, nullptr},
    {"Enable_RFX_GFX", kOsConfFlowPlayback, Kind::kStored, false, nullptr},
    {"RFX_ENVIRONMENT", kOsConfFlowPlayback, Kind::kStored, false, nullptr},
    {"RFX_ROOMSIZE", kOsConfFlowPlayback, Kind::kStored, false, nullptr},
    {"GetSupportFeature", kBoth, Kind::kFeature, false, nullptr},
    {"Enable_ENC_LFX", kOsConfFlowCapture, Kind::kStored, false, nullptr},
    {"VolumeControl", kOsConfFlowCapture, Kind::kMicDb, true, nullptr},
    {"VolumeScalarControl", kOsConfFlowCapture, Kind::kMicScalar, true, nullptr},
    {"MuteControl", kOsConfFlowCapture, Kind::kMicMute, false, nullptr},
    {"GetMaxVol", kOsConfFlowCapture, Kind::kConstant, false, "0"},
    {"GetMinVol", kOsConfFlowCapture, Kind::kConstant, false, "-60"},
    {"GetVolStep", kOsConfFlowCapture, Kind::kConstant, false, "0.5"},
    {"GetAAMaxVol", kOsConfFlowCapture, Kind::kMonitorRange, false, "0"},
    {"GetAAMinVol", kOsConfFlowCapture, Kind::kMonitorRange, false, "-60"},
    {"GetAAVolStep", kOsConfFlowCapture, Kind::kMonitorRange, false, "0.5"},
    {"AAVolumeControl", kOsConfFlowCapture, Kind::kMonitorDb, true, nullptr},
    {"AAVolumeScalarControl", kOsConfFlowCapture, Kind::kMonitorScalar, true, nullptr},
    {"AAMuteControl", kOsConfFlowCapture, Kind::kMonitorMute, false, nullptr},
    {"Enable_MAGICVOICE", kOsConfFlowCapture, Kind::kStored, false, nullptr},
    {"MagicVoice_Selection", kOsConfFlowCapture, Kind::kStored, false, nullptr},
    {"Enable_MICECHO", kOsConfFlowCapture, Kind::kStored, false, nullptr},
};

// "EQ_Slider1".."EQ_Slider10" -> 0..9; -1 otherwise.
int EqBandOf(const std::string& name) {
  // Example: "EQ_Slider10" gives digits "10" and band 9. "EQ_Slider01" fails the leading-zero
  // test, and "EQ_Slider11" gives 10, which is not below kEqBands, so it returns -1.
  static const std::string prefix = "EQ_Slider";
  if (name.rfind(prefix, 0) != 0) return -1;
  const std::string digits = name.substr(prefix.size());
  // At most two digits, so stoi can never throw or overflow here.
  if (digits.empty() || digits.size() > 2 || digits[0] == '0') return -1;
  for (char c : digits) if (c < '0' || c > '9') return -1;
  const int band = std::stoi(digits) - 1;
  return band < kEqBands ? band : -1;
}

std::optional<Property> Find(const std::string& name) {
  // All ten bands share one entry; callers keep the full name, so each band is still stored under
  // its own key.
  if (EqBandOf(name) >= 0) return Property{"EQ_Slider", kOsConfFlowPlayback, Kind::kEqBand, false, nullptr};
  for (const Property& p : kProperties) if (name == p.name) return p;
  return std::nullopt;
}

std::string Number(double value) {
  char text[32];
  // Always four decimals; 0.3 becomes "0.3000".
  std::snprintf(text, sizeof text, "%.4f", value);
  return text;
}

std::string EqBandName(int band) { return "EQ_Slider" + std::to_string(band + 1); }

// With a channel of 0 or more, that channel's value is used; otherwise the loudest channel's.
// Dividing by PA_VOLUME_NORM maps normal volume to 1.0. Callers check ChannelValid first, so the
// index is in range.
double VolumeScalar(const pa_cvolume& volume, std::optional<int> channel) {
  const pa_volume_t v = channel && *channel >= 0 ? volume.values[*channel] : pa_cvolume_max(&volume);
  return static_cast<double>(v) / PA_VOLUME_NORM;
}

bool ChannelValid(const pa_cvolume& volume, std::optional<int> channel) {
  // No channel, or -1, means all channels. Any other value must index an existing channel of this
  // volume.
  return !channel || *channel == -1 || (*channel >= 0 && *channel < volume.channels);
}

}  // namespace

// Each line is cut at '#', commas become spaces and words are lower-cased. A word is kept only
// when it has nine characters, a colon at index 4, and nothing but hex digits and colons. Example:
// "046D:0A66, xyz" yields only "046d:0a66".
std::set<std::string> ParseUsbIds(const std::string& text) {
  std::set<std::string> ids;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    line = line.substr(0, line.find('#'));
    std::replace(line.begin(), line.end(), ',', ' ');
    std::istringstream words(line);
    std::string word;
    while (words >> word) {
      std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return std::tolower(c); });
      const bool ok = word.size() == 9 && word[4] == ':' &&
                      std::all_of(word.begin(), word.end(), [](char c) { return c == ':' || std::isxdigit(static_cast<unsigned char>(c)); });
      if (ok) ids.insert(word);
    }
  }
  return ids;
}

AudioLibrary::AudioLibrary(std::set<std::string> usbIds, std::string statePath)
    : usbIds_(std::move(usbIds)), statePath_(std::move(statePath)) {}

AudioLibrary::~AudioLibrary() { UnInit(); }

// Returns 0 at once if already initialised. Only the "playback" and "capture" objects of a
// readable file are kept, so other keys vanish at the next save. If connecting fails it returns 1
// with initialised_ false, but state_ already holds the file's settings.
int AudioLibrary::Init() {
  if (initialised_) return 0;
  state_ = Json::Value(Json::objectValue);
  std::ifstream in(statePath_);
  Json::CharReaderBuilder reader;
  Json::Value read;
  std::string errors;
  if (in && Json::parseFromStream(reader, in, &read, &errors) && read.isObject()) {
    for (const char* flow : {"playback", "capture"}) {
      if (read[flow].isObject()) state_[flow] = read[flow];
    }
  }
  if (!pulse_.Connect()) return 1;
  initialised_ = true;
  return 0;
}

// Stages are removed while still connected and while playback_ is filled, because RemoveEq needs
// the headset to move streams back. The state is saved before disconnecting.
int AudioLibrary::UnInit() {
  if (!initialised_) return 0;
  RemoveEq();
  RemoveMonitor();
  SaveState();
  pulse_.Disconnect();
  playback_.clear();
  capture_.clear();
  initialised_ = false;
  return 0;
}

// Monitor sources and non-USB nodes never match. A missing id property counts as empty text. The
// id is lower-cased so it compares equal to ParseUsbIds output.
bool AudioLibrary::Matches(const PulseNode& node) const {
  auto get = [&node](const char* key) {
    const auto it = node.properties.find(key);
    return it == node.properties.end() ? std::string() : it->second;
  };
  if (node.isMonitor || get("device.bus") != "usb") return false;
  std::string id = get("device.vendor.id") + ":" + get("device.product.id");
  std::transform(id.begin(), id.end(), id.begin(), [](unsigned char c) { return std::tolower(c); });
  return usbIds_.count(id) != 0;
}

// Reconnects if the connection dropped. If either list cannot be read, it returns 1 and leaves the
// lists unchanged.
int AudioLibrary::CreateDeviceList() {
  if (!initialised_) return 1;
  if (!pulse_.Connected() && !pulse_.Connect()) return 1;
  const auto sinks = pulse_.Sinks();
  const auto sources = pulse_.Sources();
  if (!sinks || !sources) return 1;
  // Only the first matching node of each list is used by the stages; comparing its name before and
  // after tells whether the headset changed or went away.
  const std::string oldPlayback = playback_.empty() ? "" : playback_.front().name;
  const std::string oldCapture = capture_.empty() ? "" : capture_.front().name;
  playback_.clear();
  capture_.clear();
  for (const PulseNode& n : *sinks) if (Matches(n)) playback_.push_back({n.index, n.name});
  for (const PulseNode& n : *sources) if (Matches(n)) capture_.push_back({n.index, n.name});
  const std::string newPlayback = playback_.empty() ? "" : playback_.front().name;
  const std::string newCapture = capture_.empty() ? "" : capture_.front().name;
  // The stages follow the headset: gone with it, applied again from the state when found.
  if (newPlayback != oldPlayback) RemoveEq();
  if (newPlayback != oldPlayback || newCapture != oldCapture) RemoveMonitor();
  // A missing Enable_EQ_GFX counts as off and a missing AAMuteControl as muted. So the equaliser
  // is reloaded only when it was switched on, and the monitor loaded only when it was unmuted.
  if (Stored(kOsConfFlowPlayback, "Enable_EQ_GFX", 0) != 0) ApplyEq();
  if (Stored(kOsConfFlowCapture, "AAMuteControl", 1) == 0) ApplyMonitor();
  return 0;
}

int AudioLibrary::GetDeviceCount(int flow, unsigned* count) const {
  // The count is zeroed before the init check, so a failed call still reports 0.
  if (!count) return 1;
  *count = 0;
  if (!initialised_) return 1;
  if (flow == kOsConfFlowPlayback) *count = static_cast<unsigned>(playback_.size());
  else if (flow == kOsConfFlowCapture) *count = static_cast<unsigned>(capture_.size());
  else return 1;
  return 0;
}

int AudioLibrary::GetDeviceById(int flow, unsigned index, AudioEndpoint* out) const {
  if (!out || !initialised_) return 1;
  const auto& list = flow == kOsConfFlowPlayback ? playback_ : capture_;
  if ((flow != kOsConfFlowPlayback && flow != kOsConfFlowCapture) || index >= list.size()) return 1;
  *out = AudioEndpoint{index, flow == kOsConfFlowPlayback ? 1u : 2u, 0, 1};
  return 0;
}

// Any type other than 1 or 2, or an id past the list, gives nullptr. The pointer into the vector
// is invalid after the next CreateDeviceList clears the lists.
const AudioLibrary::Node* AudioLibrary::NodeOf(const AudioEndpoint& endpoint) const {
  const auto& list = endpoint.type == 1 ? playback_ : endpoint.type == 2 ? capture_ : playback_;
  if ((endpoint.type != 1 && endpoint.type != 2) || endpoint.id >= list.size()) return nullptr;
  return &list[endpoint.id];
}

// A missing or non-numeric entry yields the fallback.
double AudioLibrary::Stored(int flow, const std::string& name, double fallback) {
  const Json::Value& v = Flow(flow)[name];
  return v.isNumeric() ? v.asDouble() : fallback;
}

// Every Store rewrites the whole state file.
void AudioLibrary::Store(int flow, const std::string& name, const Json::Value& value) {
  Flow(flow)[name] = value;
  SaveState();
}

// Written whole to a temporary file and renamed, so a crash never leaves half a file.
void AudioLibrary::SaveState() const {
  // An empty path turns saving off.
  if (statePath_.empty()) return;
  const auto slash = statePath_.rfind('/');
  // Only the immediate parent folder is created, and the mkdir result is not checked.
  if (slash != std::string::npos && slash > 0) ::mkdir(statePath_.substr(0, slash).c_str(), 0700);
  const std::string temporary = statePath_ + ".tmp";
  {
    std::ofstream out(temporary, std::ios::trunc);
    Json::StreamWriterBuilder writer;
    writer["indentation"] = " ";
    out << Json::writeString(writer, state_) << '\n';
    // If writing failed, it returns before the rename, so the previous state file stays as it was.
    if (!out) return;
  }
  // rename replaces the file in one step when both names are on the same filesystem.
  std::rename(temporary.c_str(), statePath_.c_str());
}

// Returns 0 with the text, or 1. Endpoint type 1 means the playback flow; NodeOf already limits
// any other type to 2, the capture flow.
int AudioLibrary::Read(const AudioEndpoint& endpoint, const std::string& name,
                       std::optional<int> channel, std::string* text) {
  const Node* node = initialised_ ? NodeOf(endpoint) : nullptr;
  const auto property = Find(name);
  if (!node || !property) return 1;
  const int flow = endpoint.type == 1 ? kOsConfFlowPlayback : kOsConfFlowCapture;
  if (property->flow != kBoth && property->flow != flow) return 1;
  switch (property->kind) {
    case Kind::kStored:
    case Kind::kEqEnable:
      *text = std::to_string(static_cast<int>(Stored(flow, name, 0)));
      return 0;
    case Kind::kEqBand:
      *text = std::to_string(static_cast<int>(Stored(flow, name, 0)));
      return 0;
    case Kind::kFeature: {
      const uint32_t word = flow == kOsConfFlowCapture ? kVoiceChangerFeature : 0;
      // The text has seven comma-separated items: item 0 is the feature word and item 4 the mask
      // of what is really applied. Example: capture with a headset playback device gives
      // "131072,0,0,0,6,0,0", and playback gives "0,0,0,0,1,0,0".
      const int real = flow == kOsConfFlowCapture ? kRealMicrophone | (playback_.empty() ? 0 : kRealMonitor) : kRealEq;
      *text = std::to_string(word) + ",0,0,0," + std::to_string(real) + ",0,0";
      return 0;
    }
    case Kind::kConstant:
      *text = property->constant;
      return 0;
    case Kind::kMonitorRange:
      // Monitor properties fail without a playback device, since the loopback needs one.
      if (playback_.empty()) return 1;
      *text = property->constant;
      return 0;
    case Kind::kMicScalar:
    case Kind::kMicDb:
    case Kind::kMicMute: {
      const auto source = pulse_.Source(node->index);
      if (!source || !ChannelValid(source->volume, channel)) return 1;
      const double scalar = VolumeScalar(source->volume, channel);
      if (property->kind == Kind::kMicMute) *text = source->muted ? "1" : "0";
      else if (property->kind == Kind::kMicScalar) *text = Number(scalar);
      else *text = Number(pa_sw_volume_to_dB(static_cast<pa_volume_t>(std::lround(scalar * PA_VOLUME_NORM))));
      return 0;
    }
    case Kind::kMonitorScalar:
      if (playback_.empty()) return 1;
      *text = Number(Stored(flow, name, kDefaultMonitorLevel));
      return 0;
    case Kind::kMonitorDb:
      if (playback_.empty()) return 1;
      *text = Number(pa_sw_volume_to_dB(static_cast<pa_volume_t>(
          std::lround(Stored(flow, "AAVolumeScalarControl", kDefaultMonitorLevel) * PA_VOLUME_NORM))));
      return 0;
    case Kind::kMonitorMute:
      if (playback_.empty()) return 1;
      *text = std::to_string(static_cast<int>(Stored(flow, name, 1)));
      return 0;
  }
  return 1;
}

// The scalar is clamped to 0..1, so a volume never exceeds PA_VOLUME_NORM; 0.5 becomes 32768. With
// a channel only that channel changes, otherwise every channel takes the value.
pa_cvolume AudioLibrary::ScaledVolume(const pa_cvolume& base, float scalar, std::optional<int> channel) const {
  const double clamped = std::clamp(static_cast<double>(scalar), 0.0, 1.0);
  const auto v = static_cast<pa_volume_t>(std::lround(clamped * PA_VOLUME_NORM));
  pa_cvolume out = base;
  if (channel && *channel >= 0) out.values[*channel] = v;
  else pa_cvolume_set(&out, base.channels, v);
  return out;
}

int AudioLibrary::Write(const AudioEndpoint& endpoint, const std::string& name, const void* value,
                        std::optional<int> channel) {
  const Node* node = initialised_ ? NodeOf(endpoint) : nullptr;
  const auto property = Find(name);
  if (!node || !property || !value) return 1;
  const int flow = endpoint.type == 1 ? kOsConfFlowPlayback : kOsConfFlowCapture;
  if (property->flow != kBoth && property->flow != flow) return 1;
  int32_t asInt = 0;
  float asFloat = 0;
  // Exactly 4 bytes are read from value, as float or int32 according to the table.
  if (property->isFloat) std::memcpy(&asFloat, value, sizeof asFloat);
  else std::memcpy(&asInt, value, sizeof asInt);
  if (property->isFloat && !std::isfinite(asFloat)) return 1;
  switch (property->kind) {
    case Kind::kStored:
      Store(flow, name, asInt);
      return 0;
    case Kind::kEqEnable: {
      const bool on = asInt != 0;
      // The module is changed first and the state stored only on success, so the file never says
      // on while no stage is loaded.
      if (!(on ? ApplyEq() : RemoveEq())) return 1;
      Store(flow, name, on ? 1 : 0);
      return 0;
    }
    case Kind::kEqBand: {
      const Json::Value old = Flow(flow)[name];
      // Gains are clamped to kEqMinGain..kEqMaxGain. When the equaliser is loaded, ApplyEq reloads
      // it with the new gains, and a failure restores the old value. The value is saved even while
      // the equaliser is off, so it applies when switched on.
      Flow(flow)[name] = std::clamp(asInt, kEqMinGain, kEqMaxGain);
      if (eqModule_ != PA_INVALID_INDEX && !ApplyEq()) {
        Flow(flow)[name] = old;
        return 1;
      }
      SaveState();
      return 0;
    }
    case Kind::kFeature:
    case Kind::kConstant:
    case Kind::kMonitorRange:
      return 1;  // read-only
    case Kind::kMicScalar:
    case Kind::kMicDb: {
      const auto source = pulse_.Source(node->index);
      if (!source || !ChannelValid(source->volume, channel)) return 1;
      const float scalar = property->kind == Kind::kMicScalar
          ? asFloat : static_cast<float>(pa_sw_volume_from_dB(asFloat)) / PA_VOLUME_NORM;
      // Channels other than the chosen one keep the source's current values.
      return pulse_.SetSourceVolume(node->index, ScaledVolume(source->volume, scalar, channel)) ? 0 : 1;
    }
    case Kind::kMicMute:
      return pulse_.SetSourceMute(node->index, asInt != 0) ? 0 : 1;
    case Kind::kMonitorScalar:
    case Kind::kMonitorDb: {
      if (playback_.empty()) return 1;
      const float scalar = property->kind == Kind::kMonitorScalar
          ? asFloat : static_cast<float>(pa_sw_volume_from_dB(asFloat)) / PA_VOLUME_NORM;
      const Json::Value old = Flow(flow)["AAVolumeScalarControl"];
      // Both the scalar and dB names store one clamped scalar, which ApplyMonitor reads. It is
      // rolled back if reloading a loaded monitor fails.
      Flow(flow)["AAVolumeScalarControl"] = std::clamp(static_cast<double>(scalar), 0.0, 1.0);
      if (monitorModule_ != PA_INVALID_INDEX && !ApplyMonitor()) {
        Flow(flow)["AAVolumeScalarControl"] = old;
        return 1;
      }
      SaveState();
      return 0;
    }
    case Kind::kMonitorMute: {
      const bool muted = asInt != 0;
      // Muting unloads the loopback; unmuting loads it.
      if (!(muted ? RemoveMonitor() : ApplyMonitor())) return 1;
      Store(flow, name, muted ? 1 : 0);
      return 0;
    }
  }
  return 1;
}

// The equaliser sink is loaded again with the gains of the state (the LADSPA sink takes its
// controls as module arguments); the streams on the headset move onto it, and it becomes the
// default sink when the headset was the default.
bool AudioLibrary::ApplyEq() {
  if (playback_.empty()) return false;
  const std::string master = playback_.front().name;
  const auto defaultSink = pulse_.DefaultSink();
  // Computed before the cleanup below: RemoveEq puts the default back on the headset, so
  // eqWasDefault_ carries across a reload the fact that the equaliser was default.
  const bool headsetIsDefault = eqWasDefault_ || (defaultSink && *defaultSink == master);
  // Also a stage left behind by a program that ended without removing it.
  if (const auto sinks = pulse_.Sinks()) {
    for (const PulseNode& s : *sinks) {
      // Any sink by this name is unloaded first, whether it is the current one or one left behind.
      // The LADSPA controls are fixed at load time, so new gains need a new module.
      if (s.name == kEqSinkName && s.ownerModule != PA_INVALID_INDEX) {
        eqModule_ = s.ownerModule;
        if (!RemoveEq()) return false;
      }
    }
  }
  std::string controls;
  for (int band = 0; band < kEqBands; ++band) {
    const int gain = std::clamp(static_cast<int>(Stored(kOsConfFlowPlayback, EqBandName(band), 0)), kEqMinGain, kEqMaxGain);
    // Builds ten comma-separated gains, for example "0,0,3,0,0,0,0,0,0,-6".
    controls += (band ? "," : "") + std::to_string(gain);
  }
  const std::string arguments = std::string("sink_name=") + kEqSinkName + " sink_master=" + master +
      " plugin=" + kEqPlugin + " label=" + kEqLabel + " control=" + controls +
      " sink_properties=\"device.description='Headset equaliser'\"";
  eqModule_ = pulse_.LoadModule("module-ladspa-sink", arguments);
  if (eqModule_ == PA_INVALID_INDEX) return false;
  const auto sinks = pulse_.Sinks();
  const auto inputs = pulse_.SinkInputs();
  // Once the module is loaded, the call counts as a success even if streams could not be listed
  // and moved.
  if (!sinks || !inputs) return true;
  uint32_t eqSink = PA_INVALID_INDEX;
  for (const PulseNode& s : *sinks) if (s.ownerModule == eqModule_) eqSink = s.index;
  for (const PulseNode& in : *inputs) {
    // Skips the equaliser's own stream into the master, and the monitor loopback, so the monitor
    // never passes through the equaliser.
    const bool ours = in.ownerModule == eqModule_ || in.properties.count(kMonitorRole);
    if (in.sink == playback_.front().index && !ours) pulse_.MoveSinkInput(in.index, eqSink);
  }
  // eqWasDefault_ records whether making the equaliser the default worked.
  if (headsetIsDefault) eqWasDefault_ = pulse_.SetDefaultSink(kEqSinkName);
  return true;
}

bool AudioLibrary::RemoveEq() {
  if (eqModule_ == PA_INVALID_INDEX) return true;
  // Streams are moved back and the default restored only while a headset playback device is known.
  if (!playback_.empty()) {
    const auto sinks = pulse_.Sinks();
    const auto inputs = pulse_.SinkInputs();
    uint32_t eqSink = PA_INVALID_INDEX;
    if (sinks) for (const PulseNode& s : *sinks) if (s.ownerModule == eqModule_) eqSink = s.index;
    if (inputs) {
      for (const PulseNode& in : *inputs) {
        if (in.sink == eqSink && in.ownerModule != eqModule_) pulse_.MoveSinkInput(in.index, playback_.front().index);
      }
    }
    const auto defaultSink = pulse_.DefaultSink();
    if (defaultSink && *defaultSink == kEqSinkName) pulse_.SetDefaultSink(playback_.front().name);
  }
  eqWasDefault_ = false;
  // If the unload fails, eqModule_ keeps its index so a later call tries again.
  if (!pulse_.UnloadModule(eqModule_)) return false;
  eqModule_ = PA_INVALID_INDEX;
  return true;
}

std::optional<uint32_t> AudioLibrary::MonitorInput() {
  const auto inputs = pulse_.SinkInputs();
  if (!inputs) return std::nullopt;
  // Returns the first sink input owned by the loopback module.
  for (const PulseNode& in : *inputs) if (in.ownerModule == monitorModule_) return in.index;
  return std::nullopt;
}

// The monitor is a loopback from the headset's capture to its playback device (never through
// the equaliser), its sink input at the monitor level.
bool AudioLibrary::ApplyMonitor() {
  if (playback_.empty() || capture_.empty()) return false;
  // A loopback is loaded only when none is, after unloading any loopback found with the role
  // property.
  if (monitorModule_ == PA_INVALID_INDEX) {
    if (const auto inputs = pulse_.SinkInputs()) {  // one left behind by an earlier run
      for (const PulseNode& in : *inputs) {
        if (in.properties.count(kMonitorRole)) pulse_.UnloadModule(in.ownerModule);
      }
    }
    const std::string arguments = "source=" + capture_.front().name + " sink=" + playback_.front().name +
        " latency_msec=30 source_dont_move=true sink_dont_move=true sink_input_properties=" +
        kMonitorRole + "=monitor";
    monitorModule_ = pulse_.LoadModule("module-loopback", arguments);
    if (monitorModule_ == PA_INVALID_INDEX) return false;
  }
  const auto input = MonitorInput();
  if (!input) return false;
  const auto inputs = pulse_.SinkInputs();
  pa_cvolume base{};
  // A stereo volume at normal level, used when the input's own volume cannot be read; otherwise
  // the input's channel layout is kept.
  pa_cvolume_set(&base, 2, PA_VOLUME_NORM);
  if (inputs) for (const PulseNode& in : *inputs) if (in.index == *input) base = in.volume;
  const float scalar = static_cast<float>(Stored(kOsConfFlowCapture, "AAVolumeScalarControl", kDefaultMonitorLevel));
  // The stored level is set on every channel of the loopback's stream.
  return pulse_.SetSinkInputVolume(*input, ScaledVolume(base, scalar, std::nullopt));
}

bool AudioLibrary::RemoveMonitor() {
  if (monitorModule_ == PA_INVALID_INDEX) return true;
  // If the unload fails, the index is kept so a later call tries again.
  if (!pulse_.UnloadModule(monitorModule_)) return false;
  monitorModule_ = PA_INVALID_INDEX;
  return true;
}

}  // namespace whz::audio
