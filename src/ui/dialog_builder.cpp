#include "ui/dialog_builder.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QPointer>
#include <QScrollArea>
#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QFileInfo>
#include <QMetaProperty>
#include <QUiLoader>
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "ui/basic_controls.h"
#include "ui/containers.h"
#include "ui/list_controls.h"
#include "ui/paint_manager.h"
#include "ui/resource_manager.h"

namespace whz {

namespace {

using Creator = std::function<CControlUI*(QWidget* parent)>;

// The toolkit's own classes by skin name. Controls are made with their final parent:
// re-parenting a widget later makes Qt match it against the style sheet once more.
const std::vector<std::pair<const char*, Creator>>& StandardClasses() {
  static const std::vector<std::pair<const char*, Creator>> table = {
      {"Control", MakeControl<CPlainControlUI>},
      {"Label", MakeControl<CLabelUI>},
      {"Text", MakeControl<CTextUI>},
      {"Button", MakeControl<CButtonUI>},
      {"Option", MakeControl<COptionUI>},
      {"CheckBox", MakeControl<CCheckBoxUI>},
      {"Progress", MakeControl<CProgressUI>},
      {"Slider", MakeControl<CSliderUI>},
      {"Edit", MakeControl<CEditUI>},
      {"RichEdit", MakeControl<CRichEditUI>},
      {"ColorPalette", MakeControl<CColorPaletteUI>},
      {"Container", MakeControl<CPlainContainerUI>},
      {"VerticalLayout", MakeControl<CVerticalLayoutUI>},
      {"HorizontalLayout", MakeControl<CHorizontalLayoutUI>},
      {"TabLayout", MakeControl<CTabLayoutUI>},
      {"List", MakeControl<CListUI>},
      {"ListLabelElement", MakeControl<CListLabelElementUI>},
      {"ListContainerElement", MakeControl<CListContainerElementUI>},
      {"Combo", MakeControl<CComboUI>},
      {"Menu", MakeControl<CVerticalLayoutUI>},
      {"MenuElement", MakeControl<CListLabelElementUI>},
      {"MenuSeparator", MakeControl<CPlainControlUI>},
  };
  return table;
}

struct Registry {
  std::mutex mutex;
  std::vector<std::pair<std::string, Creator>> creators;
};

Registry& Registered() {
  static Registry registry;
  return registry;
}

// "CButtonUI" -> "Button"; other names stay.
std::string BareName(const std::string& name) {
  if (name.size() > 3 && name[0] == 'C' && name.compare(name.size() - 2, 2, "UI") == 0)
    return name.substr(1, name.size() - 3);
  return name;
}

class SkinLoader : public QUiLoader {
 public:
  using QUiLoader::QUiLoader;
  std::vector<std::string> errors;

  void Begin(IDialogBuilderCallback* callback, const QString& path) {
    callback_ = callback;
    errors.clear();
    setWorkingDirectory(QFileInfo(path).dir());
  }

  QWidget* createWidget(const QString& className, QWidget* parent, const QString& name) override {
    const std::string cls = className.toStdString();
    CControlUI* control = callback_ != nullptr ? callback_->CreateControl(cls) : nullptr;
    if (control == nullptr) control = CDialogBuilder::CreateKnownControl(cls, parent);
    if (control == nullptr) {
      errors.push_back("unknown control class '" + cls + "' (" + name.toStdString() + ")");
      return nullptr;
    }
    QWidget* widget = control->GetWidget();
    if (parent != nullptr && widget->parentWidget() != parent) widget->setParent(parent);
    widget->setObjectName(name);
    return widget;
  }

