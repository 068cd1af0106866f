// The main window over simulated devices, on Qt's offscreen platform: what the user sees as
// devices come and go, the selection rules, the routing table and the orderly stop.

#include "app/main_window.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "../ui/ui_test_main.h"
#include "app/main_window_defs.h"
#include "controls/custom_controls.h"
#include "devices/device_registration.h"
#include "devices/mouse/orvane_mouse_device.h"
#include "devices/orvane_usb_device.h"
#include "panels/device_option/device_option.h"
#include "panels/device_profile/device_profile.h"
#include "panels/light_control/light_control.h"
#include "ui/list_controls.h"
#include "sim/sim_backend.h"
#include "sim/sim_mouse.h"
#include "profile/json_file.h"
#include "ui/basic_controls.h"
#include "ui/containers.h"
#include "ui/resource_manager.h"
#include "../sim/gate_backend.h"
#include "test_window.h"

#define WAIT_TRUE(cond) ASSERT_TRUE(QTest::qWaitFor([&] { return static_cast<bool>(cond); }, 10000)) << #cond

namespace whz {
namespace {

using test::GateBackend;

class MainWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    test::App();
    RegisterCustomControls();
    RegisterDeviceControls();
    RegisterSelectorControls();
    RegisterDeviceProfileControl();
  }
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    ASSERT_TRUE(test::UseTestFolders(home_));
    sim_ = std::make_shared<SimBackend>();
    gate_ = std::make_shared<GateBackend>(sim_);
    SetHidBackends({gate_});
  }
  void TearDown() override {
    window_.reset();
    SetHidBackends({});
  }
  void Start() {
    window_ = test::MakeTestWindow(&firstPass_);
    ASSERT_NE(window_, nullptr);
    WAIT_TRUE(firstPass_);
  }
  // Runs discovery now and waits until the window shows n devices.
  void ExpectVisible(int n) {
    window_->WakeDiscovery();
    WAIT_TRUE(window_->CountVisibleDevices() == n);
  }
  COrvaneUSBDevice* DeviceOfKind(uint16_t kind) const {
    for (const DeviceEntry& e : window_->Devices())
      if (e.device->GetKind() == kind) return e.device;
    return nullptr;
  }
  CDeviceOptionUI* ItemOf(uint16_t kind) const {
    for (const DeviceEntry& e : window_->Devices())
      if (e.device->GetKind() == kind) return e.item;
    return nullptr;
  }
  CControlUI* Find(const char* name) { return window_->GetPaintManager().FindControl(name); }
  int CurrentPage() {
    return static_cast<CTabLayoutUI*>(Find(mainwnd::kDeviceSwitch))->GetCurSel();
  }
  bool NoticeShown() {
    return Find(mainwnd::kNoDeviceLink)->IsVisible() &&
           static_cast<CTabLayoutUI*>(Find(mainwnd::kDeviceSwitch))->GetItemAt(CurrentPage()) ==
               Find(mainwnd::kNoDevicePage);
  }

  QTemporaryDir home_;
  std::shared_ptr<SimBackend> sim_;
  std::shared_ptr<GateBackend> gate_;
  std::unique_ptr<CMainWnd> window_;
  bool firstPass_ = false;
};

