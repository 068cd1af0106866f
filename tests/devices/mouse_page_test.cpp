// The mouse page on its skin over a simulated mouse: the first read and the profile shown,
// the settings controls into the profile and the device, the mouse's own DPI button read back,
// and key writes after a failed macro download.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "../ui/ui_test_main.h"
#include "controls/custom_controls.h"
#include "devices/device_registration.h"
#include "devices/mouse/orvane_mouse_device.h"
#include "profile/json_file.h"
#include "sim/sim_backend.h"
#include "sim/sim_mouse.h"
#include "ui/basic_controls.h"
#include "ui/dialog_builder.h"
#include "ui/paint_manager.h"
#include "ui/resource_manager.h"

namespace whz {
namespace {

namespace mm = mouse_memory;

// Stands in for the selector item: runs the device's sync request when its timer fires.
class SyncItem : public CPlainControlUI {
 public:
  void DoEvent(TEventUI& event) override {
    if (event.Type != UIEVENT_TIMER) return;
    GetManager()->KillTimer(this, static_cast<uint32_t>(event.wParam));
    fired.push_back(static_cast<uint32_t>(event.wParam));
    if (event.wParam == device::kTimerSyncRequest && page != nullptr) page->OnDeviceSyncRequest();
  }
  COrvaneUSBDevice* page = nullptr;
  std::vector<uint32_t> fired;
};

class MousePageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    test::App();
    RegisterCustomControls();
    RegisterDeviceControls();
  }
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    qputenv("XDG_DATA_HOME", home_.path().toUtf8());
    qputenv("WHZ04_DATA_DIR", WHZ04_SOURCE_DIR "/resources/DefaultData/");
    CResourceManager::GetInstance().SetSkinFolder(WHZ04_SOURCE_DIR "/resources/skin");
    SetHidBackends({backend_});
    host_ = std::make_unique<QWidget>();
    pm_.Init(host_.get());
    item_ = new SyncItem;
    item_->GetWidget()->setParent(host_.get());

    CDialogBuilder builder;
    CControlUI* root = builder.Create("XML\\DeviceXml\\mousedevice.xml", nullptr, &pm_);
    ASSERT_NE(root, nullptr) << builder.GetLastError();
    root->GetWidget()->setParent(host_.get());
    page_ = static_cast<COrvaneMouseDevice*>(root->GetInterface(COrvaneMouseDevice::kClassName));
    ASSERT_NE(page_, nullptr);
    page_->SetModelName("mouse");
    page_->SetFolderName("mouse");
    page_->SetProfileId("2026_01_01_00_00_00_001");
    page_->SetKeyCount(7);
    page_->SetLedCount(6);
    DeviceSlot slot;
    slot.kind = kKindMouse;
    slot.path = device_->CommandPath();
    page_->SetIdentity(slot);
    page_->InitDeviceView();
    page_->SetDeviceItem(item_);
    item_->page = page_;
    ASSERT_TRUE(page_->OpenCommandChannel(device_->CommandPath()));
    page_->OnDeviceReady();
  }
  void TearDown() override {
    if (page_ != nullptr) page_->Shutdown();
    host_.reset();
    SetHidBackends({});
    CResourceManager::GetInstance().SetSkinFolder("");
  }
  template <class T>
  T* Control(const std::string& name, const char* interfaceName) {
    CControlUI* c = page_->FindSubControl(name);
    return c == nullptr ? nullptr : static_cast<T*>(c->GetInterface(interfaceName));
  }
  CSliderUI* Slider(const std::string& name) { return Control<CSliderUI>(name, "Slider"); }
  CEditUI* Edit(const std::string& name) { return Control<CEditUI>(name, "Edit"); }
  CCheckBoxUI* Check(const std::string& name) { return Control<CCheckBoxUI>(name, "CheckBox"); }
  std::vector<uint8_t> Settings() {
    return device_->WithFirmware([](SimFirmware& f) { return f.Memory(MemoryRegion::Settings); });
  }
  std::vector<uint8_t> KeyTable() {
    return device_->WithFirmware([](SimFirmware& f) { return f.Memory(MemoryRegion::KeyTable); });
  }

  QTemporaryDir home_;
  std::shared_ptr<SimBackend> backend_ = std::make_shared<SimBackend>(SimBackend::Clock::Real);
  std::shared_ptr<SimDevice> device_ = backend_->Attach(MouseModel(), "MS1");
  std::unique_ptr<QWidget> host_;
  CPaintManagerUI pm_;
  SyncItem* item_ = nullptr;
  COrvaneMouseDevice* page_ = nullptr;
};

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
  EXPECT_TRUE(Control<COptionUI>("polling_rate_option_3", "Option")->IsSelected());
  EXPECT_EQ(Slider("DPI_slider_2")->property("skinStyle").toString(), "dpi_slider_active");
  EXPECT_EQ(Slider("DPI_slider_1")->property("skinStyle").toString(), "dpi_slider");
  EXPECT_TRUE(FileExists(page_->GetProfilePath()));
}

