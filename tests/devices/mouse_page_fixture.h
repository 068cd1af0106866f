/*
 * Builds each test's mouse page from the skin's mouse device XML under a host widget, over a
 * simulated mouse on a real clock. Suite setup creates the application and registers the control
 * classes that the XML uses. Before the page loads anything, SetUp points the data environment
 * variables at a temporary home and at the bundled default data. It then sets the page's names,
 * counts and identity and builds its device view before opening the command channel and calling
 * OnDeviceReady. The helpers find controls by name, and they read the firmware's settings, key
 * table and frame log.
 */
#pragma once
// A mouse page built from its skin over a simulated mouse, with a user folder of its own and a
// stand-in for the selector item that runs the page's sync request; the page is ready (first
// read, profile loaded and shown) when a test starts.

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "../ui/ui_test_main.h"
#include "controls/custom_controls.h"
#include "devices/device_registration.h"
#include "devices/mouse/orvane_mouse_device.h"
#include "sim/sim_backend.h"
#include "sync_item.h"
#include "ui/basic_controls.h"
#include "ui/dialog_builder.h"
#include "ui/paint_manager.h"
#include "ui/resource_manager.h"

namespace whz::test {

class MousePageFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    test::App();
    RegisterCustomControls();
    RegisterDeviceControls();
  }
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    // This is set before the page is built, so the user folder resolves inside the temporary
    // directory; the page tests later write macros under home_ plus /WHZ04/mouse/.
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
    // The cast is checked by the assert that follows: a root without the COrvaneMouseDevice
    // interface leaves page_ null.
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
    // The item and the page are linked both ways before the channel opens and OnDeviceReady runs.
    page_->SetDeviceItem(item_);
    item_->page = page_;
    ASSERT_TRUE(page_->OpenCommandChannel(device_->CommandPath()));
    page_->OnDeviceReady();
  }
  void TearDown() override {
    // page_ is still null when SetUp failed before the cast. Shutdown runs while host_ and the
    // page's widgets still exist.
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
  std::vector<SimFrameRecord> Frames() {
    return device_->WithFirmware([](SimFirmware& f) { return f.Frames(); });
  }
  void ClearFrames() {
    device_->WithFirmware([](SimFirmware& f) { f.ClearFrames(); });
  }
  std::vector<uint8_t> KeyTable() {
    return device_->WithFirmware([](SimFirmware& f) { return f.Memory(MemoryRegion::KeyTable); });
  }

  QTemporaryDir home_;
  // Uses a real clock rather than the protocol fixtures' virtual one, so waits such as QTRY in the
  // page tests run in wall time.
  std::shared_ptr<SimBackend> backend_ = std::make_shared<SimBackend>(SimBackend::Clock::Real);
  std::shared_ptr<SimDevice> device_ = backend_->Attach(MouseModel(), "MS1");
  std::unique_ptr<QWidget> host_;
  CPaintManagerUI pm_;
  SyncItem* item_ = nullptr;
  COrvaneMouseDevice* page_ = nullptr;
};

}  // namespace whz::test
