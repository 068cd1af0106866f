/*
 * Implements IRouteHost with preset answers and recorded calls, so routing tests can drive
 * DeviceRouteActions and check what it asked of the window. Each override either returns a field
 * the test set beforehand or appends to or counts in a public field the test reads afterwards. As
 * INotifyUI it passes each notification that has a sender to actions.Route by type and sender
 * name, so a control changed on the page takes the same route as a direct Route call.
 */
#pragma once
// A stand-in for the main window as the routing operations see it.

#include <string>
#include <vector>

#include "app/routing/device_actions.h"
#include "ui/control.h"
#include "ui/ui_defs.h"

namespace whz::test {

// The main window's side: the selected device, the answers of dialogs and message boxes; it
// routes the page's notifications as the main window does.
struct FakeHost : IRouteHost, INotifyUI {
  COrvaneUSBDevice* SelectedDevice() override { return device; }
  int ScreenWidth() const override { return 2560; }
  int ScreenHeight() const override { return 1440; }
  // Records the text prefixed "key:" or "text:"; only a question returns the test's answer, other
  // boxes return 1.
  int ShowMessage(const std::string& text, bool textIsKey, bool question) override {
    messages.push_back((textIsKey ? "key:" : "text:") + text);
    return question ? answer : 1;
  }
  // Only the macro-size key gets a format text, so a test sees the count filled in and "(100%)"
  // left literal; every other key comes back unchanged.
  std::string Translate(const std::string& key) const override {
    return key == kMsgMacrosTooLarge ? "%d events too many (100%)" : key;
  }
  std::string AskProfileOpenPath() override { return openPath; }
  std::string AskProfileSavePath() override { return savePath; }
  void StartProfileSwitchTimer() override { ++switchTimers; }
  void SetEditingState(int state) override { editingState = state; }
  LaunchResult OpenSettingsPage(SettingsPage page) override {
    pages.push_back(page);
    return {launch, {}};
  }
  void ShowNotice(const std::string& text) override { notice = text; }
  // Clears only when the shown notice is the one named, so clearing an older notice leaves a newer
  // one in place.
  void ClearNotice(const std::string& text) override {
    if (notice == text) notice.clear();
  }
  // Falls back to the selected device alone when no list is set.
  std::vector<COrvaneUSBDevice*> AllDevices() override {
    return others.empty() ? std::vector<COrvaneUSBDevice*>{device} : others;
  }
  void StartLightSync(const SyncState& state) override { syncStates.push_back(state); }
  void ShowSyncedDevices() override { ++syncShows; }
  void SetKeyCapture(bool on) override { captures.push_back(on); }
  std::string AskOpenPath(const std::string&) override { return openPath; }
  std::string AskSavePath(const std::string&) override { return savePath; }
  void ShowMenuAtCursor(const std::string& skin) override { menus.push_back(skin); }
  // Each attempt is recorded; the hook counts as installed only when hookAvailable lets it
  // succeed.
  bool InstallRecordingHook(HookMode mode) override {
    hookModes.push_back(mode);
    hookInstalled = hookAvailable;
    return hookAvailable;
  }
  void RemoveRecordingHook() override {
    ++hookRemovals;
    hookInstalled = false;
  }
  bool HookCapturesWholeSession() const override { return wholeSession; }
  void Notify(TNotifyUI& msg) override {
    if (msg.pSender != nullptr) actions.Route(msg.sType, msg.pSender->GetName());
  }

  // Constructed with this host, so the routing calls back into the overrides above.
  DeviceRouteActions actions{*this};
  COrvaneUSBDevice* device = nullptr;
  std::vector<std::string> messages;
  int answer = 1;
  std::string openPath, savePath;
  int switchTimers = 0;
  int editingState = 0;
  std::vector<SettingsPage> pages;
  LaunchStatus launch = LaunchStatus::Started;
  std::string notice;
  std::vector<COrvaneUSBDevice*> others;  // AllDevices when set
  std::vector<SyncState> syncStates;
  int syncShows = 0;
  std::vector<bool> captures;  // key capture started (true) and ended
  std::vector<std::string> menus;
  bool hookAvailable = true;
  bool hookInstalled = false;
  bool wholeSession = true;
  std::vector<HookMode> hookModes;
  int hookRemovals = 0;
};

}  // namespace whz::test
