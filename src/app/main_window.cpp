/*
 * Implements the main window. Construction registers the routing rows. InitWindow applies the
 * language, copies the slot table and creates the device objects. The window-init notification
 * then starts the discovery and light-sync threads. Discovery reports slots through synchronous
 * window messages carrying a SlotMessage, and attach and detach run on the UI thread. Notices, the
 * tray, screen fitting, light control and suspend state live in members shared by these handlers.
 * StopDeviceActivity is the single shutdown path, guarded by stopped_, and the destructor, Exit
 * and OnDestroy all reach it.
 */
#include "app/main_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QAction>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QWidget>
#include <array>

#include "app/device_access_fix.h"
#include "app/main_window_defs.h"
#include "app/language.h"
#include "app/routing/device_actions.h"
#include "common/log.h"
#include "devices/orvane_usb_device.h"
#include "hid/device_tables.h"
#include "hid/linux/hidraw_backend.h"
#include "hid/linux/udev_rule.h"
#include "net/startup_check.h"
#include "net/update_files.h"
#include "platform/hook/device_hook.h"
#include "platform/os/screen.h"
#include "platform/os/settings_store.h"
#include "devices/engine/light_sync.h"
#include "devices/orvane_usb_device.h"
#include "panels/device_option/device_option.h"
#include "panels/device_option/mp_device_power.h"
#include "panels/device_profile/device_profile.h"
#include "profile/text.h"
#include "ui/basic_controls.h"
#include "ui/containers.h"
#include "ui/resource_manager.h"
#include "windows/msg_wnd.h"
#include "windows/about_wnd.h"
#include "windows/set_wnd.h"
#include "windows/skin_frame.h"

