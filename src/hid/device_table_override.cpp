/*
 * Reads a JSON override of the device tables, checks it entry by entry, and appends the rows to
 * the active tables only when the whole document passes. LoadDeviceTableOverride reads the file
 * and hands the text to ParseDeviceTableOverride. That function turns each "interfaces" entry into
 * a DeviceSlot, then checks the links between those rows, and only then turns each "devices" entry
 * into a kind row and a panel row copied from a shipped kind. Every check reports through a
 * Checker, which labels the entry and writes the first failure to why. Devices come after
 * interfaces because each device needs a command interface from the same file.
 */
#include "hid/device_table_override.h"

#include <deque>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include <json/reader.h>
#include <json/value.h>

#include "common/log.h"

namespace whz {
namespace {

// Texts of added kind and panel rows: the rows point into these for the rest of the run.
const char* KeepText(const std::string& text) {
  // A deque never moves its existing strings when one is pushed at the back, so pointers returned
  // earlier stay valid. Strings are never removed, so a text stays kept even when a later check
  // refuses the file.
  static std::deque<std::string> texts;
  texts.push_back(text);
  return texts.back().c_str();
}

// Carries the label of the entry being checked and an optional place for the reason. Fail always
// returns false, so checks can end with `return c.Fail(...)`.
struct Checker {
  std::string where;
  std::string* why;

