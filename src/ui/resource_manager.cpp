/*
 * Holds one process-wide set of skin resources: the skin folder, a style sheet, a map from skin
 * names to files, and a map from language keys to texts. Relative names are resolved against the
 * skin folder, so SetSkinFolder should come before the loads that depend on it. A loaded sheet
 * gets absolute url() paths and is pushed to the application and to each top-level window's paint
 * manager. StyleSheetFor rescales px lengths for a zoom. Index and language loads replace their
 * map only when the whole file parses. A successful language load makes every control re-read its
 * text.
 */
#include "ui/resource_manager.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <cmath>

#include "common/log.h"
#include "ui/control.h"
#include "ui/paint_manager.h"

namespace whz {

// Function-local static, built on first call; the constructor is private, so this is the only
// instance.
CResourceManager& CResourceManager::GetInstance() {
  static CResourceManager instance;
  return instance;
}

void CResourceManager::SetSkinFolder(const std::string& folder) {
  skinFolder_ = folder;
  // The sheet is looked for in the new folder; if it exists but cannot be read, LoadStyleSheet
  // fails and the previous sheet stays in effect.
  if (QFileInfo::exists(QString::fromStdString(ResolvePath(kStyleSheetFile)))) {
    LoadStyleSheet(kStyleSheetFile);
  } else if (!styleSheet_.empty()) {
    styleSheet_.clear();
    // The application's sheet is only touched when a sheet was in effect before.
    ApplyStyleSheet();
  }
}

namespace {

// Relative url() paths of a style sheet are taken relative to its folder, not to the working
// directory as Qt would.
QString AbsoluteUrls(const QString& sheet, const QDir& base) {
  // Captures the path inside url(...) without optional quotes and spaces, e.g. url( 'img/a.png' )
  // captures img/a.png, which is rewritten as url("<sheet folder>/img/a.png").
  static const QRegularExpression kUrl(QStringLiteral(R"(url\(\s*['"]?([^'")]+?)['"]?\s*\))"));
  QString out;
  qsizetype done = 0;
  for (auto it = kUrl.globalMatch(sheet); it.hasNext();) {
    const auto match = it.next();
    const QString path = match.captured(1);
    // Copies the text between the previous match and this one unchanged.
    out += sheet.mid(done, match.capturedStart() - done);
    // Absolute paths and Qt resource paths (leading ':') are kept as written.
    const bool keep = QDir::isAbsolutePath(path) || path.startsWith(':');
    out += QStringLiteral("url(\"%1\")").arg(keep ? path : base.filePath(path));
    done = match.capturedEnd();
  }
  // With no match, done is 0 and the sheet comes back unchanged.
  return out + sheet.mid(done);
}

}  // namespace

bool CResourceManager::LoadStyleSheet(const std::string& fileName) {
  const QString path = QString::fromStdString(ResolvePath(fileName));
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    DebugLog("style sheet %s cannot be read", fileName.c_str());
    return false;
  }
  const QString sheet = QString::fromUtf8(file.readAll());
  // The base folder is the sheet file's own folder, which may differ from the skin folder when
  // fileName holds subfolders.
  styleSheet_ = AbsoluteUrls(sheet, QFileInfo(path).dir()).toStdString();
  ApplyStyleSheet();
  return true;
}

std::string CResourceManager::StyleSheetFor(double zoom) const {
  // An exact 1.0 returns the stored sheet without a regex pass.
  if (styleSheet_.empty() || zoom == 1.0) return styleSheet_;
  // Lengths outside url() paths: "12px", "1.5px".
  static const QRegularExpression kLength(QStringLiteral(R"((?<![\w./-])(\d+(?:\.\d+)?)px\b)"));
  const QString sheet = QString::fromStdString(styleSheet_);
  QString out;
  qsizetype done = 0;
  for (auto it = kLength.globalMatch(sheet); it.hasNext();) {
    const auto match = it.next();
    const double base = match.captured(1).toDouble();
    // lround rounds halves away from zero: 5px at zoom 1.5 gives 7.5, so 8px; 12px gives 18px.
    long scaled = std::lround(base * zoom);
    // Example: 1px at zoom 0.4 rounds to 0 and is raised to 1px; 0px stays 0px.
    if (base > 0 && scaled == 0) scaled = 1;  // a hairline stays visible
    out += sheet.mid(done, match.capturedStart() - done) + QString::number(scaled) + QStringLiteral("px");
    done = match.capturedEnd();
  }
  return (out + sheet.mid(done)).toStdString();
}

void CResourceManager::ApplyStyleSheet() const {
  // Without a QApplication (none, or only a QCoreApplication) nothing is applied, though
  // styleSheet_ is already stored.
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (app == nullptr) return;
  app->setStyleSheet(QString::fromStdString(styleSheet_));
  for (QWidget* top : QApplication::topLevelWidgets()) {
    // Only top-level widgets that FromWidget maps to a paint manager are asked to re-apply.
    if (CPaintManagerUI* pm = CPaintManagerUI::FromWidget(top)) pm->ApplyStyleSheet();
  }
}

std::string CResourceManager::ResolvePath(const std::string& path) const {
  QString p = QString::fromStdString(path);
  // Backslashes become slashes first, so "img\\a.png" under folder "/skin" resolves to
  // "/skin/img/a.png"; with no folder set a relative path is returned as is.
  p.replace('\\', '/');
  if (QDir::isAbsolutePath(p) || skinFolder_.empty()) return p.toStdString();
  return QDir(QString::fromStdString(skinFolder_)).filePath(p).toStdString();
}

bool CResourceManager::LoadResourceIndex(const std::string& fileName) {
  QFile file(QString::fromStdString(ResolvePath(fileName)));
  if (!file.open(QIODevice::ReadOnly)) {
    DebugLog("skin index %s cannot be read", fileName.c_str());
    return false;
  }
  QXmlStreamReader xml(&file);
  // Filled locally so a parse error leaves index_ untouched.
  std::map<std::string, std::string> index;
  while (!xml.atEnd()) {
    xml.readNext();
    // Any File element counts, whatever its parent; a repeated name keeps the last path, and a
    // missing attribute gives "".
    if (xml.isStartElement() && xml.name() == QLatin1String("File")) {
      const auto attrs = xml.attributes();
      index[attrs.value("name").toString().toStdString()] =
          attrs.value("path").toString().toStdString();
    }
  }
  if (xml.hasError()) {
    DebugLog("skin index %s: %s", fileName.c_str(), xml.errorString().toUtf8().constData());
    return false;
  }
  index_ = std::move(index);
  return true;
}

std::string CResourceManager::GetSkinFile(const std::string& name) const {
  auto it = index_.find(name);
  // An unknown name and a name registered with an empty path both give "".
  return it == index_.end() ? std::string() : it->second;
}

std::string CResourceManager::FindSkinUiFile(const std::string& skinName) const {
  std::string name = GetSkinFile(skinName);
  // Without an index entry the name itself is taken as a path.
  if (name.empty()) name = skinName;
  QString path = QString::fromStdString(ResolvePath(name));
  const QFileInfo info(path);
  // Only the last suffix is replaced: "XML\\DeviceXml\\mousedevice.xml" becomes <skin
  // folder>/XML/DeviceXml/mousedevice.ui, and a name without a suffix gets ".ui" appended.
  if (info.suffix().compare("ui", Qt::CaseInsensitive) != 0)
    path = info.dir().filePath(info.completeBaseName() + ".ui");
  return QFileInfo::exists(path) ? path.toStdString() : std::string();
}

bool CResourceManager::LoadLanguage(const std::string& path) {
  // Unlike the other loads, this path is not resolved against the skin folder.
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) {
    DebugLog("language file %s cannot be read", path.c_str());
    return false;
  }
  QXmlStreamReader xml(&file);
  std::map<std::string, std::string> texts;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement() && xml.name() == QLatin1String("Text")) {
      const std::string key = xml.attributes().value("key").toString().toStdString();
      // readElementText consumes up to the closing tag; a Text without key is stored under "", and
      // a repeated key keeps the last text.
      texts[key] = xml.readElementText().toStdString();
    }
  }
  if (xml.hasError()) {
    DebugLog("language file %s: %s", path.c_str(), xml.errorString().toUtf8().constData());
    return false;
  }
  texts_ = std::move(texts);
  // Texts are replaced before the reload so each control reads the new language.
  ReloadTexts();
  return true;
}

std::string CResourceManager::Translate(const std::string& key) const {
  auto it = texts_.find(key);
  return it == texts_.end() ? key : it->second;
}

void CResourceManager::ReloadTexts() const {
  if (QApplication::instance() == nullptr) return;
  // Walks every widget, not just top-level ones, so controls in hidden windows are refreshed too.
  for (QWidget* w : QApplication::allWidgets()) {
    if (CControlUI* c = CControlUI::FromWidget(w)) c->ReloadText();
  }
}

// The skin folder and the style sheet are kept.
void CResourceManager::Clear() {
  texts_.clear();
  index_.clear();
}

}  // namespace whz
