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
    EXPECT_EQ(!cl.error.empty(), c.error);
  }
}

}  // namespace whz
