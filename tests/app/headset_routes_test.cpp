// The headset's Sound and Voice changer pages on their skins over a simulated headset, routed
// as the main window routes them, with the audio library on the private sound server of
// with_pulse.sh: what the panels change is in the server, a refused change shows as refused,
// and what they show comes back after a restart.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "../ui/ui_test_main.h"
#include "app/fake_route_host.h"
#include "controls/custom_controls.h"
#include "devices/device_registration.h"
#include "devices/headset/orvane_ri6533_device.h"
#include "sync_item.h"
#include "panels/headset/headset_panels.h"
#include "platform/audio/pulse_fixture.h"
#include "sim/sim_backend.h"
#include "ui/basic_controls.h"
#include "ui/dialog_builder.h"
#include "ui/list_controls.h"
#include "ui/paint_manager.h"
#include "ui/resource_manager.h"

namespace whz {
namespace {

// Builds the headset page from its skin over a simulated headset, with FakeHost as the main
// window; the PulseHeadset base supplies the sound server and may skip the test.
class HeadsetRoutesTest : public audio::test::PulseHeadset {
 protected:
  // Once for the suite: the application and the custom and device control classes that the skin
  // names, which the builder needs to create the page.
  static void SetUpTestSuite() {
    test::App();
    RegisterCustomControls();
    RegisterDeviceControls();
  }
  void SetUp() override {
    PulseHeadset::SetUp();
    // Returns early when the base has skipped, so no page is built.
    if (IsSkipped()) return;
    ASSERT_TRUE(home_.isValid());
    // Profile data goes under the temporary folder, defaults and SDK come from the source and
    // build trees, and the simulated backend is the only HID backend. Each test therefore starts
    // from the same files with the headset as the only device.
    qputenv("XDG_DATA_HOME", home_.path().toUtf8());
    qputenv("WHZ04_DATA_DIR", WHZ04_SOURCE_DIR "/resources/DefaultData/");
    qputenv("WHZ04_SDK_DIR", WHZ04_BINARY_DIR "/bin/SDK");
    CResourceManager::GetInstance().SetSkinFolder(WHZ04_SOURCE_DIR "/resources/skin");
    SetHidBackends({backend_});
    Build();
  }
  // Removes the notifier and shuts the page down while the paint manager still exists. Then the
  // widget tree, to which the page's widget is parented, goes before the paint manager.
  void Stop() override {
    if (page_ != nullptr) {
      pm_->RemoveNotifier(&host_);
      page_->Shutdown();
    }
    page_ = nullptr;
    widgets_.reset();  // the page and its audio library go: a program end
    pm_.reset();
  }
  void TearDown() override {
    PulseHeadset::TearDown();
    SetHidBackends({});
    CResourceManager::GetInstance().SetSkinFolder("");
  }
  // A program start: the page built from its skin, the headset ready.
  void Build() {
    // Stopping first makes a second Build a restart, so what a test reads back must come from the
    // server and the saved files, not from the old page.
    Stop();
    widgets_ = std::make_unique<QWidget>();
    pm_ = std::make_unique<CPaintManagerUI>();
    pm_->Init(widgets_.get());
    // Parenting the item's widget ties its lifetime to the tree. The page gets the item through
    // SetDeviceItem, and the item points back at the page.
    auto* item = new test::SyncItem;
    item->GetWidget()->setParent(widgets_.get());
    CDialogBuilder builder;
    CControlUI* root = builder.Create("XML\\DeviceXml\\ri6533device.xml", nullptr, pm_.get());
    ASSERT_NE(root, nullptr) << builder.GetLastError();
    root->GetWidget()->setParent(widgets_.get());
    // GetInterface is asked for the headset class, so a skin whose root is another control fails
    // the assertion instead of being cast.
    page_ = static_cast<COrvaneRI6533Device*>(root->GetInterface(COrvaneRI6533Device::kClassName));
    ASSERT_NE(page_, nullptr);
    page_->SetModelName("headset");
    page_->SetLedCount(13);
    page_->SetProfileId("2026_01_01_00_00_00_001");
    page_->SetFolderName("HD");
    DeviceSlot slot;
    slot.kind = kKindHeadset;
    slot.path = device_->CommandPath();
    page_->SetIdentity(slot);
    page_->SetModelVariant(3);
    page_->SetConfigName("qorin_light");
    page_->InitDeviceView();
    page_->SetDeviceItem(item);
    item->page = page_;
    // The command channel to the simulated headset is opened before OnDeviceReady. Then the page
    // becomes the host's selected device, and the host receives its notifications, which it routes
    // as the main window does.
    ASSERT_TRUE(page_->OpenCommandChannel(device_->CommandPath()));
    page_->OnDeviceReady();
    host_.device = page_;
    pm_->AddNotifier(&host_);
    ASSERT_NE(page_->SoundPanel(), nullptr);
    ASSERT_NE(page_->MagicPanel(), nullptr);
  }
  // Returns null when the page has no control of that name.
  template <class T>
  T* Control(const std::string& name, const char* iface) {
    CControlUI* c = page_->FindSubControl(name);
    return c == nullptr ? nullptr : static_cast<T*>(c->GetInterface(iface));
  }
  COptionUI* Option(const std::string& name) { return Control<COptionUI>(name, "Option"); }
  CSliderUI* Slider(const std::string& name) { return Control<CSliderUI>(name, "Slider"); }
  CVoice6533ControlUI& Sound() { return *page_->SoundPanel(); }

