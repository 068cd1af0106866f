/*
 * Carries out each scripting call on the main window's device entries and returns a ScriptResult
 * holding either JSON or an error status and message. A typed device name is normalised and
 * aliased, then matched against each entry's script name by Find, which can also require the
 * device to be ready. Setters check every value first, then change the device through the window's
 * routing actions and finish in Changed, which runs the change listener and turns the write result
 * into Ok or Failed. Getters build JSON from the device's records and catalogues, and profile
 * calls work through the device's profile panel and its store.
 */
#include "app/script/script_service.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "app/main_window.h"
#include "app/routing/device_actions.h"
#include "devices/keyboard/orvane_keyboard_device.h"
#include "devices/mouse/orvane_mouse_device.h"
#include "hid/device_tables.h"
#include "panels/device_option/device_option.h"
#include "panels/device_profile/device_profile.h"
#include "profile/json_file.h"
#include "profile/profile_store.h"

namespace whz {
namespace {

namespace lb = light_byte;

// Device-table names that scripts spell otherwise, and the other names they may use.
struct Alias {
  // Compared exactly against a name that has already been through Normalised, so each from must be
  // written in that form (lower case, dashes).
  const char* from;
  const char* to;
};
// kTableNames rewrites device-table folder names into script names; kTypedNames rewrites what a
// user typed, so "Mouse_Pad" normalises to "mouse-pad" and then becomes "mousepad".
constexpr Alias kTableNames[] = {{"hd", "headset"}};
constexpr Alias kTypedNames[] = {{"pad", "mousepad"}, {"mouse-pad", "mousepad"}};

// The polling rates of each kind, by the index the settings block carries.
constexpr int kMousePollingHz[] = {125, 250, 500, 1000, 2000};
// A rate's position in its array is the index given to ApplyPollingRate: 1000 Hz on a mouse is
// position 3. GetSettings reports an index past the end as the first rate.
constexpr int kKeyboardPollingHz[] = {125, 250, 500, 1000};

// The keyboard's lighting zones by the lighting panel's tab.
constexpr const char* kZones[] = {"main", "logo", "strip"};
// The language-key prefixes of the mode names, left out of the names scripts use.
constexpr const char* kModePrefixes[] = {"light_mode_", "light_zone_"};

// Only ASCII capitals are lowered, and spaces and underscores become dashes, so "Wireless Mouse"
// and "wireless_mouse" both give "wireless-mouse"; every other byte is kept as it is.
std::string Normalised(const std::string& name) {
  std::string out;
  for (char c : name) {
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    out += lower == ' ' || lower == '_' ? '-' : lower;
  }
  return out;
}

// The first entry whose from equals name wins; with no match the name comes back unchanged.
template <size_t N>
std::string Aliased(const std::string& name, const Alias (&table)[N]) {
  for (const Alias& a : table)
    if (name == a.from) return a.to;
  return name;
}

// Callers take a null result to mean the device is not of that kind, so each use checks for
// nullptr before dereferencing.
COrvaneMouseDevice* AsMouse(COrvaneUSBDevice& d) {
  return static_cast<COrvaneMouseDevice*>(d.GetInterface(COrvaneMouseDevice::kClassName));
}
COrvaneKeyboardDevice* AsKeyboard(COrvaneUSBDevice& d) {
  return static_cast<COrvaneKeyboardDevice*>(d.GetInterface(COrvaneKeyboardDevice::kClassName));
}

// Formats an inclusive range for error messages, e.g. Range(1, 5) gives "1..5".
std::string Range(long long low, long long high) {
  return std::to_string(low) + ".." + std::to_string(high);
}

// Builds the OutOfRange error text, e.g. "stage 7 is out of range (allowed: 1..5)".
ScriptResult OutOfRange(const std::string& what, long long value, const std::string& allowed) {
  return ScriptResult::Error(ScriptStatus::OutOfRange,
                             what + " " + std::to_string(value) + " is out of range (allowed: " + allowed + ")");
}

// Lower-case hex of the three bytes; six digits plus the terminator fit in the eight-byte buffer.
std::string Hex6(uint8_t r, uint8_t g, uint8_t b) {
  char text[8];
  std::snprintf(text, sizeof text, "%02x%02x%02x", r, g, b);
  return text;
}

// The firmware version as the USB device states it (binary-coded decimal "major.minor").
std::string FirmwareText(uint16_t bcd) {
  char text[16];
  // Each byte is printed in hex so BCD digits read as decimal: 0x0112 gives "1.12".
  std::snprintf(text, sizeof text, "%x.%02x", bcd >> 8, bcd & 0xFF);
  return text;
}

// The modes of a lighting tab: the script name of each mode number ("" when hidden).
std::vector<std::string> ModeNames(const COrvaneUSBDevice& device, int tab) {
  const LightCatalogues& c = device.Catalogues();
  // Tab 1 and tab 2 take the two zone catalogues; every other tab, tab 0 included, takes the main
  // light modes.
  const NamedModes& modes = tab == 1 ? c.zoneAModes : tab == 2 ? c.zoneBModes : c.lightModes;
  std::vector<std::string> names;
  for (size_t i = 0; i < modes.names.size(); ++i) {
    std::string key = modes.names[i];
    // rfind(prefix, 0) == 0 tests for a leading prefix; both prefixes are tried in turn, so a key
    // can lose both.
    for (const std::string prefix : kModePrefixes)
      if (key.rfind(prefix, 0) == 0) key = key.substr(prefix.size());
    // A mode with no visibility flag counts as hidden; hidden modes keep their slot as "" so an
    // index in names stays equal to its mode number.
    const bool visible = i < modes.visible.size() && modes.visible[i];
    names.push_back(visible ? Normalised(key) : std::string());
  }
  return names;
}

// Lists the visible modes with their numbers for error messages, e.g. "static (0), breathing (2)"
// when mode 1 is hidden.
std::string JoinVisible(const std::vector<std::string>& names) {
  std::string out;
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i].empty()) continue;
    out += (out.empty() ? "" : ", ") + names[i] + " (" + std::to_string(i) + ")";
  }
  return out;
}

