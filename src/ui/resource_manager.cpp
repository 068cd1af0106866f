#include "ui/resource_manager.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>
#include <QXmlStreamReader>

#include "common/log.h"
#include "ui/control.h"

namespace whz {

CResourceManager& CResourceManager::GetInstance() {
  static CResourceManager instance;
  return instance;
}

void CResourceManager::SetSkinFolder(const std::string& folder) { skinFolder_ = folder; }

std::string CResourceManager::ResolvePath(const std::string& path) const {
  QString p = QString::fromStdString(path);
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
  std::map<std::string, std::string> index;
  while (!xml.atEnd()) {
    xml.readNext();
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
  return it == index_.end() ? std::string() : it->second;
}

std::string CResourceManager::FindSkinUiFile(const std::string& skinName) const {
  std::string name = GetSkinFile(skinName);
  if (name.empty()) name = skinName;
  QString path = QString::fromStdString(ResolvePath(name));
  const QFileInfo info(path);
  if (info.suffix().compare("ui", Qt::CaseInsensitive) != 0)
    path = info.dir().filePath(info.completeBaseName() + ".ui");
  return QFileInfo::exists(path) ? path.toStdString() : std::string();
}

bool CResourceManager::LoadLanguage(const std::string& path) {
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
      texts[key] = xml.readElementText().toStdString();
    }
  }
  if (xml.hasError()) {
    DebugLog("language file %s: %s", path.c_str(), xml.errorString().toUtf8().constData());
    return false;
  }
  texts_ = std::move(texts);
  languageFile_ = path;
  ReloadTexts();
  return true;
}

std::string CResourceManager::Translate(const std::string& key) const {
  auto it = texts_.find(key);
  return it == texts_.end() ? key : it->second;
}

void CResourceManager::ReloadTexts() const {
  if (QApplication::instance() == nullptr) return;
  for (QWidget* w : QApplication::allWidgets()) {
    if (CControlUI* c = CControlUI::FromWidget(w)) c->ReloadText();
  }
}

void CResourceManager::Clear() {
  texts_.clear();
  index_.clear();
  languageFile_.clear();
}

}  // namespace whz
