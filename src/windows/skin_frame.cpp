/*
 * Implements the skin picker pop-up. The constructor builds it at the owner's DPI, sizes it to its
 * content, places it under the anchor and shows it. In Notify, a picture, colour or reset is first
 * broadcast through SkinChangeObserver and then written to the ini file, and a failed write is
 * only logged. A custom picture closes the pop-up, asks for a file through askPicture_ and checks
 * that the file can be read before it is broadcast and stored.
 */
#include "windows/skin_frame.h"

#include <QFileDialog>
#include <QImageReader>
#include <QWidget>

#include "common/log.h"
#include "ui/containers.h"
#include "ui/control.h"
#include "ui/image.h"
#include "ui/resource_manager.h"
#include "windows/msg_wnd.h"

namespace whz {
namespace {

constexpr const char* kTabLayout = "skin_tab";
constexpr int kPicturePage = 0;
constexpr int kColourPage = 1;

}  // namespace

CSkinFrame::CSkinFrame(WindowImplBase* owner, CControlUI* anchor, std::string iniPath, PictureAsker askPicture)
    : owner_(owner), iniPath_(std::move(iniPath)), askPicture_(std::move(askPicture)) {
  // Without an asker, the static file dialog below is used.
  if (!askPicture_) askPicture_ = &CSkinFrame::AskPicturePath;
  // When Create fails, the object has no window, and it is neither placed nor shown.
  if (!Create(owner, "UISkinFrame", kPopup | kFrameless, QRect())) return;
  // Takes the owner's DPI so the pop-up matches its scale before adjustSize measures it.
  if (owner != nullptr) m_pm.SetDPI(owner->GetPaintManager().GetDPI());
  if (QWidget* w = GetHWND()) w->adjustSize();
  PlaceUnder(anchor);
  ShowWindow(true);
}

void CSkinFrame::PlaceUnder(CControlUI* anchor) {
  QWidget* w = GetHWND();
  if (w == nullptr) return;
  if (anchor == nullptr || anchor->GetWidget() == nullptr) {
    CenterWindow();
    return;
  }
  QWidget* a = anchor->GetWidget();
  const QPoint bottomRight = a->mapToGlobal(QPoint(a->width(), a->height()));
  // Lines up the pop-up's right edge with the anchor's right edge and its top with the anchor's
  // bottom. For example, an anchor whose bottom-right corner maps to (900, 60) and a pop-up 300
  // wide give (600, 60).
  w->move(bottomRight.x() - w->width(), bottomRight.y());
}

bool CSkinFrame::IsReadablePicture(const std::string& image) {
  const ImageSpec spec = ParseImageString(image);
  // An invalid description fails without touching the disk.
  if (!spec.valid) return false;
  // The file is resolved through the resource manager, and the reader only checks that its format
  // can be read.
  QImageReader reader(QString::fromStdString(CResourceManager::GetInstance().ResolvePath(spec.file)));
  return reader.canRead();
}

std::string CSkinFrame::AskPicturePath(QWidget* parent) {
  const QString path = QFileDialog::getOpenFileName(parent, QString(), QString(),
                                                    "(*.png *.PNG);;(*.*)");
  return path.toStdString();
}

void CSkinFrame::Notify(TNotifyUI& msg) {
  if (msg.sType != notify::kClick || msg.pSender == nullptr) return;
  const std::string name = msg.pSender->GetName();
  if (name == "skin_image_btn") {
    // Picture buttons carry their image description in user data; colour buttons carry their
    // colour as their background colour.
    const std::string image = msg.pSender->GetUserData();
    SkinChangeObserver().Broadcast({false, 0, image});
    if (!WriteSkinPicture(iniPath_, image)) DebugLog("skin: main.ini not written");
  } else if (name == "skin_color_btn") {
    const uint32_t colour = msg.pSender->GetBkColor();
    SkinChangeObserver().Broadcast({true, colour, {}});
    if (!WriteSkinColour(iniPath_, colour)) DebugLog("skin: main.ini not written");
  } else if (name == "skin_color" || name == "skin_image") {
    if (auto* tab = dynamic_cast<CTabLayoutUI*>(m_pm.FindControl(kTabLayout)))
      tab->SelectItem(name == "skin_color" ? kColourPage : kPicturePage);
  } else if (name == "skin_reset") {
    SkinChangeObserver().Broadcast({false, 0, kDefaultSkinImage});
    if (!WriteSkinReset(iniPath_, kDefaultSkinImage)) DebugLog("skin: main.ini not written");
  } else if (name == "skin_Custom") {
    ChooseCustomPicture();
  } else if (name == "closebtn") {
    Close(0);
  }
}

void CSkinFrame::ChooseCustomPicture() {
  // The dialog takes the focus, which closes the pop-up; the owner is the dialog's parent.
  QWidget* parent = owner_ != nullptr ? owner_->GetHWND() : nullptr;
  Close(0);
  const std::string path = askPicture_(parent);
  // An empty path means the dialog was cancelled and changes nothing.
  if (path.empty()) return;
  // A file that cannot be read as a picture leaves the background as it was.
  if (!IsReadablePicture(path)) {
    DebugLog("skin: %s is not a readable picture", path.c_str());
    // The warning uses the owner's DPI, or 96 without an owner, and its text is a language key.
    const int dpi = owner_ != nullptr ? owner_->GetPaintManager().GetDPI() : 96;
    ShowMessageBox(owner_, "", "skin_picture_unreadable_text", dpi, true, kMsgOk);
    return;
  }
  // The chosen file is broadcast and stored as a plain path, and ReadStoredSkin returns it as the
  // image.
  SkinChangeObserver().Broadcast({false, 0, path});
  if (!WriteSkinPicture(iniPath_, path)) DebugLog("skin: main.ini not written");
}

bool CSkinFrame::ResponseDefaultKeyEvent(int qtKey) {
  if (qtKey != Qt::Key_Escape) return false;
  Close(0);
  return true;
}

}  // namespace whz
