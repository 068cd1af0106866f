// End to end on a real X server: the main window over a simulated mouse and keyboard under a
// private Xvfb, driven by xdotool. On each device a key of the picture is selected, Ctrl+C is
// pressed into the key edit (the input hook's XInput2 back end captures it), applied and
// written: the simulated device's key table holds the entry at the key's physical index, the
// profile holds it, the tool tip (and the mouse's key list) show "Ctrl+C".

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <optional>

#include "../common/x_server.h"
#include "../sim/gate_backend.h"
#include "app/main_window.h"
#include "controls/custom_controls.h"
#include "devices/device_registration.h"
#include "devices/keyboard/orvane_keyboard_device.h"
#include "devices/mouse/orvane_mouse_device.h"
#include "panels/device_option/device_option.h"
#include "panels/device_profile/device_profile.h"
#include "panels/key_set/key_set_control.h"
#include "platform/hook/device_hook.h"
#include "profile/json_file.h"
#include "sim/sim_backend.h"
#include "sim/sim_devices.h"
#include "ui/list_controls.h"
#include "ui/resource_manager.h"
#include "test_window.h"

namespace whz {
namespace {

// The three bytes expected in the device's key table for Ctrl+C. The same bytes are compared raw
// in EntryAt's results and packed in the profile.
constexpr KeyFunction kCtrlC{0x20, 0x01, 0x06};

// Runs xdotool while the event loop keeps running; false on failure or after 10 s.
bool XDoTool(const QStringList& args) {
  // The event loop, not waitForFinished, does the waiting here, so the application keeps handling
  // the X events that xdotool's input produces while it runs.
  QProcess process;
  QEventLoop loop;
  // Connected before start, so a process that ends or fails at once still quits the loop;
  // errorOccurred also covers a program that cannot be started.
  QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
  QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
  QTimer::singleShot(10000, &loop, &QEventLoop::quit);
  process.start(QStringLiteral("xdotool"), args);
  loop.exec();
  // A process still running after the loop means the 10 s timer ended it, so it is killed and
  // reaped before failure is reported.
  if (process.state() != QProcess::NotRunning) {
    process.kill();
    process.waitForFinished();
    return false;
  }
  return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Keeps the event loop running until pred holds or 10 s have passed.
template <class Pred>
bool WaitFor(Pred pred) {
  // processEvents returns after at most 10 ms, so pred is polled about that often. The final call
  // still counts a condition that came true at the deadline.
  QElapsedTimer clock;
  clock.start();
  while (!pred() && clock.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return pred();
}

// Clicks through the X server rather than posting Qt events, so focus moves as it does for a user.
// The pointer goes to the widget's centre in screen coordinates, and --sync waits until it is
// there before button 1 is clicked.
bool Click(CControlUI* control) {
  QWidget* widget = control->GetWidget();
  const QPoint at = widget->mapToGlobal(widget->rect().center());
  return XDoTool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())}) && XDoTool({"click", "1"});
}

// A device kind and a logical key index on that device's page.
struct Target {
  uint16_t kind;
  int key;
};

// Holds the window, the simulated HID back end and the two attached devices. Start must succeed
// before CaptureApplyAndWrite, and Stop undoes Start. ASSERT macros inside these void methods only
// leave the method, so the caller checks HasFatalFailure.
class KeyCaptureEndToEnd {
 public:
  explicit KeyCaptureEndToEnd(const QTemporaryDir& home) : home_(home) {}