TEST_F(MainWindowTest, DevicesComeAndGoWithTheNoticeSelectionAndOneObjectPerKind) {
  Start();
  ASSERT_EQ(window_->Devices().size(), 4u);
  EXPECT_EQ(window_->CountVisibleDevices(), 0);
  EXPECT_TRUE(NoticeShown());
  EXPECT_EQ(window_->GetSelectedDevice(), nullptr);

  // The keyboard: its command and event interfaces go to the same object, which is selected.
  COrvaneUSBDevice* keyboard = DeviceOfKind(kKindKeyboard);
  auto kb = sim_->Attach(KeyboardModel(), "KB1");
  ExpectVisible(1);
  WAIT_TRUE(keyboard->EventChannel().IsOpen());
  EXPECT_TRUE(keyboard->CommandChannel().IsOpen());
  EXPECT_EQ(window_->GetSelectedDevice(), keyboard);
  EXPECT_FALSE(Find(mainwnd::kNoDeviceLink)->IsVisible());
  EXPECT_EQ(CurrentPage(), ItemOf(kKindKeyboard)->GetPageIndex());

  // A second keyboard is ignored while the first is there.
  auto other = sim_->Attach(KeyboardModel(), "KB2");
  window_->WakeDiscovery();
  QTest::qWait(50);
  EXPECT_EQ(window_->CountVisibleDevices(), 1);
  EXPECT_EQ(keyboard->GetIdentity().path, kb->CommandPath());
  other->Unplug();

  // The mouse joins without taking the selection; losing the selected keyboard selects it.
  auto mouse = sim_->Attach(MouseModel(), "MS1");
  ExpectVisible(2);
  EXPECT_EQ(window_->GetSelectedDevice(), keyboard);
  kb->Unplug();
  ExpectVisible(1);
  EXPECT_EQ(window_->GetSelectedDevice(), DeviceOfKind(kKindMouse));
  EXPECT_FALSE(keyboard->CommandChannel().IsOpen());
  WAIT_TRUE(!keyboard->EventChannel().IsOpen());
  EXPECT_EQ(CurrentPage(), ItemOf(kKindMouse)->GetPageIndex());

  // The last one goes: the notice has its own page, not a device's.
  mouse->Unplug();
  ExpectVisible(0);
  EXPECT_TRUE(NoticeShown());
  // With every command channel closed the item timers end after their next run.
  WAIT_TRUE(window_->GetPaintManager().TimerCount() == 0);

  // Replugging reuses the same object and page; nothing is created twice.
  kb->Plug();
  ExpectVisible(1);
  EXPECT_EQ(DeviceOfKind(kKindKeyboard), keyboard);
  EXPECT_EQ(window_->Devices().size(), 4u);
  EXPECT_EQ(window_->GetSelectedDevice(), keyboard);
}

TEST_F(MainWindowTest, NextAndPreviousStopAtTheEnds) {
  auto kb = sim_->Attach(KeyboardModel(), "KB1");
  auto ms = sim_->Attach(MouseModel(), "MS1");
  auto pad = sim_->Attach(MousePadModel(), "PAD1");
  Start();
  ExpectVisible(3);
  // Items are in creation order: mouse, keyboard, mouse pad, headset (hidden).
  const auto order = std::vector<COrvaneUSBDevice*>{DeviceOfKind(kKindMouse), DeviceOfKind(kKindKeyboard),
                                                    DeviceOfKind(kKindMousePad)};
  window_->ShowSelectorItem(ItemOf(kKindMouse), true, true);
  window_->SelectPreviousDevice();
  EXPECT_EQ(window_->GetSelectedDevice(), order[0]);
  window_->SelectNextDevice();
  EXPECT_EQ(window_->GetSelectedDevice(), order[1]);
  window_->SelectNextDevice();
  EXPECT_EQ(window_->GetSelectedDevice(), order[2]);
  window_->SelectNextDevice();  // the headset's item is hidden: nothing after the pad
  EXPECT_EQ(window_->GetSelectedDevice(), order[2]);
  EXPECT_EQ(CurrentPage(), ItemOf(kKindMousePad)->GetPageIndex());
  window_->SelectPreviousDevice();
  EXPECT_EQ(window_->GetSelectedDevice(), order[1]);

  // The buttons go through the routing table.
  auto* prev = Find("device_select_prev");
  TNotifyUI click;
  click.sType = notify::kClick;
  click.pSender = prev;
  window_->Notify(click);
  EXPECT_EQ(window_->GetSelectedDevice(), order[0]);

  // A full row of devices still fits the window's base width (1000, for a 1366x768 screen).
  auto headset = sim_->Attach(HeadsetModel(), "HS1");
  ExpectVisible(4);
  EXPECT_LE(window_->GetHWND()->minimumSizeHint().width(), 1000);
}

