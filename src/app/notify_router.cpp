/*
 * Keeps the routing rows in the order they were added and looks for a match in two passes: plain
 * and exact-name rows first, then indexed prefixes. A plain row for "DPI_slider_3" therefore wins
 * over an indexed "DPI_slider_" row, whatever order the two were added in.
 */
#include "app/notify_router.h"

#include "app/routing/route_table.h"
#include "profile/text.h"
#include "ui/control.h"

namespace whz {

void NotifyRouter::Add(const std::string& type, Rule rule, const std::string& name, Handler handler) {
  rows_.push_back({type, rule, name, std::move(handler)});
}

const NotifyRouter::Row* NotifyRouter::Find(const std::string& type, const std::string& name,
                                            int* index) const {
  for (const Row& row : rows_) {
    if (row.type != type) continue;
    if ((row.rule == Rule::Name && EqualsIgnoreCase(row.name, name)) ||
        (row.rule == Rule::ExactName && row.name == name)) {
      *index = -1;
      return &row;
    }
  }
  std::string_view prefix;
  int number = 0;
  // A name with no number after its last underscore cannot match any indexed row.
  if (!route::SplitAtLastUnderscore(name, &prefix, &number)) return nullptr;
  for (const Row& row : rows_) {
    if (row.type == type && row.rule == Rule::IndexedPrefix && EqualsIgnoreCase(row.name, prefix)) {
      *index = number;
      return &row;
    }
  }
  return nullptr;
}

bool NotifyRouter::Route(TNotifyUI& msg) const {
  // A notification without a sender is reported as unrouted instead of being matched by an empty
  // name.
  if (msg.pSender == nullptr) return false;
  int index = -1;
  const Row* row = Find(msg.sType, msg.pSender->GetName(), &index);
  if (row == nullptr) return false;
  row->handler(msg, index);
  return true;
}

bool NotifyRouter::Matches(const std::string& type, const std::string& name) const {
  int index = -1;
  return Find(type, name, &index) != nullptr;
}

}  // namespace whz
