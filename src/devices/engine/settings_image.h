#pragma once
// The 21-byte lighting settings image of the mouse pad and the headset (layout in
// hid/device_memory.h, settings_image) and its exchange over the command channel. The program
// holds the speed itself in byte 3; the device stores 4 - speed. Bytes 4 and 9..20 are the
// device's own: they go back exactly as they were last read.
//
// No window, no thread: the device page calls it on the UI thread.

#include <array>
#include <cstdint>

#include "hid/command_channel.h"
#include "hid/device_memory.h"
#include "profile/records.h"

namespace whz {

using SettingsImage = std::array<uint8_t, settings_image::kImageSize>;

// The image of the first kImageSize bytes of a read: byte 3 becomes 4 - byte 3 (a byte above
// 4 reads as speed 0).
SettingsImage DecodeSettingsImage(const uint8_t* read);
// The bytes a write sends: byte 3 becomes 4 - speed (a speed above 4 counts as 4).
SettingsImage EncodeSettingsImage(const SettingsImage& image);
// Mode, brightness, speed, multicolour and colour of the light setting into image bytes 1, 2,
// 3, 5..8; the slot, direction and carried bytes stay.
void ApplyLightToImage(const LightSetting& light, SettingsImage& image);

// Where a kind keeps its images: every read is at slot x kReadStride, writes at slot x
// writeStride.
struct SettingsImageLayout {
  uint32_t writeStride = settings_image::kPadWriteStride;
};
inline constexpr SettingsImageLayout kPadImageLayout{settings_image::kPadWriteStride};
inline constexpr SettingsImageLayout kHeadsetImageLayout{settings_image::kHeadsetWriteStride};

class SettingsImageProtocol {
 public:
  SettingsImageProtocol(CCommandChannel& channel, SettingsImageLayout layout)
      : channel_(channel), layout_(layout) {}

  // BeginSession, ReadDeviceInfo, EndSession. 1 on success; 0 when the channel is closed or
  // a step fails (the session is ended all the same).
  int ReadDeviceState();
  const DeviceInfoRecord& DeviceInfo() const { return info_; }

  // Reads the slot in use (1 byte at 0), then kReadLength bytes at slot x kReadStride. 1 and
  // image filled (byte 0 = the slot) only when both reads succeed; 0 otherwise, and image is
  // untouched.
  int ReadImage(SettingsImage& image);
  // Sends the image (byte 3 as 4 - speed) at slot x writeStride in one session. 1 on success;
  // 0 when the channel is closed, the slot is negative or a step fails.
  int WriteImage(const SettingsImage& image, int slot);

 private:
  // BeginSession, body, EndSession; the session is ended even when the body fails.
  template <class Body>
  int InSession(Body&& body);

  CCommandChannel& channel_;
  const SettingsImageLayout layout_;
  DeviceInfoRecord info_;
};

}  // namespace whz
