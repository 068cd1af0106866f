#pragma once
// CLightControlUI: the lighting panel of a device page ("LightControlItem"). It shows one
// light record (LightSetting) that the device owns: the mode list, brightness and speed, the
// colour (palette, swatch, preset buttons, R/G/B edits), multicolour, the direction pair and
// the same-mode button, and enables the parameter groups each mode uses (light_mode_table.h).
// It holds no lighting state of its own; the main window's lighting handlers edit the record.
//
// The keyboard's page has three copies of the controls: tab 0 the plain names (main light),
// tab 1 the names prefixed "LightTab1_" (logo), tab 2 "LightTab2_" (strip). Every operation
// takes the tab; a control a skin lacks is skipped and its getter returns a neutral value
// (mode -1, slider 0, colour 0xFF000000, empty text, unselected).
//
// Threads: UI thread only.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "profile/records.h"
#include "ui/containers.h"

namespace whz {

class CComboUI;
class CSliderUI;
class CEditUI;
class COptionUI;
class CColorPaletteUI;

class CLightControlUI : public CHorizontalLayoutUI {
 public:
  static constexpr const char* kClassName = "LightControl";
  static constexpr int kTabCount = 3;
  static constexpr uint32_t kNeutralColour = 0xFF000000u;

  explicit CLightControlUI(QWidget* parent = nullptr);
  std::string GetClass() const override { return kClassName; }
  void* GetInterface(const std::string& name) override;

  // The name of a control of tab (the tab's prefix + name).
  static std::string TabName(int tab, const std::string& name);

  void SetLayoutKind(int kind) { layoutKind_ = kind; }
  int GetLayoutKind() const { return layoutKind_; }

  // Fills the mode combo: one item per name (a language key), hidden where its flag is false
  // (a missing flag counts as visible); hidden items keep their index, so index = mode. Sets the
  // slider maxima.
  void InitModeList(const std::vector<std::string>& names, const std::vector<bool>& visible,
                    int maxBrightness, int maxSpeed, int tab = 0);
  int GetModeCount(int tab = 0);
  // Shows the record: mode (with its layout), brightness, speed, R/G/B, palette and swatch,
  // multicolour, direction, and on the logo tab the logo RGB check. Sets every control
  // silently: showing a record never edits one.
  void ShowLightSetting(const LightSetting& record, int tab = 0);
  // Applies the mode table of the layout kind to tab's controls.
  void UpdateModeLayout(int mode, int tab = 0);
  // Whether more than one device is connected (the same-mode button may show); re-lays tab 0.
  void SetSyncAvailable(bool available);
  bool IsSyncAvailable() const { return syncAvailable_; }

  // --- Accessors (per tab)
  int GetMode(int tab = 0);
  // Selects mode silently and re-lays the panel.
  void SelectMode(int mode, int tab = 0);
  int GetBrightness(int tab = 0);
  void SetBrightness(int value, int tab = 0);
  int GetSpeed(int tab = 0);
  void SetSpeed(int value, int tab = 0);
  // Channel 0 red, 1 green, 2 blue.
  std::string GetColourText(int channel, int tab = 0);
  void SetColourText(int channel, const std::string& text, int tab = 0);
  void ShowColourTexts(uint8_t red, uint8_t green, uint8_t blue, int tab = 0);
  uint32_t GetPaletteColour(int tab = 0);
  void SetPaletteColour(uint32_t argb, int tab = 0);
  void SetSwatchColour(uint32_t argb, int tab = 0);
  bool GetMultiColour(int tab = 0);
  void SetMultiColour(bool on, int tab = 0);
  // 1: "deng_FXL_check" selected, 0: "deng_FXR_check".
  void SetDirection(int direction, int tab = 0);
  int GetCustomGroup();
  void SetCustomGroup(int group);
  int GetZoneMode();
  void SetZoneMode(int index);
  bool GetLogoRgb();
  void SetLogoRgb(bool on);
  // The background colour of "color_option_" n; 0 when the skin has no such button.
  uint32_t GetPresetColour(int n, int tab = 0);
  // The same-mode button shows only while sync is available and flag is set.
  void ShowSameModeButton(bool flag, int tab = 0);

  // The control name + tab's prefix; null when the skin lacks it. Looked up once, then kept.
  CControlUI* Control(const std::string& name, int tab = 0);

 private:
  template <class T>
  T* Typed(const std::string& name, const char* iface, int tab);
  CComboUI* ModeCombo(int tab);

  int layoutKind_ = 0;
  bool syncAvailable_ = false;
  std::array<std::map<std::string, CControlUI*>, kTabCount> found_;
};

// ARGB of a colour: 0xFF000000 | r << 16 | g << 8 | b.
constexpr uint32_t ArgbOf(uint8_t r, uint8_t g, uint8_t b) {
  return 0xFF000000u | uint32_t{r} << 16 | uint32_t{g} << 8 | b;
}

// The value of an R/G/B edit's text: its leading decimal number, saturated and clamped to
// 0..255 (no number: 0). *normalised gets the text the edit should show after leaving it
// ("" when the text may stay as typed).
uint8_t ParseColourText(const std::string& text, std::string* normalised);

// Registers "LightControl" with the skin builder.
void RegisterLightControl();

}  // namespace whz
