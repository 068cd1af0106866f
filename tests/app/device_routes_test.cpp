// The routing operations on a mouse page over a simulated mouse, with a stand-in for the main
// window: the whole DPI edit from the drag to the device and the profile file, the mouse's own
// DPI button read back, and the dialogs, messages and guards of the routed controls.

#include "app/routing/device_actions.h"

#include "app/fake_route_host.h"
#include "devices/mouse_page_fixture.h"
#include "panels/device_profile/device_profile.h"
#include "profile/json_access.h"
#include "profile/json_file.h"
#include "sim/sim_mouse.h"

namespace whz {
namespace {

namespace mm = mouse_memory;

class DeviceRoutesTest : public test::MousePageFixture {
 protected:
  void SetUp() override {
    MousePageFixture::SetUp();
    host_.device = page_;
    pm_.AddNotifier(&host_);
    ClearFrames();
  }
  void TearDown() override {
    pm_.RemoveNotifier(&host_);
    MousePageFixture::TearDown();
  }
  bool Route(const std::string& type, const std::string& name) {
    return host_.actions.Route(type, name);
  }
  CDeviceProfileUI* Panel() { return ProfilePanelOf(*page_); }

  test::FakeHost host_;
};

TEST_F(DeviceRoutesTest, DpiDragSendsNothingUntilTheReleaseWritesOneSession) {
  CSliderUI* slider = Slider("DPI_slider_2");
  slider->setSliderDown(true);
  slider->setSliderPosition(33);  // the toolkit reports "movevaluechanged"
  EXPECT_EQ(Edit("DPI_edit_2")->GetText(), "1650");
  EXPECT_TRUE(Frames().empty()) << "nothing is sent while the slider moves";

  slider->setSliderDown(false);  // the release: "valuechanged"
  std::vector<std::tuple<uint8_t, uint16_t, uint8_t>> sent;
  for (const SimFrameRecord& f : Frames()) sent.emplace_back(f.command, f.offset, f.length);
  const std::vector<std::tuple<uint8_t, uint16_t, uint8_t>> expected = {
      {frame::kBeginSession, 0, 0},
      {frame::kWriteSettings, 0, 56},
      {frame::kWriteSettings, 56, 10},
      {frame::kEndSession, 0, 0}};
  ASSERT_EQ(sent, expected);
  const std::vector<SimFrameRecord> frames = Frames();
  const SimFrameRecord& first = frames[1];
  const size_t x = mm::kDpiStagesAt + 2 * mm::kDpiStageSize + 2;
  EXPECT_EQ(first.Payload()[x], 33);
  EXPECT_EQ(first.Payload()[mm::kScreenWidthAt], 2560 & 0xFF);

  const Json::Value file = ReadJsonFile(page_->GetProfilePath());
  EXPECT_EQ(file["Device"][0]["DPIStages"]["StageDPIs"][2]["StageDPIX"].asInt(), 33);

  // Then the DPI button of the mouse itself: its report reaches the listener, and the page
  // shows the stage read back from the mouse.
  ASSERT_TRUE(page_->OpenEventChannel(device_->EventPath()));
  ASSERT_EQ(PressSimMouseDpiButton(*device_), 3);
  QTRY_COMPARE_WITH_TIMEOUT(item_->fired.size(), size_t{1}, 5000);
  EXPECT_EQ(Slider("DPI_slider_3")->property("skinStyle").toString(), "dpi_slider_active");
  EXPECT_EQ(page_->Profile().GetActiveDpiStage(), 3);
}

TEST_F(DeviceRoutesTest, SettingsControlsFollowTheDeviceSettingPipeline) {
  Check("scrolls_page_check")->SetCheck(true, true);
  EXPECT_EQ(page_->Profile().GetMouseSystem().scrollPage, 1);
  EXPECT_EQ(Frames().size(), 4u);
  ClearFrames();
  Control<COptionUI>("polling_rate_option_1", "Option")->Selected(true, true);
  EXPECT_EQ(Settings()[mm::kPollingRateAt], 1);
  Control<COptionUI>("mouse_device_seting_option_1", "Option")->Selected(true, true);
  EXPECT_EQ(Control<CTabLayoutUI>("mouse_device_seting_layout", "TabLayout")->GetCurSel(), 1);

  // A mouse that does not answer: the window says so, the profile keeps the value, and the
  // next change that the mouse takes clears the notice.
  device_->WithFirmware([](SimFirmware& f) {
    f.InjectFault({SimFault::StatusFailed, frame::kWriteSettings, 0, 1});
  });
  Control<COptionUI>("polling_rate_option_2", "Option")->Selected(true, true);
  EXPECT_EQ(host_.notice, kNoticeSettingNotTaken);
  EXPECT_EQ(page_->Profile().GetMouseSystem().reportRate, 2);
  Control<COptionUI>("polling_rate_option_4", "Option")->Selected(true, true);
  EXPECT_EQ(Settings()[mm::kPollingRateAt], 4);
  EXPECT_EQ(host_.notice, "");

  host_.device = nullptr;  // no selected device: nothing happens
  ClearFrames();
  Route("valuechanged", "pointer_speed_slider");
  EXPECT_TRUE(Frames().empty());
}

TEST_F(DeviceRoutesTest, DesktopSettingsPages) {
  Route("click", "windowdeviceset_0");
  Route("click", "windowdeviceset_1");
  Route("click", "windowdeviceset_2");
  EXPECT_EQ(host_.pages, (std::vector<SettingsPage>{SettingsPage::Keyboard, SettingsPage::Mouse}));
  EXPECT_TRUE(host_.messages.empty());
  host_.launch = LaunchStatus::NoProgram;  // a desktop whose settings program we do not know
  Route("click", "windowdeviceset_1");
  EXPECT_EQ(host_.messages, std::vector<std::string>{std::string("key:") + kMsgNoDesktopSettings});
}

TEST_F(DeviceRoutesTest, OnlyLeftButtonKeyCannotBeSelected) {
  Route("click", "key_0");  // not on the key page: nothing
  EXPECT_EQ(page_->GetSelectedKey(), -1);
  Route("selectchanged", "key_Op_tab");
  ASSERT_EQ(page_->GetFunctionState(), 2);
  Route("click", "key_0");  // logical key 0 is the only left button
  EXPECT_EQ(page_->GetSelectedKey(), -1);
  EXPECT_EQ(host_.messages, std::vector<std::string>{std::string("key:") + kMsgLastLeftButton});
  Route("click", "key_1");
  EXPECT_EQ(page_->GetSelectedKey(), 1);
}

TEST_F(DeviceRoutesTest, ProfileDialogsAndMessages) {
  CDeviceProfileUI* panel = Panel();
  ASSERT_NE(panel, nullptr);
  const size_t profiles = panel->GetStore()->Entries().size();
  const std::string folder = home_.path().toStdString() + "/";
  Json::Value noUuid;
  noUuid["profilename"] = "x";
  noUuid["Device"][0] = Json::Value(Json::objectValue);
  ASSERT_TRUE(WriteJsonFile(folder + "no_uuid.json", noUuid));
  host_.openPath = folder + "no_uuid.json";
  Route("click", "device_import_btn");
  EXPECT_EQ(panel->GetStore()->Entries().size(), profiles) << "a file without profileUUID";

  host_.answer = 0;  // reset asked and refused
  Route("click", "device_reset_btn");
  EXPECT_EQ(host_.editingState, 0);
  EXPECT_TRUE(Frames().empty());

  // Macros too large for the mouse: the message carries the number, and nothing else of the
  // text is read as a format.
  device_->WithFirmware([](SimFirmware& f) { f.Memory(MemoryRegion::DeviceInfo)[mm::kInfoMacroUnitsAt] = 0; });
  Json::Value list;
  list["MacroInfo"][0]["Guid"] = "m0";
  ASSERT_TRUE(WriteJsonFile(folder + "WHZ04/mouse/macro.config", list));
  host_.messages.clear();
  Route("click", "key_butt_prosave");  // 22 bytes, no room: (22 - 0) / 4 + 1
  EXPECT_EQ(host_.messages, std::vector<std::string>{"text:6 events too many (100%)"});
  EXPECT_EQ(host_.editingState, 0) << "keys are not saved after a failed download";

  Route("itemselect", "device_profile_combo");
  Route("itemselect", "device_profile_combo");
  EXPECT_EQ(host_.switchTimers, 2) << "each choice restarts the one timer";
}

}  // namespace
}  // namespace whz
