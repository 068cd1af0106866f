// Device pages built from their skins, on Qt's offscreen platform, over simulated devices.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "../ui/ui_test_main.h"
#include "controls/custom_controls.h"
#include "devices/device_registration.h"
#include "devices/headset/orvane_ri6533_device.h"
#include "devices/keyboard/orvane_keyboard_device.h"
#include "devices/mouse/orvane_mouse_device.h"
#include "devices/mousepad/orvane_mouse_pad_device.h"
#include "panels/device_profile/device_profile.h"
#include "sim/sim_backend.h"
#include "sync_item.h"
#include "ui/containers.h"
#include "ui/dialog_builder.h"
#include "ui/paint_manager.h"
#include "ui/resource_manager.h"

namespace whz {
namespace {

// Records every power flag and the latest status block the page passes to the power panel, so
// tests can compare them.
struct PowerProbe : IDevicePowerPanel {
  void ShowPowerFlag(int flag) override { flags.push_back(flag); }
  void ShowStatus(const uint8_t* bytes, size_t length) override {
    status.assign(bytes, bytes + length);
  }
  std::vector<int> flags;
  std::vector<uint8_t> status;
};

class DevicePageTest : public ::testing::Test {
 protected:
  // Registration happens once for the whole suite, after the application object exists.
  static void SetUpTestSuite() {
    test::App();
    RegisterCustomControls();
    RegisterDeviceControls();
    RegisterDeviceProfileControl();
  }
  void SetUp() override {
    // Skins load from the source tree's resources, and the simulated backend is installed as the
    // only HID backend so the pages open only simulated devices.
    CResourceManager::GetInstance().SetSkinFolder(WHZ04_SOURCE_DIR "/resources/skin");
    SetHidBackends({backend_});
    host_ = std::make_unique<QWidget>();
    pm_.Init(host_.get());
    probe_ = new test::SyncItem;
    // Parenting the sync item to host_ means it is deleted with the host in TearDown.
    probe_->GetWidget()->setParent(host_.get());
  }
  void TearDown() override {
    // The page is shut down before its host widget is deleted, so its threads stop before its
    // widgets are destroyed.
    if (page_ != nullptr) page_->Shutdown();
    host_.reset();
    SetHidBackends({});
    CResourceManager::GetInstance().SetSkinFolder("");
  }
  // Builds the page of a skin into the window and configures it as the main window does.
  template <class Page>
  Page* Build(const char* skin, SimDeviceModel model, uint16_t kind, int leds, int keys) {
    // The simulated device is attached before the page is built so that its command path already
    // exists when the channel opens.
    device_ = backend_->Attach(std::move(model), "DEV1");
    CDialogBuilder builder;
    CControlUI* root = builder.Create(skin, nullptr, &pm_);
    EXPECT_NE(root, nullptr) << builder.GetLastError();
    if (root == nullptr) return nullptr;
    root->GetWidget()->setParent(host_.get());
    // The skin's root control is cast to the page type through GetInterface; a null result means
    // the skin built a different class.
    auto* page = static_cast<Page*>(root->GetInterface(Page::kClassName));
    EXPECT_NE(page, nullptr);
    page_ = page;
    page->SetModelName(skin);
    // The key and LED counts are set before InitDeviceView, which creates the per-key and per-LED
    // buttons from them.
    page->SetKeyCount(keys);
    page->SetLedCount(leds);
    // With this panel and the flag of 1, the panel sees the flags 0 and then 1, as the sync test
    // checks.
    page->SetPowerPanel(&power_);
    page->SetPowerFlag(1);
    DeviceSlot slot;
    slot.kind = kind;
    slot.path = device_->CommandPath();
    page->SetIdentity(slot);
    page->InitDeviceView();
    page->SetDeviceItem(probe_);
    // The command channel opens last, after the page is fully configured.
    EXPECT_TRUE(page->OpenCommandChannel(device_->CommandPath()));
    return page;
  }

  std::shared_ptr<SimBackend> backend_ = std::make_shared<SimBackend>(SimBackend::Clock::Real);
  std::shared_ptr<SimDevice> device_;
  std::unique_ptr<QWidget> host_;
  CPaintManagerUI pm_;
  test::SyncItem* probe_ = nullptr;
  PowerProbe power_;
  COrvaneUSBDevice* page_ = nullptr;
};

TEST_F(DevicePageTest, PadPageBindsPreviewsShowsAndSendsItsLeds) {
  auto* page = Build<COrvaneMousePadDevice>("XML\\DeviceXml\\mousepaddevice.xml", MousePadModel(),
                                            kKindMousePad, 15, 0);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetClass(), "OrvaneMousePadDevice");
  ASSERT_EQ(page->LedButtons().size(), 15u);
  // Before any effect runs, every LED preview starts white at full level.
  for (CDeviceKeyButtonUI* b : page->LedButtons()) {
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetLightColor(), 0xFFFFFFu);
    EXPECT_EQ(b->GetLightLevel(), 255);
  }
  host_->show();
  // No effect has computed the LEDs yet, so sending a frame must reach the firmware as no command
  // at all.
  page->SendLightFrame();
  EXPECT_EQ(device_->WithFirmware([](SimFirmware& f) { return f.CommandCount(frame::kSendLedFrame); }), 0u)
      << "no frame before an effect computed the LEDs";
  // One LightStep stands in for the light thread's first pass, after which the LED values count as
  // computed.
  page->Engine().LightStep(0);  // the light thread's first pass
  page->SetLedValue(2, PackLed(0x12, 0x34, 0x56, 200));
  page->SendLightFrame();
  EXPECT_EQ(page->LedButtons()[2]->GetLightColor(), 0x123456u);
  EXPECT_EQ(page->LedButtons()[2]->GetLightLevel(), 200);
  const auto frames = device_->WithFirmware([](SimFirmware& f) { return f.CommandCount(frame::kSendLedFrame); });
  EXPECT_EQ(frames, 1u);

