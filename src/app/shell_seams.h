#pragma once
// Stand-ins for the shell pieces that are not in this tree yet (languages, screen rules).

#include <QGuiApplication>
#include <QScreen>
#include <cmath>
#include <string>

#include "ui/paint_manager.h"
#include "ui/resource_manager.h"

namespace whz {

struct ScreenSize {
  int width = 0;
  int height = 0;
};

inline ScreenSize PrimaryScreenSize() {
  const QScreen* s = QGuiApplication::primaryScreen();
  if (s == nullptr) return {};
  const double r = s->devicePixelRatio();
  return {static_cast<int>(std::lround(s->geometry().width() * r)),
          static_cast<int>(std::lround(s->geometry().height() * r))};
}

inline int FitDpi(int width, int height) { return width > 1500 && height > 960 ? 144 : 96; }

inline void ApplyStartLanguage(CPaintManagerUI&) {}

}  // namespace whz
