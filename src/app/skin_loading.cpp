/*
 * Loads the skin index from the resource folder and checks that it holds the main window skin.
 * Only then does it register the control classes, so a failed load registers none of them.
 */
#include "app/skin_loading.h"

#include <cstdio>
#include <string>

#include "app/main_window_defs.h"
#include "controls/custom_controls.h"
#include "devices/device_registration.h"
#include "panels/device_option/device_option.h"
#include "panels/device_profile/device_profile.h"
#include "profile/folders.h"
#include "ui/resource_manager.h"

namespace whz {
namespace {

// Every failure line goes to stderr with the program prefix.
void Fail(const std::string& why) { std::fprintf(stderr, "whz04: %s\n", why.c_str()); }

}  // namespace

bool LoadSkinAndControls() {
  const std::string folder = ResourceFolder("skin");
  CResourceManager& resources = CResourceManager::GetInstance();
  // The folder is set first because the index and skin file lookups below resolve against it.
  resources.SetSkinFolder(folder);
  if (!resources.LoadResourceIndex("res.xml")) {
    Fail("cannot read the skin index res.xml in '" + folder + "' (is the skin folder installed?)");
    return false;
  }
  if (resources.FindSkinUiFile(mainwnd::kMainSkin).empty()) {
    Fail(std::string("the skin folder '") + folder + "' has no main window skin " + mainwnd::kMainSkin);
    return false;
  }
  RegisterCustomControls();
  RegisterDeviceControls();
  RegisterSelectorControls();
  RegisterDeviceProfileControl();
  return true;
}

}  // namespace whz
