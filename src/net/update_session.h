#pragma once
// The settings window's update page without its controls: the list of items and their
// states, the check run, the user's choice and confirmation, the downloads, and the hand-over
// of each downloaded file to the user. A downloaded file is never run: it stays in the
// private cache folder and the user is shown where it is.
//
// The window owns one UpdateSession per opening, shows what the listener reports (posting
// it to its own thread) and forwards the user's actions.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/update_check.h"
#include "net/update_files.h"

namespace whz {

// How an item shows its state.
struct ItemLook {
  const char* statusTextKey;
  bool progressShown;
  bool doneMark;
  bool checkBoxEnabled;
  uint32_t textColor;
  uint32_t disabledTextColor;
};
// The look of a state; unknown states look like kItemNoInfo.
const ItemLook& LookOfItemState(int state);

enum WindowStatus : int {
  kWindowChecking = 0,
  kWindowUpdates = 1,      // updates available (or a download to retry)
  kWindowUnreachable = 2,  // some row could not be checked
  kWindowWorking = 3,
  kWindowCurrent = 4,      // every row answered, none with an update
  kWindowHandedOver = 5,   // every picked file handed to the user, nothing left to do
};

struct WindowLook {
  bool ringShown;
  bool imageShown;
  const char* textKey;
};
// The look of a window status; unknown ones look like kWindowChecking.
const WindowLook& LookOfWindowStatus(int status);

struct UpdateItem {
  int id = 0;  // the row's position among the rows that take part
  UpdateInfo info;
  bool checked = false;
  bool checkBoxEnabled = false;
  int progress = 0;  // percent while downloading
};

// Shows the user a downloaded file: the file manager over D-Bus, else its folder opened.
// Implemented by the application; called on the download thread.
class UpdateHandOver {
 public:
  virtual ~UpdateHandOver() = default;
  // False when nothing could be shown.
  virtual bool HandOver(const std::string& file, const UpdateInfo& info) = 0;
};

// Told every change, on the session's threads, with the session's lock held: it must only
// copy and post, never call back into the session or wait for the window's thread.
class UpdateListener {
 public:
  virtual ~UpdateListener() = default;
  virtual void OnItemChanged(const UpdateItem& item) = 0;
  virtual void OnWindowStatus(int status) = 0;
};

struct UpdateSessionPaths {
  std::string cacheFolder;  // where downloads go (UpdateCacheFolder())
  std::string dateFile;     // updatetime.config (UpdateDateFilePath())
};

class UpdateSession {
 public:
  // rows: the model rows; those whose versionNumber is 0 are left out. Lists one item per
  // row in state kItemNoInfo; nothing runs until Start.
  UpdateSession(UpdateConfig config, const std::vector<UpdateRowInput>& rows, UpdateListener& listener,
                UpdateHandOver& handOver, UpdateSessionPaths paths, HttpSettings settings = {});
  ~UpdateSession();
  UpdateSession(const UpdateSession&) = delete;
  UpdateSession& operator=(const UpdateSession&) = delete;

  // Starts the check (once) and the download thread.
  void Start();
  // Asks both threads to stop and joins them; transfers end within about 100 ms.
  void Stop();

  std::vector<UpdateItem> Items() const;
  int Status() const;
  // The stored date of the last successful check, today after a successful check in this
  // session, or today when none is stored (the file is not written for that).
  std::string LastCheckDate() const;

  // The user ticked or unticked an item; false when its check box is disabled or the id unknown.
  bool SetChecked(int itemId, bool checked);
  bool AnyChecked() const;
  // Picked items with an update wait for download; the others' check boxes are disabled;
  // the download thread is woken. Never lost while a download runs.
  void Confirm();
  // False while the check runs or an item waits for, or is in, its download.
  bool CanClose() const;

 private:
  void CheckAll(std::stop_token stop);
  void DownloadLoop(std::stop_token stop);
  void DownloadPicked(std::stop_token stop);
  void Download(HttpClient& client, int index);
  void OnDownloadProgress(int index, double total, double received);
  void SetState(UpdateItem& item, int state);
  void ShowStatus(int status);
  int StatusAfterDownloads() const;

  const UpdateConfig config_;
  const std::vector<UpdateRowInput> rows_;
  UpdateListener& listener_;
  UpdateHandOver& handOver_;
  const UpdateSessionPaths paths_;
  const HttpSettings settings_;

  mutable std::recursive_mutex mutex_;
  std::condition_variable_any wake_;
  std::vector<UpdateItem> items_;
  int status_ = kWindowChecking;
  std::string lastCheckDate_;
  std::atomic<bool> downloadRequested_{false};
  std::atomic<bool> checking_{false};
  std::jthread checkThread_;
  std::jthread downloadThread_;
};

}  // namespace whz
