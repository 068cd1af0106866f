/*
 * Turns skin image strings into drawn pixels through two process-wide caches: loaded sources by
 * file name as written, and rendered images keyed by image string, pixel size and optional tint. A
 * draw parses the string, Place finds the zoomed destination and its size in device pixels,
 * RenderCached renders once at that pixel size, and the painter draws the result into the logical
 * rectangle. Sliced images render the source piece at its natural size and let qDrawBorderPixmap
 * stretch only the middle. Because sources are keyed by unresolved name, a change of skin folder
 * needs ClearImageCache.
 */
#include "ui/image.h"

#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>
#include <qdrawutil.h>
#include <list>
#include <map>
#include <memory>
#include <cctype>

#include "ui/control.h"
#include "ui/paint_manager.h"
#include "ui/resource_manager.h"

namespace whz {

namespace {

// Loaded sources: bitmaps as images, SVG files as renderers.
struct Source {
  QImage bitmap;
  std::shared_ptr<QSvgRenderer> svg;
  bool Valid() const { return !bitmap.isNull() || (svg && svg->isValid()); }
  QSize Size() const { return svg ? svg->defaultSize() : bitmap.size(); }
};

std::map<std::string, Source>& Sources() {
  static std::map<std::string, Source> sources;
  return sources;
}

// Rendered images by (image string, size, tint); bounded, least recently used dropped first.
struct RenderCache {
  // When full, Put first drops the key at the back of order, the one least recently found or put.
  static constexpr size_t kCapacity = 512;
  std::list<QString> order;
  QHash<QString, std::pair<QImage, std::list<QString>::iterator>> images;

