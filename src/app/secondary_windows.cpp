// The main window's side of its secondary windows: the title buttons and tray items that open
// the settings window, the about window and the skin picker; the startup update check and its
// badge; the skin change receiver and the background kept in "main.ini"; the language switch
// passed on to the open windows.

#include <QElapsedTimer>
#include <QWidget>

#include "app/language.h"
#include "app/main_window.h"
#include "app/main_window_defs.h"
#include "common/log.h"
#include "devices/orvane_usb_device.h"
#include "hid/device_tables.h"
#include "net/startup_check.h"
#include "ui/basic_controls.h"
#include "windows/about_wnd.h"
#include "windows/set_wnd.h"
#include "windows/skin_frame.h"
#include "windows/window_messages.h"

namespace whz {
namespace {

constexpr const char* kBadgeImage = "file='images/main/haveNewInfo.svg' dest='27,5,35,13'";
constexpr const char* kMenuSettings = "setwnd_menu";
constexpr const char* kMenuAbout = "about_menu";
// The settings window opened from "setbtn" sits this far inside the main window's top right.
constexpr int kSetWndRightGap = 30;
constexpr int kSetWndTopGap = 60;

void Raise(WindowImplBase& window) {
  QWidget* w = window.GetHWND();
  if (w->isMinimized()) w->showNormal();
  w->raise();
  w->activateWindow();
}

}  // namespace

void CMainWnd::AddSecondaryWindowRoutes() {
  using namespace notify;
  router_.OnName(kClick, mainwnd::kSetButton, [this](TNotifyUI&, int) { OpenSettingsWindow(false); });
  router_.OnName(kClick, mainwnd::kSkinButton, [this](TNotifyUI&, int) { OpenSkinPicker(); });
  router_.OnName(kClick, mainwnd::kWebLinkButton, [this](TNotifyUI&, int) {
    if (!updateConfig_.vendorPage.empty()) Launcher().OpenUrl(updateConfig_.vendorPage);
  });
  menuHandlers_[kMenuSettings] = [this] { OpenSettingsWindow(true); };
  menuHandlers_[kMenuAbout] = [this] { OpenAboutWindow(); };
  // The startup check found an update: the settings window opens, unless the window waits
  // in the tray (the badge tells then).
  messageHandlers_[mainwnd::kMsgOpenSettings] = [this](UiWParam, UiLParam) -> intptr_t {
    const QWidget* w = GetHWND();
    if (w->isVisible() && !w->isMinimized()) OpenSettingsWindow(true);
    return 0;
  };
  // An updater's progress goes to the settings window while it is open.
  messageHandlers_[RegisterWindowMessage(mainwnd::kUpdaterMessageName)] = [this](UiWParam w, UiLParam l) -> intptr_t {
    if (setWnd_ && setWnd_->IsWindowVisible())
      setWnd_->PostMessage(RegisterWindowMessage(mainwnd::kUpdaterMessageName), w, l);
    return 0;
  };
  childClosers_.push_back([this] {
    if (setWnd_) setWnd_->Close(0);
    if (aboutWnd_) aboutWnd_->Close(0);
    if (skinFrame_) skinFrame_->Close(0);
  });
}

void CMainWnd::InitSecondaryWindows() {
  updateConfig_ = options_.updateConfig.value_or(LoadUpdateConfig());
  if (CControlUI* b = Find(mainwnd::kSetButton)) b->SetVisible(true);
  if (CControlUI* b = Find(mainwnd::kSkinButton)) b->SetVisible(true);
  if (CControlUI* b = Find(mainwnd::kWebLinkButton)) b->SetVisible(!updateConfig_.vendorPage.empty());
  SkinChangeObserver().AddReceiver(this);
  if (std::optional<SkinChangedParam> stored = ReadStoredSkin(SkinIniPath())) Receive(*stored);
}

void CMainWnd::OpenSettingsWindow(bool centred) {
  if (setWnd_ && setWnd_->IsWindowVisible()) {
    Raise(*setWnd_);
    return;
  }
  QElapsedTimer clock;
  clock.start();
  // From the tray the main window comes up too: the settings window belongs to it.
  if (!GetHWND()->isVisible() || GetHWND()->isMinimized()) BringToFront();
  SetWndOptions o;
  o.config = updateConfig_;
  o.paths = {UpdateCacheFolder(), UpdateDateFilePath()};
  o.showFile = options_.showFile;
  setWnd_.reset();  // a window closed earlier (its threads ended when it closed)
  setWnd_ = std::make_unique<CSetWnd>(std::move(o));
  if (!setWnd_->CreateSetWnd(this, m_pm.GetDPI())) DebugLog("settings window: the skin %s cannot be built", kSetWndSkin);
  setWnd_->SetOwnerInfo(this, language_->CurrentIndex());
  setWnd_->SetModelRows(UpdateRows());
  QWidget* w = setWnd_->GetHWND();
  if (centred) {
    setWnd_->CenterWindow();
  } else {
    const QRect owner = GetHWND()->frameGeometry();
    w->move(owner.right() + 1 - w->width() - m_pm.Scale(kSetWndRightGap), owner.top() + m_pm.Scale(kSetWndTopGap));
  }
  w->setWindowModality(Qt::WindowModal);
  setWnd_->ShowWindow(true);
  DebugLog("settings window shown in %lld ms", static_cast<long long>(clock.elapsed()));
}

void CMainWnd::OpenAboutWindow() {
  if (aboutWnd_ && aboutWnd_->IsWindowVisible()) {
    Raise(*aboutWnd_);
    return;
  }
  if (!GetHWND()->isVisible() || GetHWND()->isMinimized()) BringToFront();
  aboutWnd_.reset();
  aboutWnd_ = std::make_unique<CAboutWnd>();
  if (!aboutWnd_->Create(this, "AboutWnd", kFrameless | kTool, QRect())) DebugLog("about window: the skin cannot be built");
  aboutWnd_->GetPaintManager().SetDPI(m_pm.GetDPI());
  aboutWnd_->GetHWND()->resize(m_pm.Scale(kAboutWidth), m_pm.Scale(kAboutHeight));
  aboutWnd_->SetVersionText("V" + ApplicationVersionText());
  aboutWnd_->SetVendorPage(updateConfig_.vendorPage, [](const std::string& url) { return Launcher().OpenUrl(url).ok(); });
  aboutWnd_->CenterWindow();
  aboutWnd_->GetHWND()->setWindowModality(Qt::WindowModal);
  aboutWnd_->ShowWindow(true);
}

void CMainWnd::OpenSkinPicker() {
  skinFrame_.reset();
  skinFrame_ = std::make_unique<CSkinFrame>(this, Find(mainwnd::kSkinButton), SkinIniPath(), options_.askSkinPicture);
}

int CMainWnd::Receive(const SkinChangedParam& param) {
  CControlUI* root = Find(mainwnd::kRoot);
  if (root == nullptr) return 0;
  if (param.isColour) {
    root->SetBkColor(param.colour);
    root->SetBkImage("");
    return 1;
  }
  // A picture that cannot be read would leave an empty background: the old one stays.
  if (!CSkinFrame::IsReadablePicture(param.image)) {
    DebugLog("skin: %s cannot be read; background unchanged", param.image.c_str());
    return 0;
  }
  root->SetBkColor(0);
  root->SetBkImage(param.image);
  return 1;
}

std::vector<UpdateRowInput> CMainWnd::UpdateRows() const {
  std::vector<UpdateRowInput> rows;
  for (size_t i = 0; i < kModelTable.size(); ++i) {
    const ModelRow& m = kModelTable[i];
    UpdateRowInput row{m.type, m.flag, m.versionNumber, m.brand, m.modelCode, m.model, m.name, m.versionText};
    if (IsApplicationRow(row)) {
      row.versionNumber = ReadApplicationVersion();
      row.versionText = "V" + ApplicationVersionText();
    } else if (i < kDeviceKindTable.size()) {
      // Model rows before the application's stand for the device kinds in table order.
      for (const DeviceEntry& e : devices_) {
        if (e.device->GetKind() != kDeviceKindTable[i].kind || !e.device->CommandChannel().IsOpen()) continue;
        row.versionNumber = e.device->CommandChannel().Interface().Attributes().versionNumber;
      }
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

void CMainWnd::StartStartupUpdateCheck() {
  if (!options_.runUpdateCheck || updateCheck_) return;
  updateCheck_ = std::make_unique<StartupUpdateCheck>();
  updateCheck_->Start(updateConfig_, UpdateRows(), [this](StartupCheckResult r) {
    if (r == StartupCheckResult::UpdateFound) {
      Post([this] {
        SetUpdateBadge(true);
        PostMessage(mainwnd::kMsgOpenSettings);
      });
    } else if (r == StartupCheckResult::NoUpdate) {
      PostMessage(mainwnd::kMsgClearUpdateBadge);
    }
  });
}

void CMainWnd::SetUpdateBadge(bool shown) {
  if (auto* b = dynamic_cast<CButtonUI*>(Find(mainwnd::kSetButton))) b->SetForeImage(shown ? kBadgeImage : "");
}

bool CMainWnd::HasUpdateBadge() const {
  const auto* b = dynamic_cast<CButtonUI*>(Find(mainwnd::kSetButton));
  return b != nullptr && !b->GetImage(CButtonUI::Look::Fore).empty();
}

std::vector<CPaintManagerUI*> CMainWnd::AllPaintManagers() {
  std::vector<CPaintManagerUI*> managers{&m_pm};
  if (setWnd_ && setWnd_->IsWindowVisible()) managers.push_back(&setWnd_->GetPaintManager());
  if (aboutWnd_ && aboutWnd_->IsWindowVisible()) managers.push_back(&aboutWnd_->GetPaintManager());
  return managers;
}

void CMainWnd::MatchSecondaryWindowsDpi() {
  const int dpi = m_pm.GetDPI();
  if (setWnd_ && setWnd_->IsWindowVisible() && setWnd_->GetPaintManager().GetDPI() != dpi) {
    setWnd_->SetDpi(dpi);
    setWnd_->GetHWND()->resize(m_pm.Scale(kSetWndWidth), m_pm.Scale(kSetWndHeight));
  }
  if (aboutWnd_ && aboutWnd_->IsWindowVisible() && aboutWnd_->GetPaintManager().GetDPI() != dpi) {
    aboutWnd_->GetPaintManager().SetDPI(dpi);
    aboutWnd_->GetHWND()->resize(m_pm.Scale(kAboutWidth), m_pm.Scale(kAboutHeight));
  }
  // A pop-up placed for the old size goes.
  if (skinFrame_ && skinFrame_->GetPaintManager().GetDPI() != dpi) skinFrame_->Close(0);
}

void CMainWnd::TellSecondaryWindowsOfLanguage() {
  if (setWnd_ && setWnd_->IsWindowVisible()) setWnd_->SendMessage(kMsgLanguageChanged, 0);
  if (aboutWnd_ && aboutWnd_->IsWindowVisible()) aboutWnd_->SendMessage(kMsgLanguageChanged, 0);
}

}  // namespace whz