// A keyboard has three lighting zones, matching kZones; every other kind has only "main".
int TabCount(COrvaneUSBDevice& device) { return AsKeyboard(device) != nullptr ? 3 : 1; }

Json::Value LightJson(COrvaneUSBDevice& device, int tab) {
  const LightSetting r = device.GetLightRecordOf(tab);
  const std::vector<std::string> names = ModeNames(device, tab);
  Json::Value zone;
  zone["zone"] = kZones[tab];
  zone["modeNumber"] = r[lb::kMode];
  // Falls back to the mode number as text when the number is past the catalogue or its mode is
  // hidden.
  zone["mode"] = r[lb::kMode] < names.size() && !names[r[lb::kMode]].empty() ? names[r[lb::kMode]]
                                                                              : std::to_string(r[lb::kMode]);
  zone["brightness"] = r[lb::kBrightness];
  zone["speed"] = r[lb::kSpeed];
  // Direction byte 1 reads as left; every other value reads as right.
  zone["direction"] = r[lb::kDirection] == 1 ? "left" : "right";
  zone["multicolour"] = r[lb::kMultiColour] != 0;
  zone["colour"] = Hex6(r[lb::kRed], r[lb::kGreen], r[lb::kBlue]);
  return zone;
}

// labels[i] is read for each key, so KeyLabels must return at least one label per key in the same
// order.
Json::Value KeysJson(const COrvaneUSBDevice& device, const std::vector<KeyAssignment>& keys) {
  Json::Value list(Json::arrayValue);
  const std::vector<std::string> labels = device.KeyLabels(keys);
  for (size_t i = 0; i < keys.size(); ++i) {
    const KeyAssignment& k = keys[i];
    Json::Value key;
    key["index"] = k.keyIndex;
    key["label"] = labels[i];
    key["type"] = k.current.type;
    key["p1"] = k.current.p1;
    key["p2"] = k.current.p2;
    list.append(key);
  }
  return list;
}