 private:
  IDialogBuilderCallback* callback_ = nullptr;
};

// Qt's loader loads every Designer plugin found under the library paths when it is made; one of
// them brings in Qt Quick and Qml (megabytes of memory and milliseconds of start-up). Skins use
// only the toolkit's own classes, so loaders are made while the library paths are empty.
SkinLoader* NewLoader() {
  const QStringList paths = QCoreApplication::libraryPaths();
  QCoreApplication::setLibraryPaths({});
  auto* loader = new SkinLoader(QCoreApplication::instance());
  QCoreApplication::setLibraryPaths(paths);
  return loader;
}

// A loader keeps Qt's tables of classes and plugins, so loaders are reused. A control may
// build its own content skin while its skin loads: each build in progress holds its own
// loader, taken from the idle ones. The application owns them.
class LoaderLease {
 public:
  LoaderLease() {
    auto& idle = Idle();
    while (!idle.empty() && loader_ == nullptr) {
      loader_ = idle.back();
      idle.pop_back();
    }
    if (loader_ == nullptr) loader_ = NewLoader();
    if (QCoreApplication::instance() == nullptr) owned_.reset(loader_.data());
  }
  ~LoaderLease() {
    if (loader_ != nullptr && owned_ == nullptr) Idle().push_back(loader_);
  }
  LoaderLease(const LoaderLease&) = delete;
  LoaderLease& operator=(const LoaderLease&) = delete;
  SkinLoader* operator->() const { return loader_; }

