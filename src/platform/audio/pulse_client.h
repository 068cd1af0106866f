#pragma once
// A small synchronous client of the sound server (PulseAudio, or PipeWire through its
// PulseAudio service) for the audio library. Every request runs its own main loop until the
// answer arrives or the time-out passes, so a caller never waits longer than one bounded
// answer; a server that lets one request time out is disconnected, so the requests after it
// fail at once. No thread of its own. Not thread-safe: the library serialises its calls.

#include <pulse/pulseaudio.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace whz::audio {

struct PulseNode {
  uint32_t index = PA_INVALID_INDEX;
  std::string name;
  std::map<std::string, std::string> properties;
  pa_cvolume volume{};
  bool muted = false;
  bool isMonitor = false;   // a sink's monitor source
  uint32_t ownerModule = PA_INVALID_INDEX;
  uint32_t sink = PA_INVALID_INDEX;  // sink inputs: the sink they play to
};

class PulseClient {
 public:
  explicit PulseClient(int timeoutMs = 500) : timeoutMs_(timeoutMs) {}
  ~PulseClient() { Disconnect(); }
  PulseClient(const PulseClient&) = delete;
  PulseClient& operator=(const PulseClient&) = delete;

  // Connects to the server of the environment (PULSE_SERVER, else the user's); never starts
  // one. False when no server answers in time.
  bool Connect();
  void Disconnect();
  bool Connected() const;

  std::optional<std::vector<PulseNode>> Sinks();
  std::optional<std::vector<PulseNode>> Sources();
  std::optional<std::vector<PulseNode>> SinkInputs();
  std::optional<PulseNode> Source(uint32_t index);
  // Loaded modules: name, index, and the arguments as property "argument".
  std::optional<std::vector<PulseNode>> Modules();
  std::optional<std::string> DefaultSink();

  bool SetSourceVolume(uint32_t index, const pa_cvolume& volume);
  bool SetSourceMute(uint32_t index, bool muted);
  bool SetSinkInputVolume(uint32_t index, const pa_cvolume& volume);
  bool MoveSinkInput(uint32_t input, uint32_t sink);
  bool SetDefaultSink(const std::string& name);
  // The index of the loaded module, PA_INVALID_INDEX when the server refused it.
  uint32_t LoadModule(const std::string& name, const std::string& arguments);
  bool UnloadModule(uint32_t index);

 private:
  bool Await(pa_operation* operation);
  bool AwaitSuccess(pa_operation* operation, int* success);

  int timeoutMs_;
  pa_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
};

}  // namespace whz::audio