void AddMouse(COrvaneMouseDevice& mouse, Json::Value& out) {
  const DpiLimits limits = mouse.Protocol().Dpi();
  Json::Value stages(Json::arrayValue);
  const std::vector<DpiStage> list = mouse.GetDpiStages();
  // Stops at kDpiStages even when the device lists more; stage numbers in the JSON start at 1 and
  // dpi is converted from the stored slider value.
  for (size_t s = 0; s < list.size() && s < static_cast<size_t>(COrvaneMouseDevice::kDpiStages); ++s) {
    Json::Value stage;
    stage["stage"] = static_cast<int>(s) + 1;
    stage["dpi"] = limits.DpiOfSlider(list[s].x);
    stage["enabled"] = list[s].enabled != 0;
    stages.append(stage);
  }
  out["dpi"]["stages"] = stages;
  out["dpi"]["active"] = mouse.Profile().GetActiveDpiStage() + 1;
  // The lowest allowed DPI is the DPI of the minimum slider position, the same bound SetDpi checks
  // against.
  out["dpi"]["min"] = limits.DpiOfSlider(limits.MinSlider());
  out["dpi"]["max"] = limits.MaxDpi();
  const uint16_t rate = mouse.GetMouseSystem().reportRate;
  out["polling"] = rate < std::size(kMousePollingHz) ? kMousePollingHz[rate] : kMousePollingHz[0];
  out["keys"] = KeysJson(mouse, mouse.GetKeyList());
}

void AddKeyboard(COrvaneKeyboardDevice& keyboard, Json::Value& out) {
  const uint16_t rate = keyboard.GetKeyboardSystem().pollingRate;
  out["polling"] = rate < std::size(kKeyboardPollingHz) ? kKeyboardPollingHz[rate] : kKeyboardPollingHz[0];
  out["keys"] = KeysJson(keyboard, keyboard.GetKeyList());
}

// The polling rates of device's kind; empty for kinds without one.
std::vector<int> PollingRatesOf(COrvaneUSBDevice& device) {
  // The mouse test comes first, so a device answering to both interfaces gets the mouse rates.
  if (AsMouse(device) != nullptr) return {std::begin(kMousePollingHz), std::end(kMousePollingHz)};
  if (AsKeyboard(device) != nullptr) return {std::begin(kKeyboardPollingHz), std::end(kKeyboardPollingHz)};
  return {};
}

// A command aimed at a device of the wrong kind counts as a usage error, not a range error.
ScriptResult NotOfKind(const std::string& device, const char* what) {
  return ScriptResult::Error(ScriptStatus::Usage, "the " + device + " has no " + what);
}

// The index of the profile named name: the exact name, else the only one equal in ASCII case.
int FindProfile(const CProfileStore& store, const std::string& name) {
  const auto& entries = store.Entries();
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].name == name) return static_cast<int>(i);
  int found = -1;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (Normalised(entries[i].name) != Normalised(name)) continue;
    if (found >= 0) return -1;
    found = static_cast<int>(i);
  }
  return found;
}

std::string ProfileNames(const CProfileStore& store) {
  std::string out;
  // Quotes each name and separates them with commas: "A", "B".
  for (const ProfileEntry& e : store.Entries()) out += (out.empty() ? "\"" : ", \"") + e.name + "\"";
  return out;
}

// The profile panel of device (named name), with its store; a NotOfKind result otherwise.
ScriptResult ProfilePanelWithStore(COrvaneUSBDevice& device, const std::string& name, CDeviceProfileUI** out) {
  *out = ProfilePanelOf(device);
  // A missing panel and a panel without a store both report that the device has no profiles.
  if (*out == nullptr || (*out)->GetStore() == nullptr) return NotOfKind(name, "profiles");
  return {};
}

// The index of the profile named profile in store; an UnknownProfile result (naming the
// profiles there are) otherwise.
ScriptResult NamedProfile(const CProfileStore& store, const std::string& profile, int* index) {
  *index = FindProfile(store, profile);
  if (*index >= 0) return {};
  return ScriptResult::Error(ScriptStatus::UnknownProfile,
                             "no profile '" + profile + "' (profiles: " + ProfileNames(store) + ")");
}

