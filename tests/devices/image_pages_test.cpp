// The mouse pad's and the headset's pages on their skins over simulated devices: the settings
// image read when the device becomes ready (its own bytes carried into the first write), a
// lighting edit into the device and the profile, the pad's own buttons read back with the
// slot told to the main window, and the headset's frames as LED output reports.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

#include "../ui/ui_test_main.h"
#include "controls/custom_controls.h"
#include "devices/device_registration.h"
#include "devices/headset/orvane_ri6533_device.h"
#include "devices/mousepad/orvane_mouse_pad_device.h"
#include "hid/headset_led_report.h"
#include "sim/sim_backend.h"
#include "sim/sim_light_image.h"
#include "sync_item.h"
#include "ui/dialog_builder.h"
#include "ui/paint_manager.h"
#include "ui/resource_manager.h"
#include "ui/window.h"

namespace whz {
namespace {

namespace si = settings_image;
namespace lb = light_byte;

// Runs the event loop until done() holds (true) or 5 s have passed (false). QTest's QTRY
// macros only return from a gtest body; they do not fail the test.
template <class F>
bool Within(F done) {
  // qWaitFor keeps processing events while it polls, so the queued device messages and timers get
  // delivered during the wait.
  return QTest::qWaitFor(done, 5000);
}

// The main window's side of the device messages.
class MessageProbe : public WindowImplBase {
 public:
  // Every custom message is recorded and marked as handled. The tests count these messages to
  // check that the active slot was reported once, or not at all.
  intptr_t HandleCustomMessage(uint32_t msg, UiWParam wParam, UiLParam, bool& handled) override {
    handled = true;
    messages.emplace_back(msg, wParam);
    return 0;
  }
  std::vector<std::pair<uint32_t, UiWParam>> messages;
};

// The device's own byte 4: unlike any profile's direction.
constexpr uint8_t kOwnDirection = 7;

class ImagePageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    test::App();
    RegisterCustomControls();
    RegisterDeviceControls();
  }
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    // The per-user data folder is pointed at the temporary directory, and the factory data folder
    // at the source tree.
    qputenv("XDG_DATA_HOME", home_.path().toUtf8());
    qputenv("WHZ04_DATA_DIR", WHZ04_SOURCE_DIR "/resources/DefaultData/");
    CResourceManager::GetInstance().SetSkinFolder(WHZ04_SOURCE_DIR "/resources/skin");
    // The simulated backend is registered so that the pages open simulated devices. TearDown
    // clears it again.
    SetHidBackends({backend_});
    ASSERT_TRUE(window_.Create(nullptr, "probe", 0, QRect()));
    host_ = std::make_unique<QWidget>();
    pm_.Init(host_.get());
    // item_ records the timers the page fires, for example a sync request, and the tests check
    // them afterwards.
    item_ = new test::SyncItem;
    item_->GetWidget()->setParent(host_.get());
  }
  void TearDown() override {
    // The page is shut down before host_ is destroyed, because its widget tree hangs under host_.
    if (page_ != nullptr) page_->Shutdown();
    host_.reset();
    SetHidBackends({});
    CResourceManager::GetInstance().SetSkinFolder("");
  }
  void Attach(SimDeviceModel model) {
    device_ = backend_->Attach(std::move(model), "DEV1");
    // The direction byte is set to 7, which no profile uses. This lets a test tell the device's
    // own byte apart from the profile's value.
    device_->WithFirmware([](SimFirmware& f) { f.Memory(MemoryRegion::Settings)[si::kDirectionAt] = kOwnDirection; });
  }
  // The page of skin over the device, set up as the main window does, then ready.
  template <class Page>
  Page* Ready(const char* skin, uint16_t kind, int leds, const char* folder) {
    CDialogBuilder builder;
    CControlUI* root = builder.Create(skin, nullptr, &pm_);
    EXPECT_NE(root, nullptr) << builder.GetLastError();
    if (root == nullptr) return nullptr;
    root->GetWidget()->setParent(host_.get());
    // The page is found on the skin's root control by its class name, and it is also stored in
    // page_ for TearDown.
    auto* page = static_cast<Page*>(root->GetInterface(Page::kClassName));
    page_ = page;
    page->SetModelName(skin);
    page->SetMainWindow(&window_);
    page->SetLedCount(leds);
    page->SetProfileId("2026_01_01_00_00_00_001");
    page->SetFolderName(folder);
    DeviceSlot slot;
    slot.kind = kind;
    slot.path = device_->CommandPath();
    page->SetIdentity(slot);
    // The headset kind gets variant 3 and any other kind gets variant 2.
    page->SetModelVariant(kind == kKindHeadset ? 3 : 2);
    page->SetConfigName("qorin_light");
    page->InitDeviceView();
    page->SetDeviceItem(item_);
    item_->page = page;
    EXPECT_TRUE(page->OpenCommandChannel(device_->CommandPath()));
    // These calls mirror the main window's setup: view, item, open channel, and only then
    // OnDeviceReady, which reads the settings image from the device.
    page->OnDeviceReady();
    return page;
  }
  std::vector<uint8_t> Settings() {
    return device_->WithFirmware([](SimFirmware& f) { return f.Memory(MemoryRegion::Settings); });
  }
  uint32_t Violations() {
    return device_->WithFirmware([](SimFirmware& f) { return f.ViolationCount(); });
  }
  // The profile as a fresh model reads it from its file.
  static LightSetting StoredLight(const std::string& path, const std::string& factory) {
    // A separate profile object is loaded from the file, so the check sees what was saved rather
    // than what the page holds in memory.
    CBasicProfiledata stored;
    stored.SetDefaultPath(factory);
    stored.LoadSection(path);
    return stored.GetLightSetting();
  }

  QTemporaryDir home_;
  std::shared_ptr<SimBackend> backend_ = std::make_shared<SimBackend>(SimBackend::Clock::Real);
  std::shared_ptr<SimDevice> device_;
  MessageProbe window_;
  std::unique_ptr<QWidget> host_;
  CPaintManagerUI pm_;
  test::SyncItem* item_ = nullptr;
  COrvaneUSBDevice* page_ = nullptr;
};

