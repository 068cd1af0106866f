// The mouse page on its skin over a simulated mouse: the first read and the profile shown,
// the settings controls into the profile and the device, the mouse's own DPI button read back,
// and key writes after a failed macro download.

#include "devices/mouse_page_fixture.h"
#include "profile/json_file.h"
#include "sim/sim_mouse.h"

namespace whz {
namespace {

namespace mm = mouse_memory;

using MousePageTest = test::MousePageFixture;

// The edit shows the slider value times the DPI step, so slider 16 reads 800. The slider's minimum
// is the lowest DPI divided by that step. Stage 2 is the profile's active stage, so its slider
// alone gets the active style.
TEST_F(MousePageTest, ReadyShowsTheProfileWithinTheDevicesRange) {
  ASSERT_TRUE(page_->Protocol().KeyTableValid());
  ASSERT_NE(Slider("DPI_slider_4"), nullptr);
  EXPECT_EQ(Slider("DPI_slider_0")->GetMaxValue(), kMouseMaxDpiSlider);
  EXPECT_EQ(Slider("DPI_slider_0")->GetMinValue(), kMouseMinDpi / kMouseDpiStep);
  EXPECT_EQ(Slider("DPI_slider_1")->GetValue(), 16);  // the factory profile's stage 1
  EXPECT_EQ(Edit("DPI_edit_1")->GetText(), "800");
  EXPECT_TRUE(Check("DPI_enable_check_4")->GetCheck());
  EXPECT_EQ(Slider("pointer_speed_slider")->GetValue(), 10);
  EXPECT_TRUE(Check("pointer_precision_check")->GetCheck());
  EXPECT_EQ(Slider("double_click_slider")->GetValue(), 500);
  EXPECT_EQ(Control<CLabelUI>("double_click_value", "Label")->GetText(), "500 ms");
  EXPECT_TRUE(Control<COptionUI>("polling_rate_option_3", "Option")->IsSelected());
  EXPECT_EQ(Slider("DPI_slider_2")->property("skinStyle").toString(), "dpi_slider_active");
  EXPECT_EQ(Slider("DPI_slider_1")->property("skinStyle").toString(), "dpi_slider");
  EXPECT_TRUE(FileExists(page_->GetProfilePath()));
}

TEST_F(MousePageTest, ControlsChangeTheProfileAndTheDeviceBlock) {
  // ApplyDpiSlider copies slider 33 into the profile's stage and rewrites the edit as 33 × 50 =
  // 1650.
  Slider("DPI_slider_2")->SetValue(33);
  ASSERT_TRUE(page_->ApplyDpiSlider(2));
  EXPECT_EQ(page_->Profile().GetDpiStages()[2].x, 33);
  EXPECT_EQ(Edit("DPI_edit_2")->GetText(), "1650");
  ASSERT_EQ(page_->WriteDeviceSettings(0, 0, 1, 1920, 1080), 1);
  const std::vector<uint8_t> block = Settings();
  const size_t stage2 = mm::kDpiStagesAt + 2 * mm::kDpiStageSize;
  // Offsets 2 and 4 of a stage hold the low bytes of X and Y, so both read 33.
  EXPECT_EQ(block[stage2 + 2], 33);
  EXPECT_EQ(block[stage2 + 4], 33);  // Y follows X without separate X/Y
  EXPECT_EQ(block[mm::kScreenWidthAt], 1920 & 0xFF);

  // 20 DPI is raised to the 100 minimum, and the slider snaps to 100 / 50 = 2. Stage indexes 5 and
  // -1 lie outside the five stages and are refused.
  Edit("DPI_edit_3")->SetText("20");  // below the lowest DPI
  ASSERT_TRUE(page_->ApplyDpiEdit(3));
  EXPECT_EQ(Edit("DPI_edit_3")->GetText(), "100");
  EXPECT_EQ(Slider("DPI_slider_3")->GetValue(), 2);
  EXPECT_FALSE(page_->ApplyDpiSlider(5));
  EXPECT_FALSE(page_->ApplyDpiEdit(-1));

  Check("pointer_precision_check")->SetCheck(false);
  ASSERT_TRUE(page_->ApplyPointerPrecision());
  EXPECT_EQ(page_->Profile().GetMouseSystem().pointerPrecision, 0);
  // Rate index 1 is accepted and reaches the block at kPollingRateAt after the write; index 5 is
  // refused.
  ASSERT_TRUE(page_->ApplyPollingRate(1));
  EXPECT_FALSE(page_->ApplyPollingRate(5));
  ASSERT_EQ(page_->WriteDeviceSettings(0, 0, 1, 1920, 1080), 1);
  EXPECT_EQ(Settings()[mm::kPollingRateAt], 1);
}

// Clearing stages 0 to 3 greys out their layouts and leaves stage 4 as the only enabled stage. Its
// check is then disabled, and a forced clear is refused with the check restored. Re-enabling stage
// 1 makes stage 4's check available again.
TEST_F(MousePageTest, OneStageStaysOn) {
  for (int s : {0, 1, 2, 3}) {
    Check("DPI_enable_check_" + std::to_string(s))->SetCheck(false);
    ASSERT_TRUE(page_->ApplyDpiEnable(s));
    EXPECT_FALSE(page_->FindSubControl("DPI_layout_" + std::to_string(s))->IsEnabled());
  }
  EXPECT_FALSE(Check("DPI_enable_check_4")->IsEnabled()) << "the last stage cannot be cleared";
  Check("DPI_enable_check_4")->SetCheck(false);
  EXPECT_FALSE(page_->ApplyDpiEnable(4));
  EXPECT_TRUE(Check("DPI_enable_check_4")->GetCheck());

  Check("DPI_enable_check_1")->SetCheck(true);
  ASSERT_TRUE(page_->ApplyDpiEnable(1));
  EXPECT_TRUE(Check("DPI_enable_check_4")->IsEnabled());
  EXPECT_EQ(page_->Profile().GetDpiStages()[0].enabled, 0);
  EXPECT_EQ(page_->Profile().GetDpiStages()[1].enabled, 1);
}

TEST_F(MousePageTest, TheMousesOwnDpiButtonIsReadBack) {
  // The event channel carries the mouse's own stage change to the page. The settings write first
  // puts the profile's stages on the device, so the button press steps from active stage 2 to the
  // next enabled one.
  ASSERT_TRUE(page_->OpenEventChannel(device_->EventPath()));
  ASSERT_EQ(page_->WriteDeviceSettings(0, 0, 1, 1920, 1080), 1);  // the profile's stages
  const int stage = PressSimMouseDpiButton(*device_);
  ASSERT_EQ(stage, 3);  // from the profile's active stage 2 to the next enabled one
  // The page must raise exactly one sync request on the item within five seconds before the
  // profile and the slider styles are checked.
  QTRY_COMPARE_WITH_TIMEOUT(item_->fired.size(), size_t{1}, 5000);
  EXPECT_EQ(page_->Profile().GetActiveDpiStage(), 3);
  EXPECT_EQ(Slider("DPI_slider_3")->property("skinStyle").toString(), "dpi_slider_active");
  EXPECT_EQ(Slider("DPI_slider_2")->property("skinStyle").toString(), "dpi_slider");
}

TEST_F(MousePageTest, SettingsPagesAndSelectedKeys) {
  page_->SelectSettingsPage(1);
  auto* tabs = Control<CTabLayoutUI>("mouse_device_seting_layout", "TabLayout");
  EXPECT_EQ(tabs->GetCurSel(), 1);
  EXPECT_TRUE(Control<COptionUI>("mouse_device_seting_option_1", "Option")->IsSelected());
  EXPECT_FALSE(Control<COptionUI>("mouse_device_seting_option_0", "Option")->IsSelected());
  // An out-of-range page index falls back to page 0.
  page_->SelectSettingsPage(9);
  EXPECT_EQ(tabs->GetCurSel(), 0);

  const KeyAssignment before = page_->GetKeyList()[0];
  // With index -1 or 40 nothing in the key list is selected, so setting an assignment changes no
  // entry, including entry 0.
  page_->SelectKey(-1);
  page_->SetCurrentKeyAssignment({});
  page_->SelectKey(40);
  page_->SetCurrentKeyAssignment({});
  EXPECT_EQ(page_->GetKeyList()[0], before) << "no key of the list selected";
}

// While the macro download is failing, the macro-bound key is not written: physical entry 0 keeps
// the factory type of logical key 3. Once a download succeeds, the same write puts 0x70 there.
TEST_F(MousePageTest, MacroKeysAreNotWrittenAfterAFailedDownload) {
  const std::string folder = home_.path().toStdString() + "/WHZ04/mouse/";
  ASSERT_TRUE(WriteJsonFile(folder + "macro.config",
                            [] {
                              Json::Value list;
                              list["MacroInfo"][0]["MacroName"] = "m";
                              list["MacroInfo"][0]["Guid"] = "m0";
                              return list;
                            }()));
  Json::Value macro;
  macro["Events"][0]["Action"] = "down";
  macro["Events"][0]["Button"] = 4;
  macro["Events"][0]["Type"] = 10;
  ASSERT_TRUE(WriteJsonFile(folder + "m0.mac", macro));

  page_->SelectKey(3);  // logical key 3: physical 0 in the simulated mouse's order
  KeyAssignment key = page_->GetKeyList()[3];
  key.current = {0x70, 0x00, 0x00};
  page_->SetCurrentKeyAssignment(key);

  device_->WithFirmware([](SimFirmware& f) {
    f.InjectFault({SimFault::StatusFailed, frame::kWriteMacroMemory});
  });
  EXPECT_EQ(page_->DownloadMacros(), kDownloadFailed);
  ASSERT_EQ(page_->WriteKeyAssignments(), 1);
  const mm::KeyEntry& factory = mm::kDefaultFunctions[3];
  // Key table entries are three bytes each, so physical key 0 starts at byte 0.
  EXPECT_EQ(KeyTable()[0], factory.type);

  EXPECT_EQ(page_->DownloadMacros(), kDownloadDone);
  ASSERT_EQ(page_->WriteKeyAssignments(), 1);
  EXPECT_EQ(KeyTable()[0], 0x70);
}

// The temporary home holds no macro list, so index 2 names no macro. The raw write still stores
// 0x71. ValidateMacroBindings then resets the key to its defaults and rewrites the device's table
// without a separate WriteKeyAssignments call, so the type and first parameter at entry 3 × 3
// return to the factory values.
TEST_F(MousePageTest, KeysBoundToMissingMacrosFallBackToTheirDefaults) {
  page_->SelectKey(1);
  KeyAssignment key = page_->GetKeyList()[1];
  key.current = {0x71, 0x02, 0x00};  // macro 2 of a list that has none
  page_->SetCurrentKeyAssignment(key);
  const size_t physical = 3;  // logical key 1 in the simulated mouse's order
  ASSERT_EQ(page_->WriteKeyAssignments(), 1);
  ASSERT_EQ(KeyTable()[physical * 3], 0x71);
  page_->ValidateMacroBindings();
  EXPECT_EQ(page_->GetKeyList()[1].current, page_->GetKeyList()[1].defaults);
  const mm::KeyEntry& factory = mm::kDefaultFunctions[1];
  EXPECT_EQ(KeyTable()[physical * 3], factory.type);
  EXPECT_EQ(KeyTable()[physical * 3 + 1], factory.p1);
}

}  // namespace
}  // namespace whz
