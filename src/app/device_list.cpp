// The main window's device list: the device objects with their selector items and power
// panels, attaching and detaching slots, and the selection rules.

#include <QElapsedTimer>
#include <QSizePolicy>
#include <algorithm>

#include "app/main_window.h"
#include "app/main_window_defs.h"
#include "common/log.h"
#include "devices/mouse/orvane_mouse_device.h"
#include "devices/orvane_usb_device.h"
#include "hid/device_tables.h"
#include "hid/slot_list.h"
#include "panels/device_option/device_option.h"
#include "panels/device_option/mp_device_power.h"
#include "panels/device_profile/device_profile.h"
#include "panels/light_control/light_control.h"
#include "app/routing/device_actions.h"
#include "ui/containers.h"

namespace whz {
namespace {

// Kind 6 (a mouse on its receiver) is served by the mouse objects.
uint16_t ServingKind(uint16_t kind) { return kind == kKindLinkedMouse ? static_cast<uint16_t>(kKindMouse) : kind; }

// Builds the skin's control tree and returns its root as T when the root answers GetInterface for
// cls. A root of another class is deleted through its widget and nullptr comes back, as it also
// does when the skin fails to build. A non-null result belongs to the caller until it is added to
// a container.
template <class T>
T* Build(const std::string& skin, IDialogBuilderCallback* callback, CPaintManagerUI* pm, const char* cls) {
  CDialogBuilder builder;
  CControlUI* root = builder.Create(skin, callback, pm);
  if (root == nullptr) {
    DebugLog("skin %s: %s", skin.c_str(), builder.GetLastError().c_str());
    return nullptr;
  }
  auto* typed = static_cast<T*>(root->GetInterface(cls));
  if (typed == nullptr) {
    DebugLog("skin %s: its root is not a %s", skin.c_str(), cls);
    delete root->GetWidget();
  }
  return typed;
}

// Only the shown page sizes the page area: a tall page that is not shown does not make the
// window taller than the others need.
void SizePagesByCurrent(CTabLayoutUI* pages) {
  if (pages == nullptr) return;
  for (int i = 0; i < pages->GetCount(); ++i) {
    const auto policy = i == pages->GetCurSel() ? QSizePolicy::Preferred : QSizePolicy::Ignored;
    pages->GetItemAt(i)->GetWidget()->setSizePolicy(policy, policy);
  }
  pages->updateGeometry();
}

}  // namespace

// Creates one device object per row of the kind table whose interface FindInterfaceRow locates
// among the slots. A row without a slot, or whose object fails to build, leaves no object and no
// selector item.
void CMainWnd::CreateDeviceObjects() {
  for (const DeviceKindRow& k : DeviceKinds()) {
    const int slot = FindInterfaceRow(k.vid, k.pid, k.kind, k.role);
    if (slot >= 0) CreateDeviceOfKind(slot);
  }
}

bool CMainWnd::CreateDeviceOfKind(int slotIndex) {
  DeviceSlot slot = slots_[static_cast<size_t>(slotIndex)];
  const uint16_t kind = ServingKind(slot.kind);
  // A linked slot takes the vid and pid of the slot at linkedIndex, so its panel row is looked up
  // under its partner's ids. A kind 6 slot is looked up as a mouse through ServingKind. These
  // changes go only into the local copy and the device's identity, not into slots_.
  if (slot.linked != 0 && slot.linkedIndex < slots_.size()) {
    slot.vid = slots_[slot.linkedIndex].vid;
    slot.pid = slots_[slot.linkedIndex].pid;
  }
  // The same row indexes both DeviceKinds and DevicePanels, so the two tables must list the kinds
  // in one order.
  const int row = FindKindRow(slot.vid, slot.pid, kind, kRoleCommand);
  if (row < 0) return false;
  const DeviceKindRow k = DeviceKinds()[static_cast<size_t>(row)];
  const DevicePanelRow p = DevicePanels()[static_cast<size_t>(row)];

  auto* powerSwitch = Tab(mainwnd::kPowerSwitch);
  auto* pages = Tab(mainwnd::kDeviceSwitch);
  auto* selectLayout = dynamic_cast<CContainerUI*>(Find(mainwnd::kSelectLayout));
  if (powerSwitch == nullptr || pages == nullptr || selectLayout == nullptr) return false;

  QElapsedTimer clock;
  clock.start();
  auto* power = Build<CMpDevicePowerUI>(mainwnd::kPowerSkin, this, &m_pm, CMpDevicePowerUI::kClassName);
  auto* item = Build<CDeviceOptionUI>(k.selectorXml, this, &m_pm, CDeviceOptionUI::kClassName);
  // The timings are cumulative from clock.start(). The page figure includes the companions, the
  // view figure includes the page, and the last logged figure includes all of them.
  const qint64 companions = clock.elapsed();
  auto* device = Build<COrvaneUSBDevice>(p.panelXml, this, &m_pm, COrvaneUSBDevice::kClassName);
  const qint64 page = clock.elapsed();
  // None of the three has been added to a container yet, so the ones that did build are deleted
  // here through their widgets.
  if (power == nullptr || item == nullptr || device == nullptr) {
    for (CControlUI* c : std::initializer_list<CControlUI*>{power, item, device})
      if (c != nullptr) delete c->GetWidget();
    return false;
  }

  powerSwitch->Add(power);
  power->SetKindRole(kind, k.role);

  device->SetModelName(p.panelXml);
  device->SetMainWindow(this);
  device->SetKeyEditedHandler([this] { SetEditingState(0, false); });
  device->SetKeyCount(p.keyCount);
  device->SetLedCount(p.ledCount);
  device->SetPowerFlag(p.powerFlag);
  // GetInterface gives null unless the page is a mouse page, so only mice receive the logo LED
  // index.
  if (auto* mouse = static_cast<COrvaneMouseDevice*>(device->GetInterface(COrvaneMouseDevice::kClassName)))
    mouse->SetLogoLed(p.logoLedIndex);
  device->SetProfileId("");
  device->SetFolderName(k.kindName);
  device->SetFactoryDataName(FactoryDataName(static_cast<size_t>(row)));
  device->SetPowerPanel(power);
  device->SetIdentity(slot);
  device->SetModelVariant(k.modelVariant);
  device->SetConfigName(p.lightCatalogue);
  device->InitDeviceView();
  const qint64 view = clock.elapsed();
  BindProfilePanel(device);
  DebugLog("%s: companions %lld, page %lld, view %lld, profiles %lld ms", k.kindName, companions, page, view,
           static_cast<long long>(clock.elapsed()));
  // The page and the power panel must be in their tabs before the item binds to them, because the
  // item's indexes come from GetItemIndex.
  pages->Add(device);

  selectLayout->Add(item);
  item->BindPage(mainwnd::kDeviceSwitch, pages->GetItemIndex(device));
  item->BindPowerPanel(mainwnd::kPowerSwitch, powerSwitch->GetItemIndex(power));
  item->SetGroup(k.tabHeaderName);
  item->SetDeviceKind(kind, static_cast<int>(k.modelVariant));
  item->SetKindName(k.kindName);
  item->SetSynchroVisible(false);
  item->SetDevice(device);
  // The item stays hidden until AttachSlot opens the device's command channel. devices_ grows in
  // step with the selector, which is the order Items relies on.
  item->SetVisible(false);
  devices_.push_back({device, item, power});
  return true;
}

// Binds the device's own profile store only when the panel has none yet. A profile chosen on the
// selected device goes through the device actions' profile switch. On any other device, the
// profile is only loaded and the view refreshed.
void CMainWnd::BindProfilePanel(COrvaneUSBDevice* device) {
  CDeviceProfileUI* panel = ProfilePanelOf(*device);
  if (panel == nullptr) return;
  if (panel->GetStore() == nullptr) device->BindProfilePanel();
  device->SetProfileChosenHandler([this](COrvaneUSBDevice* chosen) {
    if (chosen == GetSelectedDevice()) {
      deviceActions_->RunProfileSwitch();
      return;
    }
    chosen->LoadProfile();
    chosen->RefreshView();
  });
}

// Items are added to the selector as their devices join the list, so both share one order.
std::vector<CDeviceOptionUI*> CMainWnd::Items() const {
  std::vector<CDeviceOptionUI*> items;
  items.reserve(devices_.size());
  for (const DeviceEntry& e : devices_) items.push_back(e.item);
  return items;
}

// Records the slot when index is in range, then opens a channel on the matching object. An event
// interface goes to the first object with the same vid, pid and serving kind whose event channel
// is still closed, so two such interfaces fill two objects in list order. On false, why (when
// given) holds the reason.
bool CMainWnd::AttachSlot(int index, const DeviceSlot& slot, std::string* why) {
  if (index >= 0 && static_cast<size_t>(index) < slots_.size()) slots_[static_cast<size_t>(index)] = slot;
  const uint16_t kind = ServingKind(slot.kind);
  DebugLog("slot %d found: %s", index, KindLabel(kind));
  if (slot.role == kRoleEvent) {
    for (DeviceEntry& e : devices_) {
      const DeviceSlot id = e.device->GetIdentity();
      if (id.vid != slot.vid || id.pid != slot.pid || ServingKind(id.kind) != kind) continue;
      if (e.device->EventChannel().IsOpen()) continue;
      if (e.device->OpenEventChannel(slot.path)) return true;
      if (why != nullptr) *why = e.device->EventChannel().Interface().LastOpenError();
      return false;
    }
    // The event interface of a mouse's other connection waits for a switch to it.
    if (IsLinkedConnection(slot)) return true;
    if (why != nullptr) *why = std::string("no ") + KindLabel(kind) + " waits for this event interface";
    return false;
  }
  // A command interface that has a linked partner is attached as one connection of a single mouse.
  if (const int partner = LinkedPartner(index); partner >= 0) return AttachLinkedSlot(slot, partner, why);
  for (DeviceEntry& e : devices_) {
    if (!SameInterface(e.device->GetIdentity(), slot)) continue;
    // The count is taken before the item is shown. The item is selected only when nothing was
    // visible, so the first device to appear gets selected and later ones leave the selection
    // alone.
    const int visibleBefore = CountVisibleDevices();
    // A channel still open belongs to an interface that went away unnoticed.
    if (e.device->CommandChannel().IsOpen()) e.device->CloseCommandChannel();
    e.device->SetIdentity(slot);
    if (!e.device->OpenCommandChannel(slot.path)) {
      if (why != nullptr) *why = e.device->CommandChannel().Interface().LastOpenError();
      return false;
    }
    ShowSelectorItem(e.item, true, visibleBefore == 0);
    e.item->StartDeviceTimers();
    // A device plugged in later brings the window up; those found by the first pass show it
    // once, when the pass is done, so that the window neither jumps up once per device at
    // start nor comes back after the user sent it to the tray meanwhile.
    if (firstPassSeen_) BringToFront();
    return true;
  }
  if (why != nullptr) *why = std::string("no ") + KindLabel(kind) + " object for this interface";
  return false;
}

void CMainWnd::DetachSlot(int index, const DeviceSlot& slot) {
  const uint16_t kind = ServingKind(slot.kind);
  DebugLog("slot %d lost: %s", index, KindLabel(kind));
  // The slot is marked absent and its path cleared first, so PresentEventSlot no longer returns
  // it.
  if (index >= 0 && static_cast<size_t>(index) < slots_.size()) {
    slots_[static_cast<size_t>(index)].present = 0;
    slots_[static_cast<size_t>(index)].path.clear();
  }
  // A mouse that loses one connection while the other is present moves to it: same item,
  // page and profile.
  if (const int partner = LinkedPartner(index); partner >= 0 && slot.role == kRoleCommand) {
    const DeviceSlot& other = slots_[static_cast<size_t>(partner)];
    for (DeviceEntry& e : devices_) {
      const DeviceSlot id = e.device->GetIdentity();
      // Only an object on the lost slot's path moves, and only while the partner slot is present.
      // A move that succeeds ends the detach, with the item and its timers kept.
      if (other.present == 0 || !SameInterface(id, slot) || id.path != slot.path) continue;
      if (!UseConnection(e, other, nullptr)) {
        e.device->SetIdentity(slot);  // detached below like any lost device
        break;
      }
      e.item->StartDeviceTimers();
      return;
    }
  }
  for (DeviceEntry& e : devices_) {
    const DeviceSlot id = e.device->GetIdentity();
    // A lost event interface closes the event channel of each matching object on that path. The
    // loop continues instead of returning, and command channels stay open.
    if (slot.role == kRoleEvent) {
      if (id.vid == slot.vid && id.pid == slot.pid && ServingKind(id.kind) == kind &&
          e.device->EventChannel().Interface().DevicePath() == slot.path)
        e.device->CloseEventChannel();
      continue;
    }
    if (!SameInterface(id, slot) || id.path != slot.path) continue;
    e.device->CloseCommandChannel();
    // When the lost device was selected, the child windows close, and editing state 0 becomes 1 if
    // a listener is set. After its item is hidden, the first still-shown item in list order is
    // selected. If none is left, the hide has already shown the no-device page.
    const bool wasSelected = e.item->IsShown() && e.item->IsSelected();
    if (wasSelected) {
      CloseChildWindows();
      if (editingState_ == 0 && editingStateListener_) SetEditingState(1, true);
    }
    ShowSelectorItem(e.item, false, false);
    if (wasSelected) {
      e.item->SetSelected(false);
      for (CDeviceOptionUI* other : Items()) {
        if (!other->IsShown()) continue;
        ShowSelectorItem(other, true, true);
        break;
      }
    }
    CheckHookDevice();  // a hook of the lost device ends even when no other device is left
    UpdateNoDeviceNotice();
    return;
  }
}

// Returns a command slot's other connection, or -1. A slot with linked set points forward through
// linkedIndex; another command slot finds the first slot whose linkedIndex points back. Example:
// slot 5 linked to index 2 gives 2, and command slot 2 gives 5. A linkedIndex past the end gives
// -1.
int CMainWnd::LinkedPartner(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= slots_.size()) return -1;
  const DeviceSlot& mine = slots_[static_cast<size_t>(index)];
  if (mine.role != kRoleCommand) return -1;
  if (mine.linked != 0) return mine.linkedIndex < slots_.size() ? mine.linkedIndex : -1;
  for (size_t i = 0; i < slots_.size(); ++i)
    if (slots_[i].linked != 0 && slots_[i].linkedIndex == static_cast<size_t>(index)) return static_cast<int>(i);
  return -1;
}