// The first write after the device became ready keeps the device's own bytes (4, 9..20) and
// takes everything else from the profile.
template <class Page>
void ExpectOwnBytesCarried(Page& page, const std::vector<uint8_t>& memory, uint8_t ownBytes) {
  const LightSetting light = page.GetLightRecord();
  EXPECT_EQ(memory[si::kLightModeAt], light[lb::kMode]);
  EXPECT_EQ(memory[si::kBrightnessAt], light[lb::kBrightness]);
  // The profile's speed is written inverted: speed 1 becomes 4 - 1 = 3 on the device.
  EXPECT_EQ(memory[si::kSpeedAt], 4 - light[lb::kSpeed]);
  EXPECT_EQ(memory[si::kDirectionAt], kOwnDirection) << "not the profile's";
  EXPECT_EQ(memory[si::kRedAt], light[lb::kRed]);
  EXPECT_EQ(memory[si::kBlueAt], light[lb::kBlue]);
  // From kCarriedFrom on, the bytes must read ownBytes, ownBytes + 1, and so on, exactly as the
  // device held them.
  for (size_t i = si::kCarriedFrom; i < si::kImageSize; ++i) {
    EXPECT_EQ(memory[i], ownBytes + (i - si::kCarriedFrom)) << "byte " << i;
  }
}

