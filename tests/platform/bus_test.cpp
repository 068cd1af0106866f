// The D-Bus bridge and the logind monitor on a private session bus (dbus-run-session). A second
// connection of this process plays the other programs and a fake logind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QTest>
#include <cstdlib>

#include "core_app.h"
#include "platform/os/app_bus.h"
#include "platform/os/power_events.h"

namespace whz {
namespace {

// Records the signals another program sees.
class SignalRecorder : public QObject {
  Q_OBJECT
 public:
  std::vector<std::pair<int, int>> seen;
 public Q_SLOTS:
  void OnSignal(int w, int l) { seen.emplace_back(w, l); }
};

// logind's Manager as far as the monitor uses it. Each inhibitor is a pipe: the monitor holds
// the write end, so the read end reports a hang-up once the inhibitor is released.
class FakeLogind : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
 public:
  ~FakeLogind() override {
    for (int fd : readEnds) ::close(fd);
  }
  std::vector<int> readEnds;
  std::vector<QStringList> calls;
  bool Released(size_t i) const {
    pollfd p{readEnds.at(i), POLLIN, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & POLLHUP) != 0;
  }
 public Q_SLOTS:
  Q_SCRIPTABLE QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why,
                                               const QString& mode) {
    calls.push_back({what, who, why, mode});
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return {};
    readEnds.push_back(fds[0]);
    QDBusUnixFileDescriptor handle(fds[1]);  // keeps a duplicate
    ::close(fds[1]);
    return handle;
  }
};

class BusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::CoreApp();
    if (std::getenv("WHZ04_TEST_PRIVATE_BUS") == nullptr) GTEST_SKIP() << "dbus-run-session is not installed";
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
    peer_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(QDBusConnection::SessionBus, "peer"));
    ASSERT_TRUE(peer_->isConnected());
  }
  void TearDown() override {
    peer_.reset();
    QDBusConnection::disconnectFromBus("peer");
  }

  // Calls a method of the bridge from the other connection and waits for the answer.
  QDBusMessage CallBridge(const char* method, const QVariantList& args = {}) {
    QDBusMessage call = QDBusMessage::createMethodCall(kBusService, kBusPath, kBusInterface, method);
    call.setArguments(args);
    QDBusPendingCallWatcher watcher(peer_->asyncCall(call));
    EXPECT_TRUE(QTest::qWaitFor([&] { return watcher.isFinished(); }, 5000));
    return watcher.reply();
  }

  std::unique_ptr<QDBusConnection> peer_;
};

TEST_F(BusTest, MethodsOfOtherProgramsReachTheHandlers) {
  std::vector<std::pair<int, int>> light, updater;
  AppBusBridge bridge({[&](int w, int l) { updater.emplace_back(w, l); },
                       [&](int w, int l) { light.emplace_back(w, l); },
                       [] { return QByteArray("\x02\x00\x00\x00", 4); }});
  ASSERT_TRUE(bridge.Start());
  EXPECT_TRUE(bridge.OwnsServiceName());

  EXPECT_EQ(CallBridge("SetLightControl", {1, 0}).type(), QDBusMessage::ReplyMessage);
  EXPECT_EQ(CallBridge("UpdaterEvent", {4, 55}).type(), QDBusMessage::ReplyMessage);
  const QDBusMessage table = CallBridge("RequestDeviceTable");
  ASSERT_EQ(table.type(), QDBusMessage::ReplyMessage);
  EXPECT_EQ(table.arguments().value(0).toByteArray(), QByteArray("\x02\x00\x00\x00", 4));
  EXPECT_EQ(light, (std::vector<std::pair<int, int>>{{1, 0}}));
  EXPECT_EQ(updater, (std::vector<std::pair<int, int>>{{4, 55}}));

  // The hand-over broadcast by any program, from any object.
  QDBusMessage broadcast = QDBusMessage::createSignal("/some/where", kLightControlBroadcastInterface, "SetLightControl");
  broadcast << 1 << 1;
  ASSERT_TRUE(peer_->send(broadcast));
  WAIT_TRUE(light.size() == size_t{2});
  EXPECT_EQ(light[1], std::make_pair(1, 1));
}