// Returns the present event slot with the command's vid, pid and kind whose path has the same
// parent device key. The pointer is into slots_, so it is valid only while slots_ is not resized.
const DeviceSlot* CMainWnd::PresentEventSlot(const DeviceSlot& command) const {
  const std::string device = ParentDeviceKey(command.path);
  for (const DeviceSlot& s : slots_) {
    if (s.role != kRoleEvent || s.present == 0 || s.path.empty()) continue;
    if (s.vid == command.vid && s.pid == command.pid && s.kind == command.kind && ParentDeviceKey(s.path) == device)
      return &s;
  }
  return nullptr;
}

// True when any command slot of this vid, pid and kind has a linked partner. This lets AttachSlot
// accept an event interface that no object is waiting for.
bool CMainWnd::IsLinkedConnection(const DeviceSlot& slot) const {
  for (size_t i = 0; i < slots_.size(); ++i) {
    const DeviceSlot& s = slots_[i];
    if (s.role == kRoleCommand && s.vid == slot.vid && s.pid == slot.pid && s.kind == slot.kind &&
        LinkedPartner(static_cast<int>(i)) >= 0)
      return true;
  }
  return false;
}

// The object matched by either connection takes the new one. If that fails while switching, the
// object goes back to the other connection, and a failure there is ignored. A switch never raises
// the window.
bool CMainWnd::AttachLinkedSlot(const DeviceSlot& slot, int partner, std::string* why) {
  const DeviceSlot other = slots_[static_cast<size_t>(partner)];
  for (DeviceEntry& e : devices_) {
    const DeviceSlot id = e.device->GetIdentity();
    if (!SameInterface(id, slot) && !SameInterface(id, other)) continue;
    // A mouse already on its other connection moves to the one that appeared; its item is
    // already shown and stays the one item of the mouse.
    const bool switching = e.device->CommandChannel().IsOpen() && !SameInterface(id, slot) && other.present != 0;
    const int visibleBefore = CountVisibleDevices();
    if (!UseConnection(e, slot, why)) {
      if (switching) UseConnection(e, other, nullptr);
      return false;
    }
    if (!e.item->IsShown()) ShowSelectorItem(e.item, true, visibleBefore == 0);
    e.item->StartDeviceTimers();
    if (firstPassSeen_ && !switching) BringToFront();
    return true;
  }
  if (why != nullptr) *why = "no mouse object for this interface";
  return false;
}

