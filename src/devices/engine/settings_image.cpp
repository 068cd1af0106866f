/*
 * Converts between the lighting bytes a device stores and the program's settings image, and moves
 * that image over the command channel. A read fetches the slot in use, then that slot's bytes, and
 * decodes the speed. A write encodes the speed and sends the image inside a session that is always
 * ended once begun.
 */
#include "devices/engine/settings_image.h"

#include <algorithm>

namespace whz {
namespace {

namespace si = settings_image;
namespace lb = light_byte;

// Clamps to kMaxLightSpeed before subtracting, so the result stays in 0..kMaxLightSpeed. With a
// maximum of 4, speed 1 becomes 3 and 9 becomes 0.
uint8_t InvertSpeed(uint8_t value) {
  return static_cast<uint8_t>(si::kMaxLightSpeed - std::min(value, si::kMaxLightSpeed));
}

}  // namespace

SettingsImage DecodeSettingsImage(const uint8_t* read) {
  SettingsImage image{};
  std::copy_n(read, image.size(), image.begin());
  image[si::kSpeedAt] = image[si::kSpeedAt] > si::kMaxLightSpeed ? 0 : InvertSpeed(image[si::kSpeedAt]);
  return image;
}

SettingsImage EncodeSettingsImage(const SettingsImage& image) {
  SettingsImage sent = image;
  sent[si::kSpeedAt] = InvertSpeed(image[si::kSpeedAt]);
  return sent;
}

void ApplyLightToImage(const LightSetting& light, SettingsImage& image) {
  image[si::kLightModeAt] = light[lb::kMode];
  image[si::kBrightnessAt] = light[lb::kBrightness];
  image[si::kSpeedAt] = light[lb::kSpeed];
  image[si::kMultiColourAt] = light[lb::kMultiColour];
  image[si::kRedAt] = light[lb::kRed];
  image[si::kGreenAt] = light[lb::kGreen];
  image[si::kBlueAt] = light[lb::kBlue];
}

template <class Body>
int SettingsImageProtocol::InSession(Body&& body) {
  // If BeginSession fails, this returns 0 and EndSession is never called. Once a session has
  // begun, EndSession runs whatever the body returned, and both must succeed for a result of 1.
  if (channel_.BeginSession() != frame::kOk) return 0;
  const bool bodyOk = body() == frame::kOk;
  const bool endOk = channel_.EndSession() == frame::kOk;
  return bodyOk && endOk ? 1 : 0;
}

int SettingsImageProtocol::ReadDeviceState() {
  if (!channel_.IsOpen()) return 0;
  DeviceInfoRecord info;
  const int result = InSession([&] { return channel_.ReadDeviceInfo(info); });
  // info_ keeps its previous value unless the whole session succeeded.
  if (result == 1) info_ = info;
  return result;
}

int SettingsImageProtocol::ReadImage(SettingsImage& image) {
  if (!channel_.IsOpen()) return 0;
  uint8_t slot = 0;
  // A slot byte at or past kSlotCount is rejected before it can scale the offset of the second
  // read.
  if (channel_.ReadSettings(&slot, 1, 0) != frame::kOk || slot >= si::kSlotCount) return 0;
  std::array<uint8_t, si::kReadLength> read{};
  if (channel_.ReadSettings(read.data(), read.size(), slot * si::kReadStride) != frame::kOk) {
    return 0;
  }
  image = DecodeSettingsImage(read.data());
  // The decoded image is already filled, so the slot byte overwrites whatever the read put at
  // kActiveSlotAt.
  image[si::kActiveSlotAt] = slot;
  return 1;
}

int SettingsImageProtocol::WriteImage(const SettingsImage& image, int slot) {
  if (!channel_.IsOpen() || slot < 0 || slot >= static_cast<int>(si::kSlotCount)) return 0;
  const SettingsImage sent = EncodeSettingsImage(image);
  return InSession([&] {
    return channel_.WriteSettings(sent.data(), sent.size(),
                                  static_cast<uint32_t>(slot) * layout_.writeStride);
  });
}

}  // namespace whz