TEST_F(MainWindowTest, AnInterfaceWithoutPermissionIsExplainedOnceAndRetriedOnReplug) {
  gate_->refused = "col04";  // the keyboard's command interface
  auto kb = sim_->Attach(KeyboardModel(), "KB1");
  Start();
  WAIT_TRUE(Find(mainwnd::kNoticeBar)->IsVisible());
  // The notice says it in the window's language, with the command that fixes it, and offers
  // the button only where pkexec can ask for the password.
  EXPECT_EQ(window_->CurrentNotice().key, "device_access_notice");
  const std::string notice = Find(mainwnd::kNoticeText)->GetText();
  EXPECT_EQ(notice.rfind(CResourceManager::GetInstance().Translate("device_access_notice"), 0), 0u) << notice;
  EXPECT_NE(notice.find(" --install-udev-rule"), std::string::npos) << notice;
  EXPECT_EQ(Find(mainwnd::kNoticeFixButton)->IsVisible(), !QStandardPaths::findExecutable("pkexec").isEmpty());
  // The command can be copied, and a long one wraps instead of widening the window.
  auto* label = dynamic_cast<QLabel*>(Find(mainwnd::kNoticeText)->GetWidget());
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(label->textInteractionFlags() & Qt::TextSelectableByMouse);
  Find(mainwnd::kNoticeFixButton)->SetVisible(true);
  std::string longer = notice;
  for (int i = 0; i < 20; ++i) longer += " /a/long/folder";
  window_->ShowDeviceNotice(longer);
  Find(mainwnd::kNoticeFixButton)->SetVisible(true);
  EXPECT_LE(window_->GetHWND()->minimumSizeHint().width(), 1000);
  EXPECT_EQ(window_->CountVisibleDevices(), 0);
  EXPECT_TRUE(NoticeShown());
  // Another notice takes the bar, and the button with it.
  Find(mainwnd::kNoticeFixButton)->SetVisible(true);
  window_->ShowDeviceNotice("another notice");
  EXPECT_FALSE(Find(mainwnd::kNoticeFixButton)->IsVisible());

  gate_->refused.clear();
  kb->Unplug();
  window_->WakeDiscovery();
  QTest::qWait(50);
  kb->Plug();
  ExpectVisible(1);
  EXPECT_TRUE(DeviceOfKind(kKindKeyboard)->CommandChannel().IsOpen());
}

TEST_F(MainWindowTest, SlotsAreHandledWhileSuspendedAndExitStopsEverything) {
  auto kb = sim_->Attach(KeyboardModel(), "KB1");
  Start();
  ExpectVisible(1);
  window_->OnSystemSuspend();
  EXPECT_FALSE(DeviceOfKind(kKindKeyboard)->IsLightControlEnabled());
  kb->Unplug();
  ExpectVisible(0);  // a device lost in sleep does not stay open on a dead interface
  kb->Plug();
  ExpectVisible(1);
  window_->OnSystemResume();
  EXPECT_TRUE(DeviceOfKind(kKindKeyboard)->IsLightControlEnabled());

  window_->Exit();
  EXPECT_FALSE(window_->Threads().IsRunning(ThreadTable::kDiscovery));
  EXPECT_EQ(window_->GetPaintManager().TimerCount(), 0u);
  EXPECT_FALSE(DeviceOfKind(kKindKeyboard)->CommandChannel().IsOpen());
}

TEST_F(MainWindowTest, LightControlSwitchAndHandOver) {
  Start();
  std::vector<std::pair<int, int>> announced;
  window_->SetLightControlAnnouncer([&](int w, int l) { announced.emplace_back(w, l); });
  TNotifyUI click;
  click.sType = notify::kClick;
  click.pSender = Find(mainwnd::kLightStatus);
  window_->Notify(click);
  EXPECT_FALSE(window_->IsLightControlEnabled());
  EXPECT_EQ(Find(mainwnd::kLightStatus)->GetText(), mainwnd::kLightControlOffKey);
  for (const DeviceEntry& e : window_->Devices()) EXPECT_FALSE(e.device->IsLightControlEnabled());
  EXPECT_EQ(announced, (std::vector<std::pair<int, int>>{{1, 0}}));

  window_->OnLightControlHandOver(2, 1);  // wParam other than 1: ignored
  EXPECT_FALSE(window_->IsLightControlEnabled());
  window_->OnLightControlHandOver(1, 1);
  EXPECT_TRUE(window_->IsLightControlEnabled());
  EXPECT_EQ(announced.size(), 1u);  // a hand-over is not announced back

  const std::vector<uint8_t> report = window_->DeviceTableReport();
  ASSERT_EQ(report.size(), 1024u);
  EXPECT_EQ(report[0], 2);
  EXPECT_EQ(report[16], 4);  // four kinds
  EXPECT_EQ(report[20 + 12 + 0], 0x7D);  // the keyboard row's vendor 0x3A7D, little-endian
}

