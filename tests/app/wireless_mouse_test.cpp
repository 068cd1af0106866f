// The wireless mouse in the main window, over the simulated mouse and its receiver on Qt's
// offscreen platform: one mouse object on two connections (linked slots), the slow link's
// rules for configuration exchanges, and the power panel.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

#include "../ui/ui_test_main.h"
#include "app/main_window.h"
#include "app/main_window_defs.h"
#include "controls/custom_controls.h"
#include "devices/device_registration.h"
#include "devices/mouse/orvane_mouse_device.h"
#include "app/routing/device_actions.h"
#include "hid/device_table_override.h"
#include "panels/device_option/device_option.h"
#include "panels/device_option/mp_device_power.h"
#include "panels/device_profile/device_profile.h"
#include "sim/sim_backend.h"
#include "ui/basic_controls.h"
#include "ui/containers.h"
#include "ui/resource_manager.h"
#include "test_window.h"

#define WAIT_TRUE(cond) ASSERT_TRUE(QTest::qWaitFor([&] { return static_cast<bool>(cond); }, 12000)) << #cond

namespace whz {
namespace {

class WirelessMouseTest : public ::testing::Test {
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
    DeviceTableRows rows;
    std::string why;
    ASSERT_TRUE(ParseDeviceTableOverride(SimWirelessMouseTable(), rows, &why)) << why;
    AddDeviceTableRows(rows);
    receiver_->ServeThroughReceiver(cable_);
    SetHidBackends({sim_});
  }
  void TearDown() override {
    window_.reset();
    SetHidBackends({});
    ResetDeviceTables();
  }
  void Start() {
    window_ = test::MakeTestWindow(&firstPass_);
    ASSERT_NE(window_, nullptr);
    WAIT_TRUE(firstPass_);
    for (const DeviceEntry& e : window_->Devices())
      if (e.device->GetIdentity().vid == kKeyboardVendorId) wireless_ = e;
    ASSERT_NE(wireless_.device, nullptr);
    ASSERT_EQ(wireless_.device->GetFolderName(), "wireless mouse");
  }
  auto* Mouse() { return static_cast<COrvaneMouseDevice*>(wireless_.device); }
  // The mouse serves connection: its command channel on the connection's path (slow mode on
  // the receiver), its event channel on the connection's event interface, one item shown.
  void ExpectOn(const std::shared_ptr<SimDevice>& connection) {
    window_->WakeDiscovery();
    COrvaneUSBDevice* mouse = wireless_.device;
    WAIT_TRUE(mouse->CommandChannel().IsOpen() && mouse->GetIdentity().path == connection->CommandPath());
    WAIT_TRUE(mouse->EventChannel().IsOpen() &&
              mouse->EventChannel().Interface().DevicePath() == connection->EventPath());
    EXPECT_EQ(mouse->CommandChannel().SlowMode(), connection == receiver_);
    EXPECT_EQ(mouse->GetKind(), kKindMouse);
    EXPECT_EQ(window_->CountVisibleDevices(), 1);
    EXPECT_TRUE(wireless_.item->IsShown());
    EXPECT_EQ(window_->Devices().size(), 5u);
  }
  std::string NoticeText() { return window_->GetPaintManager().FindControl(mainwnd::kNoticeText)->GetText(); }
  std::vector<SimFrameRecord> Frames(const std::shared_ptr<SimDevice>& d) {
    return d->WithFirmware([](SimFirmware& f) { return f.Frames(); });
  }

