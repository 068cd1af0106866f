/*
 * Runs the update check in two ways: a one-shot check on a background thread at program start, and
 * a command-line check that prints one line per row. Both walk the rows in table order and call
 * CheckForUpdate with the configured API base. The startup check stops at the first update,
 * unreachable server or abort, while the command-line check visits every row. StartupUpdateCheck
 * keeps its jthread behind a mutex, and Stop requests the stop token that the thread's HttpClient
 * receives.
 */
#include "net/startup_check.h"

#include <ostream>

#include "common/log.h"

namespace whz {

StartupCheckResult RunStartupCheck(HttpClient& client, const UpdateConfig& config,
                                   const std::vector<UpdateRowInput>& rows) {
  // Without this test, a table where no row takes part would report NoUpdate although there was no
  // server to ask.
  if (config.apiBase.empty()) return StartupCheckResult::CheckFailed;
  bool everyRowAnswered = true;
  for (const UpdateRowInput& row : rows) {
    // Rows with version 0 do not take part and do not count against everyRowAnswered.
    if (row.versionNumber == 0) continue;
    UpdateInfo info = CheckForUpdate(client, config.apiBase, row);
    switch (info.outcome) {
      case CheckOutcome::Aborted:
        return StartupCheckResult::Aborted;
      case CheckOutcome::Unreachable:
      case CheckOutcome::NotConfigured:
        return StartupCheckResult::CheckFailed;
      case CheckOutcome::NoAnswer:
      case CheckOutcome::Unusable:
        everyRowAnswered = false;
        break;
      case CheckOutcome::Answered:
        // The first answered row whose status is not kItemCurrent ends the loop, and later rows
        // are not asked.
        if (info.status != kItemCurrent) return StartupCheckResult::UpdateFound;
        break;
    }
  }
  // Example: row A answered as current and row B with NoAnswer give CheckFailed. An empty table,
  // or one with only zero versions, gives NoUpdate.
  return everyRowAnswered ? StartupCheckResult::NoUpdate : StartupCheckResult::CheckFailed;
}

void StartupUpdateCheck::Start(UpdateConfig config, std::vector<UpdateRowInput> rows,
                               ResultCallback onResult, HttpSettings settings) {
  std::lock_guard lock(mutex_);
  // A second Start is ignored while a thread is joinable. Stop resets thread_, so Start works
  // again after it.
  if (thread_.joinable()) return;
  // Everything is moved into the lambda, so the thread does not touch the caller's objects after
  // Start returns.
  thread_ = std::jthread([config = std::move(config), rows = std::move(rows),
                          onResult = std::move(onResult),
                          settings = std::move(settings)](std::stop_token stop) {
    HttpClient client(stop, settings);
    StartupCheckResult result = RunStartupCheck(client, config, rows);
    // A stop that arrives after the last request has finished also suppresses the callback.
    if (result == StartupCheckResult::Aborted || stop.stop_requested()) {
      DebugLog("获取更新线程退出");
      return;
    }
    if (onResult) onResult(result);
  });
}

void StartupUpdateCheck::Stop() {
  std::lock_guard lock(mutex_);
  if (!thread_.joinable()) return;
  thread_.request_stop();
  thread_.join();
  // Replacing the joined thread makes joinable() false, which lets a later Start launch a new
  // check.
  thread_ = std::jthread();
}

namespace {

bool TakesPart(const UpdateRowInput& row, size_t index, const std::vector<bool>& present) {
  // The application row always takes part. A device row takes part only when present has a true
  // entry at its index, so a present vector shorter than rows counts as absent.
  return IsApplicationRow(row) || (index < present.size() && present[index]);
}

}  // namespace

int RunUpdateCheckCommand(const UpdateConfig& config, HttpClient& client,
                          const std::vector<UpdateRowInput>& rows, const std::vector<bool>& present,
                          std::ostream& out, std::ostream& err) {
  if (config.apiBase.empty()) {
    err << "No update server is configured (set api_base in update.conf or "
        << kUpdateApiEnvironment << ").\n";
    return 2;
  }
  bool everyRowAnswered = true;
  for (size_t i = 0; i < rows.size(); ++i) {
    // The row is copied so that the application row's version can be filled in below without
    // changing the caller's table.
    UpdateRowInput row = rows[i];
    std::string name = ListedName(row);
    if (!TakesPart(row, i, present)) {
      out << name << ": not connected\n";
      continue;
    }
    // Example: an application row stored with version 0 gets the build's version, so "1.0.0" is
    // read as 100.
    if (IsApplicationRow(row) && row.versionNumber == 0) row.versionNumber = ReadApplicationVersion();
    if (row.versionNumber == 0) {
      out << name << ": version unknown, not checked\n";
      continue;
    }
    UpdateInfo info = CheckForUpdate(client, config.apiBase, row);
    out << name << ": current " << CurrentVersionText(row) << ", " << DescribeOutcome(info) << "\n";
    // Any outcome other than Answered, including an unusable 2xx answer, changes the exit code to
    // 1.
    everyRowAnswered = everyRowAnswered && info.outcome == CheckOutcome::Answered;
  }
  return everyRowAnswered ? 0 : 1;
}

int RunUpdateCheckCommand(const std::vector<UpdateRowInput>& rows, const std::vector<bool>& present,
                          std::ostream& out, std::ostream& err) {
  HttpClient client;
  return RunUpdateCheckCommand(LoadUpdateConfig(), client, rows, present, out, err);
}

}  // namespace whz
