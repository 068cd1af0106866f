#pragma once
// Shared helpers of the toolkit tests: one QApplication for the test program and a notifier
// that records what it is told.

#include <QApplication>
#include <QTest>
#include <string>
#include <vector>

#include "ui/ui_defs.h"
#include "ui/control.h"

namespace whz::test {

inline QApplication& App() {
  static int argc = 1;
  static char name[] = "whz04_ui_test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

struct Recorder : INotifyUI {
  struct Entry {
    std::string type;
    std::string sender;
    UiWParam wParam;
  };
  std::vector<Entry> entries;
  void Notify(TNotifyUI& msg) override {
    entries.push_back({msg.sType, msg.pSender != nullptr ? msg.pSender->GetName() : "", msg.wParam});
  }
  // "type:sender" of every entry, in order.
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.type + ":" + e.sender);
    return out;
  }
  void Clear() { entries.clear(); }
};

}  // namespace whz::test