// Closes, then reopens, the command channel on the slot's path. On success, the event channel is
// closed when no event slot is present, reopened when it is closed or on another path, and
// otherwise kept. On failure, the event channel closes too.
bool CMainWnd::UseConnection(DeviceEntry& e, const DeviceSlot& slot, std::string* why) {
  // Never two channels on one device: the previous connection's closes before the next opens.
  e.device->CloseCommandChannel();
  e.device->SetIdentity(slot);
  if (!e.device->OpenCommandChannel(slot.path)) {
    if (why != nullptr) *why = e.device->CommandChannel().Interface().LastOpenError();
    e.device->CloseEventChannel();
    return false;
  }
  DebugLog("mouse on its %s", slot.kind == kKindLinkedMouse ? "receiver (slow link)" : "cable");
  const DeviceSlot* events = PresentEventSlot(slot);
  if (events == nullptr) {
    e.device->CloseEventChannel();  // the connection's event interface attaches later
  } else if (!e.device->EventChannel().IsOpen() || e.device->EventChannel().Interface().DevicePath() != events->path) {
    e.device->ReopenEventChannel(events->path);
  }
  return true;
}

// With select, switches to the item's page, resizes the page area, marks the item selected and
// runs OnSelectorChanged. The notice and sync state are refreshed on every call, because both
// depend on how many items are shown.
void CMainWnd::ShowSelectorItem(CDeviceOptionUI* item, bool visible, bool select) {
  if (item == nullptr) return;
  item->SetVisible(visible);
  if (select) {
    if (CTabLayoutUI* pages = Tab(mainwnd::kDeviceSwitch)) {
      pages->SelectItem(item->GetPageIndex());
      SizePagesByCurrent(pages);
    }
    item->SetSelected(true);
    OnSelectorChanged();
  }
  UpdateNoDeviceNotice();
  UpdateSyncState();
}

