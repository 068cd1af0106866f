#pragma once
// A keyboard page built from its skin over the simulated keyboard, with a user folder of its
// own and a stand-in for the selector item that runs the page's sync request; the page is
// ready (first read, profile, settings read, view) when a test starts. Every test ends with
// no live LED frame sent and no malformed frame.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

#include "../ui/ui_test_main.h"
#include "controls/custom_controls.h"
#include "devices/device_registration.h"
#include "devices/keyboard/orvane_keyboard_device.h"
#include "panels/light_control/light_control.h"
#include "sim/sim_backend.h"
#include "sync_item.h"
#include "ui/basic_controls.h"
#include "ui/dialog_builder.h"
#include "ui/paint_manager.h"
#include "ui/resource_manager.h"

namespace whz::test {

class KeyboardPageFixture : public ::testing::Test {
 protected:
  template <class F>
  auto Firmware(F&& f) {
    return device_->WithFirmware(std::forward<F>(f));
  }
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
    BuildPage();
  }
  void TearDown() override {
    if (page_ != nullptr) page_->Shutdown();
    EXPECT_EQ(Firmware([](SimFirmware& f) { return f.CommandCount(frame::kSendLedFrame); }), 0u)
        << "no live LED frame ever reaches the keyboard";
    EXPECT_EQ(Firmware([](SimFirmware& f) { return f.ViolationCount(); }), 0u);
    host_.reset();
    SetHidBackends({});
    CResourceManager::GetInstance().SetSkinFolder("");
  }
  // The page as the main window builds it, ready (first read, profile, view).
  void BuildPage() {
    if (page_ != nullptr) page_->Shutdown();
    CDialogBuilder builder;
    CControlUI* root = builder.Create("XML\\DeviceXml\\keyboarddevice.xml", nullptr, &pm_);
    ASSERT_NE(root, nullptr) << builder.GetLastError();
    root->GetWidget()->setParent(host_.get());
    page_ = static_cast<COrvaneKeyboardDevice*>(root->GetInterface(COrvaneKeyboardDevice::kClassName));
    ASSERT_NE(page_, nullptr);
    page_->SetModelName("keyboard");
    page_->SetFolderName("keyboard");
    page_->SetConfigName("keyboard");
    page_->SetProfileId("2026_01_01_00_00_00_001");
    page_->SetKeyCount(126);
    page_->SetLedCount(126);
    DeviceSlot slot;
    slot.kind = kKindKeyboard;
    slot.path = device_->CommandPath();
    page_->SetIdentity(slot);
    page_->InitDeviceView();
    page_->SetDeviceItem(item_);
    item_->page = page_;
    ASSERT_TRUE(page_->OpenCommandChannel(device_->CommandPath()));
    page_->OnDeviceReady();
  }
  std::vector<uint8_t> Memory(MemoryRegion region) {
    return Firmware([region](SimFirmware& f) { return f.Memory(region); });
  }
  std::vector<SimFrameRecord> Frames(uint8_t command) {
    std::vector<SimFrameRecord> out;
    for (const auto& f : Firmware([](SimFirmware& fw) { return fw.Frames(); })) {
      if (f.command == command) out.push_back(f);
    }
    return out;
  }
  CLightControlUI& Panel() {
    CLightControlUI* panel = LightPanelOf(*page_);
    EXPECT_NE(panel, nullptr);
    return *panel;
  }
  template <class T>
  T* Control(const std::string& name, const char* interfaceName) {
    CControlUI* c = page_->FindSubControl(name);
    return c == nullptr ? nullptr : static_cast<T*>(c->GetInterface(interfaceName));
  }
  // Main mode 20 with colour c, then group 2 chosen on the panel.
  void EnterCustomMode(light::Rgb c) {
    LightSetting main = page_->GetLightRecord();
    main[light_byte::kMode] = COrvaneKeyboardDevice::kCustomColourMode;
    main[light_byte::kRed] = c.r, main[light_byte::kGreen] = c.g, main[light_byte::kBlue] = c.b;
    page_->SetLightSettings(main);
    page_->ApplyProfileToRuntime();
    page_->LoadCustomGroup(2);
  }

  QTemporaryDir home_;
  std::shared_ptr<SimBackend> backend_ = std::make_shared<SimBackend>(SimBackend::Clock::Real);
  std::shared_ptr<SimDevice> device_ = backend_->Attach(KeyboardModel(), "KB1");
  std::unique_ptr<QWidget> host_;
  CPaintManagerUI pm_;
  SyncItem* item_ = nullptr;
  COrvaneKeyboardDevice* page_ = nullptr;
};

}  // namespace whz::test