TEST_F(MousePageTest, ControlsChangeTheProfileAndTheDeviceBlock) {
  Slider("DPI_slider_2")->SetValue(33);
  ASSERT_TRUE(page_->ApplyDpiSlider(2));
  EXPECT_EQ(page_->Profile().GetDpiStages()[2].x, 33);
  EXPECT_EQ(Edit("DPI_edit_2")->GetText(), "1650");
  ASSERT_EQ(page_->WriteDeviceSettings(0, 0, 1, 1920, 1080), 1);
  const std::vector<uint8_t> block = Settings();
  const size_t stage2 = mm::kDpiStagesAt + 2 * mm::kDpiStageSize;
  EXPECT_EQ(block[stage2 + 2], 33);
  EXPECT_EQ(block[stage2 + 4], 33);  // Y follows X without separate X/Y
  EXPECT_EQ(block[mm::kScreenWidthAt], 1920 & 0xFF);

  Edit("DPI_edit_3")->SetText("20");  // below the lowest DPI
  ASSERT_TRUE(page_->ApplyDpiEdit(3));
  EXPECT_EQ(Edit("DPI_edit_3")->GetText(), "100");
  EXPECT_EQ(Slider("DPI_slider_3")->GetValue(), 2);
  EXPECT_FALSE(page_->ApplyDpiSlider(5));
  EXPECT_FALSE(page_->ApplyDpiEdit(-1));

  Check("pointer_precision_check")->SetCheck(false);
  ASSERT_TRUE(page_->ApplyPointerPrecision());
  EXPECT_EQ(page_->Profile().GetMouseSystem().pointerPrecision, 0);
  ASSERT_TRUE(page_->ApplyPollingRate(1));
  EXPECT_FALSE(page_->ApplyPollingRate(5));
  ASSERT_EQ(page_->WriteDeviceSettings(0, 0, 1, 1920, 1080), 1);
  EXPECT_EQ(Settings()[mm::kPollingRateAt], 1);
}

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
  ASSERT_TRUE(page_->OpenEventChannel(device_->EventPath()));
  ASSERT_EQ(page_->WriteDeviceSettings(0, 0, 1, 1920, 1080), 1);  // the profile's stages
  const int stage = PressSimMouseDpiButton(*device_);
  ASSERT_EQ(stage, 3);  // from the profile's active stage 2 to the next enabled one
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
  page_->SelectSettingsPage(9);
  EXPECT_EQ(tabs->GetCurSel(), 0);

  const KeyAssignment before = page_->GetKeyList()[0];
  page_->SelectKey(-1);
  page_->SetCurrentKeyAssignment({});
  page_->SelectKey(40);
  page_->SetCurrentKeyAssignment({});
  EXPECT_EQ(page_->GetKeyList()[0], before) << "no key of the list selected";
}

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
  EXPECT_EQ(KeyTable()[0], factory.type);

  EXPECT_EQ(page_->DownloadMacros(), kDownloadDone);
  ASSERT_EQ(page_->WriteKeyAssignments(), 1);
  EXPECT_EQ(KeyTable()[0], 0x70);
}

}  // namespace
}  // namespace whz
