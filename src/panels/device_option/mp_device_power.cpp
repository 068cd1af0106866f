/*
 * Fills a device's power panel from its status block. The bytes are copied into a zero-filled
 * buffer. The battery byte then sets the text and the bar, the charge byte picks the charging
 * picture, the wireless byte shows the logo for mice, and the phone byte picks a phone picture for
 * mouse pads. Sub-controls are looked up by name on each call. SetKindRole should run first, since
 * the kind decides which parts ShowStatus touches.
 */
#include "panels/device_option/mp_device_power.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "devices/engine/status_poll.h"
#include "hid/device_tables.h"
#include "ui/basic_controls.h"

namespace whz {
namespace {

constexpr const char* kPowerLayout = "device_power_Layout";
constexpr const char* kPowerValue = "device_power_value";
constexpr const char* kWirelessLogo = "device_wuxian_logo";
constexpr const char* kPowerProgress = "device_Power_progress";
constexpr const char* kPowerStatus = "device_power_status";
constexpr const char* kPhoneType = "device_phone_type";

// Charge states of status byte 1 and their pictures.
constexpr const char* kPicturePowered = "file='power/powered.svg'";
constexpr const char* kPicturePowering = "file='power/powering.svg'";
constexpr const char* kPictureWirelessPowering = "file='power/wuxian_powering.svg'";
constexpr const char* kPictureFull = "file='power/power.svg'";

struct PhoneRow {
  uint8_t code;
  const char* toolTip;
  const char* picture;
};
// Codes 1 to 3 only; any other code falls back to kNoPhone.
constexpr std::array<PhoneRow, 3> kPhones = {{
    {1, "Phone_type_iphone", "file='power/Phone_type_iphone.svg'"},
    {2, "Phone_type_samsung", "file='power/Phone_type_samsung.svg'"},
    {3, "Phone_type_other", "file='power/Phone_type_other.svg'"},
}};
constexpr PhoneRow kNoPhone = {0, "Phone_type_no_device", "file='power/Phone_type_no_device.svg'"};

}  // namespace

CMpDevicePowerUI::CMpDevicePowerUI() = default;

void* CMpDevicePowerUI::GetInterface(const std::string& name) {
  if (name == kClassName) return this;
  return CHorizontalLayoutUI::GetInterface(name);
}

void CMpDevicePowerUI::SetKindRole(int kind, int role) {
  kind_ = kind;
  role_ = role;
  if (CControlUI* phone = FindSubControl(kPhoneType)) phone->SetVisible(kind == kKindMousePad);
}

void CMpDevicePowerUI::ShowPowerFlag(int flag) {
  // Flag 0 hides the whole power layout; any other value shows it.
  if (CControlUI* layout = FindSubControl(kPowerLayout)) layout->SetVisible(flag != 0);
}

void CMpDevicePowerUI::ShowStatus(const uint8_t* bytes, size_t length) {
  std::array<uint8_t, kStatusBlockMax> status{};
  // A null or short block leaves the rest of the buffer at 0: with 3 bytes given, every position
  // from 3 up reads as 0. A block longer than 64 bytes is cut.
  if (bytes != nullptr) std::memcpy(status.data(), bytes, std::min(length, status.size()));
  CControlUI* value = FindSubControl(kPowerValue);
  CControlUI* wireless = FindSubControl(kWirelessLogo);
  auto* progress = dynamic_cast<CProgressUI*>(FindSubControl(kPowerProgress));
  CControlUI* picture = FindSubControl(kPowerStatus);
  CControlUI* phone = FindSubControl(kPhoneType);
  if (value == nullptr || wireless == nullptr || progress == nullptr || picture == nullptr || phone == nullptr)
    return;

  const int level = status[StatusBlock::kBattery];
  // A level above 100 would give a negative bar; the text still says what the device said.
  progress->SetValue(100 - std::min(level, 100));
  value->SetText(std::to_string(level) + "%");
  const bool isWireless = status[StatusBlock::kWireless] != 0;
  // For other kinds the logo keeps whatever visibility the skin gave it.
  if (kind_ == kKindMouse) wireless->SetVisible(isWireless);
  switch (status[StatusBlock::kCharge]) {
    case 0:
      progress->SetVisible(true);
      picture->SetBkImage(kPicturePowered);
      break;
    case 1:
      // While charging wirelessly the bar is hidden and the wireless charging picture is shown
      // instead.
      progress->SetVisible(!isWireless);
      picture->SetBkImage(isWireless ? kPictureWirelessPowering : kPicturePowering);
      break;
    case 2:
      progress->SetVisible(true);
      picture->SetBkImage(kPictureFull);
      break;
    // Unknown charge codes leave the bar and the picture as the previous status set them.
    default:
      break;
  }
  if (kind_ != kKindMousePad) return;
  const PhoneRow* row = &kNoPhone;
  for (const PhoneRow& p : kPhones)
    if (p.code == status[StatusBlock::kPhone]) row = &p;
  phone->SetToolTip(row->toolTip);
  phone->SetBkImage(row->picture);
}

bool CMpDevicePowerUI::Activate() {
  if (!CHorizontalLayoutUI::Activate()) return false;
  SendNotify(notify::kSelectChanged);
  return true;
}

}  // namespace whz
