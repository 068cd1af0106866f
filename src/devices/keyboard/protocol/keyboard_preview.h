#pragma once
// The keyboard's preview effects: what the picture of the keyboard shows for each main mode
// (0..27) and each zone mode (0..5). The keyboard runs these effects in its own firmware; the
// program only animates its picture with them, and nothing here reaches the keyboard.
//
// The effects walk over tables of logical keys laid out as on the keyboard (KeyColumns,
// KeyPath, KeyGrid, ...). Plain functions over a state struct: the engine's light threads call
// them under its effect-state lock, tests call them directly.

#include <array>
#include <cstdint>

#include "devices/engine/led_bank.h"
#include "devices/engine/light_tables.h"
#include "profile/records.h"

namespace whz::kb_preview {

inline constexpr int kKeys = 126;
inline constexpr uint8_t kNoKey = 126;  // a place of a table without a key
inline constexpr int kColumns = 23;
inline constexpr int kRows = 6;
inline constexpr int kPathKeys = 107;
inline constexpr int kTwinklePlaces = 104;

// KeyColumns[c][r]: the key at column c, row r (row 0 at the top).
extern const std::array<std::array<uint8_t, kRows>, kColumns> kKeyColumns;
// The keys in a path across the keyboard; places past kPathKeys hold kNoKey.
extern const std::array<uint8_t, kKeys> kKeyPath;
extern const std::array<std::array<uint8_t, 12>, 12> kKeyGrid;
extern const std::array<std::array<uint8_t, 6>, 20> kScriptRows;  // 255: none
extern const std::array<std::array<uint8_t, 2>, 16> kScriptPairs;
extern const std::array<uint8_t, 192> kPulseCurve;
// KeyLayout[c][r] over 23 columns and 7 rows (255: none), PhaseTable (entry 6c + r),
// TwinkleOrder (a permutation of 0..103) and LineTable (52 lines of 12 keys).
extern const std::array<std::array<uint8_t, 7>, kColumns> kKeyLayout;
extern const std::array<uint8_t, 139> kPhaseTable;
extern const std::array<uint8_t, kTwinklePlaces> kTwinkleOrder;
extern const std::array<std::array<uint8_t, 12>, 52> kLineTable;

light::Rgb ZoneWheel(size_t i);  // ColourWheel[2i mod 192], i mod 128

// Main modes with a meaning of their own in the preview.
enum MainMode : uint8_t {
  kModeColumnWave = 1, kModeNarrowWave = 2, kModePathWave = 3, kModeSpectrum = 4,
  kModeBreathe = 5, kModeStatic = 6, kModeReactive = 7, kModeRipple = 8, kModeRowRipple = 9,
  kModeTwinkle = 10, kModeColourCycle = 11, kModeSixRows = 12, kModePulseRipple = 13,
  kModeScript = 14, kModeKeyBreathe = 15, kModeBounce = 16, kModeOneColour = 17,
  kModeGridRainbow = 18, kModeCustomColours = 20, kModeKeyBreatheSlow = 21,
  kModeBreatheFour = 22, kModeFlashFour = 23, kModeOff = 24, kModeFlash = 26, kModeLines = 27,
};

// Where a main mode's step comes from.
enum class MainKind : uint8_t {
  Custom,     // the custom-effect step, on every tick (modes 0, 19, 25, 28 and up)
  Preview,    // StepMain
  Spectrum,   // the common generators of every device
  BreatheFour,
  FlashFour,
  Off,
  Flash,
};
MainKind KindOfMode(uint8_t mode);
// Light ticks per step of a main mode at speed 0..4 (at least 1).
uint32_t MainThreshold(uint8_t mode, uint8_t speed);
// False for modes whose picture does not move (static, one colour, custom colours).
bool MainModeAnimates(uint8_t mode);

struct Planes {
  std::array<uint8_t, kColumns> a{}, b{}, c{}, d{};
  void Clear() { a.fill(0), b.fill(0), c.fill(0), d.fill(0); }
  uint8_t Column(int col) const { return a[col] | b[col] | c[col] | d[col]; }
  void SetAll(int col, uint8_t bits) { a[col] |= bits, b[col] |= bits, c[col] |= bits, d[col] |= bits; }
  // One column and one row per step, each seed growing into a diamond outline.
  void Spread();
};

struct MainState {
  uint8_t position = 0;
  uint8_t step = 0;
  std::array<uint8_t, kKeys> intensity{};   // mode 15 keeps its per-key phase here
  std::array<uint8_t, kKeys> colourIndex{};
  std::array<uint8_t, kKeys> phase{};       // mode 21's per-key phase
  std::array<uint8_t, kKeys> keyState{};    // mode 7: 0 idle, 1 rising, 2 falling
  Planes planes;
  uint8_t scriptPhase = 0;
  uint8_t scriptStep = 0;
  uint32_t seed = 0x2545F491u;
  // A pseudo-random value below limit.
  uint8_t Random(uint32_t limit);
};

// One step of main mode (a MainKind::Preview mode) on the 126 key values. s is the main record.
void StepMain(uint8_t mode, const LightSetting& s, MainState& st, LedBank& leds);
// The reset on a change of main mode, then the new mode's seeding (mode 20's custom colours
// are the page's: here it gets the colour spread like the other modes).
void ResetForMode(uint8_t mode, MainState& st);
// A key event (press or release) of logical key in main mode.
void KeyEvent(uint8_t mode, int key, bool press, MainState& st);
// Sets the planes at the first place of KeyColumns that holds key.
void SeedPlanes(int key, Planes& planes);

// --- The 15-LED and 6-LED zones
inline constexpr std::array<uint8_t, 5> kZoneFlashUnits = {28, 23, 18, 13, 7};
inline constexpr uint32_t kZoneFlashUnitMs = 100;

struct ZoneState {
  uint8_t p = 0;
  uint8_t cursor = 0;
  int8_t direction = 1;
  bool on = false;
  uint32_t lastToggle = 0;
  std::array<uint8_t, kZoneALeds> cells{};
  void Reset() { p = 0, cursor = 0, direction = 1, cells.fill(0); }
};

enum ZoneMode : uint8_t { kZoneWave, kZoneBreathe, kZoneTravel, kZoneFlash, kZoneStatic, kZoneOff };

// The zone's eight bytes (mode, brightness, speed, direction, multicolour, red, green, blue)
// as the zone record holds them at its base.
struct ZoneSetting {
  uint8_t mode = 0, brightness = 0, speed = 0, direction = 0, multiColour = 0;
  light::Rgb colour;
  static ZoneSetting Of(const LightSetting& record, size_t base);
};

using ZoneValues = std::array<uint32_t, kZoneALeds>;
// One step of a zone of count LEDs (15: zone A, 6: zone B) into out (packed LED values).
// forward: the direction flag as the zone's wave reads it (the 15-LED zone inverts it).
void StepZone(const ZoneSetting& z, int count, bool forward, ZoneState& st, uint32_t nowMs,
              ZoneValues& out);
// Ticks per step of a zone mode; 0 for modes that do not move (static, off) and flash (which
// moves by time: FlashWaitMs).
uint32_t ZoneThreshold(uint8_t mode, uint8_t speed);
// Milliseconds until a flashing zone toggles.
uint32_t ZoneFlashWaitMs(const ZoneSetting& z, const ZoneState& st, uint32_t nowMs);

}  // namespace whz::kb_preview
