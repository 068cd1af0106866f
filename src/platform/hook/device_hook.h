#pragma once
// CDeviceHook: the input hook of the main window. Install(mode, receiver) starts capturing
// keys (and, in the recording modes, mouse buttons) and delivers them as records to the
// receiver on the UI thread, in event order; Uninstall() stops it. Exactly one installation is
// active at a time. After Uninstall returns no event reaches a receiver, not even one that was
// read before: every installation has a generation number, and a delivery whose generation is
// no longer current is dropped on the UI thread.
//
// The back ends are tried in the order the platform gives them (session-wide first); the first
// that starts serves the installation.
#include <functional>
#include <memory>
#include <vector>

#include "platform/hook/hook_records.h"
#include "platform/hook/input_source.h"

namespace whz {

struct HookPlatform {
  // Makers of the back ends, tried in order; a maker may return null (not available here).
  std::vector<std::function<std::unique_ptr<InputSource>()>> sources;
  // Runs a task on the UI thread later, in the order of the calls; callable from any thread.
  std::function<void(std::function<void()>)> postToUi;
  // Told on the UI thread when an installation starts (true) and ends (false), before the
  // back end starts and after it stopped: the program's own windows stop taking keys.
  std::function<void(bool)> swallowKeys;
};

class CDeviceHook {
 public:
  explicit CDeviceHook(HookPlatform platform);
  ~CDeviceHook();
  CDeviceHook(const CDeviceHook&) = delete;
  CDeviceHook& operator=(const CDeviceHook&) = delete;

  // Drops any current installation, then starts one; false (and nothing installed) when mode
  // is not a capture mode, receiver is null or no back end can start.
  bool Install(HookMode mode, IHookReceiver* receiver);
  void Uninstall();
  HookMode CurrentMode() const;
  bool IsInstalled() const { return CurrentMode() != HookMode::None; }
  // Whether the running back end sees the whole session (false: only our own windows, or
  // nothing installed), and its name ("" when nothing is installed).
  bool CaptureIsSessionWide() const;
  const char* BackEndName() const;

 private:
  struct Delivery;
  class Installation;

  HookPlatform platform_;
  std::shared_ptr<Delivery> delivery_;
  std::unique_ptr<Installation> installation_;
};

}  // namespace whz
