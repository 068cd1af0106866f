/*
 * Drives the update window through two threads: one checks each row that takes part with the
 * server, and the other downloads the items the user confirmed. All item state lives in items_,
 * guarded by mutex_. Item changes reach the listener through OnItemChanged, and window changes
 * through OnWindowStatus, both while the mutex is held. After the check an item is kItemNoInfo,
 * kItemUpdate or kItemCurrent. On Confirm, a ticked update moves to kItemWaiting, then
 * kItemDownloading and kItemDownloaded, and ends as kItemHandedOver or kItemFailed. Two tables map
 * item states and window statuses to what the window shows.
 */
#include "net/update_session.h"

#include <iterator>

#include "common/log.h"

namespace whz {
namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kGrey = 0xFF666666;
constexpr uint32_t kBlue = 0xFF0099FF;
constexpr uint32_t kDarkBlue = 0xFF0078C8;

// Indexed by ItemState.
constexpr ItemLook kItemLooks[] = {
    {"LessUpdateText", false, false, false, kWhite, kGrey},
    {"NeedUpdateText", false, false, true, kBlue, kDarkBlue},
    {"NeedUpdateText", false, false, true, kBlue, kDarkBlue},
    {"DownloadWaitText", false, false, false, kBlue, kDarkBlue},
    {"DownloadIngText", true, false, false, kBlue, kDarkBlue},
    {"DownloadOkText", false, true, false, kBlue, kDarkBlue},
    {"UpdateIngText", true, false, false, kBlue, kDarkBlue},
    {"UpdateOkText", false, false, false, kWhite, kGrey},
    {"UpdateFailText", false, false, true, kBlue, kDarkBlue},
    {"HandedOverText", false, true, false, kWhite, kGrey},
};

// Indexed by WindowStatus.
constexpr WindowLook kWindowLooks[] = {
    {true, false, "GetUpdateInfoText"},  {false, true, "HaveUpdateInfoText"},
    {false, true, "NoUpdateInfoText"},   {false, true, "ISUpdateINGText"},
    {false, true, "UpdateIsLastText"},   {false, true, "HandedOverInfoText"},
};

bool HasUpdate(int state) { return state == kItemUpdate || state == kItemUpdateAlt; }

bool BlocksClosing(int state) {
  return state == kItemWaiting || state == kItemDownloading || state == kItemDownloaded ||
         state == kItemInstalling;
}

}  // namespace

const ItemLook& LookOfItemState(int state) {
  // Out-of-range states such as -1 or 10 fall back to the kItemNoInfo look instead of reading past
  // the table.
  bool known = state >= 0 && state < static_cast<int>(std::size(kItemLooks));
  return kItemLooks[known ? state : kItemNoInfo];
}

const WindowLook& LookOfWindowStatus(int status) {
  bool known = status >= 0 && status < static_cast<int>(std::size(kWindowLooks));
  return kWindowLooks[known ? status : kWindowChecking];
}

// Only rows with a non-zero version are kept, so item ids are positions in rows_, not in the
// caller's table.
UpdateSession::UpdateSession(UpdateConfig config, const std::vector<UpdateRowInput>& rows,
                             UpdateListener& listener, UpdateHandOver& handOver,
                             UpdateSessionPaths paths, HttpSettings settings)
    : config_(std::move(config)),
      rows_([&rows] {
        std::vector<UpdateRowInput> taking;
        for (const UpdateRowInput& row : rows) {
          if (row.versionNumber != 0) taking.push_back(row);
        }
        return taking;
      }()),
      listener_(listener),
      handOver_(handOver),
      paths_(std::move(paths)),
      settings_(std::move(settings)),
      lastCheckDate_(ReadLastCheckDate(paths_.dateFile).value_or(TodayCheckDate())) {
  for (size_t i = 0; i < rows_.size(); ++i) {
    UpdateItem item;
    item.id = static_cast<int>(i);
    item.info.name = ListedName(rows_[i]);
    // Before the check, each item shows its listed name and pre-check version text, with status
    // kItemNoInfo.
    item.info.currentVersionText = ListedVersionText(rows_[i]);
    items_.push_back(item);
  }
}

UpdateSession::~UpdateSession() { Stop(); }

void UpdateSession::Start() {
  std::lock_guard lock(mutex_);
  // A second Start while the threads run is ignored. After Stop has joined both threads, Start may
  // run again.
  if (downloadThread_.joinable()) return;
  checking_ = true;
  // checking_ is set before the threads start, so CanClose refuses to close even before CheckAll
  // runs.
  checkThread_ = std::jthread([this](std::stop_token stop) { CheckAll(stop); });
  downloadThread_ = std::jthread([this](std::stop_token stop) { DownloadLoop(stop); });
}

