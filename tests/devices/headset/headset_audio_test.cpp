// The headset's audio operations with the audio library on the private sound server of
// with_pulse.sh and a headset profile in a temporary folder.

#include "devices/headset/protocol/headset_audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>

#include "platform/audio/pulse_fixture.h"

namespace whz {
namespace {

using audio::test::PulseHeadset;

// Joins the gains with commas and no spaces, so {2, -7, 0} becomes "2,-7,0". The tests compare
// this string with EqControls(), so it has to use the same format as the controls read back from
// the server.
std::string Joined(const EqValues& v) {
  std::string out;
  for (size_t i = 0; i < v.size(); ++i) out += (i ? "," : "") + std::to_string(v[i]);
  return out;
}

class HeadsetAudioTest : public PulseHeadset {
 protected:
  void SetUp() override {
    PulseHeadset::SetUp();
    if (IsSkipped()) return;
    profilePath_ = (folder_ / "HD-profile.Json").string();
    Start();
  }
  // The audio object goes first. It was built from *profile_, and its save callback dereferences
  // profile_, so resetting the profile first would leave that callback pointing at nothing.
  void Stop() override {
    audio_.reset();
    profile_.reset();
  }
  // A program start: the profile read again from its file, the library loaded.
  void Start() {
    // Calling Stop first makes a second Start behave as a restart. The old audio object is gone
    // before the profile is read again from its file, so only values that were saved come back.
    Stop();
    profile_ = std::make_unique<CRi6533Profiledata>();
    profile_->SetDefaultPath(std::string(WHZ04_SOURCE_DIR) + "/resources/DefaultData/HD.Json");
    profile_->SetProfilePath(profilePath_);
    profile_->LoadSection(profilePath_);
    // The callback counts every profile save in saves_. Tests compare this count before and after
    // a call to show whether that call wrote the profile.
    audio_ = std::make_unique<HeadsetAudio>(*profile_, [this] { profile_->Save(); ++saves_; });
    // The order matters: the library is loaded, then the profile's values are taken in, then the
    // audio state is read. S() only reflects the server after this third step.
    EXPECT_EQ(audio_->InitAudio(audio::test::kLibraryPath), audio::ConfLibLoad::kLoaded);
    audio_->LoadFromProfile();
    audio_->ReadAudioState();
  }
  const HeadsetAudioState& S() const { return audio_->State(); }

