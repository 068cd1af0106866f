#pragma once
// The message box: a small modal window built from the skin "XML_MSG" with a title, a text
// (a language key or plain text) and the buttons "confirm_btn" and "cancel_btn".

#include <string>

#include "ui/window.h"

namespace whz {

inline constexpr const char* kMsgSkin = "XML_MSG";

enum MessageBoxButtons {
  kMsgOk = 0,        // a notice: "confirm_btn" only
  kMsgOkCancel = 1,  // a question: "confirm_btn" and "cancel_btn"
};

class CMsgWnd : public WindowImplBase {
 public:
  std::string GetSkinFile() override { return kMsgSkin; }
  void InitWindow() override;
  void Notify(TNotifyUI& msg) override;
  bool ResponseDefaultKeyEvent(int qtKey) override;

  // Applies an accepted DPI (48, 72, ..., 192); any other value is logged and 96 is used.
  // Returns the DPI applied.
  int SetDpi(int dpi);
  // An empty title or text keeps the skin's.
  void SetTitle(const std::string& title);
  void SetText(const std::string& text, bool textIsKey);
  // kMsgOk hides "cancel_btn", kMsgOkCancel shows it; other values keep the skin's state.
  void SetButtons(int buttons);
};

// Shows a modal message box over owner (may be null) and returns 1 when "confirm_btn" was
// clicked (or Enter pressed), 0 otherwise ("cancel_btn", "closebtn", Escape, the desktop's
// close). 0 as well when the skin cannot be built.
int ShowMessageBox(WindowImplBase* owner, const std::string& title, const std::string& text, int dpi,
                   bool textIsKey, int buttons);

}  // namespace whz