void CMainWnd::UpdateNoDeviceNotice() {
  const bool none = CountVisibleDevices() == 0;
  if (CControlUI* notice = Find(mainwnd::kNoDeviceLink)) notice->SetVisible(none);
  if (!none) return;
  // The notice has a page of its own: an unattached device's page is never shown.
  if (CTabLayoutUI* pages = Tab(mainwnd::kDeviceSwitch)) {
    pages->SelectItem(Find(mainwnd::kNoDevicePage));
    SizePagesByCurrent(pages);
  }
  if (CTabLayoutUI* power = Tab(mainwnd::kPowerSwitch)) power->SelectItem(Find(mainwnd::kNoDevicePower));
}

// Sync needs at least two shown items. Below that, the sync controls, arrows and ticks are hidden,
// and each engine's light sync is turned off.
void CMainWnd::UpdateSyncState() {
  const bool possible = CountVisibleDevices() >= 2;
  for (DeviceEntry& e : devices_)
    if (CLightControlUI* panel = LightPanelOf(*e.device)) panel->SetSyncAvailable(possible);
  // Stepping through the devices makes sense from two on.
  for (const char* arrow : {"device_select_prev", "device_select_next"})
    if (CControlUI* c = Find(arrow)) c->SetVisible(possible);
  for (DeviceEntry& e : devices_) {
    e.item->SetSynchroVisible(possible);
    if (!possible) e.device->Engine().SetLightSynced(false);
  }
  ShowSyncedDevices();
}

