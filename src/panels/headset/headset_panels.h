#pragma once
// The headset's audio panels: CVoice6533ControlUI ("Voice6533ControlItem", the Sound page:
// equaliser presets, band sliders, custom equalisers, microphone and monitor) and
// CMagicControlUI ("MagicControlItem", the voice changer). Thin views: the device owns the
// audio state (HeadsetAudio) and the main window's handlers run its operations; every setter
// here is silent. A control a skin lacks is skipped; its getter returns -1, "" or false.
//
// Threads: UI thread only.

#include <string>

#include "devices/headset/protocol/headset_audio.h"
#include "ui/containers.h"

namespace whz {

class CComboUI;
class COptionUI;
class CSliderUI;

class CVoice6533ControlUI : public CVerticalLayoutUI {
 public:
  static constexpr const char* kClassName = "Voice6533Control";
  explicit CVoice6533ControlUI(QWidget* parent = nullptr);
  std::string GetClass() const override { return kClassName; }
  void* GetInterface(const std::string& name) override;

  // Unselects options 1..13, then selects n (none outside 1..13).
  void ShowEqType(int n);
  int GetShownEqType() const { return shownEqType_; }
  void EnableCustomArea(bool enabled);
  void SetBandValue(int band, int value);
  int GetBandValue(int band);
  void ShowMicIn(bool on);
  void ShowMonitor(bool on);
  bool IsMicInShown();
  bool IsMonitorShown();
  void SetMicInLevel(int value);
  int GetMicInLevel();
  void SetMonitorLevel(int value);
  int GetMonitorLevel();
  std::string GetCustomName();
  void SetCustomName(const std::string& name);
  void AddCustomName(const std::string& name);
  int GetCustomSelection();
  void SelectCustom(int index);
  int GetCustomCount();
  void RemoveCustomAt(int index);
  void ClearCustomNames();
  std::string GetCustomNameAt(int index);

  // The whole state in the order the page shows it: microphone, monitor, EQ type, custom
  // names and selection, custom area, bands; what the desktop offers (a note when the
  // headset's endpoints are missing, the monitor row only where it works).
  void ShowAudio(const HeadsetAudioState& state, int customSelection);

 private:
  template <class T>
  T* Typed(const std::string& name, const char* iface);
  CComboUI* CustomCombo();
  int shownEqType_ = 0;
};

class CMagicControlUI : public CVerticalLayoutUI {
 public:
  static constexpr const char* kClassName = "MagicControl";
  explicit CMagicControlUI(QWidget* parent = nullptr);
  std::string GetClass() const override { return kClassName; }
  void* GetInterface(const std::string& name) override;

  // Sets "magic_enable_option" and enables "magic_option_layout" as on.
  void ShowVoiceChanger(bool on);
  bool IsVoiceChangerOn();
  // Unselects options 1..4, selects n (none outside 1..4).
  void ShowVoiceType(int n);
  int GetShownVoiceType() const { return shownType_; }
  void ShowAudio(const HeadsetAudioState& state);

 private:
  int shownType_ = 0;
};

// The panels' classes for the skins.
void RegisterHeadsetPanels();

}  // namespace whz