TEST_F(ImagePageTest, PadReadyCarriesItsOwnBytesIntoTheFirstWrite) {
  Attach(MousePadModel());
  auto* pad = Ready<COrvaneMousePadDevice>("XML\\DeviceXml\\mousepaddevice.xml", kKindMousePad, 15,
                                           "MousePad");
  ASSERT_NE(pad, nullptr);
  EXPECT_EQ(pad->Protocol().DeviceInfo().bytes[0], 0x03) << "device information read";
  EXPECT_EQ(pad->GetLightRecord()[lb::kSpeed], 2) << "the factory profile's light";
  EXPECT_EQ(pad->GetSettingsImage()[si::kCarriedFrom], kSimPadOwnBytes);
  // WriteDeviceSettings returns 1 when the write succeeded.
  ASSERT_EQ(pad->WriteDeviceSettings(0, 0, 1, 1920, 1080), 1);
  ExpectOwnBytesCarried(*pad, Settings(), kSimPadOwnBytes);
  EXPECT_TRUE(pad->Engine().LightThreadRunning());
}

TEST_F(ImagePageTest, ALightingEditReachesThePadTheProfileAndItsLeds) {
  Attach(MousePadModel());
  auto* pad = Ready<COrvaneMousePadDevice>("XML\\DeviceXml\\mousepaddevice.xml", kKindMousePad, 15,
                                           "MousePad");
  ASSERT_NE(pad, nullptr);
  // The edit sequence of the lighting handlers.
  LightSetting light = pad->GetLightRecord();
  light[lb::kMode] = 3;
  light[lb::kBrightness] = 4;
  light[lb::kSpeed] = 1;
  light[lb::kRed] = 10;
  light[lb::kGreen] = 20;
  light[lb::kBlue] = 30;
  // This follows the order the lighting handlers use: set, save the profile, apply to runtime, and
  // then write to the device.
  pad->SetLightSettings(light);
  pad->SaveProfile();
  pad->ApplyProfileToRuntime();
  ASSERT_EQ(pad->WriteDeviceSettings(0, 0, 1, 1920, 1080), 1);

  const std::vector<uint8_t> memory = Settings();
  // In device memory speed 1 appears as 3, and the direction stays at the device's own 7.
  const std::vector<uint8_t> expected = {0, 3, 4, 3, kOwnDirection, 1, 10, 20, 30};
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), memory.begin()));
  // The page's image holds speed 1, while device memory holds 3.
  EXPECT_EQ(pad->GetSettingsImage()[si::kSpeedAt], 1);
  const LightSetting stored =
      StoredLight(pad->GetProfilePath(), pad->GetDefaultProfilePath());
  EXPECT_EQ(stored[lb::kMode], 3);
  EXPECT_EQ(stored[lb::kRed], 10);
  // LED 14 is the last of the 15 LEDs. It takes the new colour at full level once the light thread
  // applies it.
  EXPECT_TRUE(Within([&] { return pad->GetLedValue(14) == PackLed(10, 20, 30, 255); }));
}