  std::string profilePath_;
  std::unique_ptr<CRi6533Profiledata> profile_;
  std::unique_ptr<HeadsetAudio> audio_;
  int saves_ = 0;
};

TEST_F(HeadsetAudioTest, PresetsReachTheEqualiserStageAndTheProfile) {
  ASSERT_TRUE(S().endpointsFound);
  // Each preset from 1 to kEqPresetCount has to show up in three places: the state's type, the
  // shown gains, and the equaliser controls in the server.
  for (int type = 1; type <= kEqPresetCount; ++type) {
    audio_->SetEqPreset(type);
    EXPECT_EQ(S().system.eqType, type);
    EXPECT_EQ(S().eqValues, EqPresetGains(type));
    EXPECT_EQ(EqControls(), Joined(EqPresetGains(type))) << type;
  }
  // Preset 3 is the known starting point that the out-of-range numbers below must leave untouched.
  audio_->SetEqPreset(3);
  // Numbers outside 1..13 change nothing, neither in the state nor in the server.
  const int before = saves_;
  for (int type : {0, -1, 14, 255}) {
    audio_->SetEqPreset(type);
    EXPECT_EQ(S().system.eqType, 3);
    EXPECT_EQ(EqControls(), Joined(EqPresetGains(3)));
  }
  // None of the rejected numbers triggered a save callback.
  EXPECT_EQ(saves_, before);
  Start();
  EXPECT_EQ(S().system.eqType, 3);
  EXPECT_EQ(S().eqValues, EqPresetGains(3));
  EXPECT_EQ(EqControls(), Joined(EqPresetGains(3)));  // applied again by the library at start
}

TEST_F(HeadsetAudioTest, BandMoveSwitchesToCustomAppliesAtOnceAndSavesNothing) {
  audio_->SetEqPreset(2);
  const int before = saves_;
  // Moving one band switches the type to custom with no custom entry selected (-1). Every other
  // band keeps preset 2's gain.
  audio_->SetEqBand(4, -7);
  EXPECT_EQ(S().system.eqType, kEqTypeCustom);
  EXPECT_EQ(audio_->CustomSelection(), -1);
  EXPECT_EQ(S().eqValues[4], -7);  // what is shown is what the stage has
  EqValues expected = EqPresetGains(2);
  expected[4] = -7;
  EXPECT_EQ(EqControls(), Joined(expected));
  // Band 10 and band -1 are outside the band range, so the controls still match the expected gains
  // from before.
  audio_->SetEqBand(10, 5);
  audio_->SetEqBand(-1, 5);
  EXPECT_EQ(EqControls(), Joined(expected));
  EXPECT_EQ(saves_, before);
  audio_->SetEqBand(0, 99);  // clamped to the slider range
  EXPECT_EQ(S().eqValues[0], kEqMaxGainDb);
  // Band moves never saved, so after the restart preset 2 comes back from the file.
  Start();
  EXPECT_EQ(S().system.eqType, 2);
}

TEST_F(HeadsetAudioTest, CustomEqualisersNamesLimitAndDuplicates) {
  const EqValues gains = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  // Return values are 1 for saved, 0 for a duplicate name, and -1 for refused. An empty name with
  // selection -1 has nothing to overwrite.
  EXPECT_EQ(audio_->SaveCustomEq("", -1, gains), -1);  // nothing selected to overwrite
  EXPECT_EQ(audio_->SaveCustomEq("Bass", -1, gains), 1);
  // The duplicate check ignores letter case: "bASS" clashes with "Bass".
  EXPECT_EQ(audio_->SaveCustomEq("bASS", -1, gains), 0);
  // "Bass" already holds index 0, so i runs from 1 and fills the list to exactly kMaxCustomEq
  // entries. Entry i has every band set to i % 10.
  for (int i = 1; i < kMaxCustomEq; ++i) {
    EqValues g(kEqBands, i % 10);
    ASSERT_EQ(audio_->SaveCustomEq("eq" + std::to_string(i), -1, g), 1);
  }
  EXPECT_EQ(audio_->SaveCustomEq("one too many", -1, gains), -1);
  EXPECT_EQ(S().customEqNames.size(), static_cast<size_t>(kMaxCustomEq));
  // The selection follows the most recently saved entry, which is the last index.
  EXPECT_EQ(audio_->CustomSelection(), kMaxCustomEq - 1);
  // An empty name overwrites the selected one.
  EXPECT_EQ(audio_->SaveCustomEq("", 0, EqValues(kEqBands, -2)), 1);
  Start();
  EXPECT_EQ(S().customEqNames.size(), static_cast<size_t>(kMaxCustomEq));
  EXPECT_EQ(profile_->GetCustomEqValues(0), EqValues(kEqBands, -2));
  // Entry 3 is "eq3", saved with 3 % 10 = 3 on every band. Selecting it switches to custom and
  // applies those gains.
  audio_->SelectCustomEq(3);
  EXPECT_EQ(S().system.eqType, kEqTypeCustom);
  EXPECT_EQ(EqControls(), Joined(EqValues(kEqBands, 3)));
}

TEST_F(HeadsetAudioTest, DeletingKeepsTheOthersGainsAndTheLastFallsBackToPreset1) {
  const EqValues a(kEqBands, 1), b(kEqBands, 2), c(kEqBands, 3);
  ASSERT_EQ(audio_->SaveCustomEq("a", -1, a), 1);
  ASSERT_EQ(audio_->SaveCustomEq("b", -1, b), 1);
  ASSERT_EQ(audio_->SaveCustomEq("c", -1, c), 1);
  // Entry 1 is selected before it is deleted. After the restart the selection is index 0, entry
  // "a".
  audio_->SelectCustomEq(1);
  audio_->DeleteCustomEq(1);  // the middle one
  Start();
  ASSERT_EQ(S().customEqNames, (std::vector<std::string>{"a", "c"}));
  // "c" moves from index 2 to index 1 and its gains move with it.
  EXPECT_EQ(profile_->GetCustomEqValues(1), c);  // c kept its own gains
  EXPECT_EQ(S().system.eqType, kEqTypeCustom);
  EXPECT_EQ(S().system.customEqSelectIndex, 0);
  EXPECT_EQ(S().eqValues, a);
  EXPECT_EQ(EqControls(), Joined(a));  // what is shown is applied
  // Deleting the two remaining entries leaves none, and the type falls back to preset 1.
  audio_->DeleteCustomEq(0);
  audio_->DeleteCustomEq(0);
  EXPECT_EQ(S().system.eqType, 1);
  EXPECT_EQ(EqControls(), Joined(EqPresetGains(1)));
  Start();
  EXPECT_TRUE(S().customEqNames.empty());  // the last delete is stored too
  EXPECT_EQ(S().system.eqType, 1);
  audio_->DeleteCustomEq(0);  // nothing left: nothing happens
  audio_->SetEqPreset(kEqTypeCustom);  // no custom selected: no band changes
  EXPECT_EQ(S().eqValues, EqPresetGains(1));
}

TEST_F(HeadsetAudioTest, MicrophoneAndMonitorInTheServerAndAfterARestart) {
  ASSERT_TRUE(audio_->SetMicInVolume(29));
  const bool wasMuted = S().micMuted;
  ASSERT_TRUE(audio_->ToggleMicInMute());
  EXPECT_EQ(SourceNamed("hs_in")->muted, !wasMuted);
  // The microphone source is expected at 29% of PA_VOLUME_NORM, within one volume unit.
  EXPECT_NEAR(pa_cvolume_max(&SourceNamed("hs_in")->volume), 0.29 * PA_VOLUME_NORM, 1.0);
  ASSERT_TRUE(S().monitorAvailable);
  ASSERT_TRUE(audio_->SetMonitorVolume(45));
  // The monitor may start muted. It is toggled only in that case, so it is known to be unmuted
  // before the restart.
  if (S().monitorMuted) {
    ASSERT_TRUE(audio_->ToggleMonitorMute());
  }
  // The monitor is expected to appear as exactly one loopback stream, and a restart must not add a
  // second one.
  ASSERT_EQ(LoopbackInputs().size(), 1u);
  EXPECT_NEAR(pa_cvolume_max(&LoopbackInputs()[0].volume), 0.45 * PA_VOLUME_NORM, 1.0);
  Start();
  EXPECT_EQ(S().system.micInValue, 29);  // rounded, not truncated to 28
  EXPECT_EQ(S().micMuted, !wasMuted);
  EXPECT_EQ(S().system.micMonitorValue, 45);
  EXPECT_FALSE(S().monitorMuted);
  EXPECT_EQ(LoopbackInputs().size(), 1u);
}

TEST_F(HeadsetAudioTest, RefusedMuteLeavesStateAndProfileAsTheyWere) {
  // Copies of the state and of the stored settings are taken before the source is removed. The
  // refused calls must leave both equal to these copies.
  const HeadsetAudioState before = S();
  const HeadsetSystemSettings stored = profile_->GetHeadsetSystem();
  pulse_.UnloadModule(captureModule_);  // the microphone is gone: the server refuses
  EXPECT_FALSE(audio_->ToggleMicInMute());
  EXPECT_FALSE(audio_->SetMicInVolume(10));
  EXPECT_EQ(S().micMuted, before.micMuted);
  EXPECT_EQ(S().system, before.system);
  EXPECT_EQ(profile_->GetHeadsetSystem(), stored);
}

TEST_F(HeadsetAudioTest, VoiceChangerIsStoredAndOnlyTypes1To4) {
  ASSERT_TRUE(S().voiceChangerAvailable);
  ASSERT_TRUE(audio_->SetVoiceChangerEnabled(true));
  ASSERT_TRUE(audio_->SetVoiceChangerType(4));
  // Each type outside 1..4 returns false and leaves the stored type at 4.
  for (int type : {0, 5, -1, 100}) EXPECT_FALSE(audio_->SetVoiceChangerType(type));
  EXPECT_EQ(S().system.magicType, 4);
  Start();
  EXPECT_EQ(S().system.magicEnable, 1);
  EXPECT_EQ(S().system.magicType, 4);
}

TEST_F(HeadsetAudioTest, ProfileValuesAreRangeChecked) {
  struct Case {
    int eqType, selectIndex, band0, micIn, magicType;
    int wantType, wantSelection, wantBand0, wantMicIn, wantMagicType;
  } cases[] = {
      {kEqTypeCustom, -3, 99, 150, 9, kEqTypeCustom, -1, 0, 100, 1},
      {kEqTypeCustom, 5, 0, -4, 0, kEqTypeCustom, -1, 0, 0, 1},
      {40, 0, -99, 50, 2, 0, 0, kEqMinGainDb, 50, 2},
  };
  // One custom entry is saved, so only selection index 0 is valid. The rows check that -3 and 5
  // both become -1.
  ASSERT_EQ(audio_->SaveCustomEq("only", -1, EqValues(kEqBands, 0)), 1);
  for (const Case& c : cases) {
    HeadsetSystemSettings s = profile_->GetHeadsetSystem();
    s.eqType = c.eqType;
    s.customEqSelectIndex = c.selectIndex;
    s.micInValue = c.micIn;
    s.magicType = c.magicType;
    // Each row writes values that are out of range: mic 150 is clamped to 100 and -4 to 0, and
    // magic types 9 and 0 both become 1. Row three's type 40 gives type 0 and band -99 is clamped
    // to kEqMinGainDb.
    profile_->SetHeadsetSystem(s);
    EqValues bands(kEqBands, 0);
    bands[0] = c.band0;
    profile_->SetEqValues(1, bands);  // type 40 reads slot 1
    // LoadFromProfile is called again without a restart, so the range checks run on the values
    // just written to the profile.
    audio_->LoadFromProfile();
    EXPECT_EQ(S().system.eqType, c.wantType);
    EXPECT_EQ(audio_->CustomSelection(), c.wantSelection);
    EXPECT_EQ(S().eqValues[0], c.wantBand0);
    EXPECT_EQ(S().system.micInValue, c.wantMicIn);
    EXPECT_EQ(S().system.magicType, c.wantMagicType);
  }
}

}  // namespace
}  // namespace whz
