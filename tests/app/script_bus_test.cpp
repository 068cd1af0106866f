// The scripting interface "io.whz04.Devices" of the running program, on a private session bus
// (dbus-run-session): the main window with a simulated mouse and keyboard on Qt's offscreen
// platform, the bus object with its adaptor, and a second connection playing the script. Each
// change must reach the device's memory, the profile file and the page's controls; a refused
// call changes nothing; two scripts never interleave their device sessions; the signals reach
// other programs.

#include <gtest/gtest.h>
#include <json/reader.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <fstream>
#include <sstream>

#include "../ui/ui_test_main.h"
#include "app/main_window.h"
#include "app/routing/device_actions.h"
#include "app/script/script_bus.h"
#include "app/script/script_service.h"
#include "controls/custom_controls.h"
#include "devices/device_registration.h"
#include "devices/keyboard/orvane_keyboard_device.h"
#include "devices/mouse/orvane_mouse_device.h"
#include "hid/device_memory.h"
#include "hid/keyboard_memory.h"
#include "panels/device_option/device_option.h"
#include "panels/device_profile/device_profile.h"
#include "panels/light_control/light_control.h"
#include "platform/os/app_bus.h"
#include "profile/profile_data.h"
#include "sim/sim_backend.h"
#include "ui/basic_controls.h"
#include "test_window.h"
#include "ui/resource_manager.h"

// Polls the condition through Qt's event loop for up to 12 seconds and stops the test with the
// condition's source text on timeout. Because it expands to an ASSERT, it works only inside
// functions returning void.
#define WAIT_TRUE(cond) ASSERT_TRUE(QTest::qWaitFor([&] { return static_cast<bool>(cond); }, 12000)) << #cond

