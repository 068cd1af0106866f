#pragma once
// What the tests that drive the whole window share: the user's folders in a temporary home,
// the skin and factory data of the source tree, and a main window without udev, tray or update
// check (the devices come from whatever HID back end the test set).

#include <QTemporaryDir>
#include <memory>

#include "app/main_window.h"
#include "ui/resource_manager.h"

namespace whz::test {

// Points the user's data and configuration folders into home and the factory data at the
// source tree's, and loads the skin's resource index; false when the index cannot be read.
inline bool UseTestFolders(const QTemporaryDir& home) {
  qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
  qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
  qputenv("WHZ04_DATA_DIR", WHZ04_SOURCE_DIR "/resources/DefaultData/");
  auto& resources = CResourceManager::GetInstance();
  resources.SetSkinFolder(WHZ04_SOURCE_DIR "/resources/skin");
  return resources.LoadResourceIndex("res.xml");
}

// A created main window; firstPass (when given) becomes true after discovery's first pass.
inline std::unique_ptr<CMainWnd> MakeTestWindow(bool* firstPass = nullptr) {
  MainWindowOptions options;
  options.runUpdateCheck = false;
  options.useTray = false;
  options.discovery.useUdev = false;
  if (firstPass != nullptr) options.onFirstPass = [firstPass] { *firstPass = true; };
  auto window = std::make_unique<CMainWnd>(options);
  if (!window->CreateMainWindow()) return nullptr;
  return window;
}

}  // namespace whz::test
