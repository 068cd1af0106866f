#pragma once
// CAboutWnd: the about window, with the program's version, a link to the vendor's page when
// one is configured, and the licences of the fonts and libraries the program ships with.

#include <functional>
#include <string>

#include "ui/window.h"

namespace whz {

inline constexpr const char* kAboutSkin = "AboutWnd.xml";
inline constexpr int kAboutWidth = 800;
inline constexpr int kAboutHeight = 572;

class CAboutWnd : public WindowImplBase {
 public:
  // Opens the vendor page (the main window's launcher); false when it cannot.
  using PageOpener = std::function<bool(const std::string& url)>;

  std::string GetSkinFile() override { return kAboutSkin; }
  void InitWindow() override;
  void Notify(TNotifyUI& msg) override;
  intptr_t HandleCustomMessage(uint32_t msg, UiWParam wParam, UiLParam lParam, bool& handled) override;
  bool ResponseDefaultKeyEvent(int qtKey) override;

  // "software_ver_label" = the text of "software_rev_text" in the current language followed
  // by version; rebuilt when the language changes.
  void SetVersionText(const std::string& version);
  // The vendor page behind "about_weblink_btn"; an empty url hides the link.
  void SetVendorPage(const std::string& url, PageOpener open);

 private:
  void ShowVersion();
  std::string version_;
  std::string vendorPage_;
  PageOpener open_;
};

}  // namespace whz
