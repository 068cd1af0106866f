#pragma once
// CShootPatternUI ("ShootPattern"): the picture of a recoil pattern. Each bullet moves the
// pointer by its distances, so the path of the shots is the running sum of the bullets; the
// view scales that path into its rectangle, starting at the top centre, and marks the bullet
// being edited.

#include <vector>

#include "profile/macro_files.h"
#include "ui/control.h"

namespace whz {

class CShootPatternUI : public UiWidget<QWidget> {
 public:
  static constexpr const char* kClassName = "ShootPattern";
  explicit CShootPatternUI(QWidget* parent = nullptr);
  std::string GetClass() const override { return kClassName; }
  void* GetInterface(const std::string& name) override;

  void SetBullets(const std::vector<ShootBullet>& bullets, int current);
  const std::vector<ShootBullet>& Bullets() const { return bullets_; }
  int Current() const { return current_; }

  // The points of the path in pattern units: the start, then one point after each bullet.
  static std::vector<QPointF> PathPoints(const std::vector<ShootBullet>& bullets);

 protected:
  void paintEvent(QPaintEvent* event) override;
  QSize sizeHint() const override { return {240, 240}; }

 private:
  std::vector<ShootBullet> bullets_;
  int current_ = -1;
};

}  // namespace whz