void UpdateSession::Stop() {
  // Both stops are requested before either join, so the two threads wind down together.
  checkThread_.request_stop();
  downloadThread_.request_stop();
  if (checkThread_.joinable()) checkThread_.join();
  if (downloadThread_.joinable()) downloadThread_.join();
  checking_ = false;
}

std::vector<UpdateItem> UpdateSession::Items() const {
  std::lock_guard lock(mutex_);
  return items_;
}

int UpdateSession::Status() const {
  std::lock_guard lock(mutex_);
  return status_;
}

std::string UpdateSession::LastCheckDate() const {
  std::lock_guard lock(mutex_);
  return lastCheckDate_;
}

void UpdateSession::SetState(UpdateItem& item, int state) {
  // An unchanged state sends no notification. A new state takes its checkbox rule from the look
  // table, and a state that shows progress restarts it at 0.
  if (item.info.status == state) return;
  item.info.status = state;
  item.checkBoxEnabled = LookOfItemState(state).checkBoxEnabled;
  if (LookOfItemState(state).progressShown) item.progress = 0;
  listener_.OnItemChanged(item);
}

void UpdateSession::ShowStatus(int status) {
  // Callers hold mutex_.
  status_ = status;
  listener_.OnWindowStatus(status);
}

void UpdateSession::CheckAll(std::stop_token stop) {
  {
    std::lock_guard lock(mutex_);
    ShowStatus(kWindowChecking);
  }
  HttpClient client(stop, settings_);
  // With no API base, the check counts as unanswered from the start: the date is not written, and
  // the window ends as unreachable.
  bool everyRowAnswered = !config_.apiBase.empty();
  for (size_t i = 0; i < rows_.size(); ++i) {
    UpdateInfo result = CheckForUpdate(client, config_.apiBase, rows_[i]);
    // A stop leaves the remaining items untouched and shows no final status.
    if (result.outcome == CheckOutcome::Aborted) {
      checking_ = false;
      return;
    }
    std::lock_guard lock(mutex_);
    UpdateItem& item = items_[i];
    // The listed name replaces the server's name, and the download path is built from it. Without
    // a cache folder localFile stays empty, and Download then reports the item as failed.
    result.name = ListedName(rows_[i]);
    result.localFile = paths_.cacheFolder.empty() ? std::string()
                                                  : LocalUpdateFile(paths_.cacheFolder, result.name);
    // Any check that is not Answered is forced to kItemNoInfo and prevents the date from being
    // written.
    if (result.outcome != CheckOutcome::Answered) {
      everyRowAnswered = false;
      result.status = kItemNoInfo;
    }
    if (!HasUpdate(result.status)) result.latestVersionText.clear();
    item.info = result;
    // Checkboxes stay disabled until every row has been checked.
    item.checkBoxEnabled = false;
    listener_.OnItemChanged(item);
  }

  std::lock_guard lock(mutex_);
  bool anyUpdate = false;
  // After all rows, each item with an update is enabled and pre-ticked, and every item is
  // announced again.
  for (UpdateItem& item : items_) {
    bool update = HasUpdate(item.info.status);
    anyUpdate = anyUpdate || update;
    item.checkBoxEnabled = update;
    item.checked = update;  // picked for the user, who may untick
    listener_.OnItemChanged(item);
  }
  // The date is recorded only when each row was answered. A failed write is only logged.
  if (everyRowAnswered) {
    lastCheckDate_ = TodayCheckDate();
    if (!WriteLastCheckDate(paths_.dateFile, lastCheckDate_)) DebugLog("update: date file not written");
  }
  checking_ = false;
  // Example: one update and one unanswered row give kWindowUpdates, while no update with a
  // NoAnswer row gives kWindowUnreachable.
  ShowStatus(anyUpdate ? kWindowUpdates : everyRowAnswered ? kWindowCurrent : kWindowUnreachable);
}

bool UpdateSession::SetChecked(int itemId, bool checked) {
  std::lock_guard lock(mutex_);
  // Unknown ids and disabled checkboxes are refused. Setting the same value again succeeds without
  // a notification.
  if (itemId < 0 || itemId >= static_cast<int>(items_.size())) return false;
  UpdateItem& item = items_[static_cast<size_t>(itemId)];
  if (!item.checkBoxEnabled) return false;
  if (item.checked != checked) {
    item.checked = checked;
    listener_.OnItemChanged(item);
  }
  return true;
}

bool UpdateSession::AnyChecked() const {
  std::lock_guard lock(mutex_);
  for (const UpdateItem& item : items_) {
    if (item.checked) return true;
  }
  return false;
}

