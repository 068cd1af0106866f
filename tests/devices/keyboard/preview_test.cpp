// The keyboard's preview effects: the edge cases of the main modes and zones as one table,
// the ripple's diamond, the tables' shapes, and the keyboard engine's threads (a key event from
// the simulated keyboard seeding the ripple, zones that sleep while nothing moves).

#include "devices/keyboard/protocol/keyboard_preview.h"

#include <set>
#include <thread>

#include "devices/engine/clock.h"
#include "devices/engine/light_setting.h"
#include "devices/keyboard/keyboard_fixture.h"
#include "devices/keyboard/protocol/keyboard_engine.h"
#include "hid/slot_list.h"
#include "sim/sim_devices.h"
#include "sim/sim_keyboard.h"

namespace whz::test {
namespace {

namespace kp = kb_preview;
namespace lb = light_byte;

LedColour At(const LedBank& leds, int key) { return UnpackLed(leds.Get(key)); }
light::Rgb RgbOf(LedColour c) { return {c.r, c.g, c.b}; }
bool Same(light::Rgb a, light::Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// Holds a 126-LED bank and a fresh main-effect state. A new Rig is built for each case, so no case
// sees another's state.
struct Rig {
  LedBank leds;
  kp::MainState st;
  Rig() { leds.SetCount(126); }
};

TEST(KeyboardPreview, EdgeCasesOfTheMainModes) {
  struct Case {
    const char* name;
    std::function<void(Rig&)> check;
  } cases[] = {
      {"the colour spread after a change to a mode without its own seeding",
       [](Rig& r) {
         // The expected values follow 33 times (index + 1) modulo 192. Index 0 gives 33, index 5
         // gives 198 mod 192 = 6, and index 125 gives 4158 mod 192 = 126.
         kp::ResetForMode(3, r.st);
         EXPECT_EQ(r.st.colourIndex[0], 33);
         EXPECT_EQ(r.st.colourIndex[5], 6);
         EXPECT_EQ(r.st.colourIndex[125], (33 * 126) % 192);
       }},
      {"mode 7: a press report leaves the key falling from 255, the next step shows 250",
       [](Rig& r) {
         kp::ResetForMode(7, r.st);
         // A press then a release leaves keyState 2 with intensity 255. One step takes the
         // intensity to 250, and the LED level becomes (255 * 250) >> 8 = 249. The untouched
         // neighbour 41 stays 0.
         kp::KeyEvent(7, 40, true, r.st);
         kp::KeyEvent(7, 40, false, r.st);
         EXPECT_EQ(r.st.keyState[40], 2);
         EXPECT_EQ(r.st.intensity[40], 255);
         const LightSetting s = Light(7, 4, 2, 1, 0, {100, 200, 50});
         kp::StepMain(7, s, r.st, r.leds);
         EXPECT_EQ(r.st.intensity[40], 250);
         EXPECT_EQ(At(r.leds, 40).level, (255 * 250) >> 8);
         EXPECT_EQ(At(r.leds, 41).level, 0);
       }},
      {"mode 1 with multicolour: position 190 shows column 0 in wheel 191, column 1 in wheel 6",
       [](Rig& r) {
         // One step moves position 189 to 190. Column 0 then shows wheel entry 191 and column 1
         // entry 6, which is 7 places further on, wrapping at 192.
         r.st.position = 189;
         kp::StepMain(1, Light(1, 4, 2, 1, 1), r.st, r.leds);
         ASSERT_EQ(r.st.position, 190);
         EXPECT_TRUE(Same(RgbOf(At(r.leds, kp::kKeyColumns[0][1])), light::kColourWheel[191]));
         EXPECT_TRUE(Same(RgbOf(At(r.leds, kp::kKeyColumns[1][1])), light::kColourWheel[6]));
       }},
      {"twinkle lights only keys of the first 104 places of KeyPath",
       [](Rig& r) {
         // Over 400 steps of mode 10, every key with a nonzero intensity must lie among the first
         // kTwinklePlaces entries of kKeyPath.
         const std::set<int> allowed(kp::kKeyPath.begin(), kp::kKeyPath.begin() + kp::kTwinklePlaces);
         for (int step = 0; step < 400; ++step) {
           kp::StepMain(10, Light(10, 4, 2, 1, 1), r.st, r.leds);
           for (int k = 0; k < kp::kKeys; ++k) {
             if (r.st.intensity[static_cast<size_t>(k)] == 0) continue;
             EXPECT_TRUE(allowed.count(k)) << k;
           }
         }
       }},
      {"mode 20 keeps every key's colour at the brightness",
       [](Rig& r) {
         // The key's red, green and blue survive the step; only the level is replaced by
         // BrightnessOf(2).
         r.leds.Set(3, PackLed(10, 20, 30, 0));
         kp::StepMain(20, Light(20, 2, 2, 1, 0), r.st, r.leds);
         EXPECT_EQ(At(r.leds, 3), (LedColour{10, 20, 30, light::BrightnessOf(2)}));
       }},
      {"modes 0, 19, 25 and 28 run the custom step on every tick; mode 16 steps every 4 ticks",
       [](Rig&) {
         // Mode 200 is included to show that a number outside the named modes also counts as
         // Custom.
         for (uint8_t m : {0, 19, 25, 28, 200}) EXPECT_EQ(kp::KindOfMode(m), kp::MainKind::Custom) << int{m};
         EXPECT_EQ(kp::KindOfMode(4), kp::MainKind::Spectrum);
         EXPECT_EQ(kp::KindOfMode(27), kp::MainKind::Preview);
         // Worked thresholds: mode 16 at speed 0 gives 4, mode 18 at speed 4 gives 5, and mode 1
         // gives 6. Mode 26 gives 1 at speed 0 and 13 at speed 9, the same as at speed 4.
         EXPECT_EQ(kp::MainThreshold(16, 0), 4u);
         EXPECT_EQ(kp::MainThreshold(18, 4), 5u);
         EXPECT_EQ(kp::MainThreshold(1, 0), 6u);
         EXPECT_EQ(kp::MainThreshold(26, 0), 1u) << "threshold 0: every tick";
         EXPECT_EQ(kp::MainThreshold(26, 9), 13u) << "speeds above 4 read as 4";
       }},
  };
  for (const Case& c : cases) {
    // Labels any failure inside the case with its name.
    SCOPED_TRACE(c.name);
    Rig rig;
    c.check(rig);
  }
}

TEST(KeyboardPreview, RippleGrowsIntoADiamondAroundItsSeed) {
  Rig r;
  kp::ResetForMode(8, r.st);
  // The seed sits at column 5, row 3. At step k the keys lit are exactly those at a column
  // distance plus row distance of k. Cells holding kNoKey or above are gaps in the layout and are
  // left out.
  const int seedColumn = 5, seedRow = 3;
  kp::SeedPlanes(kp::kKeyColumns[seedColumn][seedRow], r.st.planes);
  const LightSetting s = Light(8, 4, 2, 1, 0);
  for (int k = 0; k <= 4; ++k) {
    kp::StepMain(8, s, r.st, r.leds);
    // Keys lit by this step were set to 255 and faded once (by 40).
    std::set<int> lit, expected;
    for (int key = 0; key < kp::kKeys; ++key) {
      // A key lit by this step was set to 255 and faded once by 40, so 215 picks out exactly this
      // step's ring.
      if (r.st.intensity[static_cast<size_t>(key)] == 215) lit.insert(key);
    }
    for (int c = 0; c < kp::kColumns; ++c) {
      for (int row = 0; row < kp::kRows; ++row) {
        const uint8_t key = kp::kKeyColumns[static_cast<size_t>(c)][static_cast<size_t>(row)];
        if (std::abs(c - seedColumn) + std::abs(row - seedRow) == k && key < kp::kNoKey) expected.insert(key);
      }
    }
    EXPECT_EQ(lit, expected) << "radius " << k;
  }
}

TEST(KeyboardPreview, TablesKeepTheirShapes) {
  std::set<int> path(kp::kKeyPath.begin(), kp::kKeyPath.begin() + kp::kPathKeys);
  // Each of the first kPathKeys path entries must be a different key; the set size equals the
  // count only then.
  EXPECT_EQ(path.size(), static_cast<size_t>(kp::kPathKeys)) << "no key twice on the path";
  EXPECT_EQ(std::set<int>(kp::kTwinkleOrder.begin(), kp::kTwinkleOrder.end()).size(), 104u);
  EXPECT_EQ(kp::kPulseCurve[24], 255);
  // The pulse curve peaks at 255 at entry 24 and reaches 0 at entry 88. Phase entries stay below
  // 192, the colour wheel's size.
  EXPECT_EQ(kp::kPulseCurve[88], 0);
  EXPECT_EQ(kp::kPulseCurve[87], 1);
  EXPECT_EQ(kp::kPhaseTable[0], 72);
  EXPECT_EQ(kp::kPhaseTable[4], 182);
  for (uint8_t p : kp::kPhaseTable) EXPECT_LT(p, 192);
  EXPECT_EQ(kp::kKeyLayout[2][1], 0);
  // ZoneWheel(100) is wheel entry 8, that is 200 mod 192.
  EXPECT_TRUE(Same(kp::ZoneWheel(100), light::kColourWheel[200 % 192]));
}

TEST(KeyboardPreview, ZoneFlashPeriodsAndTravel) {
  // Flash periods are 2800 ms at speed 0 and 700 ms at speed 4. The on state holds one millisecond
  // before the period ends and flips exactly at it.
  for (auto [speed, periodMs] : {std::pair{0, 2800u}, std::pair{4, 700u}}) {
    kp::ZoneSetting z;
    z.mode = kp::kZoneFlash;
    z.speed = static_cast<uint8_t>(speed);
    z.brightness = 255;
    z.colour = {1, 2, 3};
    kp::ZoneState st;
    kp::ZoneValues out{};
    uint32_t now = 10000;
    kp::StepZone(z, 15, true, st, now, out);
    const bool first = st.on;
    EXPECT_EQ(kp::ZoneFlashWaitMs(z, st, now), periodMs);
    kp::StepZone(z, 15, true, st, now + periodMs - 1, out);
    EXPECT_EQ(st.on, first) << speed;
    kp::StepZone(z, 15, true, st, now + periodMs, out);
    EXPECT_NE(st.on, first) << speed;
  }
  // Travelling light over 6 LEDs: the cursor bounces, each end taken twice.
  kp::ZoneSetting travel;
  travel.mode = kp::kZoneTravel;
  travel.brightness = 255;
  kp::ZoneState st;
  kp::ZoneValues out{};
  std::vector<int> cursor;
  // Over 6 LEDs the cursor runs 1 to 5 and back to 0, repeating each end once before it turns.
  for (int i = 0; i < 14; ++i) {
    kp::StepZone(travel, 6, true, st, 0, out);
    cursor.push_back(st.cursor);
  }
  EXPECT_EQ(cursor, (std::vector<int>{1, 2, 3, 4, 5, 5, 4, 3, 2, 1, 0, 0, 1, 2}));
}

class KeyboardEngineTest : public KeyboardTest {
 protected:
  void SetUp() override {
    // The engine is given 126 LEDs, a keyboard command-slot identity and an open command channel
    // before any test runs. Teardown shuts it down before the base fixture removes the backend.
    KeyboardTest::SetUp();
    engine_.SetLedCount(126);
    DeviceSlot slot;
    slot.kind = kKindKeyboard;
    slot.role = kRoleCommand;
    slot.path = device_->CommandPath();
    engine_.SetIdentity(slot);
    ASSERT_TRUE(engine_.OpenCommandChannel(device_->CommandPath()));
  }
  void TearDown() override {
    engine_.Shutdown();
    KeyboardTest::TearDown();
  }
  // The manual clock starts at 100000 ms and moves only when a test advances it, so step timing is
  // exact.
  std::shared_ptr<ManualLightClock> clock_ = std::make_shared<ManualLightClock>(100000);
  KeyboardEngine engine_{clock_};
};

TEST_F(KeyboardEngineTest, KeyFromTheSimulatedKeyboardSeedsTheRipple) {
  ASSERT_EQ(keyboard_.ReadDeviceState(), 1);
  // The maps read from the keyboard let the engine turn physical key reports into logical keys.
  engine_.SetKeyMaps(keyboard_.Maps());
  engine_.SetLightSetting(0, Light(8, 4, 2, 1, 0));
  engine_.ResetEffects(8);
  std::atomic<int> events{0};
  engine_.SetLogicalKeyHandler([&](int, bool) { events.fetch_add(1); });
  ASSERT_TRUE(engine_.OpenEventChannel(device_->EventPath()));
  const int physical = 17;
  const int logical = keyboard_.Maps().LogicalKeyOf(physical);
  ASSERT_TRUE(TapSimKeyboardKey(*device_, physical));
  // Two reports (press, release), each handed on as a press and a release.
  for (int i = 0; i < 2000 && events.load() < 4; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(events.load(), 4);
  kp::Planes expected;
  // The engine's plane a must match planes seeded from the logical key, not from physical key 17.
  kp::SeedPlanes(logical, expected);
  EXPECT_EQ(engine_.PreviewState().planes.a, expected.a);
  // The next step lights the key.
  engine_.ResetLightTicks(clock_->NowMs());
  clock_->Advance(kLightTickMs * kp::MainThreshold(8, 2));
  engine_.LightStep(clock_->NowMs());
  EXPECT_GT(UnpackLed(engine_.GetLedValue(logical)).level, 0);
}

TEST_F(KeyboardEngineTest, ThreadsSleepWhileNothingMoves) {
  // Static keys, static and dark zones: every thread waits for a change.
  engine_.SetLightSetting(0, Light(6, 4, 2, 1, 0));
  LightSetting logo, strip;
  logo[lb::kLogoZone + lb::kMode] = kp::kZoneStatic;
  strip[lb::kStripZone + lb::kMode] = kp::kZoneOff;
  engine_.SetLightSetting(1, logo);
  engine_.SetLightSetting(2, strip);
  engine_.ResetLightTicks(clock_->NowMs());
  EXPECT_EQ(engine_.LightStep(clock_->NowMs()), kInfinite);
  EXPECT_EQ(engine_.ZoneStep(KeyboardEngine::kZoneA, clock_->NowMs()), kInfinite);
  EXPECT_EQ(engine_.ZoneStep(KeyboardEngine::kZoneB, clock_->NowMs()), kInfinite);
  // A moving zone waits one step: 6 ticks at speed 0.
  logo[lb::kLogoZone + lb::kMode] = kp::kZoneWave;
  engine_.SetLightSetting(1, logo);
  // The logo setting's speed byte was left at 0, so the wave waits 6 ticks.
  EXPECT_EQ(engine_.ZoneStep(KeyboardEngine::kZoneA, clock_->NowMs()), 6 * kLightTickMs);
  // A moving picture that is not shown: nothing steps, the values stay, every thread waits.
  engine_.SetLightSetting(0, Light(1, 4, 2, 1, 1));
  engine_.LightStep(clock_->NowMs());
  const uint32_t before = engine_.GetLedValue(30);
  // While the preview is hidden, 50 ticks pass without a step and LED 30 keeps its value.
  engine_.SetPreviewShown(false);
  clock_->Advance(50 * kLightTickMs);
  EXPECT_EQ(engine_.LightStep(clock_->NowMs()), kInfinite);
  EXPECT_EQ(engine_.ZoneStep(KeyboardEngine::kZoneA, clock_->NowMs()), kInfinite);
  EXPECT_EQ(engine_.GetLedValue(30), before);
  engine_.SetPreviewShown(true);
  // Once the preview is shown again, the light step reports a finite wait.
  EXPECT_NE(engine_.LightStep(clock_->NowMs()), kInfinite);
  // Real threads start and stop with the light thread.
  engine_.StartLightThread();
  EXPECT_TRUE(engine_.ZoneThreadsRunning());
  engine_.StopLightThread();
  EXPECT_FALSE(engine_.ZoneThreadsRunning());
}

}  // namespace
}  // namespace whz::test