TEST_F(BusTest, AnnouncementReachesListenersAndASecondBridgeKeepsServing) {
  AppBusBridge bridge({});
  ASSERT_TRUE(bridge.Start());
  SignalRecorder recorder;
  ASSERT_TRUE(peer_->connect(kBusService, kBusPath, kBusInterface, "LightControlChanged", &recorder,
                             SLOT(OnSignal(int, int))));
  EXPECT_TRUE(bridge.AnnounceLightControl(1, 1));
  EXPECT_TRUE(bridge.AnnounceLightControl(1, 0));
  WAIT_TRUE(recorder.seen.size() == size_t{2});
  EXPECT_EQ(recorder.seen[1], std::make_pair(1, 0));

  // The name is taken: the other bridge serves under its unique name only.
  AppBusBridge other({});
  EXPECT_TRUE(other.Start(*peer_));
  EXPECT_FALSE(other.OwnsServiceName());
  // Without handlers the table is empty and nothing breaks.
  EXPECT_TRUE(CallBridge("RequestDeviceTable").arguments().value(0).toByteArray().isEmpty());
}

TEST_F(BusTest, WithoutABusTheBridgeAndTheMonitorStayOff) {
  AppBusBridge bridge({});
  EXPECT_FALSE(bridge.Start(QDBusConnection("not-connected")));
  EXPECT_FALSE(bridge.AnnounceLightControl(1, 1));
  PowerMonitor monitor({}, {});
  EXPECT_FALSE(monitor.Start(QDBusConnection("not-connected")));
  // A bus without logind.
  EXPECT_FALSE(monitor.Start(QDBusConnection::sessionBus()));
}

TEST_F(BusTest, SuspendRunsWhileTheInhibitorIsHeldThenReleasesIt) {
  FakeLogind logind;
  ASSERT_TRUE(peer_->registerObject(kLogindPath, &logind, QDBusConnection::ExportScriptableSlots));
  ASSERT_TRUE(peer_->registerService(kLogindService));

  std::vector<std::string> events;
  PowerMonitor* self = nullptr;
  PowerMonitor monitor([&] { events.push_back(self->HoldsInhibitor() ? "suspend-held" : "suspend-free"); },
                       [&] { events.push_back("resume"); });
  self = &monitor;
  ASSERT_TRUE(monitor.Start(QDBusConnection::sessionBus()));
  WAIT_TRUE(monitor.HoldsInhibitor());
  ASSERT_EQ(logind.calls.size(), 1u);
  EXPECT_EQ(logind.calls[0][0], "sleep");
  EXPECT_EQ(logind.calls[0][3], "delay");
  EXPECT_FALSE(logind.Released(0));

  auto sleepSignal = [&](bool sleeping) {
    QDBusMessage signal = QDBusMessage::createSignal(kLogindPath, kLogindManager, "PrepareForSleep");
    signal << sleeping;
    ASSERT_TRUE(peer_->send(signal));
  };
  sleepSignal(true);
  WAIT_TRUE(events.size() == size_t{1});
  EXPECT_EQ(events[0], "suspend-held");
  EXPECT_FALSE(monitor.HoldsInhibitor());
  WAIT_TRUE(logind.Released(0));

  sleepSignal(false);
  WAIT_TRUE(events.size() == size_t{2});
  EXPECT_EQ(events[1], "resume");
  WAIT_TRUE(monitor.HoldsInhibitor());
  EXPECT_EQ(logind.calls.size(), 2u);
  peer_->unregisterService(kLogindService);
  peer_->unregisterObject(kLogindPath);
}

}  // namespace
}  // namespace whz

#include "bus_test.moc"
