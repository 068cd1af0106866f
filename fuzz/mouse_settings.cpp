// The mouse's settings-block decoder on raw blocks, and the mouse protocol's reads (device
// information, key table, active slot and settings block) and key-table write over a command
// channel whose replies are the fuzzer's bytes.

#include "devices/mouse/protocol/mouse_protocol.h"
#include "devices/mouse/protocol/mouse_settings.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace whz;
  fuzz::InputReader in(data, size);
  MouseSettingsBlock block{};
  const std::vector<uint8_t> raw = in.Bytes(block.size());
  std::copy(raw.begin(), raw.end(), block.begin());
  const DecodedMouseSettings decoded = DecodeMouseSettings(block);
  LightSetting light;
  ApplyDecodedLight(decoded, light);
  DecodedOfLight(light);

  CCommandChannel channel;
  if (!fuzz::OpenScriptedChannel(channel, fuzz::SimKind::Mouse, false, in)) return 0;
  channel.SetSlowMode((in.Byte() & 1) != 0);
  MouseProtocol protocol(channel);
  protocol.ReadDeviceState();
  protocol.Dpi();
  MouseSettingsReadout readout;
  protocol.ReadSettings(readout);
  std::vector<KeyAssignment> list(static_cast<size_t>(in.Byte()));
  protocol.WriteKeyTable(list, 0, (in.Byte() & 1) != 0);
  protocol.WriteSettings(readout.raw, protocol.ActiveSlot());
  channel.CloseInterface();
  return 0;
}
