#pragma once
// Numbers of the main window: its private messages, its timers, its size, and the names of
// the main skin's controls that the code looks up.

#include <cstdint>

#include "ui/window.h"

namespace whz::mainwnd {

// Private messages (kWmUser plus a fixed offset).
inline constexpr uint32_t kMsgTray = kWmUser + 1;               // tray icon callback
inline constexpr uint32_t kMsgHook = kWmUser + 30;              // wParam 1 install, 0 remove
inline constexpr uint32_t kMsgMenuItem = kWmUser + 121;         // lParam: const std::string*
inline constexpr uint32_t kMsgDpiLog = kWmUser + 200;
inline constexpr uint32_t kMsgShowSettingProgress = kWmUser + 0x800;
inline constexpr uint32_t kMsgLanguage = kWmUser + 0x811;       // wParam: language index
inline constexpr uint32_t kMsgSlotFound = kWmUser + 0x812;      // wParam slot, lParam SlotMessage*
inline constexpr uint32_t kMsgSlotLost = kWmUser + 0x813;       // wParam slot, lParam SlotMessage*
inline constexpr uint32_t kMsgOpenSettings = kWmUser + 0x815;
inline constexpr uint32_t kMsgClearUpdateBadge = kWmUser + 0x816;
inline constexpr uint32_t kMsgCannotOpen = kWmUser + 0x817;     // lParam: SlotMessage*

// Window timers.
inline constexpr uint32_t kTimerFitWindow = 1011;
inline constexpr uint32_t kTimerKeepAlive = 1031;
inline constexpr uint32_t kTimerTrayMenu = 1032;
inline constexpr uint32_t kFitWindowDelayMs = 100;

// Base size of the window (at 96 DPI) and the size it is created with.
inline constexpr int kWindowWidth = 1000;
inline constexpr int kWindowHeight = 640;
inline constexpr int kCreateWidth = 800;
inline constexpr int kCreateHeight = 572;
inline constexpr int kCaptionHeight = 56;

// The application's message: a second start asks the first window to come to the front.
inline constexpr const char* kAppMessageName = "WHZ04";
// Firmware updater progress from another program, forwarded to the settings window.
inline constexpr const char* kUpdaterMessageName = "{4695579F-999A-41d4-9FAF-EFFCE93EBF15}";
// lParam of kMsgTray for a left click on the tray icon.
inline constexpr intptr_t kTrayLeftClick = 0x0202;

inline constexpr const char* kWindowTitle = "RVN02";
// Texts of "control_light_status" (language keys).
inline constexpr const char* kLightControlOnKey = "control_light_on_text";
inline constexpr const char* kLightControlOffKey = "control_light_off_text";
inline constexpr const char* kMainSkin = "XML_MAIN";
inline constexpr const char* kMenuSkin = "menu.xml";
inline constexpr const char* kMenuExit = "exit";
inline constexpr const char* kMenuShow = "show_menu";
inline constexpr const char* kPowerSkin = "XML\\CustomControlXML\\MpDevicePower.xml";
inline constexpr const char* kAppIcon = "images/main/app_icon.svg";

// Controls of the main skin.
inline constexpr const char* kRoot = "root";
inline constexpr const char* kSelectLayout = "device_select_layout";
inline constexpr const char* kDeviceSwitch = "device_switch";
inline constexpr const char* kPowerSwitch = "device_power_switch";
inline constexpr const char* kNoDeviceLink = "No_device_Link";
inline constexpr const char* kNoDevicePage = "no_device_page";
inline constexpr const char* kNoDevicePower = "no_device_power";
inline constexpr const char* kNoticeText = "device_notice_text";
inline constexpr const char* kNoticeBar = "device_notice_bar";
inline constexpr const char* kNoticeFixButton = "device_notice_fix_btn";
inline constexpr const char* kFactoryDataMissing = "factory_data_missing";
inline constexpr const char* kLightStatus = "control_light_status";
inline constexpr const char* kSettingProgress = "setting_progress";
inline constexpr const char* kSetButton = "setbtn";
inline constexpr const char* kSkinButton = "skinbtn";
inline constexpr const char* kWebLinkButton = "WebLink_btn";

// Notices of the notice bar (language keys).
inline constexpr const char* kNoticeNoPermission = "notice_no_permission_text";
inline constexpr const char* kNoticeCannotOpen = "notice_cannot_open_text";

}  // namespace whz::mainwnd