namespace whz {
namespace {

// Tags of the skins that stand for a container filled from another skin.
struct ContainerTag {
  // Compared with EqualsIgnoreCase against the class name the skin builder asks for.
  const char* tag;
  // Skin file whose controls fill the container. It is looked up through the resource manager
  // before building.
  const char* skin;
};
constexpr std::array<ContainerTag, 8> kContainerTags = {{
    {"DeviceProfileUI", "XML\\CustomControlXML\\DeviceProfile.xml"},
    {"LightSetControlUI", "XML\\CustomControlXML\\LightControl.xml"},
    {"Voice6533SetControlUI", "XML\\CustomControlXML\\Voice6533Control.xml"},
    {"MagicSetControlUI", "XML\\CustomControlXML\\MagicControl.xml"},
    {"KeySetControlUI", "XML\\CustomControlXML\\KeySetControl.xml"},
    {"MacroSetControlUI", "XML\\CustomControlXML\\MacroControl.xml"},
    {"ShootKeySetControlUI", "XML\\CustomControlXML\\ShootControl.xml"},
    {"VirtualSetControlUI", "XML\\CustomControlXML\\VirtualSet.xml"},
}};

// The device table report: format 2, 3, 0, 2, the number of kinds, then vid, pid and kind
// of every kind, as little-endian 32-bit numbers in a 1024-byte block.
constexpr size_t kDeviceTableReportBytes = 1024;
constexpr std::array<uint32_t, 4> kDeviceTableHeader = {2, 3, 0, 2};

// Writes value as four little-endian bytes at 32-bit word index; index 1 and value 0x0102 give
// bytes 4 to 7 as 02 01 00 00. There is no bounds check, so index*4+3 must stay below out.size().
void PutLe32(std::vector<uint8_t>& out, size_t index, uint32_t value) {
  for (int b = 0; b < 4; ++b) out[index * 4 + static_cast<size_t>(b)] = static_cast<uint8_t>(value >> (8 * b));
}

}  // namespace

// deviceActions_ uses *routeHost_ and language_ uses *settings_, so each needs the other object
// built first. MakeAccessFix only stores callbacks on this, which run later.
CMainWnd::CMainWnd(MainWindowOptions options)
    : options_(std::move(options)),
      routeHost_(MakeRouteHost(*this)),
      deviceActions_(std::make_unique<DeviceRouteActions>(*routeHost_)),
      settings_(std::make_unique<SettingsStore>()),
      language_(std::make_unique<LanguageSwitcher>(*settings_)),
      accessFix_(MakeAccessFix()),
      lightSync_(std::make_unique<LightSyncEngine>()) {
  AddWindowRoutes();
  AddSecondaryWindowRoutes();
  AddHookRoutes();
  menuHandlers_[mainwnd::kMenuShow] = [this] { BringToFront(); };
}

// After Exit or OnDestroy has already stopped things, StopDeviceActivity returns at once through
// stopped_.
CMainWnd::~CMainWnd() {
  SkinChangeObserver().RemoveReceiver(this);
  StopDeviceActivity();
}

// Created at the fixed creation size. FitToScreen later sets the real, DPI-scaled size and centres
// the window.
bool CMainWnd::CreateMainWindow() {
  return Create(nullptr, mainwnd::kWindowTitle, kFrameless,
                QRect(0, 0, mainwnd::kCreateWidth, mainwnd::kCreateHeight));
}

std::string CMainWnd::GetSkinFile() { return mainwnd::kMainSkin; }

// Returns nullptr for class names outside kContainerTags. A known tag always gets a box, which
// stays empty when its skin file is missing or fails to build; the failure is only logged.
CControlUI* CMainWnd::CreateControl(const std::string& className) {
  for (const ContainerTag& t : kContainerTags) {
    if (!EqualsIgnoreCase(className, t.tag)) continue;
    // A container filled from the named skin, whose own tags resolve the same way.
    auto* box = new CVerticalLayoutUI;
    if (!CResourceManager::GetInstance().FindSkinUiFile(t.skin).empty()) {
      CDialogBuilder builder;
      // Passing this as the callback makes tags inside the nested skin come back through
      // CreateControl.
      if (builder.Create(t.skin, this, &m_pm, box) == nullptr)
        DebugLog("skin %s: %s", t.skin, builder.GetLastError().c_str());
    }
    return box;
  }
  return nullptr;
}

void CMainWnd::InitWindow() {
  SetCaptionHeight(mainwnd::kCaptionHeight);
  const std::string icon = CResourceManager::GetInstance().ResolvePath(mainwnd::kAppIcon);
  GetHWND()->setWindowIcon(QIcon(QString::fromStdString(icon)));
  // The start language file is loaded first, so texts exist even when the chosen language's file
  // cannot be loaded.
  CResourceManager::GetInstance().LoadLanguage(LanguageFilePath(kStartLanguageFile));
  // current_ is -1 here, and GetLanguageIndex never returns a negative index, so this call always
  // applies a language.
  language_->ApplyLanguage(GetLanguageIndex(*settings_, language_->Catalogue()), {&m_pm});
  const auto& table = SupportedInterfaces();
  // slots_ must be filled before discovery starts, because HandleCustomMessage rejects any slot
  // index not below slots_.size().
  slots_.assign(table.begin(), table.end());
  const ScreenPixels screen = PrimaryScreenPixels();
  screenWidth_ = screen.width;
  screenHeight_ = screen.height;
  QElapsedTimer clock;
  clock.start();
  CreateDeviceObjects();
  DebugLog("device objects built in %lld ms", static_cast<long long>(clock.elapsed()));
  // CheckFactoryData loops over devices_, so it has to run after CreateDeviceObjects.
  UpdateNoDeviceNotice();
  CheckFactoryData();
  InitSecondaryWindows();
  // Turns light control on without announcing it to other programs.
  SetLightControlEnabled(true, false);
  if (options_.useTray) CreateTray();
}

void CMainWnd::Notify(TNotifyUI& msg) {
  if (msg.sType != notify::kTimer)
    DebugLog("notify %s %s", msg.sType.c_str(), msg.pSender != nullptr ? msg.pSender->GetName().c_str() : "");
  // The window's own rows (and those added to it) first, then the device pages' table.
  if (router_.Route(msg) || msg.pSender == nullptr) return;
  deviceActions_->Route(msg.sType, msg.pSender->GetName());
}

void CMainWnd::StartThreads() {
  // Guards against a second start. discovery_ stays set until the window goes away.
  if (discovery_) return;
  DiscoveryClient client;
  // Runs on the discovery thread and waits in SendMessage, which can be ended by stop. A result of
  // 1 means the slot was attached, and why carries the reason filled in by AttachSlot.
  client.slotFound = [this](int index, const DeviceSlot& slot, std::string& why, std::stop_token stop) {
    SlotMessage m{slot, {}};
    const intptr_t attached = SendMessage(mainwnd::kMsgSlotFound, static_cast<UiWParam>(index),
                                          reinterpret_cast<UiLParam>(&m), stop);
    why = m.why;
    return attached == 1;
  };
  client.slotLost = [this](int index, const DeviceSlot& slot, std::stop_token stop) {
    SlotMessage m{slot, {}};
    SendMessage(mainwnd::kMsgSlotLost, static_cast<UiWParam>(index), reinterpret_cast<UiLParam>(&m), stop);
  };
  // The first-pass and cannot-open callbacks are posted rather than sent, so the discovery thread
  // does not wait. The cannot-open lambda copies path and why for that reason.
  client.firstPassDone = [this] { Post([this] { OnFirstPassDone(); }); };
  client.cannotOpen = [this](const std::string& path, const std::string& why) {
    Post([this, path, why] { OnCannotOpen(path, why); });
  };
  discovery_ = std::make_unique<DeviceDiscovery>(std::move(client), options_.discovery);
  threads_.Start(ThreadTable::kDiscovery, [this](std::stop_token stop) { discovery_->Run(stop); });
  std::vector<DeviceEngine*> engines;
  // Collects the engines of the devices built in InitWindow. The light-sync thread works on this
  // list.
  for (DeviceEntry& e : devices_) engines.push_back(&e.device->Engine());
  lightSync_->SetDevices(std::move(engines));
  threads_.Start(ThreadTable::kLightSync, [this](std::stop_token stop) { lightSync_->Run(stop); });
}

// Used when access is granted, so discovery looks at the interfaces again.
void CMainWnd::WakeDiscovery() {
  if (discovery_) discovery_->Wake();
}

void CMainWnd::SetMessageHandler(uint32_t msg, MessageHandler handler) { messageHandlers_[msg] = std::move(handler); }
void CMainWnd::SetMenuItemHandler(const std::string& name, std::function<void()> handler) {
  menuHandlers_[name] = std::move(handler);
  // The rebuild shows an item that was hidden for lack of a handler.
  RebuildTrayMenu();
}
void CMainWnd::SetWindowTimerHandler(uint32_t id, std::function<void()> handler) {
  timerHandlers_[id] = std::move(handler);
}
void CMainWnd::AddChildWindowCloser(std::function<void()> closer) { childClosers_.push_back(std::move(closer)); }

// Slot messages and the bring-to-front message are handled even while suspended. Everything else
// returns 0 while awake_ is false. handled is set only for menu-item messages.
intptr_t CMainWnd::HandleCustomMessage(uint32_t msg, UiWParam wParam, UiLParam lParam, bool& handled) {
  handled = false;
  // Slots are attached and detached whatever the power state: a device that goes away while
  // the machine sleeps must not stay open on a dead interface.
  if (msg == mainwnd::kMsgSlotFound || msg == mainwnd::kMsgSlotLost) {
    auto* m = reinterpret_cast<SlotMessage*>(lParam);
    // Rejects a missing payload or a slot index beyond the copied table. A lost slot always
    // answers 1, and a found slot answers 1 only when attached.
    if (m == nullptr || wParam >= slots_.size()) return 0;
    if (msg == mainwnd::kMsgSlotLost) {
      DetachSlot(static_cast<int>(wParam), m->slot);
      return 1;
    }
    return AttachSlot(static_cast<int>(wParam), m->slot, &m->why) ? 1 : 0;
  }
  if (msg == RegisterWindowMessage(mainwnd::kAppMessageName)) {
    BringToFront();
    return 0;
  }
  if (!awake_) return 0;
  switch (msg) {
    case kWmTimer:
      // The fit timer is one-shot: it is killed before fitting, so it runs once per SetTimer.
      if (wParam == mainwnd::kTimerFitWindow) {
        KillTimer(mainwnd::kTimerFitWindow);
        FitToScreen();
      } else if (wParam == kTimerProfileSwitch) {
        KillTimer(kTimerProfileSwitch);
        deviceActions_->RunProfileSwitch();
      } else if (auto it = timerHandlers_.find(static_cast<uint32_t>(wParam)); it != timerHandlers_.end()) {
        it->second();
      }
      return 0;
    case mainwnd::kMsgTray:
      if (lParam == mainwnd::kTrayLeftClick) ToggleFromTray();
      return 0;
    case mainwnd::kMsgMenuItem:
      handled = true;
      if (auto* name = reinterpret_cast<const std::string*>(lParam)) OnMenuItemClick(*name);
      return 0;
    case mainwnd::kMsgDpiLog:
      DebugLog("界面 DPI 1发生变化");
      return 0;
    case mainwnd::kMsgShowSettingProgress:
      if (CControlUI* c = Find(mainwnd::kSettingProgress)) c->SetVisible(true);
      return 0;
    case mainwnd::kMsgLanguage:
      ApplyLanguage(static_cast<int>(wParam));
      // Falls through to messageHandlers_, so a registered handler for this message also runs
      // after the window's own switch.
      break;  // the settings window may listen too
    case mainwnd::kMsgClearUpdateBadge:
      SetUpdateBadge(false);
      return 0;
    default:
      break;
  }
  if (auto it = messageHandlers_.find(msg); it != messageHandlers_.end()) return it->second(wParam, lParam);
  return 0;
}

// Chooses how the window appears once the first discovery pass is done. It is shown unless a
// hidden start was asked for. A hidden start without a tray minimises the window instead, and with
// a tray it stays hidden. In every case the previews and the startup update check follow.
void CMainWnd::OnFirstPassDone() {
  firstPassSeen_ = true;
  DebugLog("first discovery pass handled");
  // Without a tray a hidden start would leave the window unreachable: it starts minimised.
  if (!options_.startHidden) {
    BringToFront();
  } else if (!HasTray()) {
    UpdateNoDeviceNotice();
    GetHWND()->showMinimized();
  } else {
    UpdateNoDeviceNotice();
  }
  UpdatePreviews();
  // The devices found by the first pass are open now, so their versions take part.
  StartStartupUpdateCheck();
  if (options_.onFirstPass) options_.onFirstPass();
}

void CMainWnd::OnCannotOpen(const std::string& path, const std::string& why) {
  DebugLog("cannot open %s: %s", path.c_str(), why.c_str());
  // A permission problem offers the access fix instead of the cannot-open notice, and the fix
  // shows its own notice.
  if (IsPermissionHint(why)) {
    accessFix_->Offer();
    return;
  }
  ShowDeviceNotice(mainwnd::kNoticeCannotOpen, why);
}

std::unique_ptr<DeviceAccessFix> CMainWnd::MakeAccessFix() {
  DeviceAccessFix::Hooks hooks;
  hooks.showNotice = [this](const std::string& key, const std::string& detail) { ShowDeviceNotice(key, detail); };
  hooks.showButton = [this](bool shown) {
    if (CControlUI* button = Find(mainwnd::kNoticeFixButton)) button->SetVisible(shown);
  };
  hooks.confirm = [this] {
    // True only when ShowMessageBox returns 1 for the OK/Cancel confirmation.
    return ShowMessageBox(this, "", kAccessConfirmKey, m_pm.GetDPI(), true, kMsgOkCancel) == 1;
  };
  hooks.granted = [this] { WakeDiscovery(); };
  return std::make_unique<DeviceAccessFix>(std::move(hooks), Launcher(), RunningExecutable());
}

void CMainWnd::ShowDeviceNotice(const std::string& key, const std::string& detail) {
  // Every new notice hides the fix button. The access fix shows it again through showButton after
  // setting its own notice.
  if (CControlUI* button = Find(mainwnd::kNoticeFixButton)) button->SetVisible(false);
  notice_ = {key, detail};
  ShowNoticeText();
}

// Translates the notice key and puts the detail into its first "%s". A text without "%s" gets the
// detail appended after a space, so a translation "Missing:" with a path detail yields "Missing:
// <path>". An empty key gives empty text and hides the bar.
void CMainWnd::ShowNoticeText() {
  std::string text;
  if (!notice_.key.empty()) {
    text = CResourceManager::GetInstance().Translate(notice_.key);
    const size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, notice_.detail);
    else if (!notice_.detail.empty()) text += " " + notice_.detail;
  }
  if (CControlUI* label = Find(mainwnd::kNoticeText)) label->SetText(text);
  if (CControlUI* bar = Find(mainwnd::kNoticeBar)) bar->SetVisible(!text.empty());
}