namespace whz {
namespace {

namespace mm = mouse_memory;
namespace km = keyboard_memory;

// Receives the bus signals that the first script connection subscribes to, in arrival order. Saw
// searches this list, and the tests clear it before each phase so only new signals count.
class SignalRecorder : public QObject {
  Q_OBJECT
 public:
  std::vector<std::string> seen;  // "Signal:device"
 public Q_SLOTS:
  void Added(const QString& d) { seen.push_back("DeviceAdded:" + d.toStdString()); }
  void Removed(const QString& d) { seen.push_back("DeviceRemoved:" + d.toStdString()); }
  void Changed(const QString& d) { seen.push_back("SettingsChanged:" + d.toStdString()); }
};

// Reads the whole file as raw bytes, so comparing the text from before a call with the text after
// it catches any change to the file.
std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class ScriptBusTest : public ::testing::Test {
 protected:
  // Runs once for the suite: the application object and the control kinds must exist before any
  // window is built from the skins.
  static void SetUpTestSuite() {
    test::App();
    RegisterCustomControls();
    RegisterDeviceControls();
    RegisterSelectorControls();
    RegisterDeviceProfileControl();
  }
  // The order matters. The simulated backend is installed before the window is made, so discovery
  // finds the two simulated devices. The service and the bus adaptor wrap that window, and the
  // signals are announced before the bridge starts. Then come the two script connections and the
  // signal subscriptions. Last, the fixture waits until both devices are ready and clears their
  // frames.
  void SetUp() override {
    // Without the private session bus there is no bus to talk to, so every test of this fixture is
    // skipped rather than failed.
    if (std::getenv("WHZ04_TEST_PRIVATE_BUS") == nullptr) GTEST_SKIP() << "dbus-run-session is not installed";
    ASSERT_TRUE(home_.isValid());
    ASSERT_TRUE(test::UseTestFolders(home_));
    SetHidBackends({sim_});

    window_ = test::MakeTestWindow();
    ASSERT_NE(window_, nullptr);
    service_ = std::make_unique<ScriptService>(*window_);
    bridge_ = std::make_unique<AppBusBridge>(AppBusBridge::Handlers{});
    // The adaptor is given the bridge as its owner, so only the raw pointer is kept here.
    adaptor_ = new ScriptBusAdaptor(bridge_.get(), *service_, QDBusConnection::sessionBus());
    AnnounceScriptSignals(*window_, *service_, *adaptor_);
    ASSERT_TRUE(bridge_->Start());
    // Two separately named connections act as two distinct scripts on the bus.
    for (const char* name : {"peer", "peer2"}) {
      peers_.push_back(QDBusConnection::connectToBus(QDBusConnection::SessionBus, name));
      ASSERT_TRUE(peers_.back().isConnected());
    }
    for (const char* signal : {"DeviceAdded", "DeviceRemoved", "SettingsChanged"}) {
      // Chooses the slot by the seventh character of the signal name: index 6 is 'A' in
      // "DeviceAdded", 'R' in "DeviceRemoved" and 'g' in "SettingsChanged", which falls through to
      // Changed.
      const char* slot = signal[6] == 'A' ? SLOT(Added(QString)) : signal[6] == 'R' ? SLOT(Removed(QString)) : SLOT(Changed(QString));
      // Only the first connection subscribes, so signals_ records what that one script sees.
      ASSERT_TRUE(peers_[0].connect(kBusService, kBusPath, kScriptBusInterface, signal, &signals_, slot));
    }
    WAIT_TRUE(Ready("mouse") && Ready("keyboard"));
    // The casts rely on the entries named "mouse" and "keyboard" being the simulated mouse and
    // keyboard attached below.
    mouse_ = static_cast<COrvaneMouseDevice*>(Entry("mouse").device);
    keyboard_ = static_cast<COrvaneKeyboardDevice*>(Entry("keyboard").device);
    // Drops the frames that discovery and startup sent, so each test sees only the frames its own
    // calls cause.
    ClearFrames();
  }
  // The window goes first, and the adaptor pointer is cleared before the bridge that owns it is
  // destroyed. The named connections are dropped from Qt's registry too, so the next test can open
  // them again under the same names.
  void TearDown() override {
    window_.reset();
    adaptor_ = nullptr;
    bridge_.reset();
    peers_.clear();
    QDBusConnection::disconnectFromBus("peer");
    QDBusConnection::disconnectFromBus("peer2");
    SetHidBackends({});
  }

  // A linear search by script name. When nothing matches it returns one shared default entry,
  // whose device pointer Ready checks for null.
  const DeviceEntry& Entry(const std::string& name) {
    for (const DeviceEntry& e : window_->Devices())
      if (ScriptDeviceName(*e.device) == name) return e;
    static DeviceEntry none;
    return none;
  }
  bool Ready(const std::string& name) {
    const DeviceEntry& e = Entry(name);
    return e.device != nullptr && IsScriptReady(e);
  }

  // Calls a method from a script's connection and waits for the answer.
  QDBusMessage Call(const char* method, const QVariantList& args, size_t peer = 0) {
    QDBusMessage call = QDBusMessage::createMethodCall(kBusService, kBusPath, kScriptBusInterface, method);
    call.setArguments(args);
    QDBusPendingCallWatcher watcher(peers_[peer].asyncCall(call));
    EXPECT_TRUE(QTest::qWaitFor([&] { return watcher.isFinished(); }, 10000));
    return watcher.reply();
  }
  // On failure, the message shows the error name and text the service answered with.
  void ExpectOk(const QDBusMessage& reply) {
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorName().toStdString() << ": "
                                                        << reply.errorMessage().toStdString();
  }

  // A copy of the simulated firmware's settings memory at this moment.
  std::vector<uint8_t> Settings(const std::shared_ptr<SimDevice>& d) {
    return d->WithFirmware([](SimFirmware& f) { return f.Memory(MemoryRegion::Settings); });
  }
  // The configuration frames a device received (the live LED frames left out).
  std::vector<SimFrameRecord> Frames(const std::shared_ptr<SimDevice>& d) {
    std::vector<SimFrameRecord> frames;
    for (const SimFrameRecord& f : d->WithFirmware([](SimFirmware& fw) { return fw.Frames(); }))
      if (f.command != frame::kSendLedFrame) frames.push_back(f);
    return frames;
  }
  // Waits until a script's connection saw the signal ("SettingsChanged:mouse").
  bool Saw(const std::string& signal) {
    // Returns false after 12 seconds without the signal; callers wrap it in EXPECT so the test
    // continues.
    return QTest::qWaitFor(
        [&] { return std::find(signals_.seen.begin(), signals_.seen.end(), signal) != signals_.seen.end(); }, 12000);
  }
  void ClearFrames() {
    for (const auto& d : {simMouse_, simKeyboard_}) d->WithFirmware([](SimFirmware& f) { f.ClearFrames(); });
  }
  // Loads the profile afresh from the file on disk, so the checks see what was saved rather than
  // what is held in memory.
  CMouseProfiledata MouseProfileFile() {
    CMouseProfiledata data;
    data.LoadSection(mouse_->GetProfilePath());
    return data;
  }
  template <class T>
  T* Control(COrvaneUSBDevice* page, const std::string& name, const char* interfaceName) {
    CControlUI* c = page->FindSubControl(name);
    // Yields nullptr when the page has no control of that name; the tests dereference the result
    // directly.
    return c == nullptr ? nullptr : static_cast<T*>(c->GetInterface(interfaceName));
  }

  QTemporaryDir home_;
  std::shared_ptr<SimBackend> sim_ = std::make_shared<SimBackend>();
  // Both simulated devices are attached when the fixture object is built, before SetUp installs
  // the backend.
  std::shared_ptr<SimDevice> simKeyboard_ = sim_->Attach(KeyboardModel(), "KB1");
  std::shared_ptr<SimDevice> simMouse_ = sim_->Attach(MouseModel(), "MS1");
  std::unique_ptr<CMainWnd> window_;
  std::unique_ptr<ScriptService> service_;
  std::unique_ptr<AppBusBridge> bridge_;
  ScriptBusAdaptor* adaptor_ = nullptr;  // owned by the bridge
  std::vector<QDBusConnection> peers_;
  SignalRecorder signals_;
  COrvaneMouseDevice* mouse_ = nullptr;
  COrvaneKeyboardDevice* keyboard_ = nullptr;
};

TEST_F(ScriptBusTest, DpiStagesAndActiveStageReachTheMouseTheProfileFileAndThePage) {
  // Script stages are counted from 1, while memory records and control names count from 0: stages
  // 2 and 4 land in records 1 and 3, "DPI_edit_1" and "DPI_slider_3".
  ExpectOk(Call("SetDpi", {"mouse", QVariant::fromValue(QList<int>{2, 4}), QVariant::fromValue(QList<int>{1600, 2400})}));
  const DpiLimits limits = mouse_->Protocol().Dpi();
  const std::vector<uint8_t> memory = Settings(simMouse_);
  auto stageX = [&](int s) {
    // Each stage record holds its X value two bytes in, little-endian. For stage index 3 that is
    // kDpiStagesAt + 3 * kDpiStageSize + 2, with the high byte one further on.
    const size_t at = mm::kDpiStagesAt + static_cast<size_t>(s) * mm::kDpiStageSize + 2;
    return memory[at] | memory[at + 1] << 8;
  };
  // Memory and profile hold the slider value that SliderOfDpi derives from the DPI, not the DPI
  // itself; only the edit box shows "1600".
  EXPECT_EQ(stageX(1), limits.SliderOfDpi(1600));
  EXPECT_EQ(stageX(3), limits.SliderOfDpi(2400));
  EXPECT_EQ(MouseProfileFile().GetDpiStages()[1].x, limits.SliderOfDpi(1600));
  EXPECT_EQ(Control<CEditUI>(mouse_, "DPI_edit_1", "Edit")->GetText(), "1600");
  EXPECT_EQ(Control<CSliderUI>(mouse_, "DPI_slider_3", "Slider")->GetValue(), limits.SliderOfDpi(2400));

  ExpectOk(Call("SetActiveStage", {"mouse", 2}));
  // Active stage 2 from the script is stored as the 0-based value 1 in both memory and file.
  EXPECT_EQ(Settings(simMouse_)[mm::kActiveDpiStageAt], 1);
  EXPECT_EQ(MouseProfileFile().GetActiveDpiStage(), 1);
}

TEST_F(ScriptBusTest, SettingsListEveryKeyWithItsBytesAndTheLabelItsToolTipShows) {
  const QDBusMessage reply = Call("GetSettings", {"mouse"});
  ExpectOk(reply);
  ASSERT_FALSE(reply.arguments().isEmpty());
  Json::Value settings;
  // The settings arrive as JSON text in the reply's first argument.
  ASSERT_TRUE(Json::Reader().parse(reply.arguments().at(0).toString().toStdString(), settings));
  const Json::Value& keys = settings["keys"];
  const std::vector<KeyAssignment> list = mouse_->GetKeyList();
  // The "keys" array follows GetKeyList one for one, in the same order, with the same assignment
  // type at each position.
  ASSERT_EQ(keys.size(), list.size());
  for (Json::ArrayIndex i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(keys[i]["type"].asInt(), list[i].current.type) << i;
    EXPECT_FALSE(keys[i]["label"].asString().empty()) << i;  // every factory function has a name
  }
  // The first key's label is the translated text of "mouse_key_left".
  EXPECT_EQ(keys[0]["label"].asString(), CResourceManager::GetInstance().Translate("mouse_key_left"));
}

TEST_F(ScriptBusTest, PollingRateAndLightingReachTheDeviceTheProfileAndThePanel) {
  ExpectOk(Call("SetPollingRate", {"keyboard", 500}));
  // 500 Hz is stored as 2 and selects the option "polling_rate_option_2".
  EXPECT_EQ(Settings(simKeyboard_)[km::kPollingRateAt], 2);
  EXPECT_TRUE(Control<COptionUI>(keyboard_, "polling_rate_option_2", "Option")->IsSelected());
  EXPECT_EQ(keyboard_->Profile().GetKeyboardSystem().pollingRate, 2);

  // The colour is hex digits without '#', and the brightness is on the 0..4 scale that the
  // refused-calls cases name.
  QVariantMap options{{"colour", "ff0000"}, {"brightness", 4}};
  // An empty zone means the main zone; the mouse refuses "logo".
  ExpectOk(Call("SetLighting", {"mouse", "", "breathing", options}));
  const std::vector<uint8_t> memory = Settings(simMouse_);
  EXPECT_EQ(memory[mm::kLightModeAt], 2);  // the mouse's catalogue: wave, spectrum, breathing
  EXPECT_EQ(memory[mm::kRedAt], 0xFF);
  EXPECT_EQ(memory[mm::kGreenAt], 0);
  EXPECT_EQ(MouseProfileFile().GetLightSetting()[light_byte::kMode], 2);
  EXPECT_EQ(MouseProfileFile().GetLightSetting()[light_byte::kBrightness], 4);
  auto* panel = LightPanelOf(*mouse_);
  ASSERT_NE(panel, nullptr);
  // The panel's zone 0 shows the mode value written to memory.
  EXPECT_EQ(panel->GetMode(0), 2);

  // The keyboard's logo zone: its own mode list and its own bytes of the record.
  ExpectOk(Call("SetLighting", {"keyboard", "logo", "static", QVariantMap{}}));
  // "static" is 4 in the keyboard's mode list, stored in the record of zone 1, the logo.
  EXPECT_EQ(keyboard_->GetLightRecordOf(1)[light_byte::kMode], 4);
}

TEST_F(ScriptBusTest, ProfilesAreListedExportedImportedAndSwitchedTo) {
  const QString file = home_.filePath("fps.json");
  ExpectOk(Call("ExportProfile", {"mouse", "profile1", file}));
  const QDBusMessage imported = Call("ImportProfile", {"mouse", file});
  ExpectOk(imported);
  const QString name = imported.arguments().value(0).toString();
  // The export is imported under a new name because "profile1" already exists, and the suffix
  // "(1)" marks the copy.
  EXPECT_EQ(name, "profile1(1)");
  const QDBusMessage list = Call("ListProfiles", {"mouse"});
  EXPECT_NE(list.arguments().value(0).toString().indexOf(name), -1);

  // Clearing here leaves only the switch's own frames to search for a settings write.
  ClearFrames();
  ExpectOk(Call("UseProfile", {"mouse", name}));
  CDeviceProfileUI* panel = ProfilePanelOf(*mouse_);
  // The imported profile is the second entry of the panel's list.
  EXPECT_EQ(panel->GetChosenIndex(), 1);
  EXPECT_EQ(mouse_->GetProfileName(), name.toStdString());
  bool settingsWritten = false;
  for (const SimFrameRecord& f : Frames(simMouse_)) settingsWritten |= f.command == frame::kWriteSettings;
  EXPECT_TRUE(settingsWritten) << "the switched-to profile is written to the mouse";
}

// Every refused call: its error name, a message naming what is allowed, nothing written to
// the devices or the profile files.
TEST_F(ScriptBusTest, RefusedCallsNameTheErrorAndChangeNothing) {
  const QString notProfile = home_.filePath("not_a_profile.json");
  // The temporary stream writes and closes the file by the end of this statement. Valid JSON that
  // lacks profile content must be answered with NotAProfile.
  std::ofstream(notProfile.toStdString()) << "{\"Light\": 1}";
  struct Case {
    const char* method;
    QVariantList args;
    const char* error;
    const char* says;
  };
  // Each case gives a method, its arguments, the error name expected and a phrase the error
  // message must contain. The last two show that "headset" is a known device name that is not
  // connected.
  const std::vector<Case> cases = {
      {"GetSettings", {"toaster"}, "io.whz04.Error.UnknownDevice", "devices: mouse, keyboard"},
      {"SetDpi", {"mouse", QVariant::fromValue(QList<int>{2}), QVariant::fromValue(QList<int>{99999})},
       "io.whz04.Error.OutOfRange", "allowed: 100.."},
      {"SetDpi", {"mouse", QVariant::fromValue(QList<int>{1, 9}), QVariant::fromValue(QList<int>{800, 800})},
       "io.whz04.Error.OutOfRange", "stage 9"},
      {"SetActiveStage", {"mouse", 0}, "io.whz04.Error.OutOfRange", "switched on"},
      {"SetPollingRate", {"keyboard", 2000}, "io.whz04.Error.OutOfRange", "125, 250, 500, 1000"},
      {"SetLighting", {"mouse", "", "disco", QVariantMap{}}, "io.whz04.Error.OutOfRange", "breathing"},
      {"SetLighting", {"mouse", "", "static", QVariantMap{{"brightness", 9}}}, "io.whz04.Error.OutOfRange", "0..4"},
      {"SetLighting", {"mouse", "logo", "static", QVariantMap{}}, "io.whz04.Error.OutOfRange", "main"},
      {"SetLighting", {"mouse", "", "static", QVariantMap{{"volume", 3}}}, "io.whz04.Error.InvalidArgs", "volume"},
      {"UseProfile", {"mouse", "nope"}, "io.whz04.Error.UnknownProfile", "\"profile1\""},
      {"ExportProfile", {"mouse", "nope", home_.filePath("x.json")}, "io.whz04.Error.UnknownProfile", "nope"},
      {"ImportProfile", {"mouse", notProfile}, "io.whz04.Error.NotAProfile", "not a profile"},
      {"ImportProfile", {"mouse", home_.filePath("missing.json")}, "io.whz04.Error.FileError", "cannot read"},
      {"ImportProfile", {"mouse", "relative.json"}, "io.whz04.Error.InvalidArgs", "absolute"},
      {"SetPollingRate", {"toaster", 500}, "io.whz04.Error.UnknownDevice", "headset"},
      {"SetPollingRate", {"headset", 500}, "io.whz04.Error.NotConnected", "not connected"},
  };
  // Snapshots of both files and both memories from before the calls, compared afterwards for exact
  // equality.
  const std::string profile = FileText(mouse_->GetProfilePath());
  const std::string list = FileText(home_.filePath("data").toStdString() + "/WHZ04/mouse/ProfileList.ini");
  const std::vector<uint8_t> mouseMemory = Settings(simMouse_);
  const std::vector<uint8_t> keyboardMemory = Settings(simKeyboard_);
  for (const Case& c : cases) {
    const QDBusMessage reply = Call(c.method, c.args);
    // Attaches the method and its error text to any failure inside this iteration.
    SCOPED_TRACE(std::string(c.method) + " " + reply.errorMessage().toStdString());
    EXPECT_EQ(reply.errorName().toStdString(), c.error);
    EXPECT_NE(reply.errorMessage().toStdString().find(c.says), std::string::npos);
  }
  EXPECT_EQ(FileText(mouse_->GetProfilePath()), profile);
  EXPECT_EQ(FileText(home_.filePath("data").toStdString() + "/WHZ04/mouse/ProfileList.ini"), list);
  EXPECT_EQ(Settings(simMouse_), mouseMemory);
  EXPECT_EQ(Settings(simKeyboard_), keyboardMemory);
  // (The devices' own reads may come meanwhile; nothing may be written.)
  constexpr uint8_t kWrites[] = {frame::kWriteSettings, frame::kWriteKeyTable, frame::kWriteKeyLightBlock,
                                 frame::kWriteMacroMemory, frame::kWriteShootMemory};
  // The frames recorded since SetUp may include reads, but none of them may be one of the five
  // write commands.
  for (const auto& device : {simMouse_, simKeyboard_})
    for (const SimFrameRecord& f : Frames(device))
      EXPECT_EQ(std::find(std::begin(kWrites), std::end(kWrites), f.command), std::end(kWrites))
          << "command " << int(f.command) << " sent";
  // rfind at position 0 checks for the prefix, so any SettingsChanged signal, for any device,
  // fails the test.
  for (const std::string& seen : signals_.seen) EXPECT_EQ(seen.rfind("SettingsChanged", 0), std::string::npos) << seen;
}

// Two scripts at once: each call's device session ends before the next begins.
TEST_F(ScriptBusTest, TwoScriptsNeverInterleaveTheirDeviceSessions) {
  // All six calls are sent before any answer is awaited. Even calls go from the first connection
  // as SetDpi (800, 1000, 1200), odd calls from the second as SetLighting (colours "000001",
  // "000003", "000005"), so the two scripts compete.
  std::vector<std::unique_ptr<QDBusPendingCallWatcher>> pending;
  for (int i = 0; i < 6; ++i) {
    QDBusMessage call = QDBusMessage::createMethodCall(kBusService, kBusPath, kScriptBusInterface,
                                                       i % 2 == 0 ? "SetDpi" : "SetLighting");
    if (i % 2 == 0)
      call.setArguments({"mouse", QVariant::fromValue(QList<int>{2}), QVariant::fromValue(QList<int>{800 + 100 * i})});
    else
      call.setArguments({"mouse", "", "static", QVariantMap{{"colour", QString("0000%1").arg(i, 2, 10, QChar('0'))}}});
    pending.push_back(std::make_unique<QDBusPendingCallWatcher>(peers_[static_cast<size_t>(i % 2)].asyncCall(call)));
  }
  for (auto& p : pending) {
    WAIT_TRUE(p->isFinished());
    ExpectOk(p->reply());
  }
  // Walks the mouse's frames in order. open counts begun sessions, a begin while one is open
  // fails, and writingSessions counts sessions holding at least one settings write. Six means each
  // call wrote inside a session of its own.
  int open = 0, writingSessions = 0;
  bool wrote = false;
  for (const SimFrameRecord& f : Frames(simMouse_)) {
    if (f.command == frame::kBeginSession) {
      EXPECT_EQ(open, 0) << "a session began inside another";
      ++open;
      // Reset at each begin, so a write counts only for the session it lies in.
      wrote = false;
    } else if (f.command == frame::kEndSession) {
      --open;
      writingSessions += wrote ? 1 : 0;
    } else if (f.command == frame::kWriteSettings) {
      EXPECT_EQ(open, 1) << "a settings write outside a session";
      wrote = true;
    }
  }
  EXPECT_EQ(writingSessions, 6);
  EXPECT_EQ(open, 0);
}

TEST_F(ScriptBusTest, OtherProgramsSeeChangesAndDevicesComingAndGoing) {
  ExpectOk(Call("SetPollingRate", {"mouse", 500}));
  EXPECT_TRUE(Saw("SettingsChanged:mouse"));

  // An edit in the window: the mouse page's polling option.
  signals_.seen.clear();
  // Mirrors a click on the page: the option is selected, then the route it maps to is run the way
  // the window runs routed notifications; polling option 1 is stored as byte 1.
  if (auto* option = Control<COptionUI>(mouse_, "polling_rate_option_1", "Option")) option->Selected(true);
  window_->Actions().Run(route::Match{route::Op::PollingRate, 1}, mouse_);
  EXPECT_TRUE(Saw("SettingsChanged:mouse"));
  EXPECT_EQ(Settings(simMouse_)[mm::kPollingRateAt], 1);
  // Showing another function page changes nothing and says nothing.
  signals_.seen.clear();
  window_->Actions().Run(route::Match{route::Op::FunctionTab, -1, 1}, mouse_);
  // The absence of a signal cannot be waited for, so a fixed 200 ms gives any late signal time to
  // arrive.
  QTest::qWait(200);
  EXPECT_EQ(std::count(signals_.seen.begin(), signals_.seen.end(), "SettingsChanged:mouse"), 0);

  simKeyboard_->Unplug();
  // Makes discovery look at once instead of waiting for its next pass.
  window_->WakeDiscovery();
  EXPECT_TRUE(Saw("DeviceRemoved:keyboard"));
  const QDBusMessage gone = Call("GetSettings", {"keyboard"});
  // A known device that is unplugged is answered with NotConnected, not UnknownDevice.
  EXPECT_EQ(gone.errorName().toStdString(), "io.whz04.Error.NotConnected");
  // Cleared before plugging back, so Saw finds only the new DeviceAdded.
  signals_.seen.clear();

  simKeyboard_->Plug();
  window_->WakeDiscovery();
  EXPECT_TRUE(Saw("DeviceAdded:keyboard"));
  ExpectOk(Call("GetSettings", {"keyboard"}));
}

// The interface other programs introspect is the one docs/dbus-interface.xml documents.
TEST_F(ScriptBusTest, IntrospectionMatchesTheDocumentedInterface) {
  // Cuts out the io.whz04.Devices interface element up to its closing tag, strips leading spaces
  // from each line and drops blank lines, so the two documents may be indented differently. A
  // missing element gives an empty string.
  auto element = [](const std::string& xml) {
    const size_t begin = xml.find("<interface name=\"io.whz04.Devices\">");
    const size_t end = xml.find("</interface>", begin);
    std::string out;
    if (begin == std::string::npos || end == std::string::npos) return out;
    std::istringstream lines(xml.substr(begin, end - begin));
    for (std::string line; std::getline(lines, line);) {
      const size_t first = line.find_first_not_of(' ');
      if (first != std::string::npos) out += line.substr(first) + "\n";
    }
    return out;
  };
  // Asks the standard Introspectable interface at the service's path, the same way another program
  // would.
  const QDBusMessage reply = [&] {
    QDBusMessage call = QDBusMessage::createMethodCall(kBusService, kBusPath, "org.freedesktop.DBus.Introspectable",
                                                       "Introspect");
    QDBusPendingCallWatcher watcher(peers_[0].asyncCall(call));
    EXPECT_TRUE(QTest::qWaitFor([&] { return watcher.isFinished(); }, 10000));
    return watcher.reply();
  }();
  const std::string live = element(reply.arguments().value(0).toString().toStdString());
  // Guards against both sides being empty and so comparing equal.
  ASSERT_FALSE(live.empty());
  EXPECT_EQ(live, element(FileText(WHZ04_SOURCE_DIR "/docs/dbus-interface.xml")));
}

}  // namespace
}  // namespace whz

#include "script_bus_test.moc"
