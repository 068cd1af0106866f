#pragma once
// Shared helpers of the platform tests: one QCoreApplication per test program, and a wait
// that runs the event loop until a condition holds.

#include <QCoreApplication>
#include <QTest>

namespace whz::test {

inline QCoreApplication& CoreApp() {
  static int argc = 1;
  static char name[] = "whz04_platform_test";
  static char* argv[] = {name, nullptr};
  static auto* app = new QCoreApplication(argc, argv);
  return *app;
}

}  // namespace whz::test

// Runs the event loop until cond holds (at most 10 s); fails the test otherwise.
#define WAIT_TRUE(cond) ASSERT_TRUE(QTest::qWaitFor([&] { return static_cast<bool>(cond); }, 10000)) << #cond