// Notifications the window does not route itself go to the device pages' table.
TEST_F(MainWindowTest, DevicePageNotificationsReachTheSelectedDevice) {
  auto kb = sim_->Attach(KeyboardModel(), "KB1");
  Start();
  ExpectVisible(1);
  COrvaneUSBDevice* keyboard = DeviceOfKind(kKindKeyboard);
  CControlUI* tab = keyboard->FindSubControl("key_Op_tab");
  ASSERT_NE(tab, nullptr);
  TNotifyUI msg;
  msg.sType = notify::kSelectChanged;
  msg.pSender = tab;
  window_->Notify(msg);
  EXPECT_EQ(keyboard->GetFunctionState(), 2);
}

// The whole DPI edit through the real window: the drag sends nothing, the release sends one
// settings session with the stage at its bytes, the profile file keeps it, the mouse's own DPI
// button is read back, and a restart of the window shows what was set.
TEST_F(MainWindowTest, MouseDpiEditEndToEndAndAcrossARestart) {
  namespace mm = mouse_memory;
  auto mouseDevice = sim_->Attach(MouseModel(), "MS1");
  Start();
  ExpectVisible(1);
  auto* mouse = static_cast<COrvaneMouseDevice*>(DeviceOfKind(kKindMouse));
  ASSERT_NE(mouse, nullptr);
  ASSERT_EQ(window_->GetSelectedDevice(), mouse);
  // The mouse's pages fit the window's base size (1000x640), so the window fits a 1366x768
  // screen.
  EXPECT_LE(window_->GetHWND()->minimumSizeHint().height(), 640);
  EXPECT_LE(window_->GetHWND()->minimumSizeHint().width(), 1000);
  // The page is ready once the first read and the profile (500 ms after the page was made)
  // have filled the stage edits.
  auto* slider = static_cast<CSliderUI*>(mouse->FindSubControl("DPI_slider_2")->GetInterface("Slider"));
  auto* edit = static_cast<CEditUI*>(mouse->FindSubControl("DPI_edit_2")->GetInterface("Edit"));
  WAIT_TRUE(!edit->GetText().empty());
  auto frames = [&] { return mouseDevice->WithFirmware([](SimFirmware& f) { return f.Frames(); }); };
  mouseDevice->ClearRecords();

  slider->setSliderDown(true);
  slider->setSliderPosition(33);
  EXPECT_EQ(edit->GetText(), "1650");
  EXPECT_TRUE(frames().empty()) << "nothing is sent while the slider moves";
  slider->setSliderDown(false);
  std::vector<std::tuple<uint8_t, uint16_t, uint8_t>> sent;
  for (const SimFrameRecord& f : frames()) sent.emplace_back(f.command, f.offset, f.length);
  const std::vector<std::tuple<uint8_t, uint16_t, uint8_t>> expected = {
      {frame::kBeginSession, 0, 0}, {frame::kWriteSettings, 0, 56}, {frame::kWriteSettings, 56, 10},
      {frame::kEndSession, 0, 0}};
  ASSERT_EQ(sent, expected);
  const std::vector<uint8_t> settings =
      mouseDevice->WithFirmware([](SimFirmware& f) { return f.Memory(MemoryRegion::Settings); });
  EXPECT_EQ(settings[mm::kDpiStagesAt + 2 * mm::kDpiStageSize + 2], 33);
  EXPECT_EQ(settings[mm::kScreenWidthAt], window_->ScreenWidth() & 0xFF);
  const Json::Value file = ReadJsonFile(mouse->GetProfilePath());
  EXPECT_EQ(file["Device"][0]["DPIStages"]["StageDPIs"][2]["StageDPIX"].asInt(), 33);

  auto* polling = static_cast<COptionUI*>(mouse->FindSubControl("polling_rate_option_1")->GetInterface("Option"));
  polling->Selected(true, true);
  EXPECT_EQ(mouseDevice->WithFirmware([](SimFirmware& f) { return f.Memory(MemoryRegion::Settings); })[mm::kPollingRateAt], 1);

  // The mouse's own DPI button: its event report reaches the listener, and 500 ms later the
  // page shows the stage read back from the mouse.
  const int stage = PressSimMouseDpiButton(*mouseDevice);
  ASSERT_GE(stage, 0);
  auto* active = mouse->FindSubControl("DPI_slider_" + std::to_string(stage))->GetWidget();
  WAIT_TRUE(active->property("skinStyle").toString() == "dpi_slider_active");
  EXPECT_EQ(mouse->Profile().GetActiveDpiStage(), stage);

  // A restart shows the stage value and the polling rate that were set.
  window_.reset();
  firstPass_ = false;
  Start();
  ExpectVisible(1);
  mouse = static_cast<COrvaneMouseDevice*>(DeviceOfKind(kKindMouse));
  edit = static_cast<CEditUI*>(mouse->FindSubControl("DPI_edit_2")->GetInterface("Edit"));
  WAIT_TRUE(edit->GetText() == "1650");
  polling = static_cast<COptionUI*>(mouse->FindSubControl("polling_rate_option_1")->GetInterface("Option"));
  EXPECT_TRUE(polling->IsSelected());
}

