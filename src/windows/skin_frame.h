#pragma once
// CSkinFrame: the skin picker. A pop-up under the main window's "skinbtn" with picture and
// colour buttons, a reset and a custom picture from a file; each choice is broadcast to the
// skin change observer at once, and pictures and resets are kept in "main.ini". It closes
// when it loses the focus.

#include <functional>
#include <string>

#include "ui/window.h"
#include "windows/skin_observer.h"

namespace whz {

class CControlUI;

inline constexpr const char* kSkinFrameSkin = "skin.xml";
// The picture a reset goes back to (relative to the skin folder).
inline constexpr const char* kDefaultSkinImage = "common/background.png";

class CSkinFrame : public WindowImplBase {
 public:
  // Asks the user for a picture file; "" when cancelled.
  using PictureAsker = std::function<std::string(QWidget* parent)>;

  // Creates and shows the picker under the anchor's bottom-right corner. iniPath: where
  // choices are kept ("" keeps nothing). A null asker uses the desktop's file dialog.
  CSkinFrame(WindowImplBase* owner, CControlUI* anchor, std::string iniPath = SkinIniPath(),
             PictureAsker askPicture = nullptr);

  std::string GetSkinFile() override { return kSkinFrameSkin; }
  void Notify(TNotifyUI& msg) override;
  bool ResponseDefaultKeyEvent(int qtKey) override;

  // The file dialog of the custom picture: PNG first, then every file.
  static std::string AskPicturePath(QWidget* parent);
  // True when the image description names a picture that can be read.
  static bool IsReadablePicture(const std::string& image);

 private:
  void PlaceUnder(CControlUI* anchor);
  void ChooseCustomPicture();

  WindowImplBase* owner_;
  std::string iniPath_;
  PictureAsker askPicture_;
};

}  // namespace whz
