// The status poll over a command channel whose replies are the fuzzer's bytes.

#include "devices/engine/status_poll.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace whz;
  fuzz::InputReader in(data, size);
  // The first input byte picks the simulated device kind and the low bit of the second picks slow
  // mode; OpenScriptedChannel is handed the rest of the reader.
  const fuzz::SimKind kind = fuzz::PickSimKind(in.Byte());
  const bool slow = (in.Byte() & 1) != 0;
  CCommandChannel channel;
  if (!fuzz::OpenScriptedChannel(channel, kind, false, in)) return 0;
  channel.SetSlowMode(slow);
  // Status reads repeat for as long as the reader still holds bytes.
  while (!in.Empty()) {
    const std::optional<StatusBlock> block = ReadStatusBlock(channel);
    // A block whose battery byte exceeds kMaxBattery is treated as a failure; a poll that returns
    // no block is accepted.
    if (block && block->bytes[StatusBlock::kBattery] > StatusBlock::kMaxBattery) __builtin_trap();
  }
  channel.CloseInterface();
  return 0;
}
