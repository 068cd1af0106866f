#pragma once
// ScriptService: the scripting interface's calls carried out on the main window's devices, on
// the UI thread. Each change takes the path of the same edit in the window (the routing
// operations: profile model, profile file, device write, the page's controls), so the window
// shows it at once. Every value is checked before anything changes.

#include <functional>
#include <string>

#include "app/script/script_target.h"

namespace whz {

class CMainWnd;
class COrvaneUSBDevice;
struct DeviceEntry;

class ScriptService : public ScriptTarget {
 public:
  explicit ScriptService(CMainWnd& window) : window_(window) {}

  // Runs after every change a call made, with the device's script name.
  void SetChangeListener(std::function<void(const std::string&)> listener) {
    changed_ = std::move(listener);
  }

  ScriptResult ListDevices() override;
  ScriptResult GetSettings(const std::string& device) override;
  ScriptResult SetDpi(const std::string& device, const std::vector<DpiAssignment>& stages) override;
  ScriptResult SetActiveStage(const std::string& device, int stage) override;
  ScriptResult SetPollingRate(const std::string& device, int hertz) override;
  ScriptResult SetLighting(const std::string& device, const LightRequest& light) override;
  ScriptResult ListProfiles(const std::string& device) override;
  ScriptResult UseProfile(const std::string& device, const std::string& name) override;
  ScriptResult ExportProfile(const std::string& device, const std::string& name,
                             const std::string& path) override;
  ScriptResult ImportProfile(const std::string& device, const std::string& path) override;

 private:
  enum class Need { Known, Ready };
  // The entry of name; an UnknownDevice or NotConnected result otherwise.
  ScriptResult Find(const std::string& name, Need need, const DeviceEntry** out) const;
  ScriptResult Changed(const DeviceEntry& entry, int writeResult);

  CMainWnd& window_;
  std::function<void(const std::string&)> changed_;
};

// The name scripts use for a device ("keyboard", "mouse", "mousepad", "headset", or its
// device-table name in lower case with dashes, "wireless-mouse").
std::string ScriptDeviceName(const COrvaneUSBDevice& device);

// True when the entry's device is connected and has read itself since (ready for edits).
bool IsScriptReady(const DeviceEntry& entry);

}  // namespace whz
