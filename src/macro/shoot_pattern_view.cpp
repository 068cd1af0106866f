/*
 * Draws a recoil pattern: a dashed cross through the centre of the inset area, a polyline through
 * the running sum of the bullets' distances, and a dot after each bullet, the current one larger
 * and in its own colour. SetBullets stores the data and asks for a repaint only when something
 * changed; paintEvent rebuilds the points from the stored bullets on every paint.
 */
#include "macro/shoot_pattern_view.h"

#include <QPainterPath>
#include <algorithm>

#include "profile/text.h"

namespace whz {
namespace {

// Inset on every side; the largest dot reaches kCurrentRadius (6) past a point on the area's edge,
// which still falls inside the widget.
constexpr int kMargin = 18;
constexpr qreal kDotRadius = 3.0;
constexpr qreal kCurrentRadius = 6.0;
const QColor kGrid(0x3A, 0x3F, 0x48);
const QColor kPath(0x1F, 0x9C, 0xFF);
const QColor kDot(0xE6, 0xE9, 0xEE);
const QColor kCurrent(0xFF, 0x8A, 0x1F);

}  // namespace

CShootPatternUI::CShootPatternUI(QWidget* parent) : UiWidget(parent) {
  setMinimumSize(160, 160);
}

void* CShootPatternUI::GetInterface(const std::string& name) {
  return EqualsIgnoreCase(name, kClassName) ? this : CControlUI::GetInterface(name);
}

void CShootPatternUI::SetBullets(const std::vector<ShootBullet>& bullets, int current) {
  // Equal data asks for no repaint, so callers may push the same pattern on every refresh.
  if (bullets == bullets_ && current == current_) return;
  bullets_ = bullets;
  current_ = current;
  update();
}

// Yields one more point than bullets, and just the origin for none; bullets (2,5),(-1,4) give
// (0,0),(2,5),(1,9).
std::vector<QPointF> CShootPatternUI::PathPoints(const std::vector<ShootBullet>& bullets) {
  std::vector<QPointF> points{QPointF(0, 0)};
  QPointF at(0, 0);
  for (const ShootBullet& b : bullets) {
    at += QPointF(b.dx, b.dy);
    points.push_back(at);
  }
  return points;
}

void CShootPatternUI::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF area = QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
  p.setPen(QPen(kGrid, 1, Qt::DashLine));
  p.drawLine(QPointF(area.center().x(), area.top()), QPointF(area.center().x(), area.bottom()));
  p.drawLine(QPointF(area.left(), area.center().y()), QPointF(area.right(), area.center().y()));
  const std::vector<QPointF> points = PathPoints(bullets_);
  // One scale for both axes, so that the picture keeps the pattern's proportions; the start
  // sits at the top centre when the path runs down, as a recoil pattern does.
  qreal minX = 0, maxX = 0, minY = 0, maxY = 0;
  for (const QPointF& q : points) {
    minX = std::min(minX, q.x());
    maxX = std::max(maxX, q.x());
    minY = std::min(minY, q.y());
    maxY = std::max(maxY, q.y());
  }
  // The horizontal range is measured from the centre line, so the farther side sets it; the 1.0
  // floor avoids a division by zero for an empty or straight path. Example: x from -3 to 5, y from
  // 0 to 20, a 200x300 area: halfWidth 5, height 20, scale min(20, 15) = 15.
  const qreal halfWidth = std::max({-minX, maxX, 1.0});
  const qreal height = std::max(maxY - minY, 1.0);
  const qreal scale = std::min(area.width() / (2 * halfWidth), area.height() / height);
  const auto map = [&](const QPointF& q) {
    // The min values start at 0, so the origin always counts; with minY 0 it lands at the top
    // centre, while a path that climbs moves it down.
    return QPointF(area.center().x() + q.x() * scale, area.top() + (q.y() - minY) * scale);
  };
  QPainterPath path(map(points.front()));
  for (size_t i = 1; i < points.size(); ++i) path.lineTo(map(points[i]));
  p.setPen(QPen(kPath, 2));
  p.drawPath(path);
  p.setPen(Qt::NoPen);
  // Point i lies after bullet i-1, so it is compared with current_; the start point gets no dot
  // and current_ -1 enlarges none.
  for (size_t i = 1; i < points.size(); ++i) {
    const bool current = static_cast<int>(i) - 1 == current_;
    p.setBrush(current ? kCurrent : kDot);
    p.drawEllipse(map(points[i]), current ? kCurrentRadius : kDotRadius, current ? kCurrentRadius : kDotRadius);
  }
}

}  // namespace whz