  // With light control off, SendLightFrame updates neither the preview buttons nor the device: the
  // preview keeps its earlier colour and the frame count stays at 1.
  page->SetLightControl(false);
  page->SetLedValue(2, PackLed(1, 1, 1, 1));
  page->SendLightFrame();
  EXPECT_EQ(page->LedButtons()[2]->GetLightColor(), 0x123456u) << "no previews, no frames";
  EXPECT_EQ(device_->WithFirmware([](SimFirmware& f) { return f.CommandCount(frame::kSendLedFrame); }), 1u);
}

TEST_F(DevicePageTest, FunctionStatePagesDependOnTheKind) {
  auto* mouse = Build<COrvaneMouseDevice>("XML\\DeviceXml\\mousedevice.xml", MouseModel(),
                                          kKindMouse, 6, 7);
  ASSERT_NE(mouse, nullptr);
  // Seven keys means index 6 is the last key button.
  EXPECT_NE(mouse->KeyButtons()[6], nullptr);
  auto* f = static_cast<CTabLayoutUI*>(mouse->FindSubControl("device_function_switch"));
  auto* k = static_cast<CTabLayoutUI*>(mouse->FindSubControl("device_key_function_switch"));
  // On a mouse, state 2 selects page 1 of the key-function tab, and state 4 then selects page 3 of
  // the function tab while the key-function tab keeps page 1.
  mouse->ShowFunctionState(2);
  EXPECT_EQ(k->GetCurSel(), 1);
  mouse->ShowFunctionState(4);
  EXPECT_EQ(f->GetCurSel(), 3);
  EXPECT_EQ(k->GetCurSel(), 1) << "left alone on a mouse";
  EXPECT_EQ(mouse->GetFunctionState(), 4);
}

TEST_F(DevicePageTest, SyncRequestsRestartOneTimerAndThePollReachesThePowerPanel) {
  auto* pad = Build<COrvaneMousePadDevice>("XML\\DeviceXml\\mousepaddevice.xml", MousePadModel(),
                                           kKindMousePad, 15, 0);
  ASSERT_NE(pad, nullptr);
  EXPECT_EQ(power_.flags, (std::vector<int>{0, 1}));
  ASSERT_TRUE(pad->OpenEventChannel(device_->EventPath()));
  // Three events raised in a row must end in a single sync-request timer, not one timer per event.
  for (int i = 0; i < 3; ++i) device_->RaiseEvent(0x401);
  QTRY_COMPARE_WITH_TIMEOUT(probe_->fired.size(), size_t{1}, 5000);
  // After the first timer has fired, the extra wait gives a second timer time to fire so that its
  // absence can be checked.
  QTest::qWait(700);  // a second timer would have fired by now
  EXPECT_EQ(probe_->fired, (std::vector<uint32_t>{device::kTimerSyncRequest}));

  device_->WithFirmware([](SimFirmware& f) {
    const uint8_t status[] = {120, 1, 0, 0, 9, 2};
    std::copy(std::begin(status), std::end(status), f.Memory(MemoryRegion::Status).begin());
  });
  // The poll passes the status block to the power panel, with the first byte (120) clamped to 100.
  pad->OnPeriodicPoll();
  EXPECT_EQ(power_.status, (std::vector<uint8_t>{100, 1, 0, 0, 9, 2}));
}

TEST_F(DevicePageTest, ProfilePathUsesTheChosenProfileBeforeTheFirstLoad) {
  auto* headset = Build<COrvaneRI6533Device>("XML\\DeviceXml\\ri6533device.xml", HeadsetModel(),
                                             kKindHeadset, 13, 0);
  ASSERT_NE(headset, nullptr);
  // XDG_DATA_HOME is pointed at a temporary folder so the profile path is built beneath it; that
  // folder is removed at the end.
  qputenv("XDG_DATA_HOME", QDir::tempPath().toUtf8() + "/whz04_page_test");
  headset->SetFolderName("HD");
  headset->SetProfileId("");
  // With an empty profile id the path is empty, not a file named only by its extension.
  EXPECT_EQ(headset->GetProfilePath(), "") << "never the hidden \".Json\"";
  // When the id is empty, the id source supplies one, and the page adopts it as its profile id.
  headset->SetProfileIdSource([] { return std::string("2026_01_02_03_04_05_006"); });
  EXPECT_TRUE(headset->GetProfilePath().ends_with("/WHZ04/HD/2026_01_02_03_04_05_006.Json"));
  EXPECT_EQ(headset->GetProfileId(), "2026_01_02_03_04_05_006");
  QDir(QDir::tempPath() + "/whz04_page_test").removeRecursively();
}

TEST_F(DevicePageTest, KeyboardPageBuildsAndStopsWithBlockedThreads) {
  auto* keyboard = Build<COrvaneKeyboardDevice>("XML\\DeviceXml\\keyboarddevice.xml",
                                                KeyboardModel(), kKindKeyboard, 126, 126);
  ASSERT_NE(keyboard, nullptr);
  // With 126 keys, index 125 is the last key button.
  EXPECT_NE(keyboard->KeyButtons()[125], nullptr);
  ASSERT_TRUE(keyboard->OpenEventChannel(device_->EventPath()));
  // Both the event listener and the light thread are running when Shutdown is called, and it must
  // stop both.
  keyboard->StartLightThread();
  keyboard->Shutdown();
  EXPECT_FALSE(keyboard->Engine().LightThreadRunning());
  EXPECT_FALSE(keyboard->Engine().Listener().Running());
}

}  // namespace
}  // namespace whz
