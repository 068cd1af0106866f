/*
 * Maps between hook messages, table rows and event objects for mouse actions. Insertion and
 * recording both find the first three buttons by searching the first six rows by message. They
 * pick extra-button rows by variant or by button number, because those rows share their messages.
 * MouseRowEvent builds an event from a row, and MouseEventName goes back from an event to a row's
 * language key for display.
 */
#include "macro/model/mouse_event_table.h"

namespace whz {
namespace {

constexpr uint8_t kPressBit = 0x80;
constexpr uint32_t kExtraDown = 0x20B;
constexpr uint32_t kExtraUp = 0x20C;
constexpr uint32_t kForwardButton = 2;
constexpr uint32_t kBackButton = 1;
constexpr int kMoveVariants = 4;
constexpr int kForwardRow = 6;
constexpr int kBackRow = 8;
constexpr int kMessageRows = 6;  // rows found by their message alone

}  // namespace

int MouseInsertRow(uint32_t message, int variant) {
  if (message == kMouseMoveMessage) {
    return variant >= 0 && variant < kMoveVariants ? kMouseMoveFirstRow + variant : -1;
  }
  if (message == kExtraDown || message == kExtraUp) {
    if (variant != 0 && variant != 1) return -1;
    // For example, message 0x20C with variant 1 gives kBackRow + 1, which is row 9.
    return (variant == 0 ? kForwardRow : kBackRow) + (message == kExtraUp ? 1 : 0);
  }
  // The first row with the message wins.
  for (int row = 0; row < kMessageRows; ++row) {
    if (kMouseEventTable[static_cast<size_t>(row)].message == message) return row;
  }
  return -1;
}

int MouseRecordRow(uint32_t message, uint32_t extraButton) {
  if (message == kExtraDown || message == kExtraUp) {
    const int up = message == kExtraUp ? 1 : 0;
    if (extraButton == kForwardButton) return kForwardRow + up;
    if (extraButton == kBackButton) return kBackRow + up;
    return -1;
  }
  for (int row = 0; row < kMessageRows; ++row) {
    if (kMouseEventTable[static_cast<size_t>(row)].message == message) return row;
  }
  return -1;
}

Json::Value MouseRowEvent(int row, int button, uint16_t delay) {
  Json::Value event(Json::objectValue);
  // A row outside the table gives an empty object.
  if (row < 0 || row >= static_cast<int>(kMouseEventTable.size())) return event;
  const MouseEventRow& r = kMouseEventTable[static_cast<size_t>(row)];
  event["Action"] = (r.flag & kPressBit) != 0 ? "down" : "up";
  event["Button"] = button;
  // For example, row 10 with flag 0x84 gives Action "down" and Type 4.
  event["Type"] = r.flag & ~kPressBit;
  event["Delay"] = std::to_string(delay);
  return event;
}

// Button rows match on their code, and move rows match on the press bit against down. Rows from
// kMouseMoveFirstRow + kMoveVariants on never match.
std::string MouseEventName(int type, int button, bool down) {
  for (int row = 0; row < static_cast<int>(kMouseEventTable.size()); ++row) {
    const MouseEventRow& r = kMouseEventTable[static_cast<size_t>(row)];
    const int rowType = r.flag & ~kPressBit;
    if (rowType != type) continue;
    if (row < kMouseButtonRows) {
      if (r.code == button) return r.name;
    } else if (row < kMouseMoveFirstRow + kMoveVariants && ((r.flag & kPressBit) != 0) == down) {
      return r.name;
    }
  }
  return {};
}

}  // namespace whz
