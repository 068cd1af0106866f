// The Recoil page of the mouse over a simulated mouse: bullets edited through the routing
// change only their six events, previous and next stop at the ends, imports are checked before
// they replace a pattern, reset brings the factory pattern back, start-up restores a missing
// file, and the mouse holds the four patterns after the download.

#include <fstream>

#include "app/fake_route_host.h"
#include "devices/mouse_page_fixture.h"
#include "hid/event_image.h"
#include "macro/shoot_control.h"
#include "macro/shoot_pattern_view.h"
#include "profile/folders.h"
#include "profile/json_access.h"
#include "profile/json_file.h"
#include "profile/macro_files.h"
#include "profile/test_folder.h"

namespace whz {
namespace {

// Builds on the mouse page fixture and sends UI events through a fake host's action table, so each
// test drives the Recoil page without a window.
class ShootPageTest : public test::MousePageFixture {
 protected:
  void SetUp() override {
    MousePageFixture::SetUp();
    // Must be set before any Route call, since the fake host hands routed actions to this device
    // page.
    host_.device = page_;
    panel_ = ShootPanelOf(*page_);
    ASSERT_NE(panel_, nullptr);
    // The pattern files are read straight after set-up, so the panel has to report ready first.
    ASSERT_TRUE(panel_->IsReady());
  }
  // Every use asserts the result, so an event that no handler takes fails the test at that point.
  bool Route(const std::string& type, const std::string& name) { return host_.actions.Route(type, name); }
  std::string Pattern(int gun) const { return panel_->PatternPath(gun); }
  // The factory copy for a gun sits in the default data folder under the same file name, and reset
  // and start-up both restore from it.
  std::string Factory(int gun) const { return DefaultDataFolder() + ShootFileName(gun); }
  // The option is selected first and then routed, as a real click does, so the selectchanged
  // handler reads the new state.
  void Choose(const std::string& option) {
    Control<COptionUI>(option, "Option")->Selected(true);
    ASSERT_TRUE(Route("selectchanged", option));
  }