  // The skin is loaded and the gate back end installed before the window exists, so the window is
  // built from the skin and discovers devices through the simulation.
  void Start() {
    auto& resources = CResourceManager::GetInstance();
    resources.SetSkinFolder(WHZ04_SOURCE_DIR "/resources/skin");
    ASSERT_TRUE(resources.LoadResourceIndex("res.xml"));
    sim_ = std::make_shared<SimBackend>();
    SetHidBackends({std::make_shared<test::GateBackend>(sim_)});
    window_ = test::MakeTestWindow(&firstPass_);
    ASSERT_NE(window_, nullptr);
    // Devices are attached only after the window's first pass has set firstPass_. WakeDiscovery
    // then lets discovery pick up both, and the test waits until two devices are visible.
    ASSERT_TRUE(WaitFor([&] { return firstPass_; }));
    mouse_ = sim_->Attach(MouseModel(), "MS1");
    keyboard_ = sim_->Attach(KeyboardModel(), "KB1");
    window_->WakeDiscovery();
    ASSERT_TRUE(WaitFor([&] { return window_->CountVisibleDevices() == 2; }));
    window_->BringToFront();
    ASSERT_TRUE(WaitFor([&] { return window_->GetHWND()->isVisible(); }));
    // xdotool's key events go to the focused window, so the window is shown, focused by its X id
    // and awaited as active before any key is sent.
    ASSERT_TRUE(XDoTool({"windowfocus", "--sync", QString::number(window_->GetHWND()->winId())}));
    ASSERT_TRUE(WaitFor([&] { return window_->GetHWND()->isActiveWindow(); }));
  }
  // Tears down in reverse of Start: first the window, then the back ends and the skin folder.
  void Stop() {
    window_.reset();
    SetHidBackends({});
    CResourceManager::GetInstance().SetSkinFolder("");
  }

  // Returns the window's first device of that kind, or nullptr if there is none.
  COrvaneUSBDevice* Device(uint16_t kind) {
    for (const DeviceEntry& e : window_->Devices())
      if (e.device->GetKind() == kind) return e.device;
    return nullptr;
  }

  // Selects the key on the device's key tab and chooses the keyboard function so the key edit
  // appears. It then captures Ctrl+C from real input, applies and writes, and checks the key list,
  // the profile and the tool tip.
  void CaptureApplyAndWrite(const Target& t) {
    SCOPED_TRACE(t.kind);
    ASSERT_TRUE(window_->ShowDevicePage(t.kind, "key_Op_tab"));
    ASSERT_TRUE(WaitFor([&] { return window_->ClickDeviceKey(t.key); }));
    COrvaneUSBDevice* device = Device(t.kind);
    CKeySetControlUI* panel = device->KeyPanel();
    ASSERT_NE(panel, nullptr);
    auto* functions = static_cast<CComboUI*>(panel->Control(keyset::kFunctionCombo)->GetInterface("Combo"));
    functions->SelectItem(panel->FindFunctionItem(kFnKeyboard), true);
    ASSERT_TRUE(WaitFor([&] { return panel->Control(keyset::kKeyEdit)->GetWidget()->isVisible(); }));

    // The real click gives the edit the focus, which switches the hook to single-key capture; keys
    // are sent only after that mode is seen.
    ASSERT_TRUE(Click(panel->Control(keyset::kKeyEdit)));
    ASSERT_TRUE(WaitFor([&] { return window_->Hook().CurrentMode() == HookMode::SingleKey; }));
    // Sends 30 ms between key events. If the next check fails, its message shows the captured
    // entry, packed, in hex.
    ASSERT_TRUE(XDoTool({"key", "--delay", "30", "ctrl+c"}));
    ASSERT_TRUE(WaitFor([&] { return device->GetKeyList()[static_cast<size_t>(t.key)].current == kCtrlC; }))
        << std::hex << device->GetKeyList()[static_cast<size_t>(t.key)].current.Packed();

    ASSERT_TRUE(Click(panel->Control(keyset::kApply)));  // the edit loses the focus: capture ends
    ASSERT_TRUE(WaitFor([&] { return window_->Hook().CurrentMode() == HookMode::None; }));
    ASSERT_TRUE(Click(panel->Control(keyset::kWrite)));
    // The edit buttons turning off shows that the write completed.
    ASSERT_TRUE(WaitFor([&] { return !panel->AreEditButtonsEnabled(); })) << "the write did not finish";
    // Checked again after the Apply and Write clicks, so a click that reached a still-capturing
    // edit would show up as a changed entry.
    EXPECT_EQ(device->GetKeyList()[static_cast<size_t>(t.key)].current, kCtrlC) << "the click typed nothing";

    const Json::Value profile = ReadJsonFile(device->GetProfilePath());
    // The profile keeps the assignment packed as an int, at the logical key index in the first
    // device entry's key list.
    EXPECT_EQ(profile["Device"][0]["KeyList"][t.key]["Assignment"].asInt(), kCtrlC.Packed());
    EXPECT_NE(device->KeyButtons()[static_cast<size_t>(t.key)]->GetToolTipText().find("Ctrl+C"), std::string::npos);
  }