  QTemporaryDir home_;
  std::shared_ptr<SimBackend> backend_ = std::make_shared<SimBackend>(SimBackend::Clock::Real);
  // Initialised from backend_, which is declared first and therefore already exists.
  std::shared_ptr<SimDevice> device_ = backend_->Attach(HeadsetModel(), "HS1");
  std::unique_ptr<QWidget> widgets_;
  std::unique_ptr<CPaintManagerUI> pm_;
  test::FakeHost host_;
  COrvaneRI6533Device* page_ = nullptr;
};

// Joins the gains with commas, e.g. {1,-2,3} gives "1,-2,3", a string to compare with
// EqControls().
std::string Joined(const EqValues& v) {
  std::string out;
  for (size_t i = 0; i < v.size(); ++i) out += (i ? "," : "") + std::to_string(v[i]);
  return out;
}

TEST_F(HeadsetRoutesTest, EqualiserPanelReachesTheServerAndComesBack) {
  ASSERT_TRUE(page_->Audio().State().endpointsFound);
  Option("6533_eq_option_3")->Selected(true, true);  // a click: "selectchanged" is routed
  EXPECT_EQ(Sound().GetShownEqType(), 3);
  EXPECT_EQ(EqControls(), Joined(EqPresetGains(3)));
  EXPECT_EQ(Sound().GetBandValue(0), EqPresetGains(3)[0]);
  // A band released: custom shown, the custom area enabled, the gain active.
  Slider("6533_eq_hz_slider_2")->SetValue(9, true);
  EXPECT_EQ(Sound().GetShownEqType(), kEqTypeCustom);
  EXPECT_TRUE(page_->FindSubControl("hs_EQ_custom_layout")->IsEnabled());
  // Only band 2 takes the released value; the other bands keep preset 3's gains.
  EqValues expected = EqPresetGains(3);
  expected[2] = 9;
  EXPECT_EQ(EqControls(), Joined(expected));
  // Saved under a name; the same name in other letters is refused with the message.
  Sound().SetCustomName("Mine");
  host_.actions.Route("click", "hs_EQ_btn_save");
  EXPECT_EQ(Sound().GetCustomCount(), 1);
  EXPECT_EQ(Sound().GetCustomSelection(), 0);
  Sound().SetCustomName("MINE");
  host_.actions.Route("click", "hs_EQ_btn_save");
  EXPECT_EQ(Sound().GetCustomCount(), 1);
  EXPECT_EQ(host_.messages, (std::vector<std::string>{"key:message_text_5"}));
  // A restart: the custom curve, its name, its selection and band 2's gain must come back from
  // what was saved.
  Build();
  EXPECT_EQ(Sound().GetShownEqType(), kEqTypeCustom);
  EXPECT_EQ(Sound().GetCustomNameAt(0), "Mine");
  EXPECT_EQ(Sound().GetCustomSelection(), 0);
  EXPECT_EQ(Sound().GetBandValue(2), 9);
  EXPECT_EQ(EqControls(), Joined(expected));
  host_.actions.Route("click", "hs_EQ_btn_delete");  // the last one: preset 1
  EXPECT_EQ(Sound().GetCustomCount(), 0);
  EXPECT_EQ(Sound().GetShownEqType(), 1);
  EXPECT_EQ(EqControls(), Joined(EqPresetGains(1)));
}

TEST_F(HeadsetRoutesTest, MicrophoneMonitorAndVoiceChangerPanels) {
  auto* mic = Option("6533_MicIn_option");
  const bool on = mic->IsSelected();
  mic->Selected(!on, true);
  // The source ends muted exactly when the option was selected before, so a selected option means
  // unmuted.
  EXPECT_EQ(SourceNamed("hs_in")->muted, on);
  Slider("6533_MicIn_slider")->SetValue(37, true);
  // Slider value 37 becomes 37% of the server's normal volume, 0.37 × PA_VOLUME_NORM, within one
  // volume step.
  EXPECT_NEAR(pa_cvolume_max(&SourceNamed("hs_in")->volume), 0.37 * PA_VOLUME_NORM, 1.0);
  auto* monitor = Option("6533_MicMoniter_option");
  // Clicked only when off, since a click on a selected option would turn it off; one loopback then
  // carries the microphone.
  if (!monitor->IsSelected()) monitor->Selected(true, true);
  EXPECT_EQ(LoopbackInputs().size(), 1u);
  Option("magic_enable_option")->Selected(true, true);
  Option("magic_option_3")->Selected(true, true);
  Build();
  EXPECT_EQ(Option("6533_MicIn_option")->IsSelected(), !on);
  EXPECT_EQ(Slider("6533_MicIn_slider")->GetValue(), 37);
  EXPECT_TRUE(Option("6533_MicMoniter_option")->IsSelected());
  EXPECT_TRUE(Option("magic_enable_option")->IsSelected());
  EXPECT_TRUE(Option("magic_option_3")->IsSelected());
  EXPECT_EQ(page_->MagicPanel()->GetShownVoiceType(), 3);
}

TEST_F(HeadsetRoutesTest, RefusedMuteShowsTheOptionAsItWas) {
  auto* mic = Option("6533_MicIn_option");
  const bool on = mic->IsSelected();
  pulse_.UnloadModule(captureModule_);  // the microphone is gone: the server refuses
  mic->Selected(!on, true);
  // The server refused, so the option returns to the state it had.
  EXPECT_EQ(mic->IsSelected(), on);
  Slider("6533_MicIn_slider")->SetValue(3, true);
  // The slider shows the value the audio state holds, which is not the 3 that was asked for.
  EXPECT_EQ(Slider("6533_MicIn_slider")->GetValue(), page_->Audio().State().system.micInValue);
  EXPECT_NE(page_->Audio().State().system.micInValue, 3);
}

}  // namespace
}  // namespace whz
