/*
 * Drives the message box: ShowMessageBox builds a CMsgWnd from its skin, fills in the title and
 * the text, applies the DPI, picks the buttons, sizes the window to its content, centres it and
 * runs it modally. Notify and ResponseDefaultKeyEvent end the modal loop through Close with 1 or
 * 0. ShowMessageBox then maps whatever ShowModal returns onto those two values.
 */
#include "windows/msg_wnd.h"

#include <QWidget>

#include "common/log.h"
#include "platform/os/screen.h"
#include "ui/control.h"

namespace whz {
namespace {

// The codes passed to Close and returned by ShowMessageBox; any other ShowModal result is reported
// as kRefused.
constexpr int kConfirmed = 1;
constexpr int kRefused = 0;
constexpr int kCaptionHeight = 36;  // the title row moves the window

}  // namespace

void CMsgWnd::InitWindow() { SetCaptionHeight(kCaptionHeight); }

void CMsgWnd::Notify(TNotifyUI& msg) {
  if (msg.sType != notify::kClick || msg.pSender == nullptr) return;
  const std::string name = msg.pSender->GetName();
  if (name == "confirm_btn") {
    Close(kConfirmed);
  } else if (name == "cancel_btn" || name == "closebtn") {
    Close(kRefused);
  }
}

// Escape refuses. Any other key routed here confirms while "confirm_btn" is visible; otherwise
// false leaves the key to the base class.
bool CMsgWnd::ResponseDefaultKeyEvent(int qtKey) {
  if (qtKey == Qt::Key_Escape) {
    Close(kRefused);
    return true;
  }
  CControlUI* confirm = m_pm.FindControl("confirm_btn");
  if (confirm != nullptr && confirm->IsVisible()) {
    Close(kConfirmed);
    return true;
  }
  return false;
}

// Every control is rescaled even when the applied DPI equals the current one. A value that is not
// accepted is logged and replaced by 96.
int CMsgWnd::SetDpi(int dpi) {
  if (!IsAcceptedDpi(dpi)) DebugLog("MSG_WND DPI SET ERROR");
  const int applied = AcceptedDpiOr96(dpi);
  m_pm.SetDPI(applied);
  for (CControlUI* c : m_pm.AllControls()) c->ApplyScale();
  return applied;
}

void CMsgWnd::SetTitle(const std::string& title) {
  if (title.empty()) return;
  if (CControlUI* label = m_pm.FindControl("MessageTitle")) {
    // The title is shown as plain text, never looked up as a language key.
    label->SetResourceText(false);
    label->SetText(title);
  }
}

void CMsgWnd::SetText(const std::string& text, bool textIsKey) {
  if (text.empty()) return;
  if (CControlUI* label = m_pm.FindControl("MessageText")) {
    label->SetResourceText(textIsKey);
    label->SetText(text);
  }
}

void CMsgWnd::SetButtons(int buttons) {
  CControlUI* confirm = m_pm.FindControl("confirm_btn");
  CControlUI* cancel = m_pm.FindControl("cancel_btn");
  // Both buttons are looked up first, but an unknown value returns here, and the buttons stay as
  // the skin made them.
  if (buttons != kMsgOk && buttons != kMsgOkCancel) return;
  if (confirm != nullptr) confirm->SetVisible(true);
  if (cancel != nullptr) cancel->SetVisible(buttons == kMsgOkCancel);
}

int ShowMessageBox(WindowImplBase* owner, const std::string& title, const std::string& text, int dpi,
                   bool textIsKey, int buttons) {
  CMsgWnd box;
  // The window is created with an empty rectangle; its size comes from adjustSize once the texts
  // are in.
  if (!box.Create(owner, "MsgWnd", WindowImplBase::kFrameless | WindowImplBase::kTool, QRect())) {
    DebugLog("message box: the skin %s cannot be built", kMsgSkin);
    return kRefused;
  }
  box.SetTitle(title);
  box.SetText(text, textIsKey);
  box.SetDpi(dpi);
  box.SetButtons(buttons);
  // The window is sized to the filled-in text before it is centred, so the centring uses the final
  // size.
  if (QWidget* window = box.GetHWND()) window->adjustSize();
  box.CenterWindow();
  return box.ShowModal() == kConfirmed ? kConfirmed : kRefused;
}

}  // namespace whz