  bool Fail(const std::string& reason) const {
    if (why != nullptr) *why = where + ": " + reason;
    return false;
  }
  // An integer (or a "0x..." hexadecimal text) in [lo, hi]; required unless fallback is given.
  bool Number(const Json::Value& obj, const char* key, int64_t lo, int64_t hi, int64_t& out,
              const int64_t* fallback = nullptr) const {
    // A missing key and an explicit JSON null are treated alike and take the fallback. The
    // fallback skips the range check, which lets "linkedTo" default to -1 while its range starts
    // at 0.
    const Json::Value& v = obj.isMember(key) ? obj[key] : Json::Value::nullSingleton();
    if (v.isNull()) {
      if (fallback == nullptr) return Fail(std::string("\"") + key + "\" is missing");
      out = *fallback;
      return true;
    }
    // A text needs "0x" or "0X" and at least one more character. std::stoll must consume all the
    // rest in base 16, so "0x3A7D" gives 14973, while "0x1G" stops early and is refused. When
    // stoll throws (no digits, or out of range), used is set to 0, which also refuses the text.
    if (v.isString()) {
      const std::string s = v.asString();
      size_t used = 0;
      if (s.size() < 3 || s[0] != '0' || (s[1] != 'x' && s[1] != 'X'))
        return Fail(std::string("\"") + key + "\" must be a number or a \"0x\" hexadecimal text");
      try {
        out = std::stoll(s.substr(2), &used, 16);
      } catch (...) {
        used = 0;
      }
      if (used != s.size() - 2) return Fail(std::string("\"") + key + "\" is not hexadecimal: " + s);
    } else if (v.isIntegral()) {
      out = v.asInt64();
    } else {
      return Fail(std::string("\"") + key + "\" must be a whole number");
    }
    // Applies alike to hexadecimal texts and plain integers.
    if (out < lo || out > hi)
      return Fail(std::string("\"") + key + "\" " + std::to_string(out) + " is outside " +
                  std::to_string(lo) + ".." + std::to_string(hi));
    return true;
  }
};

// Every member name must appear in keys. This makes a misspelt optional key fail instead of
// silently taking its fallback.
bool OnlyKeys(const Json::Value& obj, std::initializer_list<const char*> keys, const Checker& c) {
  for (const std::string& name : obj.getMemberNames()) {
    bool known = false;
    for (const char* k : keys) known = known || name == k;
    if (!known) return c.Fail("unknown key \"" + name + "\"");
  }
  return true;
}

// base is the number of rows already in use and count is the length of this file's list.
// "linkedTo" is a position in that list and is stored as an absolute row. For example, with base
// 7, linkedTo 1 becomes linkedIndex 8.
bool ParseInterface(const Json::Value& v, const Checker& c, size_t base, size_t count, DeviceSlot& slot) {
  if (!v.isObject()) return c.Fail("must be an object");
  if (!OnlyKeys(v, {"vid", "pid", "interface", "collection", "kind", "role", "usagePage", "usage", "linkedTo"}, c))
    return false;
  int64_t vid, pid, iface, col, kind, role, page, usage, linked;
  const int64_t zero = 0, none = -1;
  if (!c.Number(v, "vid", 0, 0xFFFF, vid) || !c.Number(v, "pid", 0, 0xFFFF, pid) ||
      !c.Number(v, "interface", 0, 0xFF, iface) || !c.Number(v, "collection", 0, 0xFF, col, &zero) ||
      !c.Number(v, "kind", 0, 0xFFFF, kind) || !c.Number(v, "role", 0, 0xFF, role) ||
      !c.Number(v, "usagePage", 0, 0xFFFF, page) || !c.Number(v, "usage", 0, 0xFFFF, usage) ||
      !c.Number(v, "linkedTo", 0, 0xFFFF, linked, &none))
    return false;
  // Only the upper bound needs checking here: a missing "linkedTo" gives -1, and the range check
  // refuses any negative value that is given explicitly.
  if (linked >= static_cast<int64_t>(count))
    return c.Fail("\"linkedTo\" " + std::to_string(linked) + " is not an entry of \"interfaces\" (0.." +
                  std::to_string(count - 1) + ")");
  if (kind != kKindKeyboard && kind != kKindMouse && kind != kKindMousePad && kind != kKindLinkedMouse &&
      kind != kKindHeadset)
    return c.Fail("\"kind\" " + std::to_string(kind) + " is not 1, 2, 3, 6 or 7");
  if (role != kRoleCommand && role != kRoleEvent) return c.Fail("\"role\" must be 0 (command) or 255 (event)");
  slot.vid = static_cast<uint16_t>(vid);
  slot.pid = static_cast<uint16_t>(pid);
  slot.interfaceNumber = static_cast<uint16_t>(iface);
  slot.collection = static_cast<uint16_t>(col);
  slot.kind = static_cast<uint16_t>(kind);
  slot.role = static_cast<uint16_t>(role);
  slot.usagePage = static_cast<uint16_t>(page);
  slot.usage = static_cast<uint16_t>(usage);
  // linked and linkedIndex are set only when "linkedTo" was given; otherwise they are left as they
  // were.
  if (linked >= 0) {
    slot.linked = 1;
    slot.linkedIndex = static_cast<uint16_t>(base + static_cast<size_t>(linked));
  }
  return true;
}

// A link joins the command interfaces of one mouse's two connections: the receiver's (kind 6)
// names the cable's (kind 2).
bool CheckLinks(const std::vector<DeviceSlot>& rows, size_t base, std::string* why) {
  // This check runs after every row is parsed, because a link may point to a later entry.
  // Subtracting base turns the absolute index back into a list position, which stays in range
  // because ParseInterface bounded linked by count. A kind 6 row that links to itself fails,
  // because its partner must be kind 2.
  for (size_t i = 0; i < rows.size(); ++i) {
    const DeviceSlot& s = rows[i];
    const Checker c{"interfaces[" + std::to_string(i) + "]", why};
    const bool receiverCommand = s.kind == kKindLinkedMouse && s.role == kRoleCommand;
    if (receiverCommand && s.linked == 0)
      return c.Fail("a receiver's command interface (kind 6) needs \"linkedTo\", the cable's command interface");
    if (s.linked == 0) continue;
    if (!receiverCommand) return c.Fail("only a receiver's command interface (kind 6, role 0) may have \"linkedTo\"");
    const size_t at = s.linkedIndex - base;
    const DeviceSlot& partner = rows[at];
    if (partner.kind != kKindMouse || partner.role != kRoleCommand)
      return c.Fail("\"linkedTo\" " + std::to_string(at) + " is not a cable's command interface (kind 2, role 0)");
  }
  return true;
}

// Copies the kind and panel rows of the shipped kind named by "like", then overrides vid, pid, an
// optional name and the panel counts. likeName keeps the shipped kind name even when "name"
// renames the device.
bool ParseKind(const Json::Value& v, const Checker& c, const std::vector<DeviceSlot>& interfaces,
               DeviceKindRow& kind, DevicePanelRow& panel, const char*& likeName) {
  if (!v.isObject()) return c.Fail("must be an object");
  if (!OnlyKeys(v, {"vid", "pid", "kind", "like", "name", "ledCount", "keyCount", "powerFlag", "logoLed"}, c))
    return false;
  int64_t vid, pid, k;
  if (!c.Number(v, "vid", 0, 0xFFFF, vid) || !c.Number(v, "pid", 0, 0xFFFF, pid) ||
      !c.Number(v, "kind", 0, 0xFFFF, k))
    return false;
  // A device takes the page, selector and lighting catalogue of a shipped kind.
  const Json::Value& like = v.isMember("like") ? v["like"] : Json::Value::nullSingleton();
  if (!like.isString()) return c.Fail("\"like\" must name a shipped device kind (mouse, keyboard, MousePad, HD)");
  // kDeviceKindTable.size() marks "not found" until a shipped kindName matches.
  size_t shipped = kDeviceKindTable.size();
  for (size_t i = 0; i < kDeviceKindTable.size(); ++i)
    if (like.asString() == kDeviceKindTable[i].kindName) shipped = i;
  if (shipped == kDeviceKindTable.size()) return c.Fail("\"like\": no shipped device kind \"" + like.asString() + "\"");
  if (k != kDeviceKindTable[shipped].kind)
    return c.Fail("\"kind\" " + std::to_string(k) + " is not the kind of \"" + like.asString() + "\"");
  // Only this file's interfaces are searched, so a device row can name only an interface added by
  // the same file.
  bool hasCommand = false;
  for (const DeviceSlot& s : interfaces)
    hasCommand = hasCommand || (s.vid == vid && s.pid == pid && s.kind == k && s.role == kRoleCommand);
  if (!hasCommand) return c.Fail("no command interface with this vid, pid and kind in \"interfaces\"");
  // role stays as in the copied shipped row; FindKindRow later matches on it.
  kind = kDeviceKindTable[shipped];
  panel = kDevicePanelTable[shipped];
  likeName = kDeviceKindTable[shipped].kindName;
  kind.vid = static_cast<uint16_t>(vid);
  kind.pid = static_cast<uint16_t>(pid);
  const Json::Value& name = v.isMember("name") ? v["name"] : Json::Value::nullSingleton();
  // The name is used as a profile folder name. Refusing '/', '\' and a leading '.' rules out paths
  // and "." or "..". A value that is not a string becomes empty and is refused.
  if (!name.isNull()) {
    // The name is also the folder of the device's profiles.
    const std::string n = name.isString() ? name.asString() : "";
    if (n.empty() || n.size() > 64 || n.find_first_of("/\\") != std::string::npos || n[0] == '.')
      return c.Fail("\"name\" must be a short text without '/', '\\' or a leading '.'");
    // kindName is a const char*, and n is local, so the text must be kept alive elsewhere.
    kind.kindName = KeepText(n);
  }
  int64_t leds, keys, power, logo;
  // Any panel count that is left out keeps the value from the shipped kind's panel row.
  const int64_t defLeds = panel.ledCount, defKeys = panel.keyCount, defPower = panel.powerFlag,
                defLogo = panel.logoLedIndex;
  if (!c.Number(v, "ledCount", 0, 170, leds, &defLeds) || !c.Number(v, "keyCount", 0, 170, keys, &defKeys) ||
      !c.Number(v, "powerFlag", 0, 1, power, &defPower) || !c.Number(v, "logoLed", -1, 169, logo, &defLogo))
    return false;
  panel.ledCount = static_cast<int>(leds);
  panel.keyCount = static_cast<int>(keys);
  panel.powerFlag = static_cast<int>(power);
  panel.logoLedIndex = static_cast<int>(logo);
  return true;
}

}  // namespace

// Duplicate keys are made a parse error, so no key can silently override an earlier one. Only the
// first line of jsoncpp's errors is kept, to give a one-line reason.
bool ParseDeviceTableOverride(const std::string& text, DeviceTableRows& rows, std::string* why) {
  Json::Value root;
  Json::CharReaderBuilder builder;
  builder["rejectDupKeys"] = true;
  std::string errors;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors)) {
    if (why != nullptr) *why = "not JSON: " + errors.substr(0, errors.find('\n'));
    return false;
  }
  const Checker top{"the file", why};
  if (!root.isObject()) return top.Fail("must hold one object");
  if (!OnlyKeys(root, {"interfaces", "devices"}, top)) return false;
  const Json::Value& ifaces = root.isMember("interfaces") ? root["interfaces"] : Json::Value::nullSingleton();
  const Json::Value& kinds = root.isMember("devices") ? root["devices"] : Json::Value::nullSingleton();
  // "interfaces" is required and may not be empty; "devices" may be absent.
  if (!ifaces.isArray() || ifaces.empty()) return top.Fail("\"interfaces\" must be a list of interfaces");
  if (!kinds.isNull() && !kinds.isArray()) return top.Fail("\"devices\" must be a list");
  // Results build up in out and reach rows only on success, so a refused document leaves the
  // caller's rows untouched.
  DeviceTableRows out;
  // base counts the active rows, so the absolute link indexes match their positions once
  // AddDeviceTableRows appends these rows.
  const size_t base = SupportedInterfaces().size();
  for (Json::ArrayIndex i = 0; i < ifaces.size(); ++i) {
    DeviceSlot slot;
    if (!ParseInterface(ifaces[i], {"interfaces[" + std::to_string(i) + "]", why}, base, ifaces.size(), slot))
      return false;
    for (const DeviceSlot& known : SupportedInterfaces())
      if (SameInterface(known, slot))
        return Checker{"interfaces[" + std::to_string(i) + "]", why}.Fail("the same interface is already a row");
    out.interfaces.push_back(slot);
  }
  // Links are checked before devices are parsed, so every device sees a consistent set of
  // interfaces.
  if (!CheckLinks(out.interfaces, base, why)) return false;
  // The isArray() test ends the loop at once when "devices" is absent.
  for (Json::ArrayIndex i = 0; kinds.isArray() && i < kinds.size(); ++i) {
    DeviceKindRow kind{};
    DevicePanelRow panel{};
    const char* like = nullptr;
    if (!ParseKind(kinds[i], {"devices[" + std::to_string(i) + "]", why}, out.interfaces, kind, panel, like))
      return false;
    // Refused when the active tables already have a kind with this vid, pid, kind and role.
    if (FindKindRow(kind.vid, kind.pid, kind.kind, kind.role) >= 0)
      return Checker{"devices[" + std::to_string(i) + "]", why}.Fail("this vid, pid and kind already have a device");
    out.kinds.push_back(kind);
    out.panels.push_back(panel);
    // factoryNames stays parallel to kinds and panels, one entry for each device.
    out.factoryNames.push_back(like);
  }
  rows = std::move(out);
  return true;
}

// Reads the whole file as bytes and parses it. Rows are added only after every check passes, so a
// refused file adds nothing.
bool LoadDeviceTableOverride(const std::string& path, std::string* why) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (why != nullptr) *why = "cannot be read";
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  DeviceTableRows rows;
  if (!ParseDeviceTableOverride(text.str(), rows, why)) return false;
  AddDeviceTableRows(rows);
  DebugLog("device table: %zu interfaces and %zu devices added from %s", rows.interfaces.size(),
           rows.kinds.size(), path.c_str());
  return true;
}

}  // namespace whz