// Without the factory profiles every page would stay empty without a word: a broken install is
// named, with the first file that is missing.
void CMainWnd::CheckFactoryData() {
  // Stops at the first device whose factory profile is missing, so only one path is named.
  for (const DeviceEntry& e : devices_) {
    const std::string path = e.device->GetDefaultProfilePath();
    if (QFileInfo::exists(QString::fromStdString(path))) continue;
    DebugLog("factory profile missing: %s", path.c_str());
    ShowDeviceNotice(mainwnd::kFactoryDataMissing, path);
    return;
  }
}

void CMainWnd::ClearDeviceNotice(const std::string& key) {
  // Only clears the notice when it is still the one named, so a newer notice is left alone.
  if (notice_.key == key) ShowDeviceNotice("");
}

// Activation also sets the hover state. While active, OnMouseHover and OnMouseLeave return early,
// so previews stay on until the window is deactivated.
void CMainWnd::OnActivate(bool active) {
  active_ = active;
  hovered_ = active;
  UpdatePreviews();
}

void CMainWnd::OnMouseHover() {
  if (active_) return;
  hovered_ = true;
  UpdatePreviews();
}

void CMainWnd::OnMouseLeave() {
  if (active_) return;
  hovered_ = false;
  UpdatePreviews();
}

// Previews run only while the window is visible, not minimised and hovered. Headset devices are
// skipped.
void CMainWnd::UpdatePreviews() {
  const QWidget* w = GetHWND();
  const bool shown = w != nullptr && w->isVisible() && !w->isMinimized();
  for (DeviceEntry& e : devices_)
    if (e.device->GetKind() != kKindHeadset) e.device->SetPreviewEnabled(shown && hovered_);
}

