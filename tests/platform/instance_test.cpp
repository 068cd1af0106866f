// Single instance across two processes: the probe program plays the second start.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "core_app.h"
#include "platform/os/single_instance.h"

namespace whz {
namespace {

class InstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::CoreApp();
    std::string pattern = (std::filesystem::temp_directory_path() / "whz04-instance-XXXXXX").string();
    folder_ = ::mkdtemp(pattern.data());
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // Runs the probe against the folder while this process's event loop keeps running.
  int RunProbe(const QString& token = {}) {
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (token.isEmpty()) env.remove("XDG_ACTIVATION_TOKEN"); else env.insert("XDG_ACTIVATION_TOKEN", token);
    probe.setProcessEnvironment(env);
    probe.start(QString::fromUtf8(std::getenv("WHZ04_INSTANCE_PROBE")), {QString::fromStdString(folder_)});
    EXPECT_TRUE(probe.waitForStarted(5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return probe.state() == QProcess::NotRunning; }, 15000));
    return probe.exitStatus() == QProcess::NormalExit ? probe.exitCode() : -1;
  }

  std::string folder_;
};

TEST_F(InstanceTest, SecondStartAsksTheFirstToComeToTheFrontAndEnds) {
  // A socket file left by a crashed run must not keep the new first instance from listening.
  std::ofstream(folder_ + "/T.sock") << "stale";
  SingleInstance first("T", folder_);
  ASSERT_EQ(first.Acquire(), SingleInstance::Role::First);
  std::vector<std::string> tokens;
  ASSERT_TRUE(first.Listen([&](const std::string& token) { tokens.push_back(token); }));

  EXPECT_EQ(RunProbe("tok-42"), 0);
  WAIT_TRUE(tokens.size() == size_t{1});
  EXPECT_EQ(tokens[0], "tok-42");
  EXPECT_EQ(RunProbe(), 0);
  WAIT_TRUE(tokens.size() == size_t{2});
  EXPECT_EQ(tokens[1], "");
}

TEST_F(InstanceTest, SecondStartWaitsForAFirstInstanceThatIsStillStarting) {
  SingleInstance first("T", folder_);
  ASSERT_EQ(first.Acquire(), SingleInstance::Role::First);
  int activations = 0;
  QTimer::singleShot(400, [&] { first.Listen([&](const std::string&) { ++activations; }); });
  EXPECT_EQ(RunProbe(), 0);
  WAIT_TRUE(activations == 1);
}

TEST_F(InstanceTest, LockIsFreedWhenTheFirstInstanceEnds) {
  {
    SingleInstance first("T", folder_);
    ASSERT_EQ(first.Acquire(), SingleInstance::Role::First);
    EXPECT_TRUE(first.Listen({}));
  }
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/T.sock"));
  EXPECT_EQ(RunProbe(), 10);
}

TEST_F(InstanceTest, SecondInstanceWithoutListenerGivesUp) {
  SingleInstance first("T", folder_);
  ASSERT_EQ(first.Acquire(), SingleInstance::Role::First);
  SingleInstance second("T", folder_);
  EXPECT_EQ(second.Acquire(), SingleInstance::Role::Second);
  EXPECT_FALSE(second.Listen({}));
  EXPECT_FALSE(second.RequestActivation(300));
}

TEST_F(InstanceTest, UnusableLockFileRunsUnguarded) {
  std::filesystem::create_directory(folder_ + "/T.lock");  // a folder where the lock file goes
  SingleInstance guard("T", folder_);
  EXPECT_EQ(guard.Acquire(), SingleInstance::Role::Unguarded);
  EXPECT_FALSE(guard.Listen({}));
}

}  // namespace
}  // namespace whz