// A tick appears only when at least two shown devices report light sync on their command channel,
// so a single synced device shows none. The tick is written only where it differs from the current
// state.
void CMainWnd::ShowSyncedDevices() {
  int synced = 0;
  for (const DeviceEntry& e : devices_)
    if (e.item->IsShown() && e.device->CommandChannel().LightSynced()) ++synced;
  for (DeviceEntry& e : devices_) {
    const bool tick = synced >= 2 && e.item->IsShown() && e.device->CommandChannel().LightSynced();
    if (e.item->IsSynchroSelected() != tick) e.item->SetSynchroSelected(tick);
  }
}

// CheckHookDevice runs first, so a hook bound to a device that lost the selection ends. The first
// selected item in list order is used, shown or not. An item with a negative power index hides the
// power tab.
void CMainWnd::OnSelectorChanged() {
  CheckHookDevice();
  CDeviceOptionUI* item = nullptr;
  for (CDeviceOptionUI* i : Items())
    if (i->IsSelected()) {
      item = i;
      break;
    }
  SizePagesByCurrent(Tab(mainwnd::kDeviceSwitch));
  CTabLayoutUI* power = Tab(mainwnd::kPowerSwitch);
  if (item == nullptr || power == nullptr) return;
  power->SetVisible(item->GetPowerIndex() >= 0);
  if (item->GetPowerIndex() >= 0) power->SelectItem(item->GetPowerIndex());
}

