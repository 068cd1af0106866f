#pragma once
// The showcase window: every control class of the toolkit and of the program in one skin
// (tests/ui/skins/showcase.ui, written by make_showcase.py), styled by the program's own style
// sheet. Shared by the screenshot test, the end-to-end test and the benchmarks.

#include <QColor>
#include <string>
#include <vector>

#include "controls/custom_controls.h"
#include "ui/resource_manager.h"
#include "ui/window.h"

namespace whz::test {

inline const std::string kProgramSkin = WHZ04_SOURCE_DIR "/resources/skin";
inline const std::string kShowcaseSkin = WHZ04_SOURCE_DIR "/tests/ui/skins/showcase.ui";

// Points the toolkit at the program's skin folder (which loads its style sheet) and registers
// the program's control classes.
inline void UseProgramSkin() {
  CResourceManager::GetInstance().SetSkinFolder(kProgramSkin);
  RegisterCustomControls();
}

class ShowcaseWindow : public WindowImplBase {
 public:
  std::vector<std::string> notes;  // "type:sender"
  std::string GetSkinFile() override { return kShowcaseSkin; }
  // Texts that code gives at run time in the program.
  void InitWindow() override {
    const char* rows[][3] = {{"Shift", "↓ down", "40"}, {"F", "↓ down", "25"}, {"F", "↑ up", "60"}, {"Shift", "↑ up", "0"}};
    for (int i = 0; i < 4; ++i) {
      auto* row = dynamic_cast<CComboEditContainerElementUI*>(m_pm.FindControl("combo_edit_" + std::to_string(i)));
      if (row == nullptr || row->GetDelayEdit() == nullptr) continue;
      row->GetText1()->SetText(rows[i][0]);
      row->GetText2()->SetText(rows[i][1]);
      row->GetDelayEdit()->SetText(rows[i][2]);
    }
    for (const char* ring : {"ring_progress", "ring_full"}) {
      if (CControlUI* c = m_pm.FindControl(ring)) c->SetText("%p%");
    }
    if (CControlUI* c = m_pm.FindControl("text_progress")) c->SetText("Downloading %p%");
  }
  void Notify(TNotifyUI& msg) override {
    notes.push_back(msg.sType + ":" + (msg.pSender != nullptr ? msg.pSender->GetName() : ""));
  }
  // The key buttons of the picture, in skin order.
  std::vector<CDeviceKeyButtonUI*> Keys() {
    std::vector<CDeviceKeyButtonUI*> keys;
    for (CControlUI* c : m_pm.AllControls()) {
      if (auto* key = dynamic_cast<CDeviceKeyButtonUI*>(c)) keys.push_back(key);
    }
    return keys;
  }
  // Lights every key with a colour of a wave that moves with phase.
  void LightKeys(int phase) {
    const auto keys = Keys();
    for (size_t i = 0; i < keys.size(); ++i) {
      const QColor c = QColor::fromHsv(static_cast<int>((i * 7 + static_cast<size_t>(phase) * 11) % 360), 230, 255);
      keys[i]->SetLight(c.rgb() & 0xFFFFFF, 255, true);
    }
  }
};

}  // namespace whz::test