void CMainWnd::HideWindow() {
  GetHWND()->hide();
  UpdatePreviews();
}

bool CMainWnd::OnCloseRequest() {
  // Lets the close go ahead only after Exit has set exiting_. Any other close request sends the
  // window to the tray.
  if (exiting_) return true;
  CloseToTray();  // the desktop's close button acts as "closebtn"
  return false;
}

// Hides the tray icon, stops the device activity and ends the Qt event loop with status 0.
void CMainWnd::OnDestroy() {
  if (tray_) tray_->hide();
  DebugLog("退出测试");
  StopDeviceActivity();
  QCoreApplication::exit(0);
}

void CMainWnd::OnScreenChanged() {
  DebugLog("显示器分辨率发生变化");
  // The flag lets the next window-size notification refit as well.
  displayChanged_ = true;
  FitToScreen();
}

// The exit item is fixed and checked first. Registered menu handlers come next, and any other name
// goes to the device pages' actions.
void CMainWnd::OnMenuItemClick(const std::string& itemName) {
  if (itemName == mainwnd::kMenuExit) {
    Exit();
    return;
  }
  if (auto it = menuHandlers_.find(itemName); it != menuHandlers_.end()) {
    it->second();
    return;
  }
  deviceActions_->RouteMenuItem(itemName);
}