// Lighting from the window: a mode, a preset colour and a brightness chosen on the mouse's
// lighting panel reach the mouse's settings memory and the profile file and survive a restart;
// the same-mode button then puts every connected device in the common effect and the selector
// items show the group.
TEST_F(MainWindowTest, MouseLightingEndToEndSameModeAndAcrossARestart) {
  namespace mm = mouse_memory;
  namespace lb = light_byte;
  auto mouseDevice = sim_->Attach(MouseModel(), "MS1");
  auto kb = sim_->Attach(KeyboardModel(), "KB1");
  auto headsetDevice = sim_->Attach(HeadsetModel(), "HS1");
  Start();
  ExpectVisible(4);
  auto* mouse = static_cast<COrvaneMouseDevice*>(DeviceOfKind(kKindMouse));
  ASSERT_TRUE(window_->ShowDevicePage(kKindMouse, "deng_Op_tab"));
  CLightControlUI* panel = LightPanelOf(*mouse);
  ASSERT_NE(panel, nullptr);
  WAIT_TRUE(panel->GetModeCount() > 8);  // filled once the mouse was read
  // Every device has read itself (a device that becomes ready reads its own settings, which
  // takes it out of a same-mode group started before).
  for (uint16_t kind : {kKindKeyboard, kKindMousePad, kKindHeadset})
    WAIT_TRUE(LightPanelOf(*DeviceOfKind(kind))->GetModeCount() > 0);
  EXPECT_TRUE(panel->IsSyncAvailable());
  auto settings = [&] {
    return mouseDevice->WithFirmware([](SimFirmware& f) { return f.Memory(MemoryRegion::Settings); });
  };
  auto* combo = static_cast<CComboUI*>(mouse->FindSubControl("light_combo_modeSelect")->GetInterface("Combo"));
  combo->SelectItem(3, true);
  mouse->FindSubControl("color_option_4")->SendNotify("click");  // green
  static_cast<CSliderUI*>(mouse->FindSubControl("deng_light_slider")->GetInterface("Slider"))->SetValue(2, true);
  EXPECT_EQ(settings()[mm::kLightModeAt], 3);
  EXPECT_EQ(settings()[mm::kGreenAt], 255);
  EXPECT_EQ(settings()[mm::kRedAt], 0);
  EXPECT_EQ(settings()[mm::kBrightnessAt], 2);
  const Json::Value light = ReadJsonFile(mouse->GetProfilePath())["Device"][0]["LightInfo"];
  EXPECT_EQ(light["SelectItem"].asInt(), 3);
  EXPECT_EQ(light["Green"].asInt(), 255);
  EXPECT_EQ(light["Light"].asInt(), 2);
  // The mouse's LEDs show the static green the light thread computes.
  WAIT_TRUE(mouse->GetLedValue(0) == PackLed(0, 255, 0, 126));

  // Same mode: the keyboard joins in its own mode for "steady", the items are ticked. (The pad
  // object takes the simulated mouse's interfaces too: the shipped rows of both carry no ids.)
  mouse->FindSubControl("deng_same_mode")->SendNotify("click");
  COrvaneUSBDevice* keyboard = DeviceOfKind(kKindKeyboard);
  EXPECT_EQ(keyboard->GetLightRecord()[lb::kMode], 6);
  EXPECT_TRUE(mouse->CommandChannel().LightSynced());
  EXPECT_TRUE(ItemOf(kKindMouse)->IsSynchroSelected());
  EXPECT_TRUE(ItemOf(kKindKeyboard)->IsSynchroSelected());
  EXPECT_TRUE(ItemOf(kKindMousePad)->IsSynchroSelected());
  EXPECT_TRUE(ItemOf(kKindHeadset)->IsSynchroSelected());
  EXPECT_EQ(DeviceOfKind(kKindHeadset)->GetLightRecord()[lb::kMode], 3);
  EXPECT_EQ(DeviceOfKind(kKindMousePad)->GetLightRecord()[lb::kMode], 3);
  // The sync engine drives the headset's LEDs, which reach it as its own LED reports.
  WAIT_TRUE(DeviceOfKind(kKindHeadset)->GetLedValue(0) == PackLed(0, 255, 0, 126));
  WAIT_TRUE(headsetDevice->WithFirmware([](SimFirmware& f) { return f.LedReportCount(); }) > 0);
  EXPECT_EQ(headsetDevice->WithFirmware([](SimFirmware& f) { return f.ViolationCount(); }), 0u)
      << "no framed LED data on the headset's interface";
  // A change of the effect on one device takes it out of the group; the others stay.
  combo->SelectItem(2, true);
  EXPECT_FALSE(mouse->CommandChannel().LightSynced());
  EXPECT_FALSE(ItemOf(kKindMouse)->IsSynchroSelected());
  EXPECT_TRUE(ItemOf(kKindKeyboard)->IsSynchroSelected());
  // A group of one is none: with the pad and the headset gone too, nothing is ticked.
  DeviceOfKind(kKindMousePad)->Engine().SetLightSynced(false);
  DeviceOfKind(kKindHeadset)->Engine().SetLightSynced(false);
  window_->ShowSyncedDevices();
  EXPECT_FALSE(ItemOf(kKindKeyboard)->IsSynchroSelected());
  EXPECT_EQ(kb->WithFirmware([](SimFirmware& f) { return f.CommandCount(frame::kSendLedFrame); }), 0u)
      << "a keyboard runs its effects itself: it is never streamed frames";

  // A restart shows what was chosen.
  window_.reset();
  firstPass_ = false;
  Start();
  ExpectVisible(4);
  mouse = static_cast<COrvaneMouseDevice*>(DeviceOfKind(kKindMouse));
  panel = LightPanelOf(*mouse);
  WAIT_TRUE(panel->GetMode() == 2);
  EXPECT_EQ(panel->GetBrightness(), 2);
  EXPECT_EQ(panel->GetColourText(1), "255");
  EXPECT_EQ(settings()[mm::kLightModeAt], 2);
}

