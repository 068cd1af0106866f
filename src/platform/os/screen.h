#pragma once
// Screen size and the window DPI rules.

namespace whz {

struct ScreenPixels {
  int width = 0;
  int height = 0;
};

// The primary screen in device pixels (logical size times the device pixel ratio), as the
// mouse's settings block expects it; {0, 0} without a screen or a Qt application.
ScreenPixels PrimaryScreenPixels();

// The DPI a window is fitted at on a monitor of that size: 144 when it is wider than 1500 and
// taller than 960 pixels, else 96.
int FitDpiForMonitor(int width, int height);

// True for the DPI values windows accept: 48, 72, 96, 120, 144, 168, 192.
bool IsAcceptedDpi(int dpi);
// dpi when accepted, else 96.
int AcceptedDpiOr96(int dpi);

}  // namespace whz
