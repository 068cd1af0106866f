#pragma once
// The main window's notification routing: a table of rows (notification type, control-name
// rule, handler). A name rule is a plain name compared without regard to ASCII case, a plain
// name compared exactly, or the prefix of an indexed name ("DPI_slider_" of "DPI_slider_3",
// compared without case; the rest must be a decimal number, which the handler receives).
// Plain rows are tried before indexed ones; the first matching row runs.
//
// Other parts of the program add their rows through CMainWnd::Router(); nothing else needs to
// change to route a new control.

#include <functional>
#include <string>
#include <vector>

#include "ui/ui_defs.h"

namespace whz {

class NotifyRouter {
 public:
  enum class Rule { Name, ExactName, IndexedPrefix };
  // index is the number of an indexed name, -1 for plain rows.
  using Handler = std::function<void(TNotifyUI& msg, int index)>;

  void Add(const std::string& type, Rule rule, const std::string& name, Handler handler);
  // Shorthands.
  void OnName(const std::string& type, const std::string& name, Handler handler) {
    Add(type, Rule::Name, name, std::move(handler));
  }
  void OnExactName(const std::string& type, const std::string& name, Handler handler) {
    Add(type, Rule::ExactName, name, std::move(handler));
  }
  void OnIndexed(const std::string& type, const std::string& prefix, Handler handler) {
    Add(type, Rule::IndexedPrefix, prefix, std::move(handler));
  }

  // Runs the row that matches msg's type and sender name; false when none does.
  bool Route(TNotifyUI& msg) const;
  // True when a row matches (without running it).
  bool Matches(const std::string& type, const std::string& name) const;

 private:
  struct Row {
    std::string type;
    Rule rule;
    std::string name;
    Handler handler;
  };
  const Row* Find(const std::string& type, const std::string& name, int* index) const;
  std::vector<Row> rows_;
};


}  // namespace whz
