#pragma once
// CMpDevicePowerUI: a device's power panel in the tab layout "device_power_switch": battery
// level and bar, charging picture, wireless mark (mice) and the phone on the charger (mouse
// pads), from the status block of the device's status poll.

#include <string>

#include "devices/device_panels.h"
#include "ui/containers.h"

namespace whz {

// The most bytes of a status block the panel reads (the positions are StatusBlock's).
inline constexpr size_t kStatusBlockMax = 64;

class CMpDevicePowerUI : public CHorizontalLayoutUI, public IDevicePowerPanel {
 public:
  static constexpr const char* kClassName = "MpDevicePower";

  CMpDevicePowerUI();
  std::string GetClass() const override { return kClassName; }
  void* GetInterface(const std::string& name) override;

  // Also shows the phone picture for pads only (no other kind has a charger to put one on).
  void SetKindRole(int kind, int role);
  int GetKind() const { return kind_; }

  void ShowPowerFlag(int flag) override;
  // Reads at most 64 bytes; stops when one of the panel's controls is missing.
  void ShowStatus(const uint8_t* bytes, size_t length) override;

  bool Activate() override;

 private:
  int kind_ = 0;
  int role_ = 0;
};

}  // namespace whz