  // Held by reference, so the directory must outlive this object.
  const QTemporaryDir& home_;
  std::shared_ptr<SimBackend> sim_;
  std::shared_ptr<SimDevice> mouse_, keyboard_;
  std::unique_ptr<CMainWnd> window_;
  // Passed by address to MakeTestWindow and polled by Start.
  bool firstPass_ = false;
};

// Copies the three-byte entry at a physical key index from the simulated firmware's key table. For
// example, physical 2 is bytes 6 to 8 and needs a table of at least 9 bytes. A shorter table gives
// an empty vector, so the comparison fails instead of reading past the end.
std::vector<uint8_t> EntryAt(SimDevice& device, size_t physical) {
  const std::vector<uint8_t> table = device.WithFirmware([](SimFirmware& f) { return f.Memory(MemoryRegion::KeyTable); });
  if (table.size() < physical * 3 + 3) return {};
  return {table.begin() + static_cast<long>(physical * 3), table.begin() + static_cast<long>(physical * 3 + 3)};
}

TEST(KeyCaptureEndToEnd, CtrlCPressedIntoTheKeyEditReachesTheDeviceProfileAndLabels) {
  if (QStandardPaths::findExecutable("Xvfb").isEmpty() || QStandardPaths::findExecutable("xdotool").isEmpty())
    GTEST_SKIP() << "Xvfb or xdotool is not installed";
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  // The XDG directories point into the temporary folder so that profiles and settings written
  // during the run land there; the default data comes from the source tree.
  qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
  qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
  qputenv("XDG_RUNTIME_DIR", home.filePath("run").toUtf8());
  qputenv("WHZ04_DATA_DIR", WHZ04_SOURCE_DIR "/resources/DefaultData/");
  test::XServer server;
  const auto display = server.Start();
  ASSERT_TRUE(display.has_value()) << "Xvfb did not start";
  // DISPLAY and the xcb platform are set before the QApplication is constructed, because that is
  // when it connects to the display.
  qputenv("DISPLAY", display->c_str());
  qputenv("QT_QPA_PLATFORM", "xcb");
  {
    // argc and argv live in this block for the whole life of the QApplication, which keeps
    // references to them.
    int argc = 1;
    char name[] = "whz04_key_capture_e2e";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    // The controls are registered before Start builds the window from the skin.
    RegisterCustomControls();
    RegisterDeviceControls();
    RegisterSelectorControls();
    RegisterDeviceProfileControl();
    KeyCaptureEndToEnd run(home);
    run.Start();
    // A fatal failure in Start skips the captures, but Stop still runs.
    if (!::testing::Test::HasFatalFailure()) {
      run.CaptureApplyAndWrite({kKindMouse, 3});
      // The mouse's logical key 3 lands at physical index 0, so its bytes are the first three of
      // the table.
      EXPECT_EQ(EntryAt(*run.mouse_, 0), (std::vector<uint8_t>{0x20, 0x01, 0x06})) << "mouse key 3 is physical key 0";
      // In the mouse key list, label 1 of row 3 holds the assignment text.
      auto* list = static_cast<CListUI*>(run.Device(kKindMouse)->FindSubControl("device_setkeyinfo_list")->GetInterface("List"));
      auto* row = static_cast<CContainerUI*>(list->GetItemAt(3)->GetInterface("Container"));
      EXPECT_EQ(row->GetItemAt(1)->GetText(), "Ctrl+C");

      run.CaptureApplyAndWrite({kKindKeyboard, 64});
      auto* keyboard = static_cast<COrvaneKeyboardDevice*>(run.Device(kKindKeyboard)->GetInterface(COrvaneKeyboardDevice::kClassName));
      // The keyboard's physical index for key 64 is taken from its key map rather than assumed.
      EXPECT_EQ(EntryAt(*run.keyboard_, keyboard->Keys().KeyMaps().keyMap[64]), (std::vector<uint8_t>{0x20, 0x01, 0x06}));
    }
    run.Stop();
  }  // the application lets go of the display before the server stops
  server.Stop();
}

}  // namespace
}  // namespace whz
