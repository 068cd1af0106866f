#pragma once
// The check at program start (a background thread of the main window) and the command-line
// check (whz04 --check-updates).

#include <functional>
#include <iosfwd>
#include <mutex>
#include <thread>
#include <vector>

#include "net/update_check.h"
#include "net/update_files.h"

namespace whz {

enum class StartupCheckResult {
  UpdateFound,    // some row has a newer version: badge the settings button, open the window
  NoUpdate,       // every row that takes part was answered, none with an update
  CheckFailed,    // unreachable, not configured, or some row got no answer
  Aborted,        // stop requested
};

// Checks the rows whose versionNumber is not 0, in table order, and stops at the first
// update or unreachable server.
StartupCheckResult RunStartupCheck(HttpClient& client, const UpdateConfig& config,
                                   const std::vector<UpdateRowInput>& rows);

// Runs RunStartupCheck once on its own thread. The callback gets the result on that thread
// (the window posts it to its own thread); it is not called when the check was stopped.
class StartupUpdateCheck {
 public:
  using ResultCallback = std::function<void(StartupCheckResult)>;

  StartupUpdateCheck() = default;
  ~StartupUpdateCheck() { Stop(); }
  StartupUpdateCheck(const StartupUpdateCheck&) = delete;
  StartupUpdateCheck& operator=(const StartupUpdateCheck&) = delete;

  // Starts the check unless one is running; the rows are copied.
  void Start(UpdateConfig config, std::vector<UpdateRowInput> rows, ResultCallback onResult,
             HttpSettings settings = {});
  // Asks the check to stop and waits for it; a transfer ends within about 100 ms.
  void Stop();

 private:
  std::mutex mutex_;
  std::jthread thread_;
};

// The command-line check. rows are the model table's rows in order with the device versions
// filled in; present[i] says whether row i's device is connected (shorter than rows: the
// missing entries are false). The application row (type 0) always takes part; its version
// is ReadApplicationVersion() when its versionNumber is 0. Prints one line per row to out:
// the current version and the answer, or why there is none; absent devices are listed as not
// connected. Returns 0 when every row that takes part was answered, 1 when some row got no
// answer or the server is unreachable, 2 when no update server is configured (said on err).
int RunUpdateCheckCommand(const std::vector<UpdateRowInput>& rows, const std::vector<bool>& present,
                          std::ostream& out, std::ostream& err);
// The same with a given configuration and client (tests).
int RunUpdateCheckCommand(const UpdateConfig& config, HttpClient& client,
                          const std::vector<UpdateRowInput>& rows, const std::vector<bool>& present,
                          std::ostream& out, std::ostream& err);

}  // namespace whz