// The light record of tab with the request's changes; an error result when a value is not
// allowed (record unchanged then).
ScriptResult BuildLightRecord(COrvaneUSBDevice& device, int tab, const LightRequest& l, LightSetting& r) {
  const std::vector<std::string> names = ModeNames(device, tab);
  int mode = -1;
  // A number is taken as is here and checked below against the catalogue, so a hidden or unknown
  // mode number is refused too.
  if (const std::optional<int> number = ParseInt(l.mode)) {
    mode = *number;
  } else {
    const std::string wanted = Normalised(l.mode);
    for (size_t i = 0; i < names.size(); ++i)
      if (!names[i].empty() && names[i] == wanted) mode = static_cast<int>(i);
    if (mode < 0)
      return ScriptResult::Error(ScriptStatus::OutOfRange,
                                 "unknown light mode '" + l.mode + "' (allowed: " + JoinVisible(names) + ")");
  }
  // Every check comes before the first write to r, so on any error the caller's record stays
  // untouched.
  if (mode < 0 || mode >= static_cast<int>(names.size()) || names[static_cast<size_t>(mode)].empty())
    return OutOfRange("light mode", mode, JoinVisible(names));
  if (l.brightness && (*l.brightness < 0 || *l.brightness > kMaxLevel))
    return OutOfRange("brightness", *l.brightness, Range(0, kMaxLevel));
  if (l.speed && (*l.speed < 0 || *l.speed > kMaxLevel)) return OutOfRange("speed", *l.speed, Range(0, kMaxLevel));
  // With no colour given, colour is nullopt and the second test keeps that from counting as an
  // error.
  const std::optional<uint32_t> colour = ParseColour(l.colour);
  if (!l.colour.empty() && !colour)
    return ScriptResult::Error(ScriptStatus::Usage, "colour '" + l.colour + "' is not RRGGBB");
  if (!l.direction.empty() && l.direction != "left" && l.direction != "right")
    return ScriptResult::Error(ScriptStatus::Usage, "direction '" + l.direction + "' is not left or right");
  r[lb::kMode] = static_cast<uint8_t>(mode);
  if (l.brightness) r[lb::kBrightness] = static_cast<uint8_t>(*l.brightness);
  if (l.speed) r[lb::kSpeed] = static_cast<uint8_t>(*l.speed);
  if (!l.direction.empty()) r[lb::kDirection] = l.direction == "left" ? 1 : 0;
  if (colour) {
    r[lb::kRed] = static_cast<uint8_t>(*colour >> 16);
    r[lb::kGreen] = static_cast<uint8_t>(*colour >> 8);
    r[lb::kBlue] = static_cast<uint8_t>(*colour);
    // A single colour switches multicolour off, but an explicit --multicolour below overrides
    // this, so giving both leaves multicolour on.
    r[lb::kMultiColour] = 0;
  }
  if (l.multicolour) r[lb::kMultiColour] = *l.multicolour ? 1 : 0;
  return {};
}

// The program's working folder is not the caller's: paths come absolute.
ScriptResult RelativePath(const std::string& path) {
  return ScriptResult::Error(ScriptStatus::Usage, "'" + path + "' is not an absolute path");
}

// Opens the file only, to tell an unreadable path (FileError) apart from a readable non-profile
// (NotAProfile).
bool Readable(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return in.good();
}

}  // namespace

std::string ScriptDeviceName(const COrvaneUSBDevice& device) {
  // The folder name is normalised and then aliased, so a table name "hd" is shown and matched as
  // "headset".
  return Aliased(Normalised(device.GetFolderName()), kTableNames);
}

bool IsScriptReady(const DeviceEntry& e) {
  // Ready means the command channel is open and the device's item is shown and reports ready; a
  // missing device or item is never ready.
  return e.device != nullptr && e.item != nullptr && e.device->CommandChannel().IsOpen() &&
         e.item->IsShown() && e.item->IsDeviceReady();
}

ScriptResult ScriptService::Find(const std::string& name, Need need, const DeviceEntry** out) const {
  // Typed aliases apply only to user input; device names go through the table aliases in
  // ScriptDeviceName.
  const std::string wanted = Aliased(Normalised(name), kTypedNames);
  std::string known;
  const DeviceEntry* match = nullptr;
  for (const DeviceEntry& e : window_.Devices()) {
    const std::string n = ScriptDeviceName(*e.device);
    // Every device name is gathered, whether it matches or not, so the UnknownDevice message can
    // list them all.
    known += (known.empty() ? "" : ", ") + n;
    // With two devices of one script name, the first in window order is used.
    if (n == wanted && match == nullptr) match = &e;
  }
  if (match == nullptr)
    return ScriptResult::Error(ScriptStatus::UnknownDevice, "unknown device '" + name + "' (devices: " + known + ")");
  // Need::Known skips this check, so the profile list, export and import calls work on a device
  // that is not connected.
  if (need == Need::Ready && !IsScriptReady(*match)) {
    // An open channel means the device was found but has not finished reading itself, which gets
    // the "try again" message instead of "not connected".
    const bool open = match->device->CommandChannel().IsOpen();
    return ScriptResult::Error(ScriptStatus::NotConnected,
                               "the " + wanted + (open ? " is still starting; try again" : " is not connected"));
  }
  *out = match;
  return {};
}

