// The mouse pad's and the headset's settings-image decoder on raw reads, and their image
// protocol (device information, slot and image reads, the image write) over a command channel
// whose replies are the fuzzer's bytes.

#include "devices/engine/settings_image.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace whz;
  fuzz::InputReader in(data, size);
  const bool headset = (in.Byte() & 1) != 0;
  // A read is always a whole reply: a short input is padded with zeros.
  std::vector<uint8_t> read = in.Bytes(settings_image::kReadLength);
  read.resize(settings_image::kReadLength);
  SettingsImage image = DecodeSettingsImage(read.data());
  LightSetting light;
  const std::vector<uint8_t> lightBytes = in.Bytes(LightSetting::kSize);
  std::copy(lightBytes.begin(), lightBytes.end(), light.bytes.begin());
  ApplyLightToImage(light, image);
  EncodeSettingsImage(image);

  CCommandChannel channel;
  const fuzz::SimKind kind = headset ? fuzz::SimKind::Headset : fuzz::SimKind::MousePad;
  if (!fuzz::OpenScriptedChannel(channel, kind, false, in)) return 0;
  SettingsImageProtocol protocol(channel, headset ? kHeadsetImageLayout : kPadImageLayout);
  protocol.ReadDeviceState();
  SettingsImage fromDevice{};
  if (protocol.ReadImage(fromDevice) == 1) protocol.WriteImage(fromDevice, fromDevice[0]);
  protocol.WriteImage(image, static_cast<int8_t>(in.Byte()));
  channel.CloseInterface();
  return 0;
}