void CMainWnd::ApplyLanguage(int index) {
  // When the switcher returns false (the same index again), the tray menu, device texts, notice
  // and secondary windows are left as they are.
  if (!language_->ApplyLanguage(index, AllPaintManagers())) return;
  RebuildTrayMenu();
  for (DeviceEntry& e : devices_) e.device->ReloadText();
  ShowNoticeText();
  TellSecondaryWindowsOfLanguage();
}

// --- Tray and window ------------------------------------------------------------------

void CMainWnd::CreateTray() {
  // Without a system tray, tray_ stays null and HasTray is false, so closing minimises the window.
  if (!QSystemTrayIcon::isSystemTrayAvailable()) {
    DebugLog("no system tray: closing the window minimises it");
    return;
  }
  tray_ = std::make_unique<QSystemTrayIcon>(GetHWND()->windowIcon());
  tray_->setToolTip(mainwnd::kWindowTitle);
  QObject::connect(tray_.get(), &QSystemTrayIcon::activated, GetHWND(), [this](QSystemTrayIcon::ActivationReason r) {
    // Only a Trigger activation counts. It is posted as the tray message, so HandleCustomMessage
    // ignores it while the system is suspended.
    if (r == QSystemTrayIcon::Trigger) PostMessage(mainwnd::kMsgTray, 0, mainwnd::kTrayLeftClick);
  });
  RebuildTrayMenu();
  tray_->show();
}