ScriptResult ScriptService::Changed(const DeviceEntry& entry, int writeResult) {
  // The listener runs even when the write failed, since the edit is still kept in the profile.
  if (changed_) changed_(ScriptDeviceName(*entry.device));
  // A write result of 1 is success; any other value becomes Failed.
  if (writeResult == 1) return {};
  return ScriptResult::Error(ScriptStatus::Failed,
                             "the " + ScriptDeviceName(*entry.device) +
                                 " did not take the change (it is kept in the profile and sent with the next one)");
}

ScriptResult ScriptService::ListDevices() {
  Json::Value list(Json::arrayValue);
  for (const DeviceEntry& e : window_.Devices()) {
    Json::Value d;
    d["name"] = ScriptDeviceName(*e.device);
    d["kind"] = KindLabel(e.device->GetKind());
    const bool connected = IsScriptReady(e);
    d["connected"] = connected;
    // Firmware and profile are blank for a device that is not ready, so their values are read only
    // from connected devices.
    d["firmware"] = connected ? FirmwareText(e.device->CommandChannel().Interface().Attributes().versionNumber) : "";
    d["profile"] = connected ? e.device->GetProfileName() : "";
    list.append(d);
  }
  return ScriptResult::Of(list);
}

ScriptResult ScriptService::GetSettings(const std::string& name) {
  const DeviceEntry* e = nullptr;
  if (ScriptResult r = Find(name, Need::Ready, &e); !r.ok()) return r;
  COrvaneUSBDevice& device = *e->device;
  Json::Value out;
  out["name"] = ScriptDeviceName(device);
  out["kind"] = KindLabel(device.GetKind());
  out["profile"] = device.GetProfileName();
  if (COrvaneMouseDevice* mouse = AsMouse(device)) AddMouse(*mouse, out);
  if (COrvaneKeyboardDevice* keyboard = AsKeyboard(device)) AddKeyboard(*keyboard, out);
  out["lighting"] = Json::Value(Json::arrayValue);
  for (int tab = 0; tab < TabCount(device); ++tab) out["lighting"].append(LightJson(device, tab));
  out["modes"] = Json::Value(Json::arrayValue);
  // The modes list comes from tab 0 only; keyboard zone modes appear only per zone under lighting.
  for (const std::string& mode : ModeNames(device, 0))
    if (!mode.empty()) out["modes"].append(mode);
  return ScriptResult::Of(out);
}

ScriptResult ScriptService::SetDpi(const std::string& name, const std::vector<DpiAssignment>& stages) {
  const DeviceEntry* e = nullptr;
  if (ScriptResult r = Find(name, Need::Ready, &e); !r.ok()) return r;
  COrvaneMouseDevice* mouse = AsMouse(*e->device);
  if (mouse == nullptr) return NotOfKind(name, "DPI stages");
  if (stages.empty()) return ScriptResult::Error(ScriptStatus::Usage, "no STAGE=DPI given");
  const DpiLimits limits = mouse->Protocol().Dpi();
  const long long low = limits.DpiOfSlider(limits.MinSlider());
  const long long high = limits.MaxDpi();
  const int count = static_cast<int>(mouse->GetDpiStages().size());
  for (const DpiAssignment& a : stages) {
    // Every assignment is checked before any is applied, so "2=800 9=800" changes nothing if stage
    // 9 is refused. The allowed range shows the listed stage count capped at kDpiStages.
    if (!mouse->HasDpiStage(a.stage - 1)) return OutOfRange("stage", a.stage, Range(1, std::min(count, COrvaneMouseDevice::kDpiStages)));
    // A MaxDpi of 0 or less disables the upper bound while keeping the lower one.
    if (a.dpi < low || (high > 0 && a.dpi > high)) return OutOfRange("DPI", a.dpi, Range(low, high));
  }
  // Stages are 1-based as typed; "2=800" sets index 1, and all stages are sent together in a
  // single commit.
  for (const DpiAssignment& a : stages) mouse->SetStageDpi(a.stage - 1, a.dpi);
  return Changed(*e, window_.Actions().CommitSettings(*mouse));
}