 private:
  static std::vector<QPointer<SkinLoader>>& Idle() {
    static std::vector<QPointer<SkinLoader>> idle;
    return idle;
  }
  QPointer<SkinLoader> loader_;
  std::unique_ptr<SkinLoader> owned_;  // without an application nothing outlives the build
};

std::string PropertyText(const QVariant& value) {
  if (value.typeId() == QMetaType::Bool) return value.toBool() ? "true" : "false";
  return value.toString().toStdString();
}

// Attributes (Designer's dynamic properties) are loaded under kSkinAttributePrefix, so that
// names that a Qt class also has as a property ("font", "cursor", "width", "value") stay
// attributes.

QString PrefixAttributes(const QString& xml) {
  static const QRegularExpression kDynamic(QStringLiteral(R"re(<property name="([^"]+)" stdset="0">)re"));
  QString out = xml;
  return out.replace(kDynamic, QStringLiteral(R"re(<property name="%1\1" stdset="0">)re").arg(kSkinAttributePrefix));
}

QVariant Attribute(const QWidget* w, const char* name) {
  return w->property((QByteArray(kSkinAttributePrefix) + name).constData());
}

// Attributes that the builder handles itself rather than SetAttribute.
bool IsBuilderProperty(const QByteArray& name) {
  return name == "restext" || name == "skinfile" || name == "itemuserdata" || name == "itemrestext";
}

void FinishControl(CControlUI* control, IDialogBuilderCallback* callback, std::string* error) {
  QWidget* w = control->GetWidget();
  // Designer's own text and tooltip become the control's (keys when the text is a resource).
  // Only a writable text is the skin's (a progress bar computes its own).
  const int textIndex = w->metaObject()->indexOfProperty("text");
  const QMetaProperty textProperty = w->metaObject()->property(textIndex);
  const QString designerText =
      textIndex >= 0 && textProperty.isWritable() ? textProperty.read(w).toString() : QString();
  // The skin's sizes, read before attributes change them (a floating control sizes itself).
  const QSize designerMin = w->minimumSize();
  const QSize designerMax = w->maximumSize();
  const QVariant restext = Attribute(w, "restext");
  if (restext.isValid()) control->SetResourceText(restext.toBool());
  for (const QByteArray& property : w->dynamicPropertyNames()) {
    if (!property.startsWith(kSkinAttributePrefix)) continue;
    const QByteArray name = property.mid(static_cast<qsizetype>(std::strlen(kSkinAttributePrefix)));
    if (!IsBuilderProperty(name)) control->SetAttribute(name.toStdString(), PropertyText(w->property(property)));
  }
  if (!designerText.isEmpty() && control->GetText().empty()) control->SetText(designerText.toStdString());
  if (!w->toolTip().isEmpty() && control->GetToolTip().empty()) control->SetToolTip(w->toolTip().toStdString());
  const bool sized = !control->IsFloat();
  if (sized && control->GetFixedWidth() < 0 && designerMin.width() == designerMax.width())
    control->SetFixedWidth(designerMin.width());
  if (sized && control->GetFixedHeight() < 0 && designerMin.height() == designerMax.height())
    control->SetFixedHeight(designerMin.height());
  if (auto* combo = dynamic_cast<CComboUI*>(control)) {
    combo->AdoptSkinItems(Attribute(w, "itemuserdata").toString().toStdString(),
                          Attribute(w, "itemrestext").toBool());
  }
  if (auto* container = dynamic_cast<CContainerUI*>(control)) {
    if (dynamic_cast<CTabLayoutUI*>(control) == nullptr && dynamic_cast<CListUI*>(control) == nullptr &&
        dynamic_cast<CComboUI*>(control) == nullptr)
      container->EnsureLayout();
    const QString content = Attribute(w, "skinfile").toString();
    if (!content.isEmpty()) {
      CDialogBuilder nested;
      if (nested.Create(content.toStdString(), callback, control->GetManager(), container) == nullptr &&
          error != nullptr)
        *error = nested.GetLastError();
    }
  }
  if (auto* tab = dynamic_cast<CTabLayoutUI*>(control)) tab->SyncPages();
  if (auto* list = dynamic_cast<CListUI*>(control)) list->AdoptSkinRows();
}

}  // namespace

void CDialogBuilder::RegisterControl(const std::string& className, std::function<CControlUI*()> creator) {
  RegisterControl(className, [creator = std::move(creator)](QWidget* parent) {
    CControlUI* control = creator();
    if (control != nullptr && parent != nullptr) control->GetWidget()->setParent(parent);
    return control;
  });
}

void CDialogBuilder::RegisterControl(const std::string& className,
                                     std::function<CControlUI*(QWidget* parent)> creator) {
  Registry& r = Registered();
  std::lock_guard lock(r.mutex);
  for (auto& [name, make] : r.creators) {
    if (EqualsNoCase(name, className)) {
      make = std::move(creator);
      return;
    }
  }
  r.creators.emplace_back(className, std::move(creator));
}

CControlUI* CDialogBuilder::CreateKnownControl(const std::string& className) {
  return CreateKnownControl(className, nullptr);
}

CControlUI* CDialogBuilder::CreateKnownControl(const std::string& className, QWidget* parent) {
  Creator registered;
  {
    // Called outside the lock: a control may build its own content skin while it is made.
    Registry& r = Registered();
    std::lock_guard lock(r.mutex);
    for (const auto& [name, make] : r.creators) {
      if (EqualsNoCase(name, className) || EqualsNoCase(name, BareName(className))) {
        registered = make;
        break;
      }
    }
  }
  if (registered) return registered(parent);
  const std::string bare = BareName(className);
  for (const auto& [name, make] : StandardClasses()) {
    if (EqualsNoCase(name, bare)) return make(parent);
  }
  return nullptr;
}

namespace {

// Roots of skins built while an enclosing skin loads (a control's own content): their build
// finished them, so the enclosing build leaves them alone.
std::vector<std::vector<const QWidget*>>& BuildsInProgress() {
  static std::vector<std::vector<const QWidget*>> builds;
  return builds;
}

void CollectUnfinished(QWidget* parent, const std::vector<const QWidget*>& finished, std::vector<CControlUI*>& out) {
  for (QObject* o : parent->children()) {
    if (!o->isWidgetType()) continue;
    auto* w = static_cast<QWidget*>(o);
    if (std::find(finished.begin(), finished.end(), w) != finished.end()) continue;
    if (CControlUI* c = CControlUI::FromWidget(w)) out.push_back(c);
    CollectUnfinished(w, finished, out);
  }
}

void FinishTreeExcept(CControlUI* root, const std::vector<const QWidget*>& finished, IDialogBuilderCallback* callback,
                      std::string* error) {
  // Parents first, so that a container's content skin is finished by its own build.
  std::vector<CControlUI*> order{root};
  CollectUnfinished(root->GetWidget(), finished, order);
  for (CControlUI* c : order) FinishControl(c, callback, error);
}

// The skin's text with its attributes prefixed; the last text of each file is kept, so a
// skin built again is not rewritten again.
QByteArray PrefixedSkin(const QString& path, const QByteArray& raw) {
  struct Entry {
    QByteArray raw;
    QByteArray prefixed;
  };
  static std::map<QString, Entry> cache;
  Entry& entry = cache[path];
  if (entry.raw != raw || entry.prefixed.isEmpty()) {
    entry.raw = raw;
    entry.prefixed = PrefixAttributes(QString::fromUtf8(raw)).toUtf8();
  }
  return entry.prefixed;
}

// Keeps a window's notifications suspended while a skin is built into it: they would come
// from Qt applying the skin's properties, not from the user.
class QuietWindow {
 public:
  explicit QuietWindow(const QWidget* host) : pm_(CPaintManagerUI::FromWidget(host)) {
    if (pm_ != nullptr) pm_->SuspendNotify();
  }
  ~QuietWindow() { Resume(); }
  QuietWindow(const QuietWindow&) = delete;
  QuietWindow& operator=(const QuietWindow&) = delete;
  void Resume() {
    if (pm_ != nullptr) pm_->ResumeNotify();
    pm_ = nullptr;
  }

 private:
  CPaintManagerUI* pm_;
};

// The widget a container's children are placed in.
QWidget* ChildHost(CContainerUI* container) {
  QWidget* w = container->GetWidget();
  if (auto* scroll = qobject_cast<QScrollArea*>(w); scroll != nullptr && scroll->widget() != nullptr)
    return scroll->widget();
  return w;
}

}  // namespace

void CDialogBuilder::FinishTree(CControlUI* root, IDialogBuilderCallback* callback, std::string* error) {
  FinishTreeExcept(root, {}, callback, error);
}

CControlUI* CDialogBuilder::Create(const std::string& skin, IDialogBuilderCallback* callback,
                                   CPaintManagerUI* manager, CContainerUI* parent) {
  error_.clear();
  const CResourceManager& rm = CResourceManager::GetInstance();
  const std::string path = rm.FindSkinUiFile(skin);
  if (path.empty()) {
    error_ = "skin '" + skin + "' not found in " + rm.GetSkinFolder();
    return nullptr;
  }
  const QString qpath = QString::fromStdString(path);
  QFile file(qpath);
  if (!file.open(QIODevice::ReadOnly)) {
    error_ = "skin " + path + " cannot be read";
    return nullptr;
  }
  QByteArray xml = PrefixedSkin(qpath, file.readAll());
  QBuffer buffer(&xml);
  buffer.open(QIODevice::ReadOnly);
  // The tree is made where it will live: in the parent, or in the manager's window.
  QWidget* host = parent != nullptr ? ChildHost(parent) : manager != nullptr ? manager->GetWindowWidget() : nullptr;
  LoaderLease loader;
  loader->Begin(callback, qpath);
  // A tree built for a window to place stays quiet until placed, as one built outside it would.
  QuietWindow quiet(host);
  auto& builds = BuildsInProgress();
  builds.emplace_back();
  QWidget* top = loader->load(&buffer, host);
  std::vector<const QWidget*> nestedRoots = std::move(builds.back());
  builds.pop_back();
  CControlUI* root = top != nullptr ? CControlUI::FromWidget(top) : nullptr;
  if (!loader->errors.empty() || root == nullptr) {
    error_ = "skin " + path + ": " +
             (loader->errors.empty() ? loader->errorString().toStdString() : loader->errors.front());
    delete top;
    return nullptr;
  }
  if (!builds.empty()) builds.back().push_back(top);
  std::string nestedError;
  if (parent != nullptr) {
    quiet.Resume();
    parent->Add(root);
  }
  FinishTreeExcept(root, nestedRoots, callback, &nestedError);
  if (!nestedError.empty()) error_ = nestedError;
  return root;
}

}  // namespace whz
