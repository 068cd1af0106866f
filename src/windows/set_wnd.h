#pragma once
// CSetWnd: the settings window. The language list (a choice switches every window of the
// program through the owner) and the update page: one item per model row that has a version,
// the check against the update server, the user's pick and confirmation, the downloads with
// their progress, and the hand-over of each downloaded file to the user (shown in the file
// manager, never run). The update logic is UpdateSession's; this window shows what it reports
// and forwards the user's actions.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "net/update_session.h"
#include "platform/os/launcher.h"
#include "ui/window.h"

namespace whz {

class CControlUI;
class CUpdateInfoListItemUI;

inline constexpr const char* kSetWndSkin = "setwnd.xml";
inline constexpr const char* kUpdateItemSkin = "XML\\CustomControlXML\\device_Update_list_item.xml";
inline constexpr int kSetWndWidth = 630;
inline constexpr int kSetWndHeight = 500;

struct SetWndOptions {
  UpdateConfig config;
  UpdateSessionPaths paths;
  HttpSettings http;
  // Shows a downloaded file to the user (Launcher::ShowFile unless a test gives another).
  std::function<LaunchResult(const std::string& file)> showFile;
  std::string languageCatalogue;  // "" : the program's Language.config
};

class CSetWnd : public WindowImplBase, public UpdateListener, public UpdateHandOver {
 public:
  explicit CSetWnd(SetWndOptions options);
  ~CSetWnd() override;

  // Creates the window (hidden), owned by owner, 630 x 500 at the given DPI.
  bool CreateSetWnd(WindowImplBase* owner, int dpi);

  std::string GetSkinFile() override { return kSetWndSkin; }
  void InitWindow() override;
  void Notify(TNotifyUI& msg) override;
  intptr_t HandleCustomMessage(uint32_t msg, UiWParam wParam, UiLParam lParam, bool& handled) override;
  // The desktop's close (and Escape) is refused while an item waits for or is in its
  // download; "closebtn" and "laterbtn" always close (the downloads are stopped).
  bool OnCloseRequest() override;
  bool ResponseDefaultKeyEvent(int qtKey) override;
  void OnDestroy() override;

  // Applies an accepted DPI (others are logged and 96 is used); returns the DPI applied.
  int SetDpi(int dpi);
  // The window that hears the language choice, and the index shown as current.
  void SetOwnerInfo(WindowImplBase* owner, int languageIndex);
  // The model rows with their versions (rows without one are not listed).
  void SetModelRows(std::vector<UpdateRowInput> rows);

  // What the page shows (tests, benchmarks).
  int ShownStatus() const { return shownStatus_; }
  UpdateSession* Session() { return session_.get(); }

  // UpdateListener and UpdateHandOver: called on the session's threads.
  void OnItemChanged(const UpdateItem& item) override;
  void OnWindowStatus(int status) override;
  bool HandOver(const std::string& file, const UpdateInfo& info) override;

 private:
  void FillLanguageList();
  void StartUpdatePage();
  CUpdateInfoListItemUI* AddItemControl();
  void ShowItem(const UpdateItem& item);
  void ShowUpdateStatus(int status);
  void ShowCheckDate();
  void UpdateConfirmButton();
  int ItemIdOf(CControlUI* control) const;
  CControlUI* Find(const char* name) const;

  SetWndOptions options_;
  WindowImplBase* owner_ = nullptr;
  int languageIndex_ = -1;
  std::vector<UpdateRowInput> rows_;
  std::unique_ptr<UpdateSession> session_;
  std::vector<CUpdateInfoListItemUI*> items_;  // by item id
  int shownStatus_ = kWindowChecking;
  std::mutex handOverMutex_;
  std::map<std::string, std::string> handOverKeys_;  // local file -> what was done (language key)
};

}  // namespace whz