ScriptResult ScriptService::SetActiveStage(const std::string& name, int stage) {
  const DeviceEntry* e = nullptr;
  if (ScriptResult r = Find(name, Need::Ready, &e); !r.ok()) return r;
  COrvaneMouseDevice* mouse = AsMouse(*e->device);
  if (mouse == nullptr) return NotOfKind(name, "DPI stages");
  // The mouse refuses a stage that is not switched on, so the error lists only the enabled stages.
  if (!mouse->SetActiveStage(stage - 1)) {
    std::string on;
    const std::vector<DpiStage> list = mouse->GetDpiStages();
    for (size_t s = 0; s < list.size() && s < static_cast<size_t>(COrvaneMouseDevice::kDpiStages); ++s)
      if (list[s].enabled != 0) on += (on.empty() ? "" : ", ") + std::to_string(s + 1);
    return OutOfRange("stage", stage, "the stages switched on: " + on);
  }
  return Changed(*e, window_.Actions().CommitSettings(*mouse));
}

ScriptResult ScriptService::SetPollingRate(const std::string& name, int hertz) {
  const DeviceEntry* e = nullptr;
  if (ScriptResult r = Find(name, Need::Ready, &e); !r.ok()) return r;
  COrvaneUSBDevice& device = *e->device;
  const std::vector<int> rates = PollingRatesOf(device);
  if (rates.empty()) return NotOfKind(name, "polling rate");
  // Only an exact rate matches; 900 Hz is refused, not rounded.
  const auto at = std::find(rates.begin(), rates.end(), hertz);
  if (at == rates.end()) {
    std::string allowed;
    for (int r : rates) allowed += (allowed.empty() ? "" : ", ") + std::to_string(r);
    return OutOfRange("polling rate", hertz, allowed);
  }
  // The position in the rate table is the index the device takes, e.g. 500 Hz gives index 2.
  const int index = static_cast<int>(at - rates.begin());
  if (COrvaneMouseDevice* mouse = AsMouse(device)) mouse->ApplyPollingRate(index);
  if (COrvaneKeyboardDevice* keyboard = AsKeyboard(device)) keyboard->ApplyPollingRate(index);
  device.RefreshView();  // the page's rate option follows
  return Changed(*e, window_.Actions().CommitSettings(device));
}

ScriptResult ScriptService::SetLighting(const std::string& name, const LightRequest& light) {
  const DeviceEntry* e = nullptr;
  if (ScriptResult r = Find(name, Need::Ready, &e); !r.ok()) return r;
  COrvaneUSBDevice& device = *e->device;
  int tab = 0;
  const int tabs = TabCount(device);
  // Zone names are matched exactly and case-sensitively; an empty zone means tab 0.
  if (!light.zone.empty()) {
    tab = -1;
    for (int t = 0; t < tabs; ++t)
      if (light.zone == kZones[t]) tab = t;
    if (tab < 0) {
      std::string allowed;
      for (int t = 0; t < tabs; ++t) allowed += (t == 0 ? "" : ", ") + std::string(kZones[t]);
      return ScriptResult::Error(ScriptStatus::OutOfRange,
                                 "zone '" + light.zone + "' is not one of the " + ScriptDeviceName(device) +
                                     "'s (allowed: " + allowed + ")");
    }
  }
  // The current record of the tab is the base, so fields the request leaves out keep their present
  // values.
  LightSetting record = device.GetLightRecordOf(tab);
  if (ScriptResult r = BuildLightRecord(device, tab, light, record); !r.ok()) return r;
  return Changed(*e, window_.Actions().Lights().ApplyRecord(device, tab, record));
}

