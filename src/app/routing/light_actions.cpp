/*
 * Carries out the lighting operations that the routing table matches, on a device and its lighting
 * panel. Nearly every edit goes through Edit: it copies the device's light record for a tab and
 * lets a change lambda alter it. When asked, it takes the device out of light sync, then stores
 * and saves the record, runs an after-step on the panel, and writes the device through Write,
 * which picks the notice-bar message. Run handles the modes, colours and directions and passes any
 * other operation to RunKeyboard, which needs the keyboard interface. SyncSameMode pushes the
 * source's record, with each device's own mode, to every device whose command channel is open.
 */
#include "app/routing/light_actions.h"

#include "app/routing/device_actions.h"
#include "controls/custom_controls.h"
#include "devices/keyboard/orvane_keyboard_device.h"
#include "devices/mouse/orvane_mouse_device.h"
#include "devices/orvane_usb_device.h"
#include "panels/light_control/light_control.h"

namespace whz {
namespace {

namespace lb = light_byte;
using route::Match;
using route::Op;

constexpr int kRedChannel = 0;

// Takes the low three bytes of an ARGB value as red, green and blue and drops alpha, so 0xFF336699
// stores 0x33, 0x66 and 0x99; a single chosen colour also turns multicolour off.
void SetColour(LightSetting& record, uint32_t argb) {
  record[lb::kRed] = static_cast<uint8_t>(argb >> 16);
  record[lb::kGreen] = static_cast<uint8_t>(argb >> 8);
  record[lb::kBlue] = static_cast<uint8_t>(argb);
  record[lb::kMultiColour] = 0;
}

uint32_t ArgbOfRecord(const LightSetting& r) { return ArgbOf(r[lb::kRed], r[lb::kGreen], r[lb::kBlue]); }

}  // namespace

// A change lambda that returns false leaves everything as it was, with nothing saved, shown or
// written. Otherwise the record is saved and applied to the runtime before the after-step and the
// write, so the panel and the profile agree even when the device refuses the write.
template <class Change, class After>
void LightRouteActions::Edit(COrvaneUSBDevice& device, int tab, bool leavesSync, Change change,
                             After after) {
  LightSetting record = device.GetLightRecordOf(tab);
  if (!change(record)) return;
  // Sync is left only when the caller asks and the device is synced now; preset colours and custom
  // groups pass false and so keep a synced device in its group.
  if (leavesSync && device.CommandChannel().LightSynced()) {
    device.Engine().SetLightSynced(false);
    host_.ShowSyncedDevices();
  }
  device.SetLightRecordOf(tab, record);
  device.SaveProfile();
  device.ApplyProfileToRuntime();
  after(record);
  Write(device);
}

// The whole record replaces the stored one. Edit returns nothing, so Write's result is read back
// from lastWrite_, which is 1 when the device took it.
int LightRouteActions::ApplyRecord(COrvaneUSBDevice& device, int tab, const LightSetting& record) {
  lastWrite_ = 0;
  Edit(device, tab, true, [&record](LightSetting& r) { return (r = record, true); },
       [&device](const LightSetting&) { device.RefreshView(); });
  return lastWrite_;
}

int LightRouteActions::Write(COrvaneUSBDevice& device) {
  // A device that does not take the change is said so; the profile keeps it and the next
  // change sends the whole record again.
  // A mouse on its receiver's slow link may be out of reach: that is said instead.
  auto* mouse = static_cast<COrvaneMouseDevice*>(device.GetInterface(COrvaneMouseDevice::kClassName));
  // The link failure count is taken before the write. If it has grown afterwards, the failed write
  // is put down to the link, not the device.
  const uint32_t linkFailures = mouse != nullptr ? mouse->Protocol().LinkFailures() : 0;
  lastWrite_ = device.WriteDeviceSettings(0, 0, 1, host_.ScreenWidth(), host_.ScreenHeight());
  // For example, a refused write with the mouse's count going from 3 to 4 shows the out-of-reach
  // notice, while an unchanged count shows the light notice. A device without the mouse interface
  // never gets the out-of-reach notice.
  if (lastWrite_ == 1) {
    host_.ClearNotice(kNoticeLightNotTaken);
    if (mouse != nullptr) host_.ClearNotice(kNoticeMouseOutOfReach);
  } else if (mouse != nullptr && mouse->Protocol().LinkFailures() != linkFailures) {
    host_.ShowNotice(kNoticeMouseOutOfReach);
  } else {
    host_.ShowNotice(kNoticeLightNotTaken);
  }
  return lastWrite_;
}

bool LightRouteActions::Run(const Match& match, COrvaneUSBDevice& device) {
  // Same-mode sync needs no panel, so it is checked before the panel lookup.
  if (match.op == Op::LightSameMode) {
    SyncSameMode(device);
    return true;
  }
  CLightControlUI* panel = LightPanelOf(device);
  // False without a light panel, so the caller knows the operation was not handled here.
  if (panel == nullptr) return false;
  CLightControlUI& p = *panel;
  const int tab = match.lightTab;
  auto nothing = [](const LightSetting&) {};
  // After a colour change: the numbers, the palette and the swatch show it, multicolour off.
  auto showColour = [&p, tab](const LightSetting& r) {
    p.ShowColourTexts(r[lb::kRed], r[lb::kGreen], r[lb::kBlue], tab);
    p.SetMultiColour(false, tab);
    p.SetPaletteColour(ArgbOfRecord(r), tab);
    p.SetSwatchColour(ArgbOfRecord(r), tab);
  };
  switch (match.op) {
    case Op::LightMode: {
      const int mode = p.GetMode(tab);
      // The range check also keeps the byte cast from wrapping a value such as 256 to 0.
      if (mode < 0 || mode > 0xFF) return true;  // no item chosen: nothing to store
      p.SelectMode(mode, tab);
      Edit(device, tab, true, [mode](LightSetting& r) { return (r[lb::kMode] = static_cast<uint8_t>(mode), true); },
           nothing);
      return true;
    }
    case Op::LightBrightness: {
      const int value = p.GetBrightness(tab);
      p.SetBrightness(value, tab);
      // The record keeps LevelIndex of the slider value, not the raw value.
      Edit(device, tab, true,
           [value](LightSetting& r) { return (r[lb::kBrightness] = static_cast<uint8_t>(LevelIndex(value)), true); },
           nothing);
      return true;
    }
    case Op::LightSpeed: {
      const int value = p.GetSpeed(tab);
      Edit(device, tab, true,
           [value](LightSetting& r) { return (r[lb::kSpeed] = static_cast<uint8_t>(LevelIndex(value)), true); },
           nothing);
      return true;
    }
    case Op::LightPickedColour: {
      const uint32_t colour = p.GetPaletteColour(tab);
      // The after-step leaves the palette alone, since the colour came from it.
      Edit(device, tab, true, [colour](LightSetting& r) { return (SetColour(r, colour), true); },
           [&p, tab](const LightSetting& r) {
             p.ShowColourTexts(r[lb::kRed], r[lb::kGreen], r[lb::kBlue], tab);
             p.SetMultiColour(false, tab);
             p.SetSwatchColour(ArgbOfRecord(r), tab);
           });
      return true;
    }
    case Op::LightPresetColour: {
      const uint32_t colour = p.GetPresetColour(match.index, tab);
      if ((colour >> 24) == 0) return true;  // no such button, or one without a colour
      Edit(device, tab, false, [colour](LightSetting& r) { return (SetColour(r, colour), true); },
           showColour);
      return true;
    }
    case Op::LightRedEdit:
    case Op::LightGreenEdit:
    case Op::LightBlueEdit:
      // The channel is kRedChannel plus the op's distance from LightRedEdit; EditColourText adds
      // it to lb::kRed to pick the byte.
      EditColourText(device, p, tab, kRedChannel + static_cast<int>(match.op) - static_cast<int>(Op::LightRedEdit));
      return true;
    case Op::LightMultiColour: {
      const bool on = p.GetMultiColour(tab);
      p.SetMultiColour(on, tab);
      Edit(device, tab, true, [on](LightSetting& r) { return (r[lb::kMultiColour] = on ? 1 : 0, true); }, nothing);
      return true;
    }
    case Op::LightDirectionLeft:
    case Op::LightDirectionRight: {
      // Left stores 1 and right stores 0.
      const uint8_t direction = match.op == Op::LightDirectionLeft ? 1 : 0;
      p.SetDirection(direction, tab);
      Edit(device, tab, true, [direction](LightSetting& r) { return (r[lb::kDirection] = direction, true); },
           nothing);
      return true;
    }
    default:
      return RunKeyboard(match, device, p);
  }
}

bool LightRouteActions::RunKeyboard(const Match& match, COrvaneUSBDevice& device, CLightControlUI& p) {
  // False when the device has no keyboard interface, so these operations stay unhandled.
  auto* keyboard = static_cast<COrvaneKeyboardDevice*>(device.GetInterface(COrvaneKeyboardDevice::kClassName));
  if (keyboard == nullptr) return false;
  auto nothing = [](const LightSetting&) {};
  // Custom group and zone mode live in the main tab's record, and the logo switch lives in the
  // logo tab's.
  constexpr int kMainTab = 0, kLogoTab = 1;
  switch (match.op) {
    case Op::LightCustomGroup: {
      const int group = p.GetCustomGroup();
      // A group outside kCustomLightGroups is ignored but still counts as handled.
      if (!IsCustomGroup(group, kCustomLightGroups)) return true;
      keyboard->LoadCustomGroup(group);  // the group's colours shown and written to its page
      Edit(device, kMainTab, false,
           [group](LightSetting& r) { return (r[lb::kCustomGroup] = static_cast<uint8_t>(group), true); },
           nothing);
      return true;
    }
    case Op::LightZoneMode: {
      const int zoneMode = p.GetZoneMode();
      if (zoneMode < 0 || zoneMode > 0xFF) return true;
      Edit(device, kMainTab, true,
           [zoneMode](LightSetting& r) { return (r[lb::kZoneMode] = static_cast<uint8_t>(zoneMode), true); },
           nothing);
      return true;
    }
    case Op::LightLogoRgb: {
      const bool on = p.GetLogoRgb();
      Edit(device, kLogoTab, true, [on](LightSetting& r) { return (r[lb::kLogoRgbOn] = on ? 1 : 0, true); },
           nothing);
      return true;
    }
    case Op::CustomFill:
    case Op::CustomClear:
      // Fills when the op is CustomFill and clears otherwise; this changes no light record and
      // writes nothing here.
      keyboard->FillCustomColours(match.op == Op::CustomFill);
      return true;
    case Op::KeyBandSelect: {
      // Gathers the indices of every rectangle-selected key button and clears their selection,
      // then paints them in one call; with nothing selected nothing is painted.
      std::vector<int> keys;
      const auto& buttons = keyboard->KeyButtons();
      for (size_t k = 0; k < buttons.size(); ++k) {
        if (buttons[k] == nullptr || !buttons[k]->IsRectSelected()) continue;
        keys.push_back(static_cast<int>(k));
        buttons[k]->SetRectSelected(false);
      }
      if (!keys.empty()) keyboard->PaintKeys(keys);
      return true;
    }
    default:
      return false;
  }
}

void LightRouteActions::EditColourText(COrvaneUSBDevice& device, CLightControlUI& p, int tab, int channel) {
  std::string normalised;
  // The parsed byte is stored even when no normalised text comes back; a non-empty normalised text
  // replaces what was typed.
  const uint8_t value = ParseColourText(p.GetColourText(channel, tab), &normalised);
  if (!normalised.empty()) p.SetColourText(channel, normalised, tab);
  Edit(
      device, tab, true,
      [channel, value](LightSetting& r) {
        // The byte at lb::kRed plus the channel changes; the after-step leaves the colour texts
        // alone because the user just typed them.
        r[lb::kRed + static_cast<size_t>(channel)] = value;
        r[lb::kMultiColour] = 0;
        return true;
      },
      [&p, tab](const LightSetting& r) {
        p.SetMultiColour(false, tab);
        p.SetPaletteColour(ArgbOfRecord(r), tab);
        p.SetSwatchColour(ArgbOfRecord(r), tab);
      });
}

// A source mode with no sync type returns nullopt and changes nothing. Otherwise the host's sync
// engine gets the common state first. Each open device, the source included, is marked synced and
// gets a copy of the record with its kind's sync mode. That copy is shown if it has a panel, then
// saved and written. Closed or null devices are skipped.
std::optional<SyncType> LightRouteActions::SyncSameMode(COrvaneUSBDevice& source) {
  const LightSetting record = source.GetLightRecord();
  const std::optional<SyncType> type = SyncTypeOfMode(source.GetKind(), record[lb::kMode]);
  if (!type) return std::nullopt;
  host_.StartLightSync(SyncStateOf(*type, record));
  for (COrvaneUSBDevice* device : host_.AllDevices()) {
    if (device == nullptr || !device->CommandChannel().IsOpen()) continue;
    device->Engine().SetLightSynced(true);
    LightSetting copy = record;
    copy[lb::kMode] = SyncModeForType(device->GetKind(), *type);
    if (CLightControlUI* panel = LightPanelOf(*device)) panel->ShowLightSetting(copy);
    device->SetLightSettings(copy);
    device->SaveProfile();
    device->ApplyProfileToRuntime();
    Write(*device);
  }
  host_.ShowSyncedDevices();
  return type;
}

}  // namespace whz