  test::FakeHost host_;
  CShootControlUI* panel_ = nullptr;
};

TEST_F(ShootPageTest, EditingABulletChangesOnlyItsSixEvents) {
  const Json::Value before = ReadJsonFile(Pattern(2));
  Choose("shoot_gun_op_2");
  // Option 4 is bullet index 4, and the label shows it one-based as 5.
  Choose("bullet_op_4");  // bullet 5
  EXPECT_EQ(Control<CLabelUI>("bullet_select_index", "Label")->GetText(), "5");
  Edit("bullet_x_eidt")->SetText("7");
  Edit("bullet_y_eidt")->SetText("12");
  Edit("bullet_delay_eidt")->SetText("90");
  Check("bullet_x_check")->SetCheck(true);
  ASSERT_TRUE(Route("selectchanged", "bullet_x_check"));
  EXPECT_EQ(Check("bullet_x_check")->GetText(), "mouse_move_to_left_text");
  // Ticking the direction only changes the page; the file is written once focus leaves the delay
  // edit below.
  EXPECT_EQ(ReadJsonFile(Pattern(2)), before) << "the direction alone is not stored";
  ASSERT_TRUE(Route("killfocus", "bullet_delay_eidt"));
  const Json::Value after = ReadJsonFile(Pattern(2));
  const Json::Value& events = after["Events"];
  ASSERT_EQ(events.size(), before["Events"].size());
  for (Json::ArrayIndex i = 0; i < events.size(); ++i) {
    // Bullet index 4 owns events 4*6 = 24 up to 29, so only that block may differ from the file
    // read before.
    if (i >= 24 && i < 30) continue;
    EXPECT_EQ(events[i], before["Events"][i]) << i;
  }
  // Within the block, event 26 carries the x value 7 and event 27 carries y 12 with the delay 90,
  // while the delay of event 24 keeps 10.
  EXPECT_EQ(events[26]["Action"].asString(), "down");
  EXPECT_EQ(events[26]["Button"].asInt(), 7);
  EXPECT_EQ(events[27]["Action"].asString(), "up");
  EXPECT_EQ(events[27]["Button"].asInt(), 12);
  EXPECT_TRUE(events[27]["Delay"].isInt());
  EXPECT_EQ(events[27]["Delay"].asInt(), 90);
  EXPECT_EQ(events[24]["Delay"].asInt(), 10);
  // Other guns keep their files; the picture of gun 2 follows the stored bullets.
  EXPECT_EQ(test::ReadText(Pattern(1)), test::ReadText(Factory(1)));
  auto* view = Control<CShootPatternUI>("shoot_pattern_view_2", CShootPatternUI::kClassName);
  ASSERT_NE(view, nullptr);
  // The view gives x as -7 because the ticked check turns the move left, while event 26 keeps the
  // size 7.
  EXPECT_EQ(view->Bullets()[4], (ShootBullet{-7, 12, 90}));
  EXPECT_EQ(view->Current(), 4);
  // Shown again after another bullet.
  Choose("bullet_op_0");
  Choose("bullet_op_4");
  // Moving away and back reloads bullet 4 from the stored events, check included.
  EXPECT_EQ(Edit("bullet_x_eidt")->GetText(), "7");
  EXPECT_TRUE(Check("bullet_x_check")->GetCheck());
}

TEST_F(ShootPageTest, PreviousAndNextStopAtTheEnds) {
  // At bullet 0 "previous" stays at 0, and at bullet 29 "next" stays at 29, shown as 30.
  ASSERT_TRUE(Route("click", "bullet_selected_prev"));
  EXPECT_EQ(panel_->CurrentBullet(), 0);
  Choose("bullet_op_29");
  ASSERT_TRUE(Route("click", "bullet_selected_next"));
  EXPECT_EQ(panel_->CurrentBullet(), 29);
  EXPECT_EQ(Control<CLabelUI>("bullet_select_index", "Label")->GetText(), "30");
  ASSERT_TRUE(Route("click", "bullet_selected_prev"));
  EXPECT_EQ(panel_->CurrentBullet(), 28);
}

TEST_F(ShootPageTest, ImportsAreCheckedAndResetBringsTheFactoryPatternBack) {
  Choose("shoot_gun_op_1");
  Edit("bullet_y_eidt")->SetText("33");
  ASSERT_TRUE(Route("killfocus", "bullet_y_eidt"));
  const std::string edited = test::ReadText(Pattern(1));
  const std::string in = home_.path().toStdString() + "/in.shoot";
  // These are invalid JSON, a bare array, Events that is not an array, and a string Button; each
  // import is refused and the edited file stays byte for byte.
  for (const char* text : {"not json", "[]", R"({"Events": 3})", R"({"Events": [{"Action": "down", "Button": "x"}]})"}) {
    std::ofstream(in) << text;
    host_.openPath = in;
    ASSERT_TRUE(Route("click", "shootdate_import_btn"));
    EXPECT_EQ(test::ReadText(Pattern(1)), edited) << text;
  }
  // Export, then reset, then the export imported again.
  host_.savePath = home_.path().toStdString() + "/out.shoot";
  ASSERT_TRUE(Route("click", "shootdate_export_btn"));
  EXPECT_EQ(test::ReadText(host_.savePath), edited);
  ASSERT_TRUE(Route("click", "shootdate_reset_btn"));
  EXPECT_EQ(test::ReadText(Pattern(1)), test::ReadText(Factory(1)));
  // The edit shows the size of the factory bullet 0's dy without its sign.
  EXPECT_EQ(Edit("bullet_y_eidt")->GetText(), std::to_string(std::abs(GetShootBullet(ReadJsonFile(Factory(1)), 0).dy)));
  host_.openPath = host_.savePath;
  ASSERT_TRUE(Route("click", "shootdate_import_btn"));
  EXPECT_EQ(test::ReadText(Pattern(1)), edited);
  EXPECT_EQ(Edit("bullet_y_eidt")->GetText(), "33");
}

TEST_F(ShootPageTest, AMissingOrBrokenPatternIsRestoredAtStart) {
  ASSERT_TRUE(RemoveFile(Pattern(1)));
  std::ofstream(Pattern(3)) << "{ broken";
  // Start-up replaces both the deleted file and the unparsable one with their factory copies.
  panel_->InitShootPanel();
  EXPECT_EQ(test::ReadText(Pattern(1)), test::ReadText(Factory(1)));
  EXPECT_EQ(test::ReadText(Pattern(3)), test::ReadText(Factory(3)));
}

TEST_F(ShootPageTest, TheMouseHoldsTheFourPatternsAfterTheDownload) {
  Choose("shoot_gun_op_3");
  Choose("bullet_op_29");
  // 255 and 65535 are the largest x and delay the test stores.
  Edit("bullet_x_eidt")->SetText("255");
  Edit("bullet_delay_eidt")->SetText("65535");
  ASSERT_TRUE(Route("killfocus", "bullet_x_eidt"));
  ASSERT_TRUE(Route("click", "shootdate_save_btn"));
  EXPECT_TRUE(host_.messages.empty());
  const std::vector<uint8_t> memory =
      device_->WithFirmware([](SimFirmware& f) { return f.Memory(MemoryRegion::Shoot); });
  const auto stored = event_image::Parse(memory.data(), memory.size());
  ASSERT_TRUE(stored.has_value());
  ASSERT_EQ(stored->size(), 4u);
  for (int g = 0; g < 4; ++g) {
    event_image::Record expected;
    const Json::Value document = ReadJsonFile(Pattern(g));
    for (const Json::Value& e : Member(document, "Events")) {
      event_image::PackedEvent packed{};
      // The expected image packs each stored JSON event, so the comparison shows the download
      // sends all four files unchanged.
      ASSERT_TRUE(PackMacroEvent(e, packed));
      expected.push_back(packed);
    }
    EXPECT_EQ((*stored)[static_cast<size_t>(g)], expected) << g;
  }
  // Bullet 29 starts at event 29*6 = 174; event 176 is its x move of 255, and the delay 65535
  // fills the first two bytes of event 177.
  EXPECT_EQ((*stored)[3][29 * 6 + 2], (event_image::PackedEvent{5, 0, kEventMoveX, 255}));
  EXPECT_EQ((*stored)[3][29 * 6 + 3][0], 0xFF);
  EXPECT_EQ((*stored)[3][29 * 6 + 3][1], 0xFF);
  // A mouse that does not answer is said so.
  device_->WithFirmware([](SimFirmware& f) { f.InjectFault({SimFault::StatusFailed, frame::kWriteShootMemory}); });
  ASSERT_TRUE(Route("click", "shootdate_save_btn"));
  EXPECT_EQ(host_.messages, std::vector<std::string>{"key:shoot_download_failed"});
}

}  // namespace
}  // namespace whz
