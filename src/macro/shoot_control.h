#pragma once
// CShootControlUI: the Recoil page of the mouse ("ShootControlItem"). Four patterns (guns) of
// thirty bullets, kept in the user's "ShootData_<g>.Shoot" files and seeded from the factory
// copies; one bullet is edited at a time (x and y distance with their directions, and the delay
// after it), and a picture per gun shows the path of its shots. The mouse downloads the files
// ("shootdate_save_btn").
//
// Threads: UI thread only.

#include <string>

#include <json/value.h>

#include "ui/containers.h"

namespace whz {

class CShootControlUI : public CHorizontalLayoutUI {
 public:
  static constexpr const char* kClassName = "ShootControl";
  static constexpr int kGuns = 4;
  static constexpr int kBullets = 30;

  explicit CShootControlUI(QWidget* parent = nullptr);
  std::string GetClass() const override { return kClassName; }
  void* GetInterface(const std::string& name) override;

  void SetShootFolder(const std::string& folder) { shootFolder_ = folder; }
  void SetShootFactoryFolder(const std::string& folder) { factoryFolder_ = folder; }
  // Finds the controls and seeds every missing or broken user pattern from its factory copy.
  void InitShootPanel();
  bool IsReady() const { return ready_; }

  // The gun (kept to 0..3) and bullet (kept to 0..29) shown; both show the bullet again.
  void SelectGun(int gun);
  void SelectBullet(int bullet);
  void SelectPreviousBullet() { SelectBullet(currentBullet_ - 1); }
  void SelectNextBullet() { SelectBullet(currentBullet_ + 1); }
  int CurrentGun() const { return currentGun_; }
  int CurrentBullet() const { return currentBullet_; }
  // Shows the stored values of the current bullet.
  void ShowBullet();
  // The direction checks' texts follow their state (nothing is stored).
  void ShowDirections();
  // Stores the edits and directions as bullet b of gun g.
  void SaveBullet(int gun, int bullet);
  // The factory pattern over the user's one.
  void ResetGun(int gun);
  // The pattern file at path replaces the current gun's when it is a valid pattern; false
  // (nothing changed) otherwise.
  bool ImportGun(const std::string& path);
  bool ExportGun(const std::string& path);

  std::string PatternPath(int gun) const;

 private:
  Json::Value ReadPattern(int gun) const;
  void ShowPicture(int gun);
  void SelectOption(const char* prefix, int count, int index);
  bool IsChecked(const char* name) const;
  int EditValue(const char* name) const;

  std::string shootFolder_;
  std::string factoryFolder_;
  int currentGun_ = 0;
  int currentBullet_ = -1;
  bool ready_ = false;
};

// The page's shoot panel; null when it has none.
CShootControlUI* ShootPanelOf(CContainerUI& page);

void RegisterShootControl();

}  // namespace whz
