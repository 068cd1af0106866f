/*
 * Drives the about window: it sets a caption drag band, composes the version label from a
 * translated key plus a version string, shows a vendor link only when an opener and a page are
 * set, handles clicks on the caption buttons and closes on Escape. A language-change message
 * rebuilds the version label.
 */
#include "windows/about_wnd.h"

#include <QWidget>

#include "windows/window_messages.h"
#include "ui/control.h"
#include "ui/resource_manager.h"

namespace whz {
namespace {

constexpr int kCaptionHeight = 48;
constexpr uint32_t kTimerOne = 1;

}  // namespace

void CAboutWnd::InitWindow() { SetCaptionHeight(kCaptionHeight); }

void CAboutWnd::SetVersionText(const std::string& version) {
  version_ = version;
  ShowVersion();
}

void CAboutWnd::ShowVersion() {
  // The hidden label resolves the key in the current language, as every resource text does.
  CControlUI* probe = m_pm.FindControl("text_test");
  CControlUI* label = m_pm.FindControl("software_ver_label");
  if (probe == nullptr || label == nullptr) return;
  probe->SetResourceText(true);
  probe->SetText("software_rev_text");
  // The label is set to plain text so the combined string is not looked up as a key.
  label->SetResourceText(false);
  label->SetText(probe->GetDisplayText() + version_);
}

void CAboutWnd::SetVendorPage(const std::string& url, PageOpener open) {
  vendorPage_ = url;
  open_ = std::move(open);
  // The link is visible only when both a page and an opener were given.
  if (CControlUI* link = m_pm.FindControl("about_weblink_btn")) link->SetVisible(!url.empty() && open_);
}

void CAboutWnd::Notify(TNotifyUI& msg) {
  if (msg.sType != notify::kClick || msg.pSender == nullptr) return;
  const std::string name = msg.pSender->GetName();
  if (name == "closebtn") {
    Close(0);
  } else if (name == "minbtn") {
    GetHWND()->showMinimized();
  } else if (name == "maxbtn") {
    GetHWND()->showMaximized();
  } else if (name == "restorebtn") {
    GetHWND()->showNormal();
  } else if (name == "about_weblink_btn" && open_ && !vendorPage_.empty()) {
    open_(vendorPage_);
  }
}

intptr_t CAboutWnd::HandleCustomMessage(uint32_t msg, UiWParam wParam, UiLParam, bool& handled) {
  handled = false;
  // The timer is single-shot in effect: its first tick kills it; handled stays false for every
  // message.
  if (msg == kWmTimer && wParam == kTimerOne) {
    KillTimer(kTimerOne);
  } else if (msg == kMsgLanguageChanged) {
    ShowVersion();
  }
  return 0;
}

bool CAboutWnd::ResponseDefaultKeyEvent(int qtKey) {
  if (qtKey != Qt::Key_Escape) return false;
  Close(0);
  return true;
}

}  // namespace whz
