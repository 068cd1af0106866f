/*
 * Fixture that builds the headset anew in the private sound server before each test and takes it
 * down after. SetUp gives each process its own temporary folder for the state file and points the
 * program at it through the environment. It then loads the three null sinks and the remap source,
 * and records every module index. TearDown first calls Stop, which subclasses override, then
 * unloads the recorded modules.
 */
#pragma once
// A headset in the private sound server of with_pulse.sh: playback hs_out and capture hs_in
// (a remapped null sink monitor, which can carry properties) with the headset's USB ids, and
// "speakers" that are not the headset (the default sink). Skips without the server.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio/conf_lib.h"
#include "platform/audio/pulse_client.h"

namespace whz::audio::test {

inline const std::string kLibraryPath = std::string(WHZ04_BINARY_DIR) + "/bin/SDK/" + kConfLibFile;
inline constexpr const char* kHeadsetProps = "device.bus=usb device.vendor.id=abcd device.product.id=6533";

class PulseHeadset : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* server = std::getenv("WHZ04_TEST_PULSE");
    if (!server || !*server) GTEST_SKIP() << "no private sound server";
    // The folder name carries the process id, and remove_all clears what an earlier run with the
    // same id left behind.
    folder_ = std::filesystem::temp_directory_path() / ("whz04-audio-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    statePath_ = (folder_ / "state.json").string();
    setenv("WHZ04_AUDIO_STATE", statePath_.c_str(), 1);
    setenv("WHZ04_HEADSET_USB_IDS", "ABCD:6533", 1);
    ASSERT_TRUE(pulse_.Connect());
    Load("module-null-sink", "sink_name=speakers");
    Load("module-null-sink", std::string("sink_name=hs_out sink_properties='") + kHeadsetProps + "'");
    Load("module-null-sink", "sink_name=hs_mic_raw");
    captureModule_ = Load("module-remap-source", std::string("master=hs_mic_raw.monitor source_name=hs_in source_properties='") +
                                                    kHeadsetProps + "'");
    ASSERT_TRUE(pulse_.SetDefaultSink("speakers"));
  }
  void TearDown() override {
    Stop();
    // Unloads in reverse load order, so hs_in goes before hs_mic_raw, whose monitor it remaps.
    for (auto it = modules_.rbegin(); it != modules_.rend(); ++it) pulse_.UnloadModule(*it);
    std::filesystem::remove_all(folder_);
  }
  virtual void Stop() {}
  uint32_t Load(const std::string& name, const std::string& args) {
    const uint32_t index = pulse_.LoadModule(name, args);
    // A failed load fails the test but does not end SetUp; its PA_INVALID_INDEX is still recorded
    // and returned.
    EXPECT_NE(index, PA_INVALID_INDEX) << name << " " << args;
    modules_.push_back(index);
    return index;
  }
  std::optional<PulseNode> SourceNamed(const std::string& name) {
    // A failed listing counts as no sources, so the result is nullopt.
    for (const PulseNode& s : pulse_.Sources().value_or(std::vector<PulseNode>{})) if (s.name == name) return s;
    return std::nullopt;
  }
  std::optional<PulseNode> Module(const std::string& name) {
    for (const PulseNode& m : pulse_.Modules().value_or(std::vector<PulseNode>{})) if (m.name == name) return m;
    return std::nullopt;
  }
  // The control= argument of the equaliser stage; "" without a stage.
  std::string EqControls() {
    const auto m = Module("module-ladspa-sink");
    if (!m) return "";
    // at throws if the module has no argument property.
    const std::string args = m->properties.at("argument");
    const auto at = args.find("control=");
    // For "a control=1,2 b", at is 2 and the next space is at 13, so the length is 13-2-8 = 3 and
    // the result is "1,2"; with no space after it, npos takes the rest of the string.
    return at == std::string::npos ? "" : args.substr(at + 8, args.find(' ', at) - at - 8);
  }
  std::vector<PulseNode> LoopbackInputs() {
    std::vector<PulseNode> out;
    for (const PulseNode& in : pulse_.SinkInputs().value_or(std::vector<PulseNode>{})) {
      if (in.properties.count("whz04.role")) out.push_back(in);
    }
    return out;
  }

  std::filesystem::path folder_;
  std::string statePath_;
  PulseClient pulse_;
  std::vector<uint32_t> modules_;
  uint32_t captureModule_ = PA_INVALID_INDEX;
};

}  // namespace whz::audio::test