CDeviceOptionUI* CMainWnd::GetSelectedItem() const {
  for (CDeviceOptionUI* item : Items())
    if (item->IsShown() && item->IsSelected()) return item;
  return nullptr;
}

COrvaneUSBDevice* CMainWnd::GetSelectedDevice() const {
  CDeviceOptionUI* item = GetSelectedItem();
  return item != nullptr ? item->GetDevice() : nullptr;
}

// first receives the Items() index of the first shown item, or -1 when none is shown.
int CMainWnd::CountVisibleDevices(int* first) const {
  int count = 0;
  int firstIndex = -1;
  const auto items = Items();
  for (size_t i = 0; i < items.size(); ++i) {
    if (!items[i]->IsShown()) continue;
    if (firstIndex < 0) firstIndex = static_cast<int>(i);
    ++count;
  }
  if (first != nullptr) *first = firstIndex;
  return count;
}

// Reports whether the selected device's key is then this key, and false with no selected device.
bool CMainWnd::ClickDeviceKey(int key) {
  deviceActions_->Route(notify::kClick, "key_" + std::to_string(key));
  COrvaneUSBDevice* device = GetSelectedDevice();
  return device != nullptr && device->GetSelectedKey() == key;
}

// Selects the first shown device of the kind and routes tab as a selection change when tab is not
// empty. A kind other than 6 is compared through serving kinds, so asking for a mouse also finds a
// kind 6 device.
bool CMainWnd::ShowDevicePage(uint16_t kind, const std::string& tab) {
  // Kind 6 asks for a mouse that has a receiver (a linked pair), whichever link it is on.
  auto linked = [this](const DeviceSlot& id) {
    for (size_t i = 0; i < slots_.size(); ++i)
      if (SameInterface(slots_[i], id) && LinkedPartner(static_cast<int>(i)) >= 0) return true;
    return false;
  };
  for (DeviceEntry& e : devices_) {
    if (!e.item->IsShown()) continue;
    if (kind == kKindLinkedMouse ? !linked(e.device->GetIdentity()) : ServingKind(e.device->GetKind()) != kind)
      continue;
    ShowSelectorItem(e.item, true, true);
    if (!tab.empty()) deviceActions_->Route(notify::kSelectChanged, tab);
    return true;
  }
  return false;
}

// The reverse iterator built from selected starts at the element before it. There is no wrap, so
// at the first shown item, or with no shown selected item, nothing changes.
void CMainWnd::SelectPreviousDevice() {
  const auto items = Items();
  auto selected = std::find(items.begin(), items.end(), GetSelectedItem());
  if (selected == items.end()) return;
  for (auto it = std::make_reverse_iterator(selected); it != items.rend(); ++it) {
    if (!(*it)->IsShown()) continue;
    ShowSelectorItem(*it, true, true);
    return;
  }
}

// Steps to the next shown item, also without wrap.
void CMainWnd::SelectNextDevice() {
  const auto items = Items();
  auto selected = std::find(items.begin(), items.end(), GetSelectedItem());
  if (selected == items.end()) return;
  for (auto it = std::next(selected); it != items.end(); ++it) {
    if (!(*it)->IsShown()) continue;
    ShowSelectorItem(*it, true, true);
    return;
  }
}

}  // namespace whz
