#include "platform/audio/pulse_client.h"

#include <chrono>

namespace whz::audio {
namespace {

using Clock = std::chrono::steady_clock;

// Runs the loop until done() or the deadline; false on time-out.
template <typename Done>
bool RunUntil(pa_mainloop* loop, Clock::time_point deadline, Done done) {
  while (!done()) {
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    if (pa_mainloop_prepare(loop, static_cast<int>(left.count())) < 0) return false;
    if (pa_mainloop_poll(loop) < 0) return false;
    if (pa_mainloop_dispatch(loop) < 0) return false;
  }
  return true;
}

std::map<std::string, std::string> Properties(const pa_proplist* list) {
  std::map<std::string, std::string> out;
  void* state = nullptr;
  while (const char* key = pa_proplist_iterate(list, &state)) {
    if (const char* value = pa_proplist_gets(list, key)) out[key] = value;
  }
  return out;
}

struct ListResult {
  std::vector<PulseNode> nodes;
};

void OnSink(pa_context*, const pa_sink_info* info, int eol, void* data) {
  if (eol || !info) return;
  PulseNode node{info->index, info->name, Properties(info->proplist), info->volume, info->mute != 0};
  node.ownerModule = info->owner_module;
  static_cast<ListResult*>(data)->nodes.push_back(std::move(node));
}

void OnSource(pa_context*, const pa_source_info* info, int eol, void* data) {
  if (eol || !info) return;
  PulseNode node{info->index, info->name, Properties(info->proplist), info->volume, info->mute != 0};
  node.isMonitor = info->monitor_of_sink != PA_INVALID_INDEX;
  node.ownerModule = info->owner_module;
  static_cast<ListResult*>(data)->nodes.push_back(std::move(node));
}

void OnSinkInput(pa_context*, const pa_sink_input_info* info, int eol, void* data) {
  if (eol || !info) return;
  PulseNode node{info->index, info->name ? info->name : "", Properties(info->proplist), info->volume,
                 info->mute != 0};
  node.ownerModule = info->owner_module;
  node.sink = info->sink;
  static_cast<ListResult*>(data)->nodes.push_back(std::move(node));
}

void OnModule(pa_context*, const pa_module_info* info, int eol, void* data) {
  if (eol || !info) return;
  PulseNode node{info->index, info->name ? info->name : "", {}, {}, false};
  node.properties["argument"] = info->argument ? info->argument : "";
  static_cast<ListResult*>(data)->nodes.push_back(std::move(node));
}

void OnSuccess(pa_context*, int success, void* data) { *static_cast<int*>(data) = success; }

void OnIndex(pa_context*, uint32_t index, void* data) { *static_cast<uint32_t*>(data) = index; }

void OnServer(pa_context*, const pa_server_info* info, void* data) {
  if (info && info->default_sink_name) *static_cast<std::string*>(data) = info->default_sink_name;
}

}  // namespace

bool PulseClient::Connect() {
  if (Connected()) return true;
  Disconnect();
  loop_ = pa_mainloop_new();
  if (!loop_) return false;
  context_ = pa_context_new(pa_mainloop_get_api(loop_), "whz04 audio");
  if (!context_ || pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    Disconnect();
    return false;
  }
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs_);
  const bool answered = RunUntil(loop_, deadline, [this] {
    const pa_context_state_t state = pa_context_get_state(context_);
    return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
  });
  if (!answered || pa_context_get_state(context_) != PA_CONTEXT_READY) {
    Disconnect();
    return false;
  }
  return true;
}

void PulseClient::Disconnect() {
  if (context_) {
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
  }
  if (loop_) {
    pa_mainloop_free(loop_);
    loop_ = nullptr;
  }
}

bool PulseClient::Connected() const {
  return context_ && pa_context_get_state(context_) == PA_CONTEXT_READY;
}