TEST_F(ImagePageTest, ThePadsOwnButtonsAreReadBackAndTheSlotGoesToTheMainWindow) {
  Attach(MousePadModel());
  auto* pad = Ready<COrvaneMousePadDevice>("XML\\DeviceXml\\mousepaddevice.xml", kKindMousePad, 15,
                                           "MousePad");
  ASSERT_NE(pad, nullptr);
  const LightSetting before = pad->GetLightRecord();
  const SettingsImage imageBefore = pad->GetSettingsImage();
  device_->WithFirmware([](SimFirmware& f) {
    std::vector<uint8_t>& m = f.Memory(MemoryRegion::Settings);
    // Slot 0's image is copied to slot 1 and slot 1 is marked active, so reading the active slot
    // gives the same bytes with the slot changed.
    std::copy_n(m.begin(), si::kImageSize, m.begin() + si::kReadStride);  // slot 1 as slot 0
    m[si::kActiveSlotAt] = 1;
  });
  ASSERT_TRUE(pad->OpenEventChannel(device_->EventPath()));
  SimLightChange off;
  off.mode = 8;
  off.speed = 1;
  // The change happens on the device itself (mode 8, speed 1). The page learns about it through
  // the event channel opened just above.
  ASSERT_TRUE(ChangeSimLightOnDevice(*device_, off));

  // Exactly one active-slot message with slot 1 is expected, and one sync request timer on the
  // item.
  ASSERT_TRUE(Within([&] { return window_.messages.size() == 1; }));
  EXPECT_EQ(window_.messages[0], (std::pair<uint32_t, UiWParam>{device::kMsgActiveSlot, 1}));
  EXPECT_EQ(item_->fired, (std::vector<uint32_t>{device::kTimerSyncRequest}));
  const SettingsImage& image = pad->GetSettingsImage();
  EXPECT_EQ(image[si::kActiveSlotAt], 1);
  EXPECT_EQ(image[si::kLightModeAt], 8);
  EXPECT_EQ(image[si::kSpeedAt], 1);
  EXPECT_EQ(image[si::kDirectionAt], 0) << "the pad's new direction";
  EXPECT_EQ(image[si::kCarriedFrom], kSimPadOwnBytes);
  EXPECT_EQ(pad->GetPreviousImage(), imageBefore);
  // A change made on the device updates only the settings image. Neither the profile's light in
  // memory nor the one in its file changes.
  EXPECT_EQ(pad->GetLightRecord(), before) << "the profile's light is not changed";
  EXPECT_EQ(StoredLight(pad->GetProfilePath(), pad->GetDefaultProfilePath()), before);
  // The light thread runs the pad's own mode: off.
  EXPECT_TRUE(Within([&] { return pad->GetLedValue(3) == 0; }));

  // A read that fails changes nothing and tells nobody.
  device_->WithFirmware([](SimFirmware& f) { f.InjectFault({SimFault::StatusFailed, frame::kReadSettings}); });
  pad->OnDeviceSyncRequest();
  EXPECT_EQ(window_.messages.size(), 1u);
  EXPECT_EQ(pad->GetSettingsImage()[si::kLightModeAt], 8);
}

TEST_F(ImagePageTest, HeadsetReadyCarriesItsOwnBytesAndSendsLedReports) {
  Attach(HeadsetModel());
  auto* headset = Ready<COrvaneRI6533Device>("XML\\DeviceXml\\ri6533device.xml", kKindHeadset, 13, "HD");
  ASSERT_NE(headset, nullptr);
  ASSERT_EQ(headset->WriteDeviceSettings(0, 0, 1, 1920, 1080), 1);
  ExpectOwnBytesCarried(*headset, Settings(), kSimHeadsetOwnBytes);

  host_->show();
  LightSetting light = headset->GetLightRecord();
  light[lb::kMode] = 3;
  light[lb::kBrightness] = 4;
  light[lb::kRed] = 255;
  light[lb::kGreen] = 0;
  light[lb::kBlue] = 9;
  headset->SetLightSettings(light);
  headset->ApplyProfileToRuntime();
  // The test waits until the light thread shows the colour before sending, so the frame carries
  // it.
  ASSERT_TRUE(Within([&] { return headset->GetLedValue(12) == PackLed(255, 0, 9, 255); }));
  headset->SendLightFrame();
  const uint32_t reports = device_->WithFirmware([](SimFirmware& f) { return f.LedReportCount(); });
  EXPECT_EQ(reports, headset_led::kReportsPerFrame);
  EXPECT_EQ(device_->WithFirmware([](SimFirmware& f) { return f.CommandCount(frame::kSendLedFrame); }), 0u);
  EXPECT_EQ(Violations(), 0u);
  ASSERT_NE(headset->LedButtons()[12], nullptr);
  // The LED button's colour packs red, green and blue as 0xRRGGBB, so 255, 0, 9 reads 0xFF0009.
  EXPECT_EQ(headset->LedButtons()[12]->GetLightColor(), 0xFF0009u);

  // A sync request on the headset page also reports the active slot to the main window.
  headset->OnDeviceSyncRequest();
  ASSERT_EQ(window_.messages.size(), 1u);
  EXPECT_EQ(window_.messages[0].first, device::kMsgActiveSlot);
}

}  // namespace
}  // namespace whz
