// The command channel against a simulated device whose replies are the fuzzer's bytes: every
// primitive runs once per input, on the command collection of a real device's descriptor.

#include <array>
#include <vector>

#include "fuzz_support.h"
#include "hid/command_channel.h"

namespace {

using namespace whz;

void RunPrimitives(CCommandChannel& channel, fuzz::InputReader& in) {
  std::array<uint8_t, 1024> buffer{};
  const std::vector<uint8_t> payload(CCommandChannel::kMaxBlockSize + 64, 0x5A);
  DeviceInfoRecord info;
  channel.SetBlockSize(in.Word());
  channel.BeginSession();
  channel.ReadDeviceInfo(info);
  channel.ReadSettings(buffer.data(), in.Byte(), in.Word());
  channel.WriteSettings(payload.data(), in.Byte(), in.Word());
  channel.ReadKeyTable(buffer.data());
  channel.WriteKeyTable(payload.data(), 0);
  channel.WriteKeyLightBlock(payload.data(), in.Byte(), in.Byte(), in.Byte());
  channel.SendLedFrame(payload.data(), in.Byte());
  channel.WriteMacroMemory(payload.data(), in.Byte());
  channel.WriteShootMemory(payload.data(), in.Byte());
  channel.ReadMemory(buffer.data(), in.Byte() % 64, in.Word());
  channel.ReadLightTable(buffer.data());
  channel.NotifyLightControl();
  channel.CheckLink();
  channel.EndSession();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InputReader in(data, size);
  const fuzz::SimKind kind = fuzz::PickSimKind(in.Byte());
  CCommandChannel channel;
  if (!fuzz::OpenScriptedChannel(channel, kind, false, in)) return 0;
  RunPrimitives(channel, in);
  channel.CloseInterface();
  return 0;
}
