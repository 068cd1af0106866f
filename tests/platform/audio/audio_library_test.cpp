// The audio library (SDK/libosConfLib.so) through the program's loader, against the private
// sound server of with_pulse.sh: a headset made of null sinks and sources that carry the
// headset's USB ids, beside "speakers" that are not the headset.

#include <gtest/gtest.h>
#include <signal.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/audio/conf_lib.h"
#include "platform/audio/demo_session.h"
#include "platform/audio/pulse_client.h"
#include "platform/audio/pulse_fixture.h"

namespace whz::audio {
namespace {


AudioEndpoint Ep(uint32_t id, uint32_t type, uint32_t state) { return AudioEndpoint{id, type, 0, state}; }

TEST(AudioEndpointSelection, PlaybackByTypeOrderCaptureFirstOfType2) {
  struct Case {
    std::vector<AudioEndpoint> list;
    uint32_t playbackId;  // 99 = none
    uint32_t captureId;
  } cases[] = {
      {{}, 99, 99},
      {{Ep(0, 4, 1), Ep(1, 7, 1), Ep(2, 12, 1), Ep(3, 1, 1)}, 3, 99},
      {{Ep(0, 4, 1), Ep(1, 7, 1), Ep(2, 12, 1)}, 2, 99},
      {{Ep(0, 4, 1), Ep(1, 7, 1)}, 1, 99},
      {{Ep(0, 1, 0), Ep(1, 4, 1)}, 1, 99},       // type 1 not present: the next type
      {{Ep(0, 1, 0), Ep(1, 4, 0)}, 99, 99},      // nothing present
      {{Ep(0, 3, 1), Ep(1, 2, 0), Ep(2, 2, 1)}, 99, 1},  // capture: the first of type 2
  };
  for (const Case& c : cases) {
    const AudioEndpoint p = SelectPlayback(c.list);
    const AudioEndpoint k = SelectCapture(c.list);
    EXPECT_EQ(p.type == 0 ? 99u : p.id, c.playbackId);
    EXPECT_EQ(k.type == 0 ? 99u : k.id, c.captureId);
  }
}

TEST(AudioSupportFeature, SevenItemsOrMore) {
  struct Case {
    const char* text;
    bool ok;
    uint32_t word, item4, item6;
  } cases[] = {
      {"131072,0,0,0,3,0,7", true, 0x20000, 3, 7},
      {"0x20000, 1, 2, 3, 4, 5, 6, 7", true, 0x20000, 4, 6},
      {"1,2,3,4,5,6", false, 0, 0, 0},
      {"1,2,3,x,5,6,7", false, 0, 0, 0},
      {"1,2,3,,5,6,7", false, 0, 0, 0},
      {"", false, 0, 0, 0},
      {"-1,2,3,4,5,6,7", false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const auto f = ParseSupportFeature(c.text);
    ASSERT_EQ(f.has_value(), c.ok) << c.text;
    if (f) {
      EXPECT_EQ(f->word, c.word);
      EXPECT_EQ(f->item4, c.item4);
      EXPECT_EQ(f->item6, c.item6);
    }
  }
}

TEST(AudioLibraryLoad, AbsentLibraryAnswersFailedEverywhere) {
  ConfLib lib;
  EXPECT_EQ(lib.Load("/nonexistent/libosConfLib.so"), ConfLibLoad::kNoFile);
  EXPECT_EQ(lib.Load(std::getenv("WHZ04_OSCONF_PARTIAL")), ConfLibLoad::kMissingEntryPoint);
  EXPECT_FALSE(lib.Loaded());
  const AudioEndpoints eps = lib.FindEndpoints();
  EXPECT_EQ(eps.playback.type, 0u);
  EXPECT_FALSE(lib.WriteInt(Ep(0, 2, 1), "MuteControl", 1));
  EXPECT_FALSE(lib.Read(Ep(0, 2, 1), "MuteControl"));
}

TEST(AudioLibraryLoad, NoSoundServerIsAFailedStart) {
  const char* saved = std::getenv("PULSE_SERVER");
  const std::string keep = saved ? saved : "";
  setenv("PULSE_SERVER", "unix:/nonexistent/whz04-no-server", 1);
  ConfLib lib;
  EXPECT_EQ(lib.Load(test::kLibraryPath), ConfLibLoad::kInitFailed);
  EXPECT_FALSE(lib.Loaded());
  if (saved) setenv("PULSE_SERVER", keep.c_str(), 1);
  else unsetenv("PULSE_SERVER");
}

// The library's contract against the headset of the private server (pulse_fixture.h).
class HeadsetServer : public test::PulseHeadset {
 protected:
  void Stop() override { lib_.Unload(); }
  AudioEndpoints Start() {
    EXPECT_EQ(lib_.Load(test::kLibraryPath), ConfLibLoad::kLoaded);
    return lib_.FindEndpoints();
  }

  ConfLib lib_;
};

TEST_F(HeadsetServer, ListsOnlyTheHeadsetsEndpoints) {
  const AudioEndpoints eps = Start();
  EXPECT_EQ(eps.playback.type, 1u);
  EXPECT_EQ(eps.playback.state, 1u);
  EXPECT_EQ(eps.capture.type, 2u);
  const auto capture = ParseSupportFeature(lib_.Read(eps.capture, "GetSupportFeature").value_or(""));
  ASSERT_TRUE(capture);
  EXPECT_TRUE(capture->word & 0x20000);
  ASSERT_TRUE(ParseSupportFeature(lib_.Read(eps.playback, "GetSupportFeature").value_or("")));
  // The microphone is the headset's: a change reaches hs_in, never the other devices.
  ASSERT_TRUE(lib_.WriteInt(eps.capture, "MuteControl", 1));
  EXPECT_TRUE(SourceNamed("hs_in")->muted);
  EXPECT_FALSE(SourceNamed("hs_mic_raw.monitor")->muted);
}

TEST_F(HeadsetServer, NoHeadsetNoEndpoints) {
  setenv("WHZ04_HEADSET_USB_IDS", "1111:2222", 1);
  const AudioEndpoints eps = Start();
  EXPECT_EQ(eps.playback.type, 0u);
  EXPECT_EQ(eps.capture.type, 0u);
  EXPECT_FALSE(lib_.WriteInt(eps.capture, "MuteControl", 1));
}

TEST_F(HeadsetServer, MicrophoneVolumeAndMuteInTheServer) {
  const AudioEndpoints eps = Start();
  struct Case {
    float scalar;
    int muted;
  } cases[] = {{0.29f, 1}, {1.0f, 0}, {0.0f, 1}, {0.5f, 0}};
  for (const Case& c : cases) {
    ASSERT_TRUE(lib_.WriteFloat(eps.capture, "VolumeScalarControl", c.scalar, -1));
    ASSERT_TRUE(lib_.WriteInt(eps.capture, "MuteControl", c.muted));
    const auto source = SourceNamed("hs_in");
    ASSERT_TRUE(source);
    EXPECT_NEAR(pa_cvolume_max(&source->volume), c.scalar * PA_VOLUME_NORM, 1.0);
    EXPECT_EQ(source->muted, c.muted != 0);
    EXPECT_EQ(std::lround(*lib_.ReadNumber(eps.capture, "VolumeScalarControl", -1) * 100), std::lround(c.scalar * 100));
    EXPECT_EQ(*lib_.ReadNumber(eps.capture, "MuteControl"), c.muted);
  }
  // One channel only: the other keeps its level.
  ASSERT_TRUE(lib_.WriteFloat(eps.capture, "VolumeScalarControl", 0.25f, 0));
  const auto source = SourceNamed("hs_in");
  EXPECT_NEAR(source->volume.values[0], 0.25 * PA_VOLUME_NORM, 1.0);
  EXPECT_NEAR(source->volume.values[1], 0.5 * PA_VOLUME_NORM, 1.0);
  EXPECT_FALSE(lib_.WriteFloat(eps.capture, "VolumeScalarControl", 0.5f, 7));  // no such channel
  EXPECT_FALSE(lib_.WriteFloat(eps.playback, "VolumeScalarControl", 0.5f, -1));  // not on playback
}

TEST_F(HeadsetServer, MonitorIsALoopbackAtItsOwnLevel) {
  const AudioEndpoints eps = Start();
  EXPECT_TRUE(lib_.Read(eps.capture, "GetAAMaxVol"));
  EXPECT_EQ(*lib_.ReadNumber(eps.capture, "AAMuteControl"), 1);  // off until asked for
  EXPECT_TRUE(LoopbackInputs().empty());
  ASSERT_TRUE(lib_.WriteFloat(eps.capture, "AAVolumeScalarControl", 0.4f, 0));
  ASSERT_TRUE(lib_.WriteInt(eps.capture, "AAMuteControl", 0));
  auto inputs = LoopbackInputs();
  ASSERT_EQ(inputs.size(), 1u);
  EXPECT_NEAR(pa_cvolume_max(&inputs[0].volume), 0.4 * PA_VOLUME_NORM, 1.0);
  ASSERT_TRUE(lib_.WriteFloat(eps.capture, "AAVolumeScalarControl", 0.7f, 0));
  inputs = LoopbackInputs();
  ASSERT_EQ(inputs.size(), 1u);
  EXPECT_NEAR(pa_cvolume_max(&inputs[0].volume), 0.7 * PA_VOLUME_NORM, 1.0);
  EXPECT_NEAR(*lib_.ReadNumber(eps.capture, "AAVolumeScalarControl", 0), 0.7, 1e-3);
  ASSERT_TRUE(lib_.WriteInt(eps.capture, "AAMuteControl", 1));
  EXPECT_TRUE(LoopbackInputs().empty());
  // Unmuted at the end: gone when the program ends, back with the next start.
  ASSERT_TRUE(lib_.WriteInt(eps.capture, "AAMuteControl", 0));
  lib_.Unload();
  EXPECT_TRUE(LoopbackInputs().empty());
  Start();
  EXPECT_EQ(LoopbackInputs().size(), 1u);
}

TEST_F(HeadsetServer, EqualiserStageCarriesTheGainsWhileOn) {
  const AudioEndpoints eps = Start();
  const int gains[10] = {7, 11, 2, -3, -1, 4, 9, 12, 9, 5};
  for (int band = 0; band < 10; ++band) {
    ASSERT_TRUE(lib_.WriteInt(eps.playback, "EQ_Slider" + std::to_string(band + 1), gains[band]));
  }
  EXPECT_FALSE(Module("module-ladspa-sink"));  // EQ off: no stage
  ASSERT_TRUE(lib_.WriteInt(eps.playback, "Enable_EQ_GFX", 1));
  auto stage = Module("module-ladspa-sink");
  ASSERT_TRUE(stage);
  const std::string& args = stage->properties["argument"];
  EXPECT_NE(args.find("sink_master=hs_out"), std::string::npos) << args;
  EXPECT_NE(args.find("control=7,11,2,-3,-1,4,9,12,9,5"), std::string::npos) << args;
  // A band moved while on: the stage has the new gain at once.
  ASSERT_TRUE(lib_.WriteInt(eps.playback, "EQ_Slider4", 6));
  stage = Module("module-ladspa-sink");
  ASSERT_TRUE(stage);
  EXPECT_NE(stage->properties["argument"].find("control=7,11,2,6,-1,4,9,12,9,5"), std::string::npos);
  EXPECT_EQ(*lib_.ReadNumber(eps.playback, "EQ_Slider4"), 6);
  EXPECT_FALSE(lib_.WriteInt(eps.playback, "EQ_Slider11", 1));
  ASSERT_TRUE(lib_.WriteInt(eps.playback, "Enable_EQ_GFX", 0));
  EXPECT_FALSE(Module("module-ladspa-sink"));
  // On at the end: removed when the program ends, there again at the next start.
  ASSERT_TRUE(lib_.WriteInt(eps.playback, "Enable_EQ_GFX", 1));
  lib_.Unload();
  EXPECT_FALSE(Module("module-ladspa-sink"));
  Start();
  EXPECT_TRUE(Module("module-ladspa-sink"));
}

TEST_F(HeadsetServer, EqualiserTakesTheHeadsetsStreamsAndItsDefault) {
  ASSERT_TRUE(pulse_.SetDefaultSink("hs_out"));
  const uint32_t sine = Load("module-sine", "sink=hs_out frequency=440");  // a stream on the headset
  auto sinkOfSine = [this, sine]() -> std::string {
    const auto sinks = pulse_.Sinks().value_or(std::vector<PulseNode>{});
    for (const PulseNode& in : pulse_.SinkInputs().value_or(std::vector<PulseNode>{})) {
      if (in.ownerModule != sine) continue;
      for (const PulseNode& s : sinks) if (s.index == in.sink) return s.name;
    }
    return "";
  };
  const AudioEndpoints eps = Start();
  ASSERT_TRUE(lib_.WriteInt(eps.playback, "Enable_EQ_GFX", 1));
  EXPECT_EQ(pulse_.DefaultSink().value_or(""), "whz04_headset_eq");
  EXPECT_EQ(sinkOfSine(), "whz04_headset_eq");
  ASSERT_TRUE(lib_.WriteInt(eps.playback, "EQ_Slider1", 3));  // the stage loaded again
  EXPECT_EQ(pulse_.DefaultSink().value_or(""), "whz04_headset_eq");
  EXPECT_EQ(sinkOfSine(), "whz04_headset_eq");
  ASSERT_TRUE(lib_.WriteInt(eps.playback, "Enable_EQ_GFX", 0));
  EXPECT_EQ(pulse_.DefaultSink().value_or(""), "hs_out");
  EXPECT_EQ(sinkOfSine(), "hs_out");
}

TEST_F(HeadsetServer, StoredOnlyPropertiesSurviveARestart) {
  struct Case {
    bool playback;
    const char* name;
    int value;
  } cases[] = {
      {false, "Enable_MAGICVOICE", 1}, {false, "MagicVoice_Selection", 3}, {false, "Enable_MICECHO", 0},
      {false, "Enable_ENC_LFX", 1},     {true, "VirtualSurroundEffectControl", 1},
      {true, "Enable_RFX_GFX", 1},      {true, "RFX_ENVIRONMENT", 5}, {true, "RFX_ROOMSIZE", 2},
  };
  AudioEndpoints eps = Start();
  for (const Case& c : cases) {
    ASSERT_TRUE(lib_.WriteInt(c.playback ? eps.playback : eps.capture, c.name, c.value)) << c.name;
    // Only on its own endpoint.
    EXPECT_FALSE(lib_.WriteInt(c.playback ? eps.capture : eps.playback, c.name, c.value)) << c.name;
  }
  lib_.Unload();
  eps = Start();
  for (const Case& c : cases) {
    EXPECT_EQ(lib_.ReadNumber(c.playback ? eps.playback : eps.capture, c.name), c.value) << c.name;
  }
  // Read-only and unknown names are refused.
  EXPECT_FALSE(lib_.WriteInt(eps.capture, "GetSupportFeature", 1));
  EXPECT_FALSE(lib_.WriteInt(eps.capture, "NoSuchProperty", 1));
  EXPECT_FALSE(lib_.Read(eps.capture, "NoSuchProperty"));
}

TEST_F(HeadsetServer, EndpointOfTypeZeroIsNeverPassed) {
  Start();
  EXPECT_FALSE(lib_.WriteInt(AudioEndpoint{}, "MuteControl", 1));
  EXPECT_FALSE(lib_.Read(AudioEndpoint{}, "MuteControl"));
  EXPECT_FALSE(lib_.WriteInt(Ep(5, 2, 1), "MuteControl", 1));  // an index the library never gave
}

// A server that stops answering: the request waits its bounded time once, then the client
// gives the server up, so the requests after it fail at once instead of each waiting again.
TEST_F(HeadsetServer, StalledServerIsGivenUpAfterOneTimeOut) {
  const char* pid = std::getenv("WHZ04_TEST_PULSE_PID");
  ASSERT_TRUE(pid && *pid);
  PulseClient client(100);
  ASSERT_TRUE(client.Connect());
  ASSERT_TRUE(client.Sinks());
  ::kill(std::atoi(pid), SIGSTOP);
  const bool answered = client.Sinks().has_value();
  const bool connected = client.Connected();
  const bool later = client.Sources().has_value();
  ::kill(std::atoi(pid), SIGCONT);
  EXPECT_FALSE(answered);
  EXPECT_FALSE(connected);
  EXPECT_FALSE(later);
  EXPECT_TRUE(client.Connect());  // the server is back: a new connection works
  EXPECT_TRUE(client.Sinks());
}

// The demo headset's devices: there for the session only, found by the library, and a set left
// behind by a run that did not end is replaced, not doubled.
TEST_F(HeadsetServer, DemoSessionDevicesComeAndGo) {
  auto demoSinks = [this] {
    int n = 0;
    for (const PulseNode& s : pulse_.Sinks().value_or(std::vector<PulseNode>{})) n += s.name == "whz04_demo_headset";
    return n;
  };
  setenv("WHZ04_HEADSET_USB_IDS", "1111:2222", 1);  // not the test headset: only the demo's
  auto leftover = std::make_unique<DemoAudioSession>();
  ASSERT_TRUE(leftover->Start());
  DemoAudioSession session;
  ASSERT_TRUE(session.Start());
  EXPECT_EQ(demoSinks(), 1);
  const AudioEndpoints eps = Start();
  EXPECT_EQ(eps.playback.type, 1u);
  EXPECT_EQ(eps.capture.type, 2u);
  ASSERT_TRUE(lib_.WriteInt(eps.capture, "MuteControl", 1));
  EXPECT_TRUE(SourceNamed("whz04_demo_mic")->muted);
  EXPECT_FALSE(SourceNamed("hs_in")->muted);  // the test headset is not the demo's
  lib_.Unload();
  session.Stop();
  EXPECT_EQ(demoSinks(), 0);
  EXPECT_FALSE(SourceNamed("whz04_demo_mic"));
}

}  // namespace
}  // namespace whz::audio
