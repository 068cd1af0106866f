// The selector item's pictures and the power panel's status display, on their own skins.

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>

#include "../ui/ui_test_main.h"
#include "controls/custom_controls.h"
#include "hid/device_tables.h"
#include "panels/device_option/device_option.h"
#include "panels/device_option/mp_device_power.h"
#include "ui/basic_controls.h"
#include "ui/dialog_builder.h"
#include "ui/paint_manager.h"
#include "ui/resource_manager.h"

namespace whz {
namespace {

// Kind 1 gives "kb" whatever the variant, kind 3 picks by variant with 2 giving no prefix, kinds 4
// and 7 share "hd", and kinds 0 and 6 fall to "unknow".
TEST(SelectorItemTest, PictureByKindAndVariant) {
  struct Case {
    int kind, variant;
    const char* prefix;
  };
  const Case cases[] = {{1, 5, "kb"},      {2, 0, "ms"}, {3, 0, "hard_mp"}, {3, 1, "soft_mp"},
                        {3, 2, ""},        {4, 0, "hd"}, {7, 9, "hd"},      {5, 0, "hub"},
                        {6, 0, "unknow"},  {0, 0, "unknow"}};
  for (const Case& c : cases) EXPECT_EQ(DeviceIconPrefix(c.kind, c.variant), c.prefix) << c.kind << "/" << c.variant;
  EXPECT_EQ(DeviceIconsFor("kb").toolTipKey, "kb_device_name_text");
  EXPECT_NE(DeviceIconsFor("hd").picture.find("headset.svg"), std::string::npos);
}

// Builds the power panel skin for each test after registering the selector controls.
class PowerPanelTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    test::App();
    RegisterCustomControls();
    RegisterSelectorControls();
  }
  void SetUp() override {
    CResourceManager::GetInstance().SetSkinFolder(WHZ04_SOURCE_DIR "/resources/skin");
    host_ = std::make_unique<QWidget>();
    pm_.Init(host_.get());
    CDialogBuilder builder;
    CControlUI* root = builder.Create("XML\\CustomControlXML\\MpDevicePower.xml", nullptr, &pm_);
    ASSERT_NE(root, nullptr) << builder.GetLastError();
    root->GetWidget()->setParent(host_.get());
    panel_ = static_cast<CMpDevicePowerUI*>(root->GetInterface(CMpDevicePowerUI::kClassName));
    ASSERT_NE(panel_, nullptr);
  }
  // The bytes are handed over with their length, so a short block can be passed as it stands.
  void Show(std::vector<uint8_t> status) { panel_->ShowStatus(status.data(), status.size()); }
  CControlUI* Find(const char* name) { return panel_->FindSubControl(name); }
  // The bar's value is the drained share: 100 - level, clamped at 0, so 85 gives 15 and 150 gives
  // 0.
  int Progress() { return static_cast<CProgressUI*>(Find("device_Power_progress"))->GetValue(); }

  std::unique_ptr<QWidget> host_;
  CPaintManagerUI pm_;
  CMpDevicePowerUI* panel_ = nullptr;
};

TEST_F(PowerPanelTest, LevelChargeWirelessAndPhone) {
  panel_->SetKindRole(kKindMouse, kRoleCommand);
  // Flag 0 hides the whole power layout and flag 1 shows it.
  panel_->ShowPowerFlag(0);
  EXPECT_FALSE(Find("device_power_Layout")->IsOwnVisible());
  panel_->ShowPowerFlag(1);
  EXPECT_TRUE(Find("device_power_Layout")->IsOwnVisible());

  struct Case {
    uint8_t level;
    const char* text;
    int progress;
  };
  // The text prints the level as given, even 150, while the bar's value stops at 0.
  for (const Case& c : {Case{100, "100%", 0}, Case{0, "0%", 100}, Case{85, "85%", 15}, Case{150, "150%", 0}}) {
    Show({c.level, 0, 0, 0, 0, 0});
    EXPECT_EQ(Find("device_power_value")->GetText(), c.text);
    EXPECT_EQ(Progress(), c.progress) << int{c.level};
  }
  // Charging while wireless hides the bar; the next report shows it again.
  Show({50, 1, 0, 1, 0, 0});
  // Byte 1 at 1 with byte 3 at 1 hides the bar, shows the wireless logo and sets the charging
  // picture; byte 1 at 2 in the next report brings the bar back and hides the logo.
  EXPECT_FALSE(Find("device_Power_progress")->IsOwnVisible());
  EXPECT_TRUE(Find("device_wuxian_logo")->IsOwnVisible());
  EXPECT_NE(Find("device_power_status")->GetBkImage().find("wuxian_powering"), std::string::npos);
  Show({50, 2, 0, 0, 0, 0});
  EXPECT_TRUE(Find("device_Power_progress")->IsOwnVisible());
  EXPECT_FALSE(Find("device_wuxian_logo")->IsOwnVisible());
  // A short block reads as zeros.
  const uint8_t one = 42;
  // Only byte 0 is given; the level still shows as 42%.
  panel_->ShowStatus(&one, 1);
  EXPECT_EQ(Find("device_power_value")->GetText(), "42%");
}

