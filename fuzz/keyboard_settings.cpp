// The keyboard's settings-block decoder on raw blocks (three zones, flags, rates, the custom
// group), the key maps of its first read, and its settings read and write over a command
// channel whose replies are the fuzzer's bytes.

#include "devices/keyboard/protocol/keyboard_protocol.h"
#include "devices/keyboard/protocol/keyboard_settings.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace whz;
  fuzz::InputReader in(data, size);
  KeyboardSettingsBlock block{};
  const std::vector<uint8_t> raw = in.Bytes(block.size());
  std::copy(raw.begin(), raw.end(), block.begin());
  const DecodedKeyboardSettings decoded = DecodeKeyboardSettings(block);
  KeyboardLightRecords records{};
  ApplyDecodedKeyboard(decoded, records);
  KeyboardSystemSettings system;
  ApplyDecodedFlags(decoded, system);
  KeyboardSettingsSource source;
  source.records = records;
  source.system = system;
  source.customGroup = static_cast<int8_t>(in.Byte());
  const KeyboardSettingsBlock encoded = EncodeKeyboardSettings(source, in.Byte());

  CCommandChannel channel;
  if (!fuzz::OpenScriptedChannel(channel, fuzz::SimKind::Keyboard, false, in)) return 0;
  KeyboardProtocol protocol(channel);
  protocol.ReadDeviceState();
  KeyboardSettingsReadout readout;
  if (protocol.ReadSettings(readout) == 1) protocol.WriteSettings(readout.raw, readout.activeSlot);
  protocol.WriteSettings(encoded, static_cast<int8_t>(in.Byte()));
  channel.CloseInterface();
  return 0;
}
