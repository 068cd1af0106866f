// The event interface's report decoding: input reports of the fuzzer's making, decoded through
// the items of a real device's event collection (or of a descriptor from the input) and
// classified as the listener does.

#include "devices/engine/event_listener.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace whz;
  fuzz::InputReader in(data, size);
  const uint8_t choice = in.Byte();
  CCommandChannel channel;
  if ((choice & 0x80) != 0) {
    // A descriptor of the input's own, served as a one-collection interface.
    const uint16_t length = in.Word() % 1024;
    fuzz::ScriptedBackend::Install().Configure("fuzz:vid_3a7d&pid_5041&mi_01&col03",
                                               in.Bytes(length), choice & 3, {}, nullptr);
    if (!channel.OpenInterface("fuzz:vid_3a7d&pid_5041&mi_01&col03", false)) return 0;
  } else {
    fuzz::InputReader none(nullptr, 0);
    if (!fuzz::OpenScriptedChannel(channel, fuzz::PickSimKind(choice), true, none)) return 0;
  }
  EventListener listener(channel);
  int syncs = 0;
  listener.SetSyncHandler([&syncs] { ++syncs; });
  while (!in.Empty()) {
    const std::vector<uint8_t> report = in.ShortPiece();
    listener.HandleReport(report.data(), report.size());
  }
  channel.CloseInterface();
  return 0;
}