// Waits for the operation; on a time-out it is cancelled, so its callback (which points at
// the caller's stack) can never run later.
bool PulseClient::Await(pa_operation* operation) {
  if (!operation) return false;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs_);
  const bool done = RunUntil(loop_, deadline, [operation] {
    return pa_operation_get_state(operation) != PA_OPERATION_RUNNING;
  });
  if (!done) pa_operation_cancel(operation);
  const bool ok = done && pa_operation_get_state(operation) == PA_OPERATION_DONE;
  pa_operation_unref(operation);
  // A server that did not answer in time is given up: the requests after this one fail at
  // once instead of each waiting again (the next device scan connects anew).
  if (!done || (context_ && !PA_CONTEXT_IS_GOOD(pa_context_get_state(context_)))) Disconnect();
  return ok;
}

bool PulseClient::AwaitSuccess(pa_operation* operation, int* success) {
  return Await(operation) && *success != 0;
}

std::optional<std::vector<PulseNode>> PulseClient::Sinks() {
  if (!Connected()) return std::nullopt;
  ListResult result;
  if (!Await(pa_context_get_sink_info_list(context_, OnSink, &result))) return std::nullopt;
  return result.nodes;
}

std::optional<std::vector<PulseNode>> PulseClient::Sources() {
  if (!Connected()) return std::nullopt;
  ListResult result;
  if (!Await(pa_context_get_source_info_list(context_, OnSource, &result))) return std::nullopt;
  return result.nodes;
}

std::optional<std::vector<PulseNode>> PulseClient::SinkInputs() {
  if (!Connected()) return std::nullopt;
  ListResult result;
  if (!Await(pa_context_get_sink_input_info_list(context_, OnSinkInput, &result))) return std::nullopt;
  return result.nodes;
}

std::optional<PulseNode> PulseClient::Source(uint32_t index) {
  if (!Connected()) return std::nullopt;
  ListResult result;
  if (!Await(pa_context_get_source_info_by_index(context_, index, OnSource, &result)) ||
      result.nodes.empty()) {
    return std::nullopt;
  }
  return result.nodes.front();
}

std::optional<std::vector<PulseNode>> PulseClient::Modules() {
  if (!Connected()) return std::nullopt;
  ListResult result;
  if (!Await(pa_context_get_module_info_list(context_, OnModule, &result))) return std::nullopt;
  return result.nodes;
}

std::optional<std::string> PulseClient::DefaultSink() {
  if (!Connected()) return std::nullopt;
  std::string name;
  if (!Await(pa_context_get_server_info(context_, OnServer, &name))) return std::nullopt;
  return name;
}

bool PulseClient::SetSourceVolume(uint32_t index, const pa_cvolume& volume) {
  if (!Connected()) return false;
  int success = 0;
  return AwaitSuccess(pa_context_set_source_volume_by_index(context_, index, &volume, OnSuccess, &success),
                      &success);
}

bool PulseClient::SetSourceMute(uint32_t index, bool muted) {
  if (!Connected()) return false;
  int success = 0;
  return AwaitSuccess(pa_context_set_source_mute_by_index(context_, index, muted, OnSuccess, &success),
                      &success);
}

bool PulseClient::SetSinkInputVolume(uint32_t index, const pa_cvolume& volume) {
  if (!Connected()) return false;
  int success = 0;
  return AwaitSuccess(pa_context_set_sink_input_volume(context_, index, &volume, OnSuccess, &success),
                      &success);
}

bool PulseClient::MoveSinkInput(uint32_t input, uint32_t sink) {
  if (!Connected()) return false;
  int success = 0;
  return AwaitSuccess(pa_context_move_sink_input_by_index(context_, input, sink, OnSuccess, &success),
                      &success);
}

bool PulseClient::SetDefaultSink(const std::string& name) {
  if (!Connected()) return false;
  int success = 0;
  return AwaitSuccess(pa_context_set_default_sink(context_, name.c_str(), OnSuccess, &success), &success);
}

uint32_t PulseClient::LoadModule(const std::string& name, const std::string& arguments) {
  if (!Connected()) return PA_INVALID_INDEX;
  uint32_t index = PA_INVALID_INDEX;
  if (!Await(pa_context_load_module(context_, name.c_str(), arguments.c_str(), OnIndex, &index))) {
    return PA_INVALID_INDEX;
  }
  return index;
}

bool PulseClient::UnloadModule(uint32_t index) {
  if (!Connected()) return false;
  int success = 0;
  return AwaitSuccess(pa_context_unload_module(context_, index, OnSuccess, &success), &success);
}

}  // namespace whz::audio