void UpdateSession::Confirm() {
  std::lock_guard lock(mutex_);
  for (UpdateItem& item : items_) {
    // Items without an update are left alone. Unticked items with an update lose their checkbox,
    // so they cannot join this download round.
    if (!HasUpdate(item.info.status)) continue;
    if (item.checked) {
      SetState(item, kItemWaiting);
    } else if (item.checkBoxEnabled) {
      item.checkBoxEnabled = false;
      listener_.OnItemChanged(item);
    }
  }
  // The flag is set even when nothing was ticked; DownloadPicked then finds nothing and only
  // updates the window status.
  downloadRequested_ = true;
  wake_.notify_all();
}

bool UpdateSession::CanClose() const {
  std::lock_guard lock(mutex_);
  if (checking_) return false;
  for (const UpdateItem& item : items_) {
    if (BlocksClosing(item.info.status)) return false;
  }
  return true;
}

void UpdateSession::DownloadLoop(std::stop_token stop) {
  while (!stop.stop_requested()) {
    {
      std::unique_lock lock(mutex_);
      // The wait returns false when a stop is requested, which ends the loop. The predicate also
      // catches a Confirm made before the wait began.
      if (!wake_.wait(lock, stop, [this] { return downloadRequested_.load(); })) break;
    }
    // Cleared before the scan: a confirmation made during the downloads scans again.
    while (!stop.stop_requested() && downloadRequested_.exchange(false)) DownloadPicked(stop);
  }
}

void UpdateSession::DownloadPicked(std::stop_token stop) {
  HttpClient client(stop, settings_);
  // Picked items are downloaded in table order with one client, and kItemFailed items are retried
  // alongside waiting ones.
  for (size_t i = 0; i < rows_.size() && !stop.stop_requested(); ++i) {
    {
      std::lock_guard lock(mutex_);
      const UpdateItem& item = items_[i];
      int state = item.info.status;
      if (!item.checked || (state != kItemWaiting && state != kItemFailed)) continue;
    }
    // The lock is released before downloading, so progress callbacks and readers can take it.
    Download(client, static_cast<int>(i));
  }
  std::lock_guard lock(mutex_);
  // A stopped round leaves the window status as it was.
  if (!stop.stop_requested()) ShowStatus(StatusAfterDownloads());
}

void UpdateSession::Download(HttpClient& client, int index) {
  auto at = static_cast<size_t>(index);
  UpdateInfo info;
  {
    std::lock_guard lock(mutex_);
    SetState(items_[at], kItemDownloading);
    ShowStatus(kWindowWorking);
    // A copy is taken so that the transfer runs without the lock.
    info = items_[at].info;
  }
  if (info.localFile.empty()) {
    OnDownloadProgress(index, 0, 0);
  } else {
    client.ResetSettings();
    client.DownloadToFile(
        info.downloadUrl, info.localFile,
        [this](double total, double received, int itemId) { OnDownloadProgress(itemId, total, received); },
        index);
  }
  {
    std::lock_guard lock(mutex_);
    // Anything short of kItemDownloaded, which is set when progress reaches the total, stops here.
    if (items_[at].info.status != kItemDownloaded) return;
  }
  // HandOver runs outside the lock. Success unticks the item and marks it handed over. Failure
  // marks it failed, so it is retried at the next confirmation.
  bool shown = handOver_.HandOver(info.localFile, info);
  std::lock_guard lock(mutex_);
  UpdateItem& item = items_[at];
  if (shown) item.checked = false;
  SetState(item, shown ? kItemHandedOver : kItemFailed);
}

void UpdateSession::OnDownloadProgress(int index, double total, double received) {
  std::lock_guard lock(mutex_);
  UpdateItem& item = items_[static_cast<size_t>(index)];
  // A total of 0 or less, which is also what an item without a local file sends, marks the item
  // failed.
  if (total <= 0) {
    SetState(item, kItemFailed);
    return;
  }
  // The percentage is truncated: 512 of 1024 bytes gives 50, and 1023 of 1024 gives 99.
  item.progress = static_cast<int>(received * 100 / total);
  listener_.OnItemChanged(item);
  if (received >= total) SetState(item, kItemDownloaded);
}

// Called with mutex_ held.
int UpdateSession::StatusAfterDownloads() const {
  bool handedOver = false;
  for (const UpdateItem& item : items_) {
    // Any item still offering an update, or one that failed, keeps the window at kWindowUpdates.
    // Otherwise handed-over items give kWindowHandedOver, and the window is kWindowCurrent when
    // there are none.
    if (HasUpdate(item.info.status) || item.info.status == kItemFailed) return kWindowUpdates;
    handedOver = handedOver || item.info.status == kItemHandedOver;
  }
  return handedOver ? kWindowHandedOver : kWindowCurrent;
}

}  // namespace whz