// An install without its factory profiles says so instead of showing empty pages.
TEST_F(MainWindowTest, MissingFactoryDataIsNamed) {
  QTemporaryDir empty;
  qputenv("WHZ04_DATA_DIR", (empty.path() + "/").toUtf8());
  Start();
  EXPECT_TRUE(Find(mainwnd::kNoticeBar)->IsVisible());
  EXPECT_NE(Find(mainwnd::kNoticeText)->GetText().find(empty.path().toStdString() + "/mouse.Json"),
            std::string::npos);
  window_.reset();
  qputenv("WHZ04_DATA_DIR", WHZ04_SOURCE_DIR "/resources/DefaultData/");
  Start();
  EXPECT_FALSE(Find(mainwnd::kNoticeBar)->IsVisible());
}

// Stock desktops without a tray: closing must not leave an unreachable hidden window.
TEST_F(MainWindowTest, CloseWithoutATrayMinimisesAndTheFitKeepsAHiddenWindowHidden) {
  Start();
  ASSERT_FALSE(window_->HasTray());
  window_->GetHWND()->hide();
  window_->FitToScreen();
  EXPECT_FALSE(window_->GetHWND()->isVisible());  // fitting never maps a hidden window
  window_->BringToFront();
  TNotifyUI click;
  click.sType = notify::kClick;
  click.pSender = Find("closebtn");
  window_->Notify(click);
  EXPECT_TRUE(window_->GetHWND()->isMinimized());
  EXPECT_TRUE(window_->GetHWND()->isVisible());
}