  QTemporaryDir home_;
  std::shared_ptr<SimBackend> sim_ = std::make_shared<SimBackend>();
  std::shared_ptr<SimDevice> cable_ = sim_->Attach(WirelessMouseModel(), "WM1");
  std::shared_ptr<SimDevice> receiver_ = sim_->Attach(MouseReceiverModel(), "RX1");
  std::unique_ptr<CMainWnd> window_;
  DeviceEntry wireless_;
  bool firstPass_ = false;
};

// Receiver only; both, then cable out; both, then receiver out; replugs of either: one
// object, one item, one page, never a second item.
TEST_F(WirelessMouseTest, OneMouseMovesBetweenCableAndReceiver) {
  cable_->Unplug();
  Start();
  ExpectOn(receiver_);
  const int page = wireless_.item->GetPageIndex();
  EXPECT_EQ(window_->GetSelectedDevice(), wireless_.device);

  cable_->Plug();  // the cable appears: the mouse moves to it
  ExpectOn(cable_);
  cable_->Unplug();  // and back to the receiver
  ExpectOn(receiver_);
  cable_->Plug();
  ExpectOn(cable_);
  receiver_->Unplug();  // the receiver goes while the cable is in: nothing changes
  window_->WakeDiscovery();
  QTest::qWait(100);
  ExpectOn(cable_);
  receiver_->Plug();  // the receiver appears: the mouse moves to it
  ExpectOn(receiver_);
  receiver_->Unplug();
  ExpectOn(cable_);

  cable_->Unplug();  // both gone: the item goes, the object stays
  window_->WakeDiscovery();
  WAIT_TRUE(window_->CountVisibleDevices() == 0);
  EXPECT_FALSE(wireless_.device->CommandChannel().IsOpen());
  WAIT_TRUE(!wireless_.device->EventChannel().IsOpen());

  cable_->Plug();  // cable only
  ExpectOn(cable_);
  EXPECT_EQ(wireless_.item->GetPageIndex(), page);
  EXPECT_EQ(window_->GetSelectedDevice(), wireless_.device);
}

// On the receiver every primitive of an exchange follows a link check; a check that fails
// stops the exchange before its next write and the user is told; no LED frames go over the
// slow link while the cable gets them.
TEST_F(WirelessMouseTest, SlowLinkChecksBeforeEachPrimitiveAndStopsWhenTheMouseIsAway) {
  namespace mm = mouse_memory;
  cable_->Unplug();
  Start();
  ExpectOn(receiver_);
  auto* edit = static_cast<CEditUI*>(Mouse()->FindSubControl("DPI_edit_2")->GetInterface("Edit"));
  auto* slider = static_cast<CSliderUI*>(Mouse()->FindSubControl("DPI_slider_2")->GetInterface("Slider"));
  WAIT_TRUE(!edit->GetText().empty());
  receiver_->ClearRecords();

  slider->setSliderDown(true);
  slider->setSliderPosition(30);
  slider->setSliderDown(false);
  std::vector<std::pair<uint8_t, uint8_t>> sent;
  for (const SimFrameRecord& f : Frames(receiver_)) sent.emplace_back(f.command, f.length);
  const std::vector<std::pair<uint8_t, uint8_t>> checked = {
      {frame::kCheckLink, 0},     {frame::kBeginSession, 0},  {frame::kCheckLink, 0},
      {frame::kWriteSettings, 56}, {frame::kWriteSettings, 10}, {frame::kCheckLink, 0},
      {frame::kEndSession, 0}};
  EXPECT_EQ(sent, checked);
  auto stage2 = [&] {
    return cable_->WithFirmware([](SimFirmware& f) { return f.Memory(MemoryRegion::Settings); })
        [mm::kDpiStagesAt + 2 * mm::kDpiStageSize + 2];
  };
  EXPECT_EQ(stage2(), 30);
  EXPECT_EQ(NoticeText(), "");

  // The link drops after the session began: the write never goes out, the user is told.
  receiver_->ClearRecords();
  receiver_->WithFirmware([](SimFirmware& f) { f.InjectFault({SimFault::LinkDown, frame::kCheckLink, 1, 1, 0}); });
  slider->setSliderDown(true);
  slider->setSliderPosition(36);
  slider->setSliderDown(false);
  sent.clear();
  for (const SimFrameRecord& f : Frames(receiver_)) sent.emplace_back(f.command, f.length);
  for (const auto& [command, length] : sent) EXPECT_NE(command, frame::kWriteSettings);
  ASSERT_GE(sent.size(), 3u);
  EXPECT_EQ(sent[1].first, frame::kBeginSession);
  EXPECT_EQ(stage2(), 30);
  EXPECT_EQ(NoticeText(), CResourceManager::GetInstance().Translate(kNoticeMouseOutOfReach));
  EXPECT_EQ(Mouse()->GetDpiStages()[2].x, 36) << "the page keeps the value";

  // Link back: the next change goes through and the notice goes.
  slider->setSliderDown(true);
  slider->setSliderPosition(38);
  slider->setSliderDown(false);
  EXPECT_EQ(stage2(), 38);
  EXPECT_EQ(NoticeText(), "");

  // A lighting change while the mouse is away says the same; the next one clears it.
  auto* brightness = static_cast<CSliderUI*>(Mouse()->FindSubControl("deng_light_slider")->GetInterface("Slider"));
  receiver_->WithFirmware([](SimFirmware& f) { f.InjectFault({SimFault::LinkDown, frame::kCheckLink, 0, 1, 0}); });
  brightness->SetValue(brightness->GetValue() == 2 ? 3 : 2, true);
  EXPECT_EQ(NoticeText(), CResourceManager::GetInstance().Translate(kNoticeMouseOutOfReach));
  brightness->SetValue(brightness->GetValue() == 2 ? 3 : 2, true);
  EXPECT_EQ(NoticeText(), "");

  // Live frames: none over the receiver, the cable gets them; the preview goes on meanwhile.
  auto lit = [&] {
    for (int i = 0; i < 6; ++i)
      if ((wireless_.device->Engine().GetLedValue(i) & 0xFFFFFF) != 0) return true;
    return false;
  };
  WAIT_TRUE(lit());
  QTest::qWait(300);
  EXPECT_EQ(receiver_->WithFirmware([](SimFirmware& f) { return f.CommandCount(frame::kSendLedFrame); }), 0u);
  cable_->Plug();
  ExpectOn(cable_);
  WAIT_TRUE(cable_->WithFirmware([](SimFirmware& f) { return f.CommandCount(frame::kSendLedFrame); }) > 0);
}

// The status poll (timer 1005) on the receiver: battery level, the wireless mark; on the
// cable: charging, no mark.
TEST_F(WirelessMouseTest, PowerPanelShowsBatteryWirelessAndCharging) {
  cable_->Unplug();
  Start();
  ExpectOn(receiver_);
  CControlUI* value = wireless_.power->FindSubControl("device_power_value");
  CControlUI* logo = wireless_.power->FindSubControl("device_wuxian_logo");
  CControlUI* status = wireless_.power->FindSubControl("device_power_status");
  EXPECT_TRUE(wireless_.power->FindSubControl("device_power_Layout")->IsOwnVisible());
  // On its battery the mouse drains one percent per status read.
  WAIT_TRUE(value->GetText() == std::to_string(kSimWirelessBattery - 1) + "%");
  EXPECT_TRUE(logo->IsOwnVisible());
  EXPECT_NE(status->GetBkImage().find("powered"), std::string::npos);
  cable_->Plug();
  ExpectOn(cable_);
  WAIT_TRUE(!logo->IsOwnVisible());
  EXPECT_EQ(value->GetText(), std::to_string(kSimWirelessBattery) + "%");
  EXPECT_NE(status->GetBkImage().find("powering"), std::string::npos);
}

}  // namespace
}  // namespace whz
