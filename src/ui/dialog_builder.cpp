#include "ui/dialog_builder.h"

#include <QBuffer>
#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QFileInfo>
#include <QMetaProperty>
#include <QUiLoader>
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

using Creator = std::function<CControlUI*()>;

template <class T>
CControlUI* Make() {
  return new T;
}

// The toolkit's own classes by skin name.
const std::vector<std::pair<const char*, Creator>>& StandardClasses() {
  static const std::vector<std::pair<const char*, Creator>> table = {
      {"Control", Make<CPlainControlUI>},
      {"Label", Make<CLabelUI>},
      {"Text", Make<CTextUI>},
      {"Button", Make<CButtonUI>},
      {"Option", Make<COptionUI>},
      {"CheckBox", Make<CCheckBoxUI>},
      {"Progress", Make<CProgressUI>},
      {"Slider", Make<CSliderUI>},
      {"Edit", Make<CEditUI>},
      {"RichEdit", Make<CRichEditUI>},
      {"ColorPalette", Make<CColorPaletteUI>},
      {"Container", Make<CPlainContainerUI>},
      {"VerticalLayout", Make<CVerticalLayoutUI>},
      {"HorizontalLayout", Make<CHorizontalLayoutUI>},
      {"TabLayout", Make<CTabLayoutUI>},
      {"List", Make<CListUI>},
      {"ListLabelElement", Make<CListLabelElementUI>},
      {"ListContainerElement", Make<CListContainerElementUI>},
      {"Combo", Make<CComboUI>},
      {"Menu", Make<CVerticalLayoutUI>},
      {"MenuElement", Make<CListLabelElementUI>},
      {"MenuSeparator", Make<CPlainControlUI>},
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
  explicit SkinLoader(IDialogBuilderCallback* callback) : callback_(callback) {}
  std::vector<std::string> errors;

  QWidget* createWidget(const QString& className, QWidget* parent, const QString& name) override {
    const std::string cls = className.toStdString();
    CControlUI* control = callback_ != nullptr ? callback_->CreateControl(cls) : nullptr;
    if (control == nullptr) control = CDialogBuilder::CreateKnownControl(cls);
    if (control == nullptr) {
      errors.push_back("unknown control class '" + cls + "' (" + name.toStdString() + ")");
      return nullptr;
    }
    QWidget* widget = control->GetWidget();
    if (parent != nullptr) widget->setParent(parent);
    widget->setObjectName(name);
    return widget;
  }

 private:
  IDialogBuilderCallback* callback_;
};

std::string PropertyText(const QVariant& value) {
  if (value.typeId() == QMetaType::Bool) return value.toBool() ? "true" : "false";
  return value.toString().toStdString();
}

// Attributes (Designer's dynamic properties) are loaded under this prefix, so that names that
// a Qt class also has as a property ("font", "cursor", "width", "value") stay attributes.
constexpr char kAttributePrefix[] = "skin_";

QString PrefixAttributes(const QString& xml) {
  static const QRegularExpression kDynamic(QStringLiteral(R"re(<property name="([^"]+)" stdset="0">)re"));
  QString out = xml;
  return out.replace(kDynamic, QStringLiteral(R"re(<property name="%1\1" stdset="0">)re").arg(kAttributePrefix));
}

QVariant Attribute(const QWidget* w, const char* name) {
  return w->property((QByteArray(kAttributePrefix) + name).constData());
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
  const QVariant restext = Attribute(w, "restext");
  if (restext.isValid()) control->SetResourceText(restext.toBool() || restext.toString() == "true");
  for (const QByteArray& property : w->dynamicPropertyNames()) {
    if (!property.startsWith(kAttributePrefix)) continue;
    const QByteArray name = property.mid(static_cast<qsizetype>(sizeof(kAttributePrefix) - 1));
    if (!IsBuilderProperty(name)) control->SetAttribute(name.toStdString(), PropertyText(w->property(property)));
  }
  if (!designerText.isEmpty() && control->GetText().empty()) control->SetText(designerText.toStdString());
  if (!w->toolTip().isEmpty() && control->GetToolTip().empty()) control->SetToolTip(w->toolTip().toStdString());
  // Both read before either is set: setting one clears the other's limits while it is unset.
  const bool fixedWidth = control->GetFixedWidth() < 0 && w->minimumWidth() == w->maximumWidth();
  const bool fixedHeight = control->GetFixedHeight() < 0 && w->minimumHeight() == w->maximumHeight();
  const QSize fixedSize = w->minimumSize();
  if (fixedWidth) control->SetFixedWidth(fixedSize.width());
  if (fixedHeight) control->SetFixedHeight(fixedSize.height());
  if (auto* combo = dynamic_cast<CComboUI*>(control)) {
    const QVariant rt = Attribute(w, "itemrestext");
    combo->AdoptSkinItems(Attribute(w, "itemuserdata").toString().toStdString(),
                          rt.isValid() && (rt.toBool() || rt.toString() == "true"));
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
  if (registered) return registered();
  const std::string bare = BareName(className);
  for (const auto& [name, make] : StandardClasses()) {
    if (EqualsNoCase(name, bare)) return make();
  }
  return nullptr;
}

void CDialogBuilder::FinishTree(CControlUI* root, IDialogBuilderCallback* callback, std::string* error) {
  // Parents first, so that a container's content skin is finished by its own build.
  std::vector<CControlUI*> order{root};
  for (QWidget* w : root->GetWidget()->findChildren<QWidget*>()) {
    if (CControlUI* c = CControlUI::FromWidget(w)) order.push_back(c);
  }
  for (CControlUI* c : order) FinishControl(c, callback, error);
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
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) {
    error_ = "skin " + path + " cannot be read";
    return nullptr;
  }
  SkinLoader loader(callback);
  loader.setWorkingDirectory(QFileInfo(QString::fromStdString(path)).dir());
  QByteArray xml = PrefixAttributes(QString::fromUtf8(file.readAll())).toUtf8();
  QBuffer buffer(&xml);
  buffer.open(QIODevice::ReadOnly);
  QWidget* top = loader.load(&buffer, nullptr);
  CControlUI* root = top != nullptr ? CControlUI::FromWidget(top) : nullptr;
  if (!loader.errors.empty() || root == nullptr) {
    error_ = "skin " + path + ": " +
             (loader.errors.empty() ? loader.errorString().toStdString() : loader.errors.front());
    delete top;
    return nullptr;
  }
  (void)manager;  // the tree joins the manager's window through its parent
  std::string nestedError;
  if (parent != nullptr) parent->Add(root);
  FinishTree(root, callback, &nestedError);
  if (!nestedError.empty()) error_ = nestedError;
  return root;
}

}  // namespace whz
