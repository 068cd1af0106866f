/*
 * Checks ParseCommandLine against tables of argument lists. The first table gives, per case, the
 * flags, the screenshot path and whether an error text is expected. The second splits a --select
 * value into a device kind, a page name and a key number. For an error case only the error is
 * checked.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

namespace whz {

TEST(CommandLine, Options) {
  struct Case {
    std::vector<std::string> args;
    bool list, demo, detect;
    std::string screenshot;
    bool error;
  };
  const Case cases[] = {
      {{}, false, false, false, "", false},
      {{"--list", "--demo"}, true, true, false, "", false},
      {{"--detect"}, false, false, true, "", false},
      {{"--screenshot", "out.png"}, false, false, false, "out.png", false},
      {{"--screenshot=a b.png"}, false, false, false, "a b.png", false},
      {{"--screenshot"}, false, false, false, "", true},
      {{"--lsit"}, false, false, false, "", true},
  };
  for (const Case& c : cases) {
    const CommandLine cl = ParseCommandLine(c.args);
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
    EXPECT_EQ(cl.list, c.list);
    EXPECT_EQ(cl.demo, c.demo);
    EXPECT_EQ(cl.detect, c.detect);
    EXPECT_EQ(cl.screenshot, c.screenshot);
    // Only whether the error text is non-empty is compared, so its wording can change freely.
    EXPECT_EQ(!cl.error.empty(), c.error);
  }
}

TEST(CommandLine, SelectTakesAKindAPageAndAKey) {
  struct Case {
    std::string value;
    uint16_t kind;
    std::string tab;
    int key;
    bool error;
  };
  // The cases show "mouse" giving kind 2 and "keyboard" kind 1, with "keys" naming the tab
  // key_Op_tab. An empty key, a non-numeric key, 1234 and an unknown page name are each rejected.
  const Case cases[] = {
      {"mouse", 2, "", -1, false},
      {"mouse:keys", 2, "key_Op_tab", -1, false},
      {"keyboard:keys:64", 1, "key_Op_tab", 64, false},
      {"mouse:keys:", 0, "", -1, true},
      {"mouse:keys:x1", 0, "", -1, true},
      {"mouse:keys:1234", 0, "", -1, true},
      {"mouse:nope:1", 0, "", -1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const CommandLine cl = ParseCommandLine({"--select", c.value});
    EXPECT_EQ(!cl.error.empty(), c.error);
    if (c.error) continue;
    EXPECT_EQ(cl.selectKind, c.kind);
    EXPECT_EQ(cl.selectTab, c.tab);
    EXPECT_EQ(cl.selectKey, c.key);
  }
}

}  // namespace whz
