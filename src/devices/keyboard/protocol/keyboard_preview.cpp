/*
 * Computes the animation frames for the keyboard's on-screen picture. Each main-mode step writes
 * packed LED values for the 126 logical keys into a LedBank, and each zone-mode step fills an
 * array of zone LED values. StepMain builds a Look from the record and dispatches to a per-mode
 * helper. Each helper keeps its progress in MainState: position, per-key intensity, colour index
 * and phase, the four Planes bit masks, and the script counters. ResetForMode clears that state
 * and seeds modes 13, 15, 16 and 21, so it belongs before a new mode's first step. KeyEvent feeds
 * presses into modes 7, 8 and 9. StepZone does the same on a ZoneState.
 */
#include "devices/keyboard/protocol/keyboard_preview.h"

#include "devices/engine/effects.h"

#include <algorithm>
#include <initializer_list>

namespace whz::kb_preview {
namespace {

namespace lb = light_byte;
using light::Rgb;
// N and X are both at least kNoKey, so every `key < kNoKey` check and Show's range check skip both
// kinds of empty place.
constexpr uint8_t N = kNoKey;
constexpr uint8_t X = 255;  // no key in KeyLayout and the script tables

// Copies head into the front and fills the rest with rest; Filled<12>({51}, N) gives 51 followed
// by eleven N.
template <size_t Size>
std::array<uint8_t, Size> Filled(std::initializer_list<uint8_t> head, uint8_t rest) {
  std::array<uint8_t, Size> out;
  out.fill(rest);
  std::copy(head.begin(), head.end(), out.begin());
  return out;
}

// What a key shows unless its mode says otherwise: the wheel at its colour index with
// multicolour, else the setting's colour.
struct Look {
  // Scaled from the record's brightness byte through light::BrightnessOf; Fraction later scales it
  // again per key.
  uint8_t brightness;
  bool multi;
  Rgb colour;
  explicit Look(const LightSetting& s)
      : brightness(light::BrightnessOf(s[lb::kBrightness])),
        multi(s[lb::kMultiColour] != 0),
        colour{s[lb::kRed], s[lb::kGreen], s[lb::kBlue]} {}
  // key must be 0..kKeys-1, since colourIndex is indexed without a check.
  Rgb Of(const MainState& st, int key) const {
    return multi ? light::kColourWheel[st.colourIndex[static_cast<size_t>(key)]] : colour;
  }
};

// Keys outside 0..125 are dropped here, so table places holding N (126) or X (255) draw nothing.
void Show(LedBank& leds, int key, Rgb colour, uint8_t level) {
  if (key >= 0 && key < kKeys) leds.Set(key, PackLed(colour, level));
}

// Scales brightness by part/256: brightness 200 with part 128 gives 100, and part 255 gives 199,
// just under full.
uint8_t Fraction(uint8_t brightness, uint8_t part) { return static_cast<uint8_t>((brightness * part) >> 8); }

// Linear search of the first kPathKeys (107) entries only; the N padding after them is never
// matched.
bool OnPath(uint8_t key) {
  return std::find(kKeyPath.begin(), kKeyPath.begin() + kPathKeys, key) != kKeyPath.begin() + kPathKeys;
}

// The ripple cells' fade, shared with the other devices' ripples.
void Fade(uint8_t& v) { effects::FadeIntensity(v); }

// Full intensity, then a random wheel index only in multicolour, so the random seed advances only
// then.
void Light(int key, MainState& st, bool multi) {
  if (key < 0 || key >= kKeys) return;
  st.intensity[static_cast<size_t>(key)] = 255;
  if (multi) st.colourIndex[static_cast<size_t>(key)] = st.Random(light::kWheelCycle);
}

// Every lit place of the planes lights its key.
void LightPlanes(MainState& st, bool multi) {
  // Bit r of the OR of the four planes at column c lights kKeyColumns[c][r]; bits 6 and 7 have no
  // row and light nothing.
  for (int c = 0; c < kColumns; ++c) {
    const uint8_t bits = st.planes.Column(c);
    for (int r = 0; r < kRows; ++r) {
      const uint8_t key = kKeyColumns[static_cast<size_t>(c)][static_cast<size_t>(r)];
      if ((bits >> r & 1) != 0 && key < kNoKey) Light(key, st, multi);
    }
  }
}

// All 126 intensities fade each call, including keys no mode lit.
void FadeAll(MainState& st) {
  for (uint8_t& v : st.intensity) Fade(v);
}

void ShowByIntensity(const Look& look, const MainState& st, LedBank& leds) {
  for (int k = 0; k < kKeys; ++k) {
    Show(leds, k, look.Of(st, k), Fraction(look.brightness, st.intensity[static_cast<size_t>(k)]));
  }
}

// Visits all 23 × 6 places, including N places; callers filter them or rely on Show to drop them.
template <class F>
void EachColumnKey(F&& f) {
  for (int c = 0; c < kColumns; ++c) {
    for (int r = 0; r < kRows; ++r) f(c, r, kKeyColumns[static_cast<size_t>(c)][static_cast<size_t>(r)]);
  }
}

// Every key in a column shares one offset from st.position, so bands sweep across columns while
// rows stay alike. Multicolour with stride 7, position 10 and column 3 gives wheel index (10 + 1 +
// 21) = 32. The narrow single-colour form reads kPulseCurve at position + c and ignores stride.
void ColumnWave(const LightSetting& s, const Look& look, MainState& st, LedBank& leds, uint8_t stride,
                bool narrow) {
  const uint8_t dir = s[lb::kDirection];
  if (look.multi) {
    st.position = light::Advance(dir, light::kWheelCycle, st.position);
    EachColumnKey([&](int c, int, uint8_t key) {
      const size_t at = narrow ? (st.position + stride * c) % light::kWheelCycle
                               : (st.position + 1 + stride * c) % light::kWheelCycle;
      Show(leds, key, light::kColourWheel[at], look.brightness);
    });
    return;
  }
  st.position = light::Advance(dir, light::kWaveLength, st.position);
  EachColumnKey([&](int c, int, uint8_t key) {
    const uint8_t level = narrow ? kPulseCurve[(st.position + c) % light::kWaveLength]
                                 : light::kWaveCurve[(st.position + 1 + stride * c) % light::kWaveLength];
    Show(leds, key, look.colour, Fraction(look.brightness, level));
  });
}

// Path key n sits 5n places after position, e.g. position 0 and n = 3 read index 15. Keys off the
// path are not written and keep whatever the bank already held.
void PathWave(const LightSetting& s, const Look& look, MainState& st, LedBank& leds) {
  const uint32_t cycle = look.multi ? light::kWheelCycle : light::kWaveLength;
  st.position = light::Advance(s[lb::kDirection], cycle, st.position);
  for (int n = 0; n < kPathKeys; ++n) {
    const size_t at = (st.position + 5u * static_cast<uint32_t>(n)) % cycle;
    if (look.multi) {
      Show(leds, kKeyPath[static_cast<size_t>(n)], light::kColourWheel[at], look.brightness);
    } else {
      Show(leds, kKeyPath[static_cast<size_t>(n)], look.colour, Fraction(look.brightness, light::kWaveCurve[at]));
    }
  }
}

// One level for the whole keyboard. In multicolour each column keeps the fixed wheel index 7c
// (column 22 gives 154), so only brightness moves.
void Breathe(const LightSetting& s, const Look& look, MainState& st, LedBank& leds) {
  st.position = light::Advance(s[lb::kDirection], light::kBreathLength, st.position);
  const uint8_t level = Fraction(look.brightness, light::BreathAt(st.position));
  if (!look.multi) {
    leds.Fill(PackLed(look.colour, level));
    return;
  }
  EachColumnKey([&](int c, int, uint8_t key) { Show(leds, key, light::kColourWheel[(7 * c) % 192], level); });
}

// Without rainbow, row r takes the fixed wheel index 110 − 10r (row 3 gives 80). With rainbow, the
// index is position + 7(r + 1). Only keys that are also on kKeyPath are drawn.
void GridRows(const Look& look, LedBank& leds, uint8_t position, bool rainbow) {
  for (size_t r = 0; r < kKeyGrid.size(); ++r) {
    const size_t at = rainbow ? (position + 7 * (r + 1)) % light::kWheelCycle : (110 - 10 * r) % 256;
    for (uint8_t key : kKeyGrid[r]) {
      if (key < kNoKey && OnPath(key)) Show(leds, key, light::kColourWheel[at], look.brightness);
    }
  }
}

// A held key (state 1) rises 15 per step to at most 255. A released key (state 2) falls 5 per step
// and goes idle once it reaches 5 or less; from 255 that takes 50 steps.
void Reactive(const Look& look, MainState& st, LedBank& leds) {
  for (size_t k = 0; k < kKeys; ++k) {
    uint8_t& v = st.intensity[k];
    if (st.keyState[k] == 1) {
      v = static_cast<uint8_t>(std::min(255, v + 15));
    } else if (st.keyState[k] == 2) {
      v = v > 5 ? static_cast<uint8_t>(v - 5) : 0;
      if (v <= 5) st.keyState[k] = 0;
    }
  }
  ShowByIntensity(look, st, leds);
}

// The row form clears planes a and c. It moves b one column toward higher columns and d one column
// toward lower ones, emptying the column each leaves. Only sideways travel along the seeded row
// remains; the other form grows a diamond.
void Ripple(const Look& look, MainState& st, LedBank& leds, bool rows) {
  LightPlanes(st, look.multi);
  if (rows) {
    st.planes.a.fill(0);
    st.planes.c.fill(0);
    std::rotate(st.planes.b.rbegin(), st.planes.b.rbegin() + 1, st.planes.b.rend());
    st.planes.b[0] = 0;
    std::rotate(st.planes.d.begin(), st.planes.d.begin() + 1, st.planes.d.end());
    st.planes.d[kColumns - 1] = 0;
  } else {
    st.planes.Spread();
  }
  FadeAll(st);
  ShowByIntensity(look, st, leds);
}

// Six random places per step go through kTwinkleOrder into kKeyPath. Each gets a random wheel
// index even in single colour, where Look::Of ignores it.
void Twinkle(const Look& look, MainState& st, LedBank& leds) {
  for (int n = 0; n < 6; ++n) {
    const uint8_t key = kKeyPath[kTwinkleOrder[st.Random(kTwinklePlaces)]];
    if (key >= kNoKey) continue;
    st.intensity[key] = 255;
    st.colourIndex[key] = st.Random(light::kWheelCycle);
  }
  FadeAll(st);
  ShowByIntensity(look, st, leds);
}

// Each key's index moves one wheel place per step. Keys keep the offsets that ResetForMode seeded,
// 33(i + 1) mod 192.
void ColourCycle(const Look& look, MainState& st, LedBank& leds) {
  for (int k = 0; k < kKeys; ++k) {
    uint8_t& ci = st.colourIndex[static_cast<size_t>(k)];
    ci = static_cast<uint8_t>((ci + 1) % light::kWheelCycle);
    Show(leds, k, light::kColourWheel[ci], look.brightness);
  }
}

// Row r is offset 30 wheel places from the row above, so the six rows show separate colours that
// all move together.
void SixRows(const LightSetting& s, const Look& look, MainState& st, LedBank& leds) {
  st.position = light::Advance(s[lb::kDirection], light::kWheelCycle, st.position);
  EachColumnKey([&](int, int r, uint8_t key) {
    Show(leds, key, light::kColourWheel[(st.position + 1 + 30 * r) % light::kWheelCycle], look.brightness);
  });
}

// Sets row bit again in all four planes when the planes' column col hold exactly that bit.
void Renew(Planes& planes, int col, uint8_t bit) {
  if (planes.Column(col) == bit) planes.SetAll(col, bit);
}

// ResetForMode seeds bit 6 at column 9, below row 5, so that bit lights nothing until Spread
// shifts it into row 5 in planes a and b. The counter makes lighting and spreading happen only on
// every second call while fading runs on every call, so the ripple moves at half speed.
void PulseRipple(const Look& look, MainState& st, LedBank& leds) {
  Renew(st.planes, 9, 1u << 0);
  Renew(st.planes, 9, 1u << 6);
  if (++st.step % 2 == 0) {
    LightPlanes(st, look.multi);
    st.planes.Spread();
  }
  FadeAll(st);
  ShowByIntensity(look, st, leds);
}

// A cycle of five phases. Phase 0 lights one kScriptRows row per step for 20 steps. Phase 1 lights
// 31 kScriptPairs entries (pairs 0–15, then 0–14), then waits until key 72 has faded out. Phase 2
// seeds the planes at key 52 (column 11, row 2). Phase 3 spreads until key 124 (column 0, row 5)
// lights. The last phase waits for key 124 to fade, then restarts.
void Script(const Look& look, MainState& st, LedBank& leds) {
  constexpr uint8_t kWaitKey = 72, kEndKey = 124, kSeedKey = 52;
  constexpr uint8_t kPairSteps = 31;
  switch (st.scriptPhase) {
    case 0:
      for (uint8_t key : kScriptRows[st.scriptStep % kScriptRows.size()]) {
        if (key != X) Light(key, st, look.multi);
      }
      // The comma keeps both assignments under the if.
      if (++st.scriptStep >= kScriptRows.size()) st.scriptPhase = 1, st.scriptStep = 0;
      break;
    case 1:
      if (st.scriptStep < kPairSteps) {
        for (uint8_t key : kScriptPairs[st.scriptStep % kScriptPairs.size()]) Light(key, st, look.multi);
        ++st.scriptStep;
      } else if (st.intensity[kWaitKey] == 0) {
        st.scriptPhase = 2;
      }
      break;
    case 2:
      st.planes.Clear();
      SeedPlanes(kSeedKey, st.planes);
      st.scriptPhase = 3;
      break;
    case 3:
      LightPlanes(st, look.multi);
      st.planes.Spread();
      if (st.intensity[kEndKey] != 0) st.scriptPhase = 4;
      break;
    default:
      if (st.intensity[kEndKey] == 0) st.planes.Clear(), st.scriptPhase = 0, st.scriptStep = 0;
      break;
  }
  FadeAll(st);
  ShowByIntensity(look, st, leds);
}

// The fast form stores its phase in intensity and steps by 2, a cycle of 96 steps. The slow form
// uses phase and steps by 1, a cycle of 192. On wrapping at 192 the key takes a new random colour,
// so colours change once per cycle. kPulseCurve is lit only for places 0–88, peaking at 24.
void KeyBreathe(const Look& look, MainState& st, LedBank& leds, bool slow) {
  for (int n = 0; n < kPathKeys; ++n) {
    const uint8_t key = kKeyPath[static_cast<size_t>(n)];
    uint8_t& ph = slow ? st.phase[key] : st.intensity[key];
    const int next = ph + (slow ? 1 : 2);
    if (next >= 192) {
      ph = 0;
      st.colourIndex[key] = st.Random(light::kWheelCycle);
    } else {
      ph = static_cast<uint8_t>(next);
    }
    Show(leds, key, look.Of(st, key), Fraction(look.brightness, kPulseCurve[ph]));
  }
}

// Bit 0 is renewed at column 1, where ResetForMode seeds it, and bit 6 at the last column whenever
// either column holds only that bit. Only path keys fade.
void Bounce(const Look& look, MainState& st, LedBank& leds) {
  Renew(st.planes, 1, 1u << 0);
  Renew(st.planes, kColumns - 1, 1u << 6);
  LightPlanes(st, look.multi);
  st.planes.Spread();
  for (int n = 0; n < kPathKeys; ++n) Fade(st.intensity[kKeyPath[static_cast<size_t>(n)]]);
  ShowByIntensity(look, st, leds);
}

// Keys on this step's diagonal restart at intensity 255 and colour index 0. Every key then loses 5
// intensity and gains 3 index (capped at 255) in the same step. A freshly lit key shows 250 and
// index 3; ten steps later it shows 200 and index 33, so multicolour trails move through the
// wheel.
void Lines(const LightSetting& s, const Look& look, MainState& st, LedBank& leds) {
  st.position = light::Advance(s[lb::kDirection], kLineTable.size(), st.position);
  for (uint8_t key : kLineTable[st.position]) {
    if (key >= kNoKey) continue;
    st.intensity[key] = 255;
    st.colourIndex[key] = 0;
  }
  for (int k = 0; k < kKeys; ++k) {
    uint8_t& v = st.intensity[static_cast<size_t>(k)];
    uint8_t& ci = st.colourIndex[static_cast<size_t>(k)];
    v = v > 5 ? static_cast<uint8_t>(v - 5) : 0;
    ci = static_cast<uint8_t>(std::min(255, ci + 3));
    if (look.multi) {
      Show(leds, k, light::kColourWheel[ci], look.brightness);
    } else {
      Show(leds, k, look.colour, Fraction(look.brightness, v));
    }
  }
}

// Layout row r + 1 holds kKeyColumns row r, and row 0 is empty. Columns 0–2 are written out so
// keys 105, 106 and 107 sit in row 6 of columns 0, 1 and 2, and column 0 keeps only 84 of its
// keys. From column 3 on, any of those three keys is dropped so none appears twice; 107 at column
// 4 is the case.
std::array<std::array<uint8_t, 7>, kColumns> MakeKeyLayout() {
  std::array<std::array<uint8_t, 7>, kColumns> out{};
  out[0] = {X, X, X, X, X, 84, 105};
  out[1] = {X, X, 21, 42, 63, 85, 106};
  out[2] = {X, 0, 22, 43, 64, 86, 107};
  for (size_t c = 3; c < kColumns; ++c) {
    out[c][0] = X;
    for (size_t r = 0; r < kRows; ++r) {
      const uint8_t key = kKeyColumns[c][r];
      const bool taken = key == 105 || key == 106 || key == 107;
      out[c][r + 1] = key < kNoKey && !taken ? key : X;
    }
  }
  return out;
}

// C++ % can return a negative value, so the second (x + 190) % 190 keeps entries in 0..189. For n
// = 4: 72 − 80 = −8 becomes 182. Index 6c + r reaches 6·22 + 6 = 138, hence 139 entries.
std::array<uint8_t, 139> MakePhaseTable() {
  std::array<uint8_t, 139> out{};
  for (size_t n = 0; n < out.size(); ++n) {
    out[n] = static_cast<uint8_t>(((72 - 20 * static_cast<int>(n)) % 190 + 190) % 190);
  }
  return out;
}

// After the eight fixed places, v = (41k + 3) mod 104 fills the rest in the order 3, 44, 85, 22, …
// while skipping used places. 41 and 104 share no factor, so k reaches every place and the loop
// ends with a permutation.
std::array<uint8_t, kTwinklePlaces> MakeTwinkleOrder() {
  std::array<uint8_t, kTwinklePlaces> out{};
  std::array<bool, kTwinklePlaces> used{};
  size_t n = 0;
  for (uint8_t v : {88, 24, 101, 57, 49, 20, 5, 14}) out[n++] = v, used[v] = true;
  for (size_t k = 0; n < out.size(); ++k) {
    const size_t v = (k * 41 + 3) % kTwinklePlaces;
    if (!used[v]) out[n++] = static_cast<uint8_t>(v), used[v] = true;
  }
  return out;
}

// Line p: the keys of KeyColumns at column c, row r with 2c + r = p (diagonals from the top left).
std::array<std::array<uint8_t, 12>, 52> MakeLineTable() {
  std::array<std::array<uint8_t, 12>, 52> out;
  for (auto& line : out) line.fill(N);
  std::array<size_t, 52> used{};
  EachColumnKey([&](int c, int r, uint8_t key) {
    const size_t p = static_cast<size_t>(2 * c + r);
    if (key < kNoKey && p < out.size() && used[p] < out[p].size()) out[p][used[p]++] = key;
  });
  return out;
}

// In multicolour, LED i takes ZoneWheel(8i + 5), so neighbouring LEDs sit 16 wheel places apart.
Rgb ZoneColourOf(const ZoneSetting& z, size_t i) { return z.multiColour != 0 ? ZoneWheel(8 * i + 5) : z.colour; }

// 255 never fades. Otherwise the step depends on the highest of the bits 0x80–0x08. From 254 the
// cell runs 214, 174, 134, 94, 64, 34, 14, 9, 4, and then loses 1 per step to 0.
void FadeCell(uint8_t& v) {
  if (v == 255) return;
  if (v & 0x80) {
    v -= 40;
  } else if (v & 0x40) {
    v -= 30;
  } else if (v & 0x20) {
    v -= 20;
  } else if (v & 0x10) {
    v -= 10;
  } else if (v & 0x08) {
    v -= 5;
  } else if (v != 0) {
    v -= 1;
  }
}

}  // namespace

// 23 columns of 6 rows, with row 0 at the top; N marks a place without a key.
const std::array<std::array<uint8_t, kRows>, kColumns> kKeyColumns = {{
    {N, 120, 121, 122, 84, 124}, {N, 21, 42, 63, 85, 105},  {0, 22, 43, 64, 86, 106},
    {1, 23, 44, 65, 87, N},      {2, 24, 45, 66, 88, 107},  {3, 25, 46, 67, 89, N},
    {4, 26, 47, 68, 90, 108},    {N, 27, 48, 69, 91, N},    {5, 28, 49, 70, 92, N},
    {6, 29, 50, 71, 93, 109},    {7, 30, 51, 72, 94, N},    {8, 31, 52, 73, 95, 125},
    {9, 32, 53, 74, N, 110},     {10, 33, 54, 62, N, 111},  {11, 34, N, 75, 96, N},
    {12, N, N, N, N, 112},       {13, 35, 56, N, N, 113},   {14, 36, 57, N, 97, 114},
    {15, 37, 58, N, N, 115},     {N, 38, 59, 76, 98, 116},  {N, 39, 60, 77, 99, N},
    {N, 40, 61, 78, 100, 117},   {N, 41, N, 119, 118, N},
}};

// Filled pads every place after the listed keys with N.
const std::array<uint8_t, kKeys> kKeyPath = Filled<kKeys>(
    {15,  14,  13,  12,  11,  10,  9,   8,   7,   6,   5,   4,   3,   2,  1,  0,  21, 42,
     63,  84,  105, 106, 107, 108, 109, 125, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119,
     41,  40,  39,  38,  37,  36,  35,  34,  33,  32,  31,  30,  29,  28, 27, 26, 25, 24,
     23,  22,  43,  64,  85,  86,  87,  88,  89,  90,  91,  92,  93,  94, 95, 96, 97, 98,
     99,  100, 78,  61,  60,  59,  58,  57,  56,  55,  54,  53,  52,  51, 50, 49, 48, 47,
     46,  45,  44,  65,  66,  67,  68,  69,  70,  71,  72,  73,  74,  62, 75, 76, 77},
    N);

// Twelve rows of up to twelve keys, padded with N; GridRows gives all keys of a row one colour.
const std::array<std::array<uint8_t, 12>, 12> kKeyGrid = {{
    Filled<12>({51}, N),
    Filled<12>({30, 50, 71, 72, 52, 31}, N),
    Filled<12>({8, 29, 49, 70, 92, 93, 94, 73, 53, 32}, N),
    {7, 28, 48, 69, 91, 109, 95, 74, 54, 33, 9, 62},
    {6, 27, 47, 68, 90, 110, 96, 75, 55, 34, 10, 11},
    {5, 26, 46, 67, 89, 108, 111, 112, 56, 35, 12, 125},
    Filled<12>({4, 25, 45, 66, 88, 113, 97, 57, 36, 13}, N),
    Filled<12>({3, 24, 44, 65, 87, 114, 115, 58, 37, 15, 14}, N),
    Filled<12>({2, 23, 43, 64, 86, 107, 98, 76, 59, 38}, N),
    {1, 22, 42, 63, 84, 106, 116, 99, 77, 60, 39, 85},
    Filled<12>({0, 21, 105, 117, 100, 78, 61, 40}, N),
    Filled<12>({118, 119, 41}, N),
}};

const std::array<std::array<uint8_t, 6>, 20> kScriptRows = {{
    {0, 118, X, X, X, X},     {1, 117, X, X, X, X},     {2, 116, X, X, X, X},
    {3, 115, 21, 118, X, X},  {4, 114, 22, 100, X, X},  {5, 113, 23, 99, X, X},
    {6, 112, 24, 98, 42, 119}, {7, 111, 25, 97, 43, 78}, {8, 125, 26, 96, 44, 77},
    {9, 109, 27, 95, 45, 76}, {33, 93, 28, 94, 46, X},  {54, 71, 29, 93, 47, 75},
    {74, 50, 30, 71, 48, 62}, {95, 30, 31, 50, 49, 74}, {94, 31, 52, 30, 50, 73},
    {93, 32, 72, 31, 51, 72}, {71, 33, 71, 52, 52, 71}, {50, 54, 50, 72, 53, X},
    {30, 74, X, X, X, X},     {31, 95, X, X, X, X},
}};

const std::array<std::array<uint8_t, 2>, 16> kScriptPairs = {{
    {30, 95}, {31, 94}, {32, 93}, {33, 71}, {54, 50}, {74, 30}, {95, 31}, {94, 32},
    {93, 33}, {71, 54}, {50, 74}, {51, 73}, {52, 72}, {53, 51}, {73, 52}, {72, 53},
}};

// The 89 listed levels rise to 255 at index 24 and fall to 0 at index 88; Filled leaves indices
// 89–191 at 0.
const std::array<uint8_t, 192> kPulseCurve = Filled<192>(
    {0,   4,   8,   14,  22,  33,  45,  61,  77,  84,  100, 110, 120, 130, 140, 150, 158, 166,
     175, 182, 191, 204, 220, 234, 255, 248, 241, 234, 227, 220, 213, 206, 200, 194, 188, 182,
     176, 170, 164, 158, 152, 146, 140, 134, 129, 124, 119, 114, 109, 104, 99,  94,  89,  85,
     81,  77,  73,  69,  65,  61,  57,  53,  49,  45,  42,  39,  36,  33,  30,  27,  24,  22,
     20,  18,  16,  14,  12,  10,  9,   8,   7,   6,   5,   4,   3,   2,   2,   1,   0},
    0);

// These four tables are computed from the data above during static initialisation.
const std::array<std::array<uint8_t, 7>, kColumns> kKeyLayout = MakeKeyLayout();
const std::array<uint8_t, 139> kPhaseTable = MakePhaseTable();
const std::array<uint8_t, kTwinklePlaces> kTwinkleOrder = MakeTwinkleOrder();
const std::array<std::array<uint8_t, 12>, 52> kLineTable = MakeLineTable();

// Wraps i at 128 before doubling, e.g. i = 133 gives 5 and then wheel index 10.
Rgb ZoneWheel(size_t i) { return light::kColourWheel[(2 * (i % 128)) % light::kWheelCycle]; }

// Xorshift with shifts 13, 17 and 5; a nonzero seed stays nonzero. The seed advances even when
// limit is 0, and the result is truncated to 8 bits.
uint8_t MainState::Random(uint32_t limit) {
  seed ^= seed << 13;
  seed ^= seed >> 17;
  seed ^= seed << 5;
  return limit == 0 ? 0 : static_cast<uint8_t>(seed % limit);
}

// a and d are updated in ascending columns and b and c in descending ones, so each reads its
// neighbour's old value and a bit moves exactly one place per call. Plane a moves bits toward
// lower columns and row 0, d toward lower columns and higher rows, b toward higher columns and row
// 0, and c toward higher columns and higher rows. Bits shifted out of the byte are lost.
void Planes::Spread() {
  for (int col = 0; col < kColumns - 1; ++col) {
    a[col] = static_cast<uint8_t>((a[col] >> 1) | a[col + 1]);
    d[col] = static_cast<uint8_t>((d[col] << 1) | d[col + 1]);
  }
  a[kColumns - 1] = static_cast<uint8_t>(a[kColumns - 1] >> 1);
  d[kColumns - 1] = static_cast<uint8_t>(d[kColumns - 1] << 1);
  for (int col = kColumns - 1; col >= 1; --col) {
    b[col] = static_cast<uint8_t>((b[col] >> 1) | b[col - 1]);
    c[col] = static_cast<uint8_t>((c[col] << 1) | c[col - 1]);
  }
  b[0] = static_cast<uint8_t>(b[0] >> 1);
  c[0] = static_cast<uint8_t>(c[0] << 1);
}

// Modes 1–21 other than 4 and 19, plus 27, are Preview, including 17, 18 and 20. Modes 22, 23, 24
// and 26 have their own kinds, and modes 0, 19, 25 and 28 and up are Custom.
MainKind KindOfMode(uint8_t mode) {
  switch (mode) {
    case kModeSpectrum: return MainKind::Spectrum;
    case kModeBreatheFour: return MainKind::BreatheFour;
    case kModeFlashFour: return MainKind::FlashFour;
    case kModeOff: return MainKind::Off;
    case kModeFlash: return MainKind::Flash;
    case kModeLines: return MainKind::Preview;
    default: return mode >= kModeColumnWave && mode <= kModeKeyBreatheSlow && mode != 19 ? MainKind::Preview
                                                                                        : MainKind::Custom;
  }
}

// Bounce and grid rainbow ignore speed. The flash table's 0 at level 0 becomes 1 through the max;
// level 2 flashes give 23.
uint32_t MainThreshold(uint8_t mode, uint8_t speed) {
  static constexpr std::array<uint8_t, 5> kCommon = {6, 5, 4, 3, 2};
  static constexpr std::array<uint8_t, 5> kFlashes = {0, 28, 23, 18, 13};
  const size_t s = light::LevelIndex(speed);
  uint32_t threshold = kCommon[s];
  if (mode == kModeBounce) threshold = 4;
  if (mode == kModeGridRainbow) threshold = 5;
  if (mode == kModeFlashFour || mode == kModeFlash || mode == kModeLines) threshold = kFlashes[s];
  return std::max<uint32_t>(threshold, 1);
}

bool MainModeAnimates(uint8_t mode) {
  return mode != kModeStatic && mode != kModeOneColour && mode != kModeCustomColours && mode != kModeOff;
}

// Sets bit r at column c in all four planes for the first place holding key; a key absent from
// kKeyColumns leaves the planes unchanged.
void SeedPlanes(int key, Planes& planes) {
  for (int c = 0; c < kColumns; ++c) {
    for (int r = 0; r < kRows; ++r) {
      if (kKeyColumns[static_cast<size_t>(c)][static_cast<size_t>(r)] != key) continue;
      planes.SetAll(c, static_cast<uint8_t>(1u << r));
      return;
    }
  }
}

// A Look is rebuilt from the record on every call, so colour or brightness changes apply at once.
// Modes without a case here, such as Spectrum, leave the bank unchanged.
void StepMain(uint8_t mode, const LightSetting& s, MainState& st, LedBank& leds) {
  const Look look(s);
  switch (mode) {
    case kModeColumnWave: return ColumnWave(s, look, st, leds, 7, false);
    case kModeNarrowWave: return ColumnWave(s, look, st, leds, 2, true);
    case kModePathWave: return PathWave(s, look, st, leds);
    case kModeBreathe: return Breathe(s, look, st, leds);
    case kModeStatic:
      if (!look.multi) return leds.Fill(PackLed(look.colour, look.brightness));
      return GridRows(look, leds, 0, false);
    case kModeReactive: return Reactive(look, st, leds);
    case kModeRipple: return Ripple(look, st, leds, false);
    case kModeRowRipple: return Ripple(look, st, leds, true);
    case kModeTwinkle: return Twinkle(look, st, leds);
    case kModeColourCycle: return ColourCycle(look, st, leds);
    case kModeSixRows: return SixRows(s, look, st, leds);
    case kModePulseRipple: return PulseRipple(look, st, leds);
    case kModeScript: return Script(look, st, leds);
    case kModeKeyBreathe: return KeyBreathe(look, st, leds, false);
    case kModeBounce: return Bounce(look, st, leds);
    case kModeOneColour: {
      static constexpr std::array<uint8_t, 4> kWheelAt = {174, 25, 70, 95};
      // Zone-mode bytes 0–3 pick one of four wheel places; larger values fall back to the first.
      const uint8_t choice = s[lb::kZoneMode] <= 3 ? s[lb::kZoneMode] : 0;
      return leds.Fill(PackLed(light::kColourWheel[kWheelAt[choice]], look.brightness));
    }
    case kModeGridRainbow:
      st.position = light::Advance(s[lb::kDirection], light::kWheelCycle, st.position);
      return GridRows(look, leds, st.position, true);
    case kModeCustomColours:
      // Keeps each key's colour already in the bank and only replaces its level with the current
      // brightness.
      for (int k = 0; k < kKeys; ++k) {
        const LedColour c = UnpackLed(leds.Get(k));
        leds.Set(k, PackLed(c.r, c.g, c.b, look.brightness));
      }
      return;
    case kModeKeyBreatheSlow: return KeyBreathe(look, st, leds, true);
    case kModeLines: return Lines(s, look, st, leds);
    default: return;
  }
}

// colourIndex and phase are not cleared here. Modes 13 and 16 keep their previous colourIndex,
// since only the default case respreads it (key 5 gets 198 mod 192 = 6).
void ResetForMode(uint8_t mode, MainState& st) {
  st.position = 0;
  st.step = 0;
  st.scriptPhase = 0;
  st.scriptStep = 0;
  st.intensity.fill(0);
  st.keyState.fill(0);
  st.planes.Clear();
  auto eachLayoutKey = [](auto&& f) {
    for (size_t c = 0; c < kKeyLayout.size(); ++c) {
      for (size_t r = 0; r < kKeyLayout[c].size(); ++r) {
        if (kKeyLayout[c][r] < kNoKey) f(c, r, kKeyLayout[c][r]);
      }
    }
  };
  switch (mode) {
    case kModePulseRipple:
      st.planes.SetAll(9, 1u << 6);
      return;
    case kModeKeyBreathe:
      eachLayoutKey([&](size_t c, size_t r, uint8_t key) {
        // Mode 15 keeps its phase in intensity; kKeyLayout's seven rows make 6c + r reach index
        // 138.
        st.intensity[key] = kPhaseTable[6 * c + r];
        st.colourIndex[key] = static_cast<uint8_t>(7 * c);
      });
      return;
    case kModeBounce:
      st.planes.SetAll(1, 1u << 0);
      return;
    case kModeKeyBreatheSlow:
      eachLayoutKey([&](size_t c, size_t r, uint8_t key) {
        st.colourIndex[key] = static_cast<uint8_t>(7 * c);
        // Column c starts at 192 − 8c and moves back 35 per row. When that would wrap past 0 it
        // subtracts 98 instead. For column 2, row 6: 176, 141, 106, 71, 36, 1, then 1 − 98 gives
        // 159.
        uint8_t p = static_cast<uint8_t>(192 - 8 * c);
        for (size_t row = 0; row < r; ++row) {
          const uint8_t next = static_cast<uint8_t>(p - 35);
          p = next >= 192 ? static_cast<uint8_t>(p - 98) : next;
        }
        st.phase[key] = p;
      });
      return;
    default:
      for (size_t i = 0; i < kKeys; ++i) st.colourIndex[i] = static_cast<uint8_t>((33 * (i + 1)) % 192);
      return;
  }
}

// Reactive sets full intensity on both press and release, so a release fades from 255. The ripple
// modes seed the planes on press only.
void KeyEvent(uint8_t mode, int key, bool press, MainState& st) {
  if (key < 0 || key >= kKeys) return;
  if (mode == kModeReactive) {
    st.keyState[static_cast<size_t>(key)] = press ? 1 : 2;
    st.intensity[static_cast<size_t>(key)] = 255;
  } else if ((mode == kModeRipple || mode == kModeRowRipple) && press) {
    SeedPlanes(key, st.planes);
  }
}

// --- Zones

ZoneSetting ZoneSetting::Of(const LightSetting& r, size_t base) {
  // Each field is read at base plus the light_byte offset used for the main record.
  ZoneSetting z;
  z.mode = r[base + lb::kMode];
  z.brightness = light::BrightnessOf(r[base + lb::kBrightness]);
  z.speed = r[base + lb::kSpeed];
  z.direction = r[base + lb::kDirection];
  z.multiColour = r[base + lb::kMultiColour];
  z.colour = {r[base + lb::kRed], r[base + lb::kGreen], r[base + lb::kBlue]};
  return z;
}

uint32_t ZoneThreshold(uint8_t mode, uint8_t speed) {
  static constexpr std::array<uint8_t, 5> kSteps = {6, 5, 4, 3, 2};
  // Only wave, breathe and travel get a tick threshold; flash, static and off return 0.
  return mode <= kZoneTravel ? kSteps[light::LevelIndex(speed)] : 0;
}

uint32_t ZoneFlashWaitMs(const ZoneSetting& z, const ZoneState& st, uint32_t nowMs) {
  // Speed level 0 gives 28 × 100 = 2800 ms. The unsigned subtraction still gives the elapsed time
  // after nowMs wraps. With lastToggle 1000, nowMs 2500 and level 2 (1800 ms), the wait is 300.
  const uint32_t period = kZoneFlashUnits[light::LevelIndex(z.speed)] * kZoneFlashUnitMs;
  const uint32_t since = nowMs - st.lastToggle;
  return since >= period ? 0 : period - since;
}

void StepZone(const ZoneSetting& z, int count, bool forward, ZoneState& st, uint32_t nowMs, ZoneValues& out) {
  const size_t n = static_cast<size_t>(std::clamp(count, 0, kZoneALeds));
  // LEDs from n up to kZoneALeds stay 0.
  out.fill(0);
  switch (z.mode) {
    case kZoneWave: {
      const bool wide = n == kZoneALeds;
      // The full-length zone and multicolour use a 128-place cycle, otherwise 48. The wave's
      // direction comes from forward, not z.direction.
      const uint32_t cycle = z.multiColour != 0 || wide ? 128 : 48;
      st.p = light::Advance(forward ? 1 : 0, cycle, st.p);
      for (size_t i = 0; i < n; ++i) {
        if (z.multiColour != 0) {
          out[i] = PackLed(ZoneWheel(st.p + 1 + 8 * i), z.brightness);
        } else {
          // The 15-LED zone steps over 128 places; places past the curve's 96 repeat it.
          const size_t k = (st.p + 1 + 5 * i) % cycle % light::kWaveLength;
          out[i] = PackLed(z.colour, Fraction(z.brightness, light::kWaveCurve[k]));
        }
      }
      return;
    }
    case kZoneBreathe: {
      st.p = light::Advance(z.direction, light::kBreathLength, st.p);
      const uint8_t level = Fraction(z.brightness, light::BreathAt(static_cast<uint8_t>((st.p + 1) % 128)));
      for (size_t i = 0; i < n; ++i) out[i] = PackLed(ZoneColourOf(z, i), level);
      return;
    }
    case kZoneTravel: {
      for (size_t i = 0; i < n; ++i) {
        FadeCell(st.cells[i]);
        out[i] = PackLed(ZoneColourOf(z, i), Fraction(z.brightness, st.cells[i]));
      }
      if (n == 0) return;
      // The zone is drawn before the cursor moves, so the cell set to 254 shows on the next step.
      const int next = st.cursor + st.direction;
      if (next < 0 || next >= static_cast<int>(n)) {
        st.direction = static_cast<int8_t>(-st.direction);  // the end place is taken twice
      } else {
        st.cursor = static_cast<uint8_t>(next);
      }
      st.cells[st.cursor] = 254;
      return;
    }
    case kZoneFlash:
      // The comma keeps the toggle and the timestamp together under the if; LEDs are drawn only
      // while on.
      if (ZoneFlashWaitMs(z, st, nowMs) == 0) st.on = !st.on, st.lastToggle = nowMs;
      for (size_t i = 0; i < n && st.on; ++i) out[i] = PackLed(ZoneColourOf(z, i), z.brightness);
      return;
    case kZoneStatic:
      for (size_t i = 0; i < n; ++i) {
        out[i] = PackLed(z.multiColour != 0 ? ZoneWheel(4 * i + 5) : z.colour, z.brightness);
      }
      return;
    default:
      return;
  }
}

}  // namespace whz::kb_preview