void CMainWnd::RebuildTrayMenu() {
  if (!tray_) return;
  // The menu is rebuilt from the skin on each call, so new handlers and a new language both show
  // up.
  trayMenu_.reset(CreateMenu(mainwnd::kMenuSkin));
  if (trayMenu_) {
    trayMenu_->setObjectName("tray_menu");
    // Items whose window is not part of the program yet stay out of the menu.
    for (QAction* action : trayMenu_->actions()) {
      const std::string name = action->objectName().toStdString();
      // Hides named items that are not exit and have no handler.
      if (!name.empty() && name != mainwnd::kMenuExit && menuHandlers_.count(name) == 0) action->setVisible(false);
    }
  }
  tray_->setContextMenu(trayMenu_.get());
}

// Also checks that the tray is still available, not only that the icon was created.
bool CMainWnd::HasTray() const { return tray_ != nullptr && QSystemTrayIcon::isSystemTrayAvailable(); }

// Takes the DPI from the whole geometry of the window's screen, or of the primary screen. It then
// centres the scaled frame in the available area, without the desktop's panels.
void CMainWnd::FitToScreen() {
  QWidget* w = GetHWND();
  if (w == nullptr) return;
  const QScreen* screen = w->screen() != nullptr ? w->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect area = screen->geometry();
  m_pm.SetDPI(FitDpiForMonitor(area.width(), area.height()));
  MatchSecondaryWindowsDpi();
  // Only the geometry changes: a hidden window stays unmapped, a shown one stays shown.
  QRect frame(0, 0, m_pm.Scale(mainwnd::kWindowWidth), m_pm.Scale(mainwnd::kWindowHeight));
  frame.moveCenter(screen->availableGeometry().center());
  w->setGeometry(frame);
}

void CMainWnd::ToggleFromTray() {
  UpdateNoDeviceNotice();
  QWidget* w = GetHWND();
  // A minimised window counts as hidden, so a tray click restores it instead of hiding it.
  const bool visible = w->isVisible() && !w->isMinimized();
  DebugLog("tray click: %s the window", visible ? "hiding" : "showing");
  // Child windows close whether the window is being shown or hidden.
  CloseChildWindows();
  if (visible) {
    HideWindow();
    return;
  }
  FitToScreen();
  w->showNormal();
  w->raise();
  w->activateWindow();
  UpdatePreviews();
}

void CMainWnd::CloseToTray() {
  CloseChildWindows();
  // With a tray the window hides. Without one it only minimises, so it stays reachable.
  if (HasTray()) {
    HideWindow();
  } else {
    GetHWND()->showMinimized();
    UpdatePreviews();
  }
}

void CMainWnd::BringToFront() {
  UpdateNoDeviceNotice();
  QWidget* w = GetHWND();
  if (w->isMinimized()) w->showNormal();
  else w->show();
  w->raise();
  w->activateWindow();
  UpdatePreviews();
}

void CMainWnd::CloseChildWindows() {
  for (auto& close : childClosers_) close();
}

void CMainWnd::Exit() {
  // Set first, so the close request from Close() goes ahead instead of sending the window to the
  // tray.
  exiting_ = true;
  CloseChildWindows();
  StopDeviceActivity();
  Close();
}

void CMainWnd::StopThreads() {
  threads_.StopAll();
  if (updateCheck_) updateCheck_->Stop();
}