ScriptResult ScriptService::ListProfiles(const std::string& name) {
  const DeviceEntry* e = nullptr;
  if (ScriptResult r = Find(name, Need::Known, &e); !r.ok()) return r;
  CDeviceProfileUI* panel = nullptr;
  if (ScriptResult r = ProfilePanelWithStore(*e->device, name, &panel); !r.ok()) return r;
  Json::Value out;
  out["profiles"] = Json::Value(Json::arrayValue);
  // "active" is set only when one entry's uuid equals the chosen uuid; otherwise the key is
  // absent.
  for (const ProfileEntry& p : panel->GetStore()->Entries()) {
    out["profiles"].append(p.name);
    if (p.uuid == panel->GetChosenUuid()) out["active"] = p.name;
  }
  return ScriptResult::Of(out);
}

ScriptResult ScriptService::UseProfile(const std::string& name, const std::string& profile) {
  const DeviceEntry* e = nullptr;
  if (ScriptResult r = Find(name, Need::Ready, &e); !r.ok()) return r;
  CDeviceProfileUI* panel = nullptr;
  if (ScriptResult r = ProfilePanelWithStore(*e->device, name, &panel); !r.ok()) return r;
  int index = -1;
  if (ScriptResult r = NamedProfile(*panel->GetStore(), profile, &index); !r.ok()) return r;
  // The panel chooses the profile first so that SwitchProfile sends that profile's settings; the
  // result is then reported as written, with 1.
  panel->ChooseProfile(index, false);
  window_.Actions().SwitchProfile(*e->device);
  return Changed(*e, 1);
}

ScriptResult ScriptService::ExportProfile(const std::string& name, const std::string& profile,
                                          const std::string& path) {
  const DeviceEntry* e = nullptr;
  if (ScriptResult r = Find(name, Need::Known, &e); !r.ok()) return r;
  CDeviceProfileUI* panel = nullptr;
  if (ScriptResult r = ProfilePanelWithStore(*e->device, name, &panel); !r.ok()) return r;
  int index = -1;
  // The profile name is resolved before the path is checked, so a wrong name is reported even when
  // the path is relative too.
  if (ScriptResult r = NamedProfile(*panel->GetStore(), profile, &index); !r.ok()) return r;
  if (path.empty() || path[0] != '/') return RelativePath(path);
  if (!panel->GetStore()->Export(index, path).ok())
    return ScriptResult::Error(ScriptStatus::FileError, "cannot write '" + path + "'");
  return {};
}

ScriptResult ScriptService::ImportProfile(const std::string& name, const std::string& path) {
  const DeviceEntry* e = nullptr;
  if (ScriptResult r = Find(name, Need::Known, &e); !r.ok()) return r;
  CDeviceProfileUI* panel = nullptr;
  if (ScriptResult r = ProfilePanelWithStore(*e->device, name, &panel); !r.ok()) return r;
  if (path.empty() || path[0] != '/') return RelativePath(path);
  // Readability and profile validity are checked before the panel's import, so those failures are
  // reported as FileError or NotAProfile without reaching the import.
  if (!Readable(path)) return ScriptResult::Error(ScriptStatus::FileError, "cannot read '" + path + "'");
  if (!CProfileStore::IsValidProfileDocument(ReadJsonFile(path)))
    return ScriptResult::Error(ScriptStatus::NotAProfile, "'" + path + "' is not a profile file");
  const ProfileResult result = panel->ImportProfile(path);
  if (result.status == ProfileStatus::InvalidFile)
    return ScriptResult::Error(ScriptStatus::NotAProfile, "'" + path + "' is not a profile file");
  if (result.status == ProfileStatus::LimitReached)
    return OutOfRange("profile count", CProfileStore::kMaxProfiles + 1,
                      "at most " + std::to_string(CProfileStore::kMaxProfiles) + " profiles");
  // The returned index is checked against the store's size before Entries() is indexed with it.
  if (!result.ok() || result.index < 0 || result.index >= panel->GetStore()->Count())
    return ScriptResult::Error(ScriptStatus::FileError, "the profile list cannot be written");
  Json::Value out;
  out["name"] = panel->GetStore()->Entries()[static_cast<size_t>(result.index)].name;
  // Import writes nothing to the device, so it skips Changed and calls the listener only on
  // success.
  if (changed_) changed_(ScriptDeviceName(*e->device));
  return ScriptResult::Of(out);
}

}  // namespace whz
