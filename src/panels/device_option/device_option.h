#pragma once
// CDeviceOptionUI: a device's selector item in the row "device_select_layout": the button
// "device_select" that brings the device's page forward (with the kind's icons), the
// device's name, the synchronisation tick "synchro_device_select", and the device's interface
// timers 1000..1005, which run on the UI thread as this item's toolkit timers.

#include <functional>
#include <string>

#include "ui/containers.h"

namespace whz {

class COptionUI;
class COrvaneUSBDevice;

// The picture and tooltip key of one device kind on the selector button. The button's
// selected and synchronised looks come from the style sheet (checked state) and the tick.
struct DeviceIconSet {
  std::string picture;  // image string of the button's fore image ("" draws none)
  std::string toolTipKey;
};
// The icon prefix of (kind, variant): "kb", "ms", "hard_mp", "soft_mp", "hd", "hub", or
// "unknow" for other kinds; "" for a mouse pad of another variant (its images stay).
std::string DeviceIconPrefix(int kind, int variant);
// The picture and tooltip key of a prefix.
DeviceIconSet DeviceIconsFor(const std::string& prefix);

class CDeviceOptionUI : public CHorizontalLayoutUI {
 public:
  static constexpr const char* kClassName = "DeviceOption";

  CDeviceOptionUI();
  std::string GetClass() const override { return kClassName; }
  void* GetInterface(const std::string& name) override;

  // Kind and variant choose the picture of "device_select" (and its tooltip key).
  void SetDeviceKind(int kind, int variant);
  int GetDeviceKind() const { return kind_; }
  const DeviceIconSet& GetIcons() const { return icons_; }
  void SetKindName(const std::string& text);
  // Selecting "device_select" shows page index of that tab layout.
  void BindPage(const std::string& layoutName, int index);
  // -1 when "device_select" is missing.
  int GetPageIndex();
  std::string GetPageLayoutName();
  // The index is kept only when it is 0 or more.
  void BindPowerPanel(const std::string& layoutName, int index);
  int GetPowerIndex() const { return powerIndex_; }
  const std::string& GetPowerLayoutName() const { return powerLayoutName_; }
  void SetGroup(const std::string& group);
  // Stores the device and makes this item its timer owner.
  void SetDevice(COrvaneUSBDevice* device);
  COrvaneUSBDevice* GetDevice() const { return device_; }

  // Selects "device_select" (notifying, as a click would); false clears it silently.
  void SetSelected(bool selected);
  bool IsSelected();
  void SetSynchroVisible(bool visible);
  // Ticks or unticks "synchro_device_select" (notifying).
  void SetSynchroSelected(bool selected);
  bool IsSynchroSelected();
  // Starts timer 1001 (500 ms): the device reads itself and loads its profile.
  void StartDeviceTimers();
  // True from the end of that read until the device's next attach.
  bool IsDeviceReady() const { return ready_; }
  // Runs after each such read (the device is ready for edits).
  void SetReadyHandler(std::function<void()> handler) { onReady_ = std::move(handler); }

  void SetVisible(bool visible) override;
  bool IsShown() const { return shown_; }

  void DoEvent(TEventUI& event) override;
  bool Activate() override;

 private:
  COptionUI* SelectButton();
  COptionUI* SynchroButton();
  CControlUI* NameLabel();
  void OnTimer(uint32_t id);

  DeviceIconSet icons_;
  int kind_ = 0;
  COrvaneUSBDevice* device_ = nullptr;
  std::string powerLayoutName_;
  int powerIndex_ = -1;
  bool shown_ = true;
  bool ready_ = false;
  std::function<void()> onReady_;
  COptionUI* selectButton_ = nullptr;
  COptionUI* synchroButton_ = nullptr;
  CControlUI* nameLabel_ = nullptr;
};

// Registers "DeviceOption" and "MpDevicePower" with the skin builder.
void RegisterSelectorControls();

}  // namespace whz
