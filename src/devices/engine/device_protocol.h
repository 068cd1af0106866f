#pragma once
// Numbers the device pages share with the main window and the selector item: the item's
// timer ids and periods, the messages a device sends to the main window, and the diagnostic
// lines of the device threads.

#include <cstdint>

namespace whz::device {

// Timers the selector item runs for its device (ids as the item's toolkit timers).
inline constexpr uint32_t kTimerLightFrame = 1000;  // SendLightFrame and previews
inline constexpr uint32_t kTimerReady = 1001;       // once: OnDeviceReady
inline constexpr uint32_t kTimerSyncRequest = 1002;  // OnDeviceSyncRequest
inline constexpr uint32_t kTimer1003 = 1003;
inline constexpr uint32_t kTimer1004 = 1004;
inline constexpr uint32_t kTimerStatusPoll = 1005;  // OnPeriodicPoll

inline constexpr uint32_t kReadyDelayMs = 500;
inline constexpr uint32_t kFirstLightFrameMs = 5;
inline constexpr uint32_t kLightFrameMs = 50;
inline constexpr uint32_t kStatusPollMs = 5000;
inline constexpr uint32_t kSyncDelayMs = 500;          // after a device notification
inline constexpr uint32_t kKeyboardSyncDelayMs = 100;  // the keyboard answers faster

// Messages to the main window.
inline constexpr uint32_t kMsgActiveSlot = 0xD00;   // wParam: the device's active slot
inline constexpr uint32_t kMsgPowerStatus = 0xD01;  // wParam: status byte 4

// Event-interface notifications (the first usage of a report).
inline constexpr uint32_t kEventSyncRequest = 0x401;
inline constexpr uint32_t kEventHeartbeat = 0x404;
// Keyboards only: a change made on the keyboard itself, and a press or release of physical key
// k (kEventKeyPress + k, kEventKeyRelease + k).
inline constexpr uint32_t kEventKeyboardChange = 0x402;
inline constexpr uint32_t kEventKeyPress = 0x500;
inline constexpr uint32_t kEventKeyRelease = 0x600;
inline constexpr uint32_t kEventKeyRange = 0x100;

// Diagnostic lines.
inline constexpr const char* kLogLightThreadEnd = "MS灯光线程设定退出";
inline constexpr const char* kLogKeyboardLightThreadEnd = "KB灯光线程设定退出";
inline constexpr const char* kLogListenerEnd = "MS设备同步线程设定退出";
inline constexpr const char* kLogEventReceived = "接收到自动添加设备的同步信息要求  TEST";
inline constexpr const char* kLogSyncRequest = "接收到自动添加设备的同步信息要求";
inline constexpr const char* kLogThreadEnded = "线程退出：：对象处于激发状态";
inline constexpr const char* kLogThreadSlow = "线程退出：：对象处于非激发状态，超时";

}  // namespace whz::device