// The bar as drawn: the charge fills from the left up to the level. The device's value is the
// drained share (100 - level); a plain bar filled from the left with it showed a full battery
// as an empty bar.
TEST_F(PowerPanelTest, BatteryBarReadsTheRightWayRound) {
  // The skin's stylesheet is applied to the host so the bar is drawn with the skin's colours.
  QFile qss(WHZ04_SOURCE_DIR "/resources/skin/skin.qss");
  ASSERT_TRUE(qss.open(QIODevice::ReadOnly));
  host_->setStyleSheet(QString::fromUtf8(qss.readAll()));
  panel_->SetKindRole(kKindMouse, kRoleCommand);
  panel_->ShowPowerFlag(1);
  QWidget* bar = Find("device_Power_progress")->GetWidget();
  // At 200 pixels wide, x 20 lies at 10 % and x 190 at 95 %; y 3 is the middle of the 6-pixel
  // height.
  bar->setFixedSize(200, 6);
  const QColor charge(0x2B, 0xD6, 0x7B), drained(0x1C, 0x1F, 0x26);
  // Before the first status report the bar shows no charge.
  EXPECT_EQ(bar->grab().toImage().pixelColor(20, 3), drained);
  struct Case {
    uint8_t level;
    QColor left, right;  // at 10 % and 95 % of the bar
  };
  // Worked: level 85 fills past 10 % but not 95 %, giving charge then drained; level 5 is below 10
  // %, so both points read drained.
  for (const Case& c : {Case{100, charge, charge}, Case{150, charge, charge}, Case{0, drained, drained},
                        Case{85, charge, drained}, Case{5, drained, drained}, Case{50, charge, drained}}) {
    Show({c.level, 0, 0, 0, 0, 0});
    const QImage image = bar->grab().toImage();
    EXPECT_EQ(image.pixelColor(20, 3), c.left) << int{c.level};
    EXPECT_EQ(image.pixelColor(190, 3), c.right) << int{c.level};
  }
}

// For a pad, byte 5 chooses the phone tooltip, 2 giving samsung and 9 no device, and the wireless
// logo is not touched; once the kind is a keyboard the phone icon is hidden and a later report
// leaves its tooltip as it was.
TEST_F(PowerPanelTest, PhoneOnlyForPadsWirelessOnlyForMice) {
  panel_->SetKindRole(kKindMousePad, kRoleCommand);
  Show({60, 0, 0, 1, 0, 2});
  EXPECT_EQ(Find("device_phone_type")->GetToolTip(), "Phone_type_samsung");
  EXPECT_FALSE(Find("device_wuxian_logo")->IsOwnVisible());  // not a mouse: untouched (hidden)
  EXPECT_TRUE(Find("device_phone_type")->IsOwnVisible());
  Show({60, 0, 0, 0, 0, 9});
  EXPECT_EQ(Find("device_phone_type")->GetToolTip(), "Phone_type_no_device");
  panel_->SetKindRole(kKindKeyboard, kRoleCommand);
  EXPECT_FALSE(Find("device_phone_type")->IsOwnVisible());
  Show({60, 0, 0, 0, 0, 1});
  EXPECT_EQ(Find("device_phone_type")->GetToolTip(), "Phone_type_no_device");  // unchanged
}

}  // namespace
}  // namespace whz