void CMainWnd::StopDeviceActivity() {
  // Runs once. It uninstalls the hook, stops the threads, and then per device kills the timers,
  // shuts the device down and closes its command channel.
  if (stopped_) return;
  stopped_ = true;
  hook_->Uninstall();
  StopThreads();
  for (DeviceEntry& e : devices_) {
    m_pm.KillTimers(e.item);
    e.device->Shutdown();
    e.device->CloseCommandChannel();
  }
}

// --- System and other programs ---------------------------------------------------------

void CMainWnd::OnSystemSuspend() {
  // awake_ false makes HandleCustomMessage drop everything except slot and bring-to-front
  // messages. The devices' light control is turned off but lightControlEnabled_ is kept for
  // resume.
  awake_ = false;
  for (DeviceEntry& e : devices_) e.device->SetLightControl(false);
}

// Restores the state the user had chosen before the suspend.
void CMainWnd::OnSystemResume() {
  awake_ = true;
  for (DeviceEntry& e : devices_) e.device->SetLightControl(lightControlEnabled_);
}

// Only wParam 1 is handled. lParam 0 or 1 sets the state without announcing it back, and any other
// lParam re-applies the current state to the devices.
void CMainWnd::OnLightControlHandOver(int wParam, int lParam) {
  if (wParam != 1) return;
  if (lParam == 0 || lParam == 1) {
    SetLightControlEnabled(lParam == 1, false);
    return;
  }
  for (DeviceEntry& e : devices_) e.device->SetLightControl(lightControlEnabled_);
}

void CMainWnd::SetLightControlEnabled(bool enabled, bool announce) {
  lightControlEnabled_ = enabled;
  if (CControlUI* c = Find(mainwnd::kLightStatus)) {
    // Marks the text as a resource key, so the label shows the translated on or off text.
    c->SetResourceText(true);
    c->SetText(enabled ? mainwnd::kLightControlOnKey : mainwnd::kLightControlOffKey);
    c->SetAttribute("style", enabled ? "light_control_on" : "light_control_off");
  }
  for (DeviceEntry& e : devices_) e.device->SetLightControl(enabled);
  // Announces only when the caller asks and a listener is set.
  if (announce && announce_) announce_(1, enabled ? 1 : 0);
}

// Builds the device table report word by word. With two kinds, the words are the four header
// words, the count 2, and then vid, pid and kind twice: 11 words, or 44 bytes. The other 980 bytes
// stay zero. The 256 words of the block hold at most 83 kinds, since 4 + 1 + 3 × 83 = 254.
std::vector<uint8_t> CMainWnd::DeviceTableReport() const {
  std::vector<uint8_t> out(kDeviceTableReportBytes, 0);
  size_t i = 0;
  for (uint32_t v : kDeviceTableHeader) PutLe32(out, i++, v);
  PutLe32(out, i++, static_cast<uint32_t>(kDeviceKindTable.size()));
  for (const DeviceKindRow& row : kDeviceKindTable) {
    PutLe32(out, i++, row.vid);
    PutLe32(out, i++, row.pid);
    PutLe32(out, i++, row.kind);
  }
  return out;
}

// With withSelector, value 1 enables the selector and every device's profile panel. Value 0
// disables the selector and only the selected device's panel. The state is stored and the listener
// runs in both cases.
void CMainWnd::SetEditingState(int value, bool withSelector) {
  if (withSelector) {
    if (CControlUI* c = Find(mainwnd::kSelectLayout)) c->SetEnabled(value == 1);
    // Disabled on the selected device; enabled again on every device, since the selection
    // may have moved while it was disabled.
    for (DeviceEntry& e : devices_) {
      if (value == 0 && e.device != GetSelectedDevice()) continue;
      if (CDeviceProfileUI* panel = ProfilePanelOf(*e.device)) panel->SetEnabled(value == 1);
    }
  }
  editingState_ = value;
  if (editingStateListener_) editingStateListener_(value, withSelector);
}

CControlUI* CMainWnd::Find(const char* name) const { return m_pm.FindControl(name); }

// Null when no control has that name or the control is not a tab layout.
CTabLayoutUI* CMainWnd::Tab(const char* name) const { return dynamic_cast<CTabLayoutUI*>(m_pm.FindControl(name)); }

}  // namespace whz
