#pragma once
// Image strings of the skins ("file='power/powered.svg' source='0,0,32,32' corner='4,4,4,4'",
// or a bare path) and their drawing. "corner" keeps that many pixels at each edge unstretched
// (a 9-slice frame). Files are relative to the skin folder unless absolute; SVG files
// are rendered at the size they are drawn at, bitmaps are cached by path.

#include <QColor>
#include <QImage>
#include <QMargins>
#include <QRect>
#include <string>

class QPainter;

namespace whz {

struct ImageSpec {
  std::string file;  // as written
  QRect source;      // part of the image to draw; null rect: all of it
  QRect dest;        // place inside the control; null rect: the whole control
  QMargins corner;   // left, top, right, bottom edges kept unstretched
  int fade = 255;    // opacity 0..255
  bool valid = false;
};

// Parses an image string; valid is false when it names no file.
ImageSpec ParseImageString(const std::string& text);
// Builds "file='<path>' source='l,t,r,b'" (source only when not null).
std::string MakeImageString(const std::string& file, const QRect& source = QRect());

// Size of the image named by path (resolved against the skin folder); empty when unreadable.
QSize ImageFileSize(const std::string& path);
// Draws an image string into rect; false when its file cannot be read.
bool DrawImageString(QPainter& painter, const QRect& rect, const std::string& image);
// Draws it tinted: the image's alpha filled with colour, at level/255 opacity. Tinted images
// are cached per file, size, colour and level.
bool DrawTintedImage(QPainter& painter, const QRect& rect, const std::string& image,
                     QRgb colour, int level);
// The image as drawn into a rect of that size (scaled, source applied); null when unreadable.
QImage RenderImage(const std::string& image, const QSize& size);
// Forgets every cached image (after a skin or zoom change).
void ClearImageCache();

}  // namespace whz
