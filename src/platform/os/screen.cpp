/*
 * Reads the primary screen size in device pixels and picks a window DPI from a fixed list; the
 * size rule and the list check are separate pure functions.
 */
#include "platform/os/screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <array>
#include <cmath>

namespace whz {
namespace {

constexpr std::array<int, 7> kAcceptedDpis = {48, 72, 96, 120, 144, 168, 192};
constexpr int kBaseDpi = 96;
constexpr int kLargeDpi = 144;
constexpr int kLargeMonitorWidth = 1500;
constexpr int kLargeMonitorHeight = 960;

}  // namespace

ScreenPixels PrimaryScreenPixels() {
  // Without a QGuiApplication, for example in a console or test run, there is no screen to ask, so
  // {0, 0} is returned.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return {};
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return {};
  const double ratio = screen->devicePixelRatio();
  const QSize size = screen->geometry().size();
  // For example, a 1280x720 logical screen at ratio 1.5 gives 1920x1080.
  return {static_cast<int>(std::lround(size.width() * ratio)), static_cast<int>(std::lround(size.height() * ratio))};
}

int FitDpiForMonitor(int width, int height) {
  // Both sides must exceed the limits: 1920x1080 gives 144, but 1500x1080 gives 96 because 1500 is
  // not above 1500.
  return width > kLargeMonitorWidth && height > kLargeMonitorHeight ? kLargeDpi : kBaseDpi;
}

bool IsAcceptedDpi(int dpi) {
  return std::find(kAcceptedDpis.begin(), kAcceptedDpis.end(), dpi) != kAcceptedDpis.end();
}

int AcceptedDpiOr96(int dpi) { return IsAcceptedDpi(dpi) ? dpi : kBaseDpi; }

}  // namespace whz
