// The Macros page of the keyboard: the same panel over the keyboard's own macro files, a
// recorded key stored there, and the keyboard's macro memory after a download.

#include "app/fake_route_host.h"
#include "devices/keyboard_page_fixture.h"
#include "hid/event_image.h"
#include "macro/macro_control.h"
#include "profile/folders.h"
#include "profile/json_access.h"
#include "profile/json_file.h"
#include "profile/macro_files.h"
#include "small_key_table.h"

namespace whz {
namespace {

class KeyboardMacroTest : public test::KeyboardPageFixture {
 protected:
  void SetUp() override {
    KeyboardPageFixture::SetUp();
    // Routed clicks reach the page through the host's device pointer, so it is set to the keyboard
    // page here.
    host_.device = page_;
  }
  test::FakeHost host_;
};

TEST_F(KeyboardMacroTest, RecordedKeysLandInTheKeyboardsFilesAndMemory) {
  CMacroControlUI* panel = MacroPanelOf(*page_);
  ASSERT_NE(panel, nullptr);
  panel->SetClock([] { return uint64_t{5}; });  // every event at the same moment: no delays
  // Adds a macro and starts recording it in append mode.
  ASSERT_TRUE(host_.actions.Route("click", "macro_btn_name_add"));
  ASSERT_TRUE(host_.actions.Route("click", "macro_btn_starredio"));
  page_->OnRecordedKey(HookMode::RecordAppend, test::KeyRecord(0x1D, true, true));  // right Ctrl
  // Key 0x1E is pressed and released between the press and release of right Ctrl, so the macro
  // holds the modifier around the key.
  page_->OnRecordedKey(HookMode::RecordAppend, test::KeyRecord(0x1E, true));
  page_->OnRecordedKey(HookMode::RecordAppend, test::KeyRecord(0x1E, false));
  page_->OnRecordedKey(HookMode::RecordAppend, test::KeyRecord(0x1D, false, true));
  ASSERT_TRUE(host_.actions.Route("click", "macro_btn_stopredio"));
  // The panel names each macro file by its Guid, inside the keyboard's user folder.
  const std::string file = UserDeviceFolder("keyboard") + panel->MacroGuid(0) + ".mac";
  const Json::Value document = ReadJsonFile(file);
  std::vector<std::pair<int, int>> stored;
  for (const Json::Value& e : Member(document, "Events")) stored.emplace_back(GetInt(e, "Type"), GetInt(e, "Button"));
  // Rows come in hook order: right Ctrl as type 9 with button 0x10, and the key as type 10 with
  // usage 4.
  EXPECT_EQ(stored, (std::vector<std::pair<int, int>>{{9, 0x10}, {10, 4}, {10, 4}, {9, 0x10}}));
  // Saving the keyboard's macros must not create a macro list in the mouse's folder.
  EXPECT_FALSE(FileExists(UserDeviceFolder("mouse") + kMacroListFile));

  // key_butt_prosave downloads the profile, which puts the packed macro into the simulated
  // keyboard's macro memory.
  ASSERT_TRUE(host_.actions.Route("click", "key_butt_prosave"));
  const std::vector<uint8_t> memory = Firmware([](SimFirmware& f) { return f.Memory(MemoryRegion::Macro); });
  const auto image = event_image::Parse(memory.data(), memory.size());
  ASSERT_TRUE(image.has_value());
  ASSERT_EQ(image->size(), 1u);
  ASSERT_EQ((*image)[0].size(), 4u);
  // A packed row is the delay's low byte, the delay's high byte, the type, then the button. The
  // fixed clock gives delay 0, and a press sets 0x80 on the type.
  EXPECT_EQ((*image)[0][0], (event_image::PackedEvent{0, 0, 9 | 0x80, 0x10}));
  // Row 2 is the key's release, so its type has no 0x80.
  EXPECT_EQ((*image)[0][2], (event_image::PackedEvent{0, 0, 10, 4}));
}

}  // namespace
}  // namespace whz
