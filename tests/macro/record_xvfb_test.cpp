// Recording end to end on a private Xvfb: the main window over a simulated mouse, its Macros
// page driven through its own buttons and menu items, the session-wide input hook fed by
// xdotool (XTest, as a real keyboard and mouse), and the rows stored in the macro file: a
// typed word and a click in each delay mode and insert position, a held key recorded once,
// nothing after the stop, and a recording that ends when the mouse is unplugged.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <thread>

#include "../common/x_server.h"
#include "../sim/gate_backend.h"
#include "app/main_window.h"
#include "controls/custom_controls.h"
#include "devices/device_registration.h"
#include "devices/orvane_usb_device.h"
#include "macro/macro_control.h"
#include "panels/device_option/device_option.h"
#include "panels/device_profile/device_profile.h"
#include "platform/hook/device_hook.h"
#include "profile/folders.h"
#include "profile/json_access.h"
#include "profile/json_file.h"
#include "sim/sim_backend.h"
#include "sim/sim_devices.h"
#include "ui/basic_controls.h"
#include "ui/dialog_builder.h"
#include "ui/list_controls.h"
#include "ui/resource_manager.h"
#include "../app/test_window.h"

namespace whz {
namespace {

template <class Pred>
bool WaitFor(Pred pred, int ms = 10000) {
  QElapsedTimer clock;
  clock.start();
  while (!pred() && clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return pred();
}

class RecordXvfbTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!test::HaveProgram("Xvfb") || !test::HaveProgram("xdotool")) return;
    server_ = new test::XServer;
    display_ = server_->Start().value_or("");
    if (display_.empty()) return;
    qputenv("DISPLAY", display_.c_str());
    qputenv("QT_QPA_PLATFORM", "xcb");
    app_ = new QApplication(argc_, argv_);
    RegisterCustomControls();
    RegisterDeviceControls();
    RegisterSelectorControls();
    RegisterDeviceProfileControl();
  }
  static void TearDownTestSuite() {
    delete app_;
    app_ = nullptr;
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override {
    if (server_ == nullptr) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    ASSERT_FALSE(display_.empty()) << "Xvfb did not start";
    ASSERT_TRUE(home_.isValid());
    ASSERT_TRUE(test::UseTestFolders(home_));
    sim_ = std::make_shared<SimBackend>();
    SetHidBackends({std::make_shared<test::GateBackend>(sim_)});
    window_ = test::MakeTestWindow(&firstPass_);
    ASSERT_NE(window_, nullptr);
    ASSERT_TRUE(WaitFor([&] { return firstPass_; }));
    mouse_ = sim_->Attach(MouseModel(), "MS1");
    window_->WakeDiscovery();
    ASSERT_TRUE(WaitFor([&] { return window_->CountVisibleDevices() == 1; }));
    ASSERT_TRUE(window_->ShowDevicePage(kKindMouse, "macro_Op_tab"));
    page_ = window_->GetSelectedDevice();
    ASSERT_NE(page_, nullptr);
    panel_ = MacroPanelOf(*page_);
    ASSERT_NE(panel_, nullptr);
    Press("macro_btn_name_add");
    ASSERT_EQ(panel_->GetSelectedMacroIndex(), 0);
  }
  void TearDown() override {
    window_.reset();
    SetHidBackends({});
  }

  void Press(const char* name) {
    CControlUI* c = page_->FindSubControl(name);
    ASSERT_NE(c, nullptr) << name;
    c->Activate();
    QCoreApplication::processEvents();
  }
  void Menu(const char* item) { window_->OnMenuItemClick(item); }
  bool XDo(const std::vector<std::string>& args) {
    // xdotool runs while the event loop keeps delivering the hook's events.
    bool done = false, ok = false;
    std::thread worker([&] {
      ok = test::RunXDoTool(display_, args);
      done = true;
    });
    WaitFor([&] { return done; }, 20000);
    worker.join();
    QCoreApplication::processEvents();
    return ok;
  }
  // Waits until the panel holds n rows (the hook delivers through the event loop).
  bool Rows(int n) { return WaitFor([&] { return panel_->Actions().Count() >= n; }, 5000) && panel_->Actions().Count() == n; }
  // The stored rows as "Type:Button v/^"; delays apart.
  std::vector<std::string> Stored() {
    std::vector<std::string> out;
    const Json::Value document = ReadJsonFile(UserDeviceFolder("mouse") + panel_->MacroGuid(0) + ".mac");
    for (const Json::Value& e : Member(document, "Events")) {
      out.push_back(std::to_string(GetInt(e, "Type")) + ":" + std::to_string(GetInt(e, "Button")) +
                    (GetString(e, "Action") == "down" ? "v" : "^"));
    }
    return out;
  }
  std::vector<int> Delays() {
    std::vector<int> out;
    const Json::Value document = ReadJsonFile(UserDeviceFolder("mouse") + panel_->MacroGuid(0) + ".mac");
    for (const Json::Value& e : Member(document, "Events")) out.push_back(MacroDelay(Member(e, "Delay")));
    return out;
  }
  void SelectRow(int row) { static_cast<CListUI*>(page_->FindSubControl("macro_action_list")->GetInterface("List"))->SelectItem(row); }

  static inline test::XServer* server_ = nullptr;
  static inline std::string display_;
  static inline QApplication* app_ = nullptr;
  static inline int argc_ = 1;
  static inline char name_[] = "whz04_record_xvfb_test";
  static inline char* argv_[] = {name_, nullptr};
  QTemporaryDir home_;
  std::shared_ptr<SimBackend> sim_;
  std::shared_ptr<SimDevice> mouse_;
  std::unique_ptr<CMainWnd> window_;
  COrvaneUSBDevice* page_ = nullptr;
  CMacroControlUI* panel_ = nullptr;
  bool firstPass_ = false;
};

// H, I and a left click, as the key table and the mouse event table name them.
const std::vector<std::string> kWordAndClick = {"10:11v", "10:11^", "10:12v", "10:12^", "1:1v", "1:1^"};

TEST_F(RecordXvfbTest, AWordAndAClickInEveryDelayModeAndPlace) {
  // Append with recorded delays (their accuracy is measured in bench/): the last one is 0.
  Press("macro_btn_starredio");
  ASSERT_EQ(window_->Hook().CurrentMode(), HookMode::RecordAppend);
  EXPECT_TRUE(window_->Hook().CaptureIsSessionWide());
  ASSERT_TRUE(XDo({"mousemove", "1500", "1100"}));
  ASSERT_TRUE(XDo({"type", "--delay", "150", "hi"}));
  ASSERT_TRUE(XDo({"click", "1"}));
  ASSERT_TRUE(Rows(6));
  Press("macro_btn_stopredio");
  EXPECT_EQ(window_->Hook().CurrentMode(), HookMode::None);
  ASSERT_EQ(Stored(), kWordAndClick);
  const std::vector<int> recorded = Delays();
  EXPECT_EQ(recorded.back(), 0);
  // Nothing after the stop.
  ASSERT_TRUE(XDo({"type", "x"}));
  QTest::qWait(200);
  EXPECT_EQ(Stored().size(), 6u);

  // Before row 2 (I's press) with no delays: B pressed and released in front of it.
  SelectRow(2);
  Menu("redio_previous_ignore_time");
  ASSERT_EQ(window_->Hook().CurrentMode(), HookMode::RecordBefore);
  ASSERT_TRUE(XDo({"key", "b"}));
  ASSERT_TRUE(Rows(8));
  Press("macro_btn_stopredio");
  EXPECT_EQ(Stored(), (std::vector<std::string>{"10:11v", "10:11^", "10:5v", "10:5^", "10:12v", "10:12^", "1:1v", "1:1^"}));
  EXPECT_EQ(Delays()[2], 0);
  EXPECT_EQ(Delays()[3], 0);

  // After the last row with a fixed delay of 40 ms: a right click.
  SelectRow(7);
  auto* fixed = static_cast<CEditUI*>(page_->FindSubControl("macro_fixed_time_edit")->GetInterface("Edit"));
  fixed->SetText("40");
  Menu("redio_later_constant_time");
  ASSERT_EQ(window_->Hook().CurrentMode(), HookMode::RecordAfter);
  ASSERT_TRUE(XDo({"click", "3"}));
  ASSERT_TRUE(Rows(10));
  Press("macro_btn_stopredio");
  EXPECT_EQ(Stored()[8], "1:2v");
  EXPECT_EQ(Stored()[9], "1:2^");
  EXPECT_EQ(Delays()[7], 40);
  EXPECT_EQ(Delays()[8], 40);
  EXPECT_EQ(Delays()[9], 40);

  // Replace row 0's key with C: its direction and delay stay.
  SelectRow(0);
  const int delay0 = Delays()[0];
  Menu("macro_action_edit");
  ASSERT_EQ(window_->Hook().CurrentMode(), HookMode::RecordReplace);
  ASSERT_TRUE(XDo({"key", "c"}));
  ASSERT_TRUE(WaitFor([&] { return GetInt(panel_->Actions().At(0), "Button") == 6; }, 5000));
  Press("macro_btn_stopredio");
  EXPECT_EQ(Stored()[0], "10:6v");
  EXPECT_EQ(Delays()[0], delay0);
  EXPECT_EQ(Stored().size(), 10u);
}

TEST_F(RecordXvfbTest, AHeldKeyIsOnePress) {
  Press("macro_btn_starredio");
  ASSERT_TRUE(XDo({"keydown", "a"}));
  QTest::qWait(700);  // long enough for the server's auto-repeat
  ASSERT_TRUE(XDo({"keyup", "a"}));
  ASSERT_TRUE(Rows(2));
  QTest::qWait(100);
  Press("macro_btn_stopredio");
  EXPECT_EQ(Stored(), (std::vector<std::string>{"10:4v", "10:4^"}));
}

TEST_F(RecordXvfbTest, UnpluggingTheMouseEndsItsRecordingAndKeepsWhatWasRecorded) {
  Press("macro_btn_starredio");
  ASSERT_TRUE(XDo({"key", "a"}));
  ASSERT_TRUE(Rows(2));
  mouse_->Unplug();
  window_->WakeDiscovery();
  ASSERT_TRUE(WaitFor([&] { return window_->CountVisibleDevices() == 0; }));
  EXPECT_EQ(window_->Hook().CurrentMode(), HookMode::None);
  EXPECT_FALSE(panel_->IsRecording());
  EXPECT_EQ(window_->EditingState(), 1);
  EXPECT_EQ(Stored(), (std::vector<std::string>{"10:4v", "10:4^"}));
  ASSERT_TRUE(XDo({"key", "b"}));
  QTest::qWait(200);
  EXPECT_EQ(panel_->Actions().Count(), 2);
}

}  // namespace
}  // namespace whz
