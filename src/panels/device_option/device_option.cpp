/*
 * Builds and drives a device's selector item. DeviceIconPrefix maps a kind and variant to an icon
 * prefix, DeviceIconsFor turns that prefix into a picture and tooltip key, and CDeviceOptionUI
 * puts them on its select button. The item looks up its sub-controls by name on first use and
 * caches them. Once StartDeviceTimers arms the ready timer, the item's toolkit timers drive the
 * device: DoEvent stops each timer as it fires, and OnTimer calls the matching device method and
 * re-arms the light-frame and status-poll timers when their conditions hold.
 */
#include "panels/device_option/device_option.h"

#include "panels/device_option/mp_device_power.h"
#include "ui/dialog_builder.h"

#include <array>
#include <utility>

#include "devices/engine/device_protocol.h"
#include "devices/orvane_usb_device.h"
#include "ui/basic_controls.h"
#include "ui/paint_manager.h"

namespace whz {
namespace {

constexpr const char* kSelectButton = "device_select";
constexpr const char* kSynchroButton = "synchro_device_select";
constexpr const char* kNameLabel = "device_select_name";

// Rows are tried in order and the first match wins, so kind 4 is answered by its own row before
// the headset row is reached. A variant of -1 matches every variant.
struct IconRow {
  int kind;
  int variant;  // -1: any
  const char* prefix;
};
constexpr std::array<IconRow, 7> kIconTable = {{
    {kKindKeyboard, -1, "kb"},
    {kKindMouse, -1, "ms"},
    {kKindMousePad, 0, "hard_mp"},
    {kKindMousePad, 1, "soft_mp"},
    {4, -1, "hd"},
    {kKindHeadset, -1, "hd"},
    {5, -1, "hub"},
}};

// Device pictures, placed in the left part of the button (its style leaves room there).
struct PictureRow {
  const char* prefix;
  const char* picture;
};
constexpr std::array<PictureRow, 7> kPictures = {{
    {"kb", "file='images/common/keyboard.svg' dest='8,26,56,42'"},
    {"ms", "file='images/common/mouse.svg' dest='18,12,47,56'"},
    {"hard_mp", "file='images/common/mousepad.svg' dest='8,19,56,49'"},
    {"soft_mp", "file='images/common/mousepad.svg' dest='8,19,56,49'"},
    {"hd", "file='images/common/headset.svg' dest='12,12,56,56'"},
    {"hub", "file='images/main/device_unknown.svg' dest='12,12,56,56'"},
    {"unknow", "file='images/main/device_unknown.svg' dest='12,12,56,56'"},
}};

}  // namespace

// Example: (kKindMousePad, 1) skips the keyboard and mouse rows and the variant-0 pad row, and
// returns "soft_mp". (kKindMousePad, 2) matches no row and gets "", which SetDeviceKind takes to
// mean: keep the current icons.
std::string DeviceIconPrefix(int kind, int variant) {
  for (const IconRow& row : kIconTable)
    if (row.kind == kind && (row.variant < 0 || row.variant == variant)) return row.prefix;
  return kind == kKindMousePad ? "" : "unknow";
}

DeviceIconSet DeviceIconsFor(const std::string& prefix) {
  // The tooltip key is always built from the prefix, so "kb" gives "kb_device_name_text". The
  // picture stays empty, and draws nothing, when the prefix has no row in kPictures.
  DeviceIconSet set{{}, prefix + "_device_name_text"};
  for (const PictureRow& row : kPictures)
    if (prefix == row.prefix) set.picture = row.picture;
  return set;
}

// Starts on the "unknow" icons, so an item whose first kind yields an empty prefix still has a
// picture.
CDeviceOptionUI::CDeviceOptionUI() : icons_(DeviceIconsFor("unknow")) {}

void* CDeviceOptionUI::GetInterface(const std::string& name) {
  if (name == kClassName) return this;
  return CHorizontalLayoutUI::GetInterface(name);
}

COptionUI* CDeviceOptionUI::SelectButton() {
  // A miss leaves the cache null, so the lookup is repeated on later calls until the button
  // exists.
  if (selectButton_ == nullptr)
    selectButton_ = dynamic_cast<COptionUI*>(FindSubControl(kSelectButton));
  return selectButton_;
}

COptionUI* CDeviceOptionUI::SynchroButton() {
  if (synchroButton_ == nullptr) {
    synchroButton_ = dynamic_cast<COptionUI*>(FindSubControl(kSynchroButton));
    // The tick shows the same-mode group (joined with the lighting panel's same-mode button);
    // clicking it selects the device like the rest of the item.
    if (synchroButton_ != nullptr) synchroButton_->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  return synchroButton_;
}

CControlUI* CDeviceOptionUI::NameLabel() {
  if (nameLabel_ == nullptr) nameLabel_ = FindSubControl(kNameLabel);
  return nameLabel_;
}

void CDeviceOptionUI::SetDeviceKind(int kind, int variant) {
  kind_ = kind;
  const std::string prefix = DeviceIconPrefix(kind, variant);
  // An empty prefix (a mouse pad of an unlisted variant) keeps the icons already set, but the
  // button still gets them again below.
  if (!prefix.empty()) icons_ = DeviceIconsFor(prefix);
  if (COptionUI* button = SelectButton()) {
    button->SetForeImage(icons_.picture);
    button->SetToolTip(icons_.toolTipKey);
  }
}

void CDeviceOptionUI::SetKindName(const std::string& text) {
  if (CControlUI* label = NameLabel()) label->SetText(text);
}

void CDeviceOptionUI::BindPage(const std::string& layoutName, int index) {
  if (COptionUI* button = SelectButton()) {
    button->SetBindTabLayoutName(layoutName);
    button->SetBindTabLayoutIndex(index);
  }
}

int CDeviceOptionUI::GetPageIndex() {
  COptionUI* button = SelectButton();
  return button != nullptr ? button->GetBindTabLayoutIndex() : -1;
}

std::string CDeviceOptionUI::GetPageLayoutName() {
  COptionUI* button = SelectButton();
  return button != nullptr ? button->GetBindTabLayoutName() : std::string();
}

void CDeviceOptionUI::BindPowerPanel(const std::string& layoutName, int index) {
  powerLayoutName_ = layoutName;
  if (index >= 0) powerIndex_ = index;
}

void CDeviceOptionUI::SetGroup(const std::string& group) {
  if (COptionUI* button = SelectButton()) button->SetGroup(group);
}

void CDeviceOptionUI::SetDevice(COrvaneUSBDevice* device) {
  device_ = device;
  if (device != nullptr) device->SetDeviceItem(this);
}

void CDeviceOptionUI::SetSelected(bool selected) {
  if (COptionUI* button = SelectButton()) button->Selected(selected, selected);
}

bool CDeviceOptionUI::IsSelected() {
  COptionUI* button = SelectButton();
  return button != nullptr && button->IsSelected();
}

void CDeviceOptionUI::SetSynchroVisible(bool visible) {
  if (COptionUI* tick = SynchroButton()) tick->SetVisible(visible);
}

void CDeviceOptionUI::SetSynchroSelected(bool selected) {
  if (COptionUI* tick = SynchroButton()) tick->Selected(selected, true);
}

bool CDeviceOptionUI::IsSynchroSelected() {
  COptionUI* tick = SynchroButton();
  return tick != nullptr && tick->IsSelected();
}

void CDeviceOptionUI::StartDeviceTimers() {
  // ready_ stays false until the ready timer fires. With no paint manager no timer is set, so it
  // stays false.
  ready_ = false;
  if (CPaintManagerUI* pm = GetManager()) pm->SetTimer(this, device::kTimerReady, device::kReadyDelayMs);
}

void CDeviceOptionUI::SetVisible(bool visible) {
  // shown_ keeps the last value asked of this item, so IsShown reports this request alone.
  shown_ = visible;
  CHorizontalLayoutUI::SetVisible(visible);
}

bool CDeviceOptionUI::Activate() {
  if (!CHorizontalLayoutUI::Activate()) return false;
  SendNotify(notify::kSelectChanged);
  return true;
}

void CDeviceOptionUI::DoEvent(TEventUI& event) {
  if (event.Type == UIEVENT_TIMER) {
    const auto id = static_cast<uint32_t>(event.wParam);
    // The timer is stopped before OnTimer runs, so each SetTimer gives one call. The cases that
    // repeat arm their timer again inside OnTimer, and this order leaves that new timer in place.
    if (CPaintManagerUI* pm = GetManager()) pm->KillTimer(this, id);
    OnTimer(id);
  }
  CHorizontalLayoutUI::DoEvent(event);
}

void CDeviceOptionUI::OnTimer(uint32_t id) {
  // With no device, a firing timer does nothing and is not armed again.
  if (device_ == nullptr) return;
  CPaintManagerUI* pm = GetManager();
  // Read once before the switch. The light-frame case keeps its timer going only if the channel
  // was open when the timer fired.
  const bool open = device_->CommandChannel().IsOpen();
  switch (id) {
    case device::kTimerReady:
      device_->OnDeviceReady();
      ready_ = true;
      // The ready handler runs before any further timer is set, and it still runs when there is no
      // paint manager.
      if (onReady_) onReady_();
      if (pm == nullptr) return;
      pm->SetTimer(this, device::kTimerLightFrame, device::kFirstLightFrameMs);
      if (device_->GetPowerFlag() != 0 && device_->CommandChannel().IsOpen()) {
        // The power panel shows the battery with the page (and again on the other link after
        // a wireless mouse moved), not only 5 s later.
        device_->OnPeriodicPoll();
        pm->SetTimer(this, device::kTimerStatusPoll, device::kStatusPollMs);
      }
      return;
    case device::kTimerLightFrame:
      device_->SendLightFrame();
      device_->RefreshZonePreviewA();
      device_->RefreshZonePreviewB();
      // The previews repaint themselves when their colours change: the page as a whole is not
      // repainted on every frame.
      if (open && pm != nullptr) pm->SetTimer(this, device::kTimerLightFrame, device::kLightFrameMs);
      return;
    case device::kTimerSyncRequest:
      device_->OnDeviceSyncRequest();
      return;
    case device::kTimer1003:
      device_->OnTimer1003();
      return;
    case device::kTimer1004:
      device_->OnTimer1004();
      return;
    case device::kTimerStatusPoll:
      device_->OnPeriodicPoll();
      // Polling continues only while the power flag is set and the channel is open. Once either
      // fails, no poll is armed until the next ready timer.
      if (device_->GetPowerFlag() != 0 && device_->CommandChannel().IsOpen() && pm != nullptr)
        pm->SetTimer(this, device::kTimerStatusPoll, device::kStatusPollMs);
      return;
    default:
      return;
  }
}

void RegisterSelectorControls() {
  CDialogBuilder::RegisterControl(CDeviceOptionUI::kClassName, [] { return new CDeviceOptionUI; });
  CDialogBuilder::RegisterControl(CMpDevicePowerUI::kClassName, [] { return new CMpDevicePowerUI; });
}

}  // namespace whz
