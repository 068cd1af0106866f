#pragma once
// CDialogBuilder: builds a control tree from a skin, a Qt Designer .ui file in the skin
// folder, loaded at run time. Every widget class of the file becomes one of the toolkit's
// controls (class names compared case-insensitively, with or without the "C...UI" dress),
// or a control made by the caller's callback; unknown classes fail the build.
//
// Conventions on top of Designer: dynamic properties are control attributes ("restext",
// "userdata", "group", "bindtablayoutname", "style", "bkcolor", "lightimage", ...); a
// container with the property "skinfile" is filled with that skin; a combo's declared items
// take their data from "itemuserdata" ("a|b|c") and "itemrestext"; equal minimum and maximum
// sizes are fixed sizes that follow the window's zoom.

#include <functional>
#include <string>

class QWidget;

namespace whz {

class CControlUI;
class CContainerUI;
class CPaintManagerUI;

class IDialogBuilderCallback {
 public:
  virtual ~IDialogBuilderCallback() = default;
  // A new control of that class, or null when the class is not the caller's.
  virtual CControlUI* CreateControl(const std::string& className) = 0;
};

// A creator for CDialogBuilder::RegisterControl: a new T made inside parent.
template <class T>
CControlUI* MakeControl(QWidget* parent) {
  return new T(parent);
}

class CDialogBuilder {
 public:
  // Builds the skin (a file or index name, see CResourceManager::FindSkinUiFile). With a
  // parent the tree is added to it; without one but with a manager, the tree is made inside
  // the manager's window (outside its layout) for the caller to place. Null, with GetLastError set, when the file is missing or
  // unreadable or names an unknown class.
  CControlUI* Create(const std::string& skin, IDialogBuilderCallback* callback = nullptr,
                     CPaintManagerUI* manager = nullptr, CContainerUI* parent = nullptr);
  std::string GetLastError() const { return error_; }

  // Registers a creator for a class name (the program's own classes); a later registration of
  // the same name replaces it.
  static void RegisterControl(const std::string& className, std::function<CControlUI*()> creator);
  // The same with a creator that makes the control inside its parent widget (null for none),
  // which spares re-parenting (and matching the style sheet again) while skins load.
  static void RegisterControl(const std::string& className, std::function<CControlUI*(QWidget* parent)> creator);
  // The toolkit's or a registered class by name, inside parent when given; null when unknown.
  static CControlUI* CreateKnownControl(const std::string& className);
  static CControlUI* CreateKnownControl(const std::string& className, QWidget* parent);
  // Applies the conventions above to a freshly loaded tree.
  static void FinishTree(CControlUI* root, IDialogBuilderCallback* callback, std::string* error);

 private:
  std::string error_;
};

}  // namespace whz