  const QImage* Find(const QString& key) {
    auto it = images.find(key);
    if (it == images.end()) return nullptr;
    // splice moves the key's node to the front without invalidating the iterator stored in the
    // hash.
    order.splice(order.begin(), order, it->second);
    return &it->first;
  }
  const QImage* Put(const QString& key, QImage image) {
    if (images.size() >= static_cast<qsizetype>(kCapacity)) {
      images.remove(order.back());
      order.pop_back();
    }
    order.push_front(key);
    return &images.insert(key, {std::move(image), order.begin()}).value().first;
  }
  void Clear() {
    images.clear();
    order.clear();
  }
};

RenderCache& Rendered() {
  static RenderCache cache;
  return cache;
}

const Source& LoadSource(const std::string& file) {
  auto& sources = Sources();
  auto it = sources.find(file);
  if (it != sources.end()) return it->second;
  Source source;
  const QString path = QString::fromStdString(CResourceManager::GetInstance().ResolvePath(file));
  // The suffix test ignores case, so "ICON.SVG" also gets a renderer rather than a bitmap.
  if (QFileInfo(path).suffix().compare("svg", Qt::CaseInsensitive) == 0) {
    source.svg = std::make_shared<QSvgRenderer>(path);
  } else {
    source.bitmap.load(path);
  }
  // A failed load is stored too, as an invalid entry, so a missing file is not read again until
  // ClearImageCache.
  return sources.emplace(file, std::move(source)).first->second;
}

QImage Render(const ImageSpec& spec, const QSize& size);

// A 9-slice drawing: the source at its own size, its edges kept, its middle stretched.
QImage RenderSliced(const ImageSpec& spec, const QSize& size) {
  ImageSpec whole = spec;
  whole.corner = QMargins();
  // Natural size is the source rectangle's size, or the whole file's. A 32x32 piece with corner
  // '4,4,4,4' drawn into 100x40 keeps 4-pixel edges and stretches the 24x24 middle.
  const QSize natural = spec.source.isNull() ? LoadSource(spec.file).Size() : spec.source.size();
  // Corner is cleared so that this Render call draws the piece plainly instead of slicing again.
  const QImage piece = Render(whole, natural);
  if (piece.isNull()) return {};
  QImage out(size, QImage::Format_ARGB32_Premultiplied);
  out.fill(Qt::transparent);
  QPainter p(&out);
  qDrawBorderPixmap(&p, out.rect(), spec.corner, QPixmap::fromImage(piece));
  return out;
}

QImage Render(const ImageSpec& spec, const QSize& size) {
  const Source& source = LoadSource(spec.file);
  if (!source.Valid() || size.isEmpty()) return {};
  if (!spec.corner.isNull()) return RenderSliced(spec, size);
  QImage out(size, QImage::Format_ARGB32_Premultiplied);
  out.fill(Qt::transparent);
  QPainter p(&out);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  if (source.svg) {
    // The renderer is shared by every spec of the file, so the view box is set to the source part
    // and restored to the whole image after rendering.
    const QRectF view = spec.source.isNull() ? QRectF(QPointF(0, 0), source.Size()) : QRectF(spec.source);
    source.svg->setViewBox(view);
    source.svg->render(&p, QRectF(QPointF(0, 0), size));
    source.svg->setViewBox(QRectF(QPointF(0, 0), source.Size()));
  } else {
    const QRect from = spec.source.isNull() ? source.bitmap.rect() : spec.source;
    p.drawImage(QRect(QPoint(0, 0), size), source.bitmap, from);
  }
  return out;
}

// The dest rectangle is in base units: a zoomed window places and sizes it zoomed.
QRect DestRect(const ImageSpec& spec, const QRect& rect, const QPainter& painter) {
  // A null dest means the image fills the whole rect.
  if (spec.dest.isNull()) return rect;
  const auto* widget = dynamic_cast<const QWidget*>(painter.device());
  const CPaintManagerUI* pm = widget != nullptr ? CPaintManagerUI::FromWidget(widget) : nullptr;
  const double zoom = pm != nullptr ? pm->GetScale() : 1.0;
  const QRect d = spec.dest;
  // Example: dest '2,2,18,18' parses to a 16x16 rect at (2,2); at zoom 1.5 that becomes 24x24 at
  // (3,3), then it is offset by rect's top-left corner.
  const QRect zoomed(QPoint(qRound(d.left() * zoom), qRound(d.top() * zoom)),
                     QSize(qRound(d.width() * zoom), qRound(d.height() * zoom)));
  return zoomed.translated(rect.topLeft());
}

QString SizeKey(const std::string& image, const QSize& size) {
  // The key uses the string as written, so two spellings of the same image are cached separately,
  // e.g. "file='a.svg'|48x48".
  return QString::fromStdString(image) + QStringLiteral("|%1x%2").arg(size.width()).arg(size.height());
}

// The parsed image rendered at size, cached under key; null when unreadable.
QImage RenderCached(const ImageSpec& spec, const QString& key, const QSize& size) {
  if (const QImage* hit = Rendered().Find(key)) return *hit;
  QImage out = Render(spec, size);
  // Null results are not cached, so an unreadable file is rendered again on each draw.
  if (out.isNull()) return out;
  return *Rendered().Put(key, std::move(out));
}

// Where a parsed image goes inside rect, and that place's size in the device's pixels.
struct Placement {
  QRect dest;
  QSize pixels;
};

Placement Place(const ImageSpec& spec, const QRect& rect, const QPainter& painter) {
  const QRect dest = DestRect(spec, rect, painter);
  // On a device with ratio 2.0, a 24x24 destination renders at 48x48 pixels, which stays sharp
  // when drawn back into 24x24 logical units.
  const qreal ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
  return {dest, (QSizeF(dest.size()) * ratio).toSize()};
}

}  // namespace

namespace {

// Reads the next "key='value'" pair at pos; false at the end or at text that is not a pair.
bool NextPair(const std::string& text, size_t& pos, std::string& key, std::string& value) {
  // Keys are letters, digits and underscores. A value ends at the next single quote, so a value
  // cannot contain one.
  auto skipSpaces = [&] {
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
  };
  skipSpaces();
  const size_t keyStart = pos;
  while (pos < text.size() && (std::isalnum(static_cast<unsigned char>(text[pos])) || text[pos] == '_')) ++pos;
  if (pos == keyStart) return false;
  key.assign(text, keyStart, pos - keyStart);
  skipSpaces();
  if (pos >= text.size() || text[pos] != '=') return false;
  ++pos;
  skipSpaces();
  if (pos >= text.size() || text[pos] != '\'') return false;
  const size_t end = text.find('\'', pos + 1);
  if (end == std::string::npos) return false;
  value.assign(text, pos + 1, end - pos - 1);
  pos = end + 1;
  return true;
}

}  // namespace

ImageSpec ParseImageString(const std::string& text) {
  ImageSpec spec;
  bool anyPair = false;
  size_t pos = 0;
  std::string key, value;
  while (NextPair(text, pos, key, value)) {
    anyPair = true;
    int v[4];
    if (key == "file") {
      spec.file = value;
    } else if (key == "source" && ParseInts(value, v, 4)) {
      // Right and bottom are exclusive in the string: '0,0,32,32' becomes a 32x32 rect from 0 to
      // 31, and MakeImageString adds 1 back so the two round-trip.
      spec.source = QRect(QPoint(v[0], v[1]), QPoint(v[2] - 1, v[3] - 1));
    } else if (key == "dest" && ParseInts(value, v, 4)) {
      spec.dest = QRect(QPoint(v[0], v[1]), QPoint(v[2] - 1, v[3] - 1));
    } else if (key == "corner" && ParseInts(value, v, 4)) {
      // Negative corner widths become 0.
      spec.corner = QMargins(std::max(v[0], 0), std::max(v[1], 0), std::max(v[2], 0), std::max(v[3], 0));
    } else if (key == "fade" && ParseInts(value, v, 1)) {
      spec.fade = std::clamp(v[0], 0, 255);
    }
  }
  // Only a text with no parsable pair is a bare path. Once a pair has parsed, a malformed tail
  // just ends parsing: "file='a.png' junk" keeps file a.png. Unknown keys and values that fail
  // ParseInts are ignored.
  if (!anyPair) spec.file = text;
  spec.valid = !spec.file.empty();
  return spec;
}

std::string MakeImageString(const std::string& file, const QRect& source) {
  std::string out = "file='" + file + "'";
  if (!source.isNull()) {
    out += " source='" + std::to_string(source.left()) + "," + std::to_string(source.top()) + "," +
           std::to_string(source.right() + 1) + "," + std::to_string(source.bottom() + 1) + "'";
  }
  return out;
}

QSize ImageFileSize(const std::string& path) {
  const Source& source = LoadSource(path);
  return source.Valid() ? source.Size() : QSize();
}

QImage RenderImage(const std::string& image, const QSize& size) {
  const ImageSpec spec = ParseImageString(image);
  if (!spec.valid) return {};
  return RenderCached(spec, SizeKey(image, size), size);
}

bool DrawImageString(QPainter& painter, const QRect& rect, const std::string& image) {
  const ImageSpec spec = ParseImageString(image);
  if (!spec.valid) return false;
  const Placement at = Place(spec, rect, painter);
  const QImage img = RenderCached(spec, SizeKey(image, at.pixels), at.pixels);
  if (img.isNull()) return false;
  const qreal opacity = painter.opacity();
  // Fade scales the painter's current opacity rather than replacing it; the old opacity is
  // restored after drawing.
  if (spec.fade < 255) painter.setOpacity(opacity * spec.fade / 255.0);
  painter.drawImage(at.dest, img);
  painter.setOpacity(opacity);
  return true;
}

bool DrawTintedImage(QPainter& painter, const QRect& rect, const std::string& image, QRgb colour,
                     int level) {
  const ImageSpec spec = ParseImageString(image);
  if (!spec.valid) return false;
  const Placement at = Place(spec, rect, painter);
  level = std::clamp(level, 0, 255);
  const QString key = SizeKey(image, at.pixels);
  const QString tintKey =
      key + QStringLiteral("|tint %1 %2").arg(colour & 0xFFFFFF, 6, 16, QChar('0')).arg(level);
  const QImage* tinted = Rendered().Find(tintKey);
  if (tinted == nullptr) {
    // Painting on this QImage detaches it, so the untinted render in the cache stays as it was.
    QImage base = RenderCached(spec, key, at.pixels);
    if (base.isNull()) return false;
    QPainter p(&base);
    // SourceIn keeps the image's alpha and replaces its colour with the fill, whose alpha is
    // level.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(base.rect(), QColor::fromRgb(qRed(colour), qGreen(colour), qBlue(colour), level));
    p.end();
    tinted = Rendered().Put(tintKey, std::move(base));
  }
  painter.drawImage(at.dest, *tinted);
  return true;
}

void ClearImageCache() {
  // Both caches go, so files are loaded again from the current skin folder and every size is
  // rendered afresh.
  Sources().clear();
  Rendered().Clear();
}

}  // namespace whz