// The keyboard in the real window: its page fits the base size in every lighting state and on
// its settings page, its picture animates, and for seconds of the item's frame timer the
// keyboard receives no live LED frame.
TEST_F(MainWindowTest, KeyboardPageFitsAnimatesAndIsNeverStreamed) {
  auto kb = sim_->Attach(KeyboardModel(), "KB1");
  Start();
  ExpectVisible(1);
  COrvaneUSBDevice* keyboard = DeviceOfKind(kKindKeyboard);
  ASSERT_EQ(window_->GetSelectedDevice(), keyboard);
  WAIT_TRUE(keyboard->GetLightRecord()[light_byte::kMode] == 3);  // read from the keyboard
  auto fits = [this] {
    EXPECT_LE(window_->GetHWND()->minimumSizeHint().height(), 640);
    EXPECT_LE(window_->GetHWND()->minimumSizeHint().width(), 1000);
  };
  fits();
  auto* combo = static_cast<CComboUI*>(keyboard->FindSubControl("light_combo_modeSelect")->GetInterface("Combo"));
  combo->SelectItem(20, true);  // custom colours: the group row shows
  fits();
  keyboard->ShowFunctionState(4);  // the settings page
  fits();
  keyboard->ShowFunctionState(1);
  combo->SelectItem(1, true);  // the column wave moves the key caps
  const uint32_t first = keyboard->GetLedValue(64);
  WAIT_TRUE(keyboard->GetLedValue(64) != first);
  QTest::qWait(2000);
  EXPECT_EQ(kb->WithFirmware([](SimFirmware& f) { return f.CommandCount(frame::kSendLedFrame); }), 0u);
  EXPECT_EQ(kb->WithFirmware([](SimFirmware& f) { return f.ViolationCount(); }), 0u);
}

TEST(NotifyRouterTest, NamesPrefixesAndExactCase) {
  NotifyRouter router;
  std::vector<std::string> calls;
  router.OnName("click", "macro_btn_save", [&](TNotifyUI&, int) { calls.push_back("save"); });
  router.OnExactName("click", "profile_fun_spread_btn", [&](TNotifyUI&, int) { calls.push_back("spread"); });
  router.OnIndexed("valuechanged", "DPI_slider_", [&](TNotifyUI&, int i) { calls.push_back("dpi" + std::to_string(i)); });
  struct Case {
    const char* type;
    const char* name;
    bool routed;
  };
  const Case cases[] = {
      {"click", "MACRO_BTN_SAVE", true},          {"click", "Profile_fun_spread_btn", false},
      {"click", "profile_fun_spread_btn", true},  {"valuechanged", "dpi_slider_3", true},
      {"valuechanged", "DPI_slider_", false},     {"valuechanged", "DPI_slider_x", false},
      {"click", "DPI_slider_3", false},           {"selectchanged", "macro_btn_save", false},
  };
  for (const Case& c : cases) EXPECT_EQ(router.Matches(c.type, c.name), c.routed) << c.type << " " << c.name;
  CPlainControlUI sender;
  sender.SetName("DPI_slider_12");
  TNotifyUI msg;
  msg.sType = "valuechanged";
  msg.pSender = &sender;
  EXPECT_TRUE(router.Route(msg));
  EXPECT_EQ(calls, (std::vector<std::string>{"dpi12"}));
}

}  // namespace
}  // namespace whz
