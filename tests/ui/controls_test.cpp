// Standard controls, the paint manager and notifications on the offscreen platform.

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QVBoxLayout>
#include <QTemporaryDir>
#include <QTextStream>
#include <thread>

#include "ui/basic_controls.h"
#include "ui/containers.h"
#include "ui/list_controls.h"
#include "ui/paint_manager.h"
#include "ui/resource_manager.h"
#include "ui_test_main.h"

namespace whz {
namespace {

using test::App;
using test::Recorder;

// A window with a vertical root, its manager and a recorder attached.
class UiFixture : public ::testing::Test {
 protected:
  // App() ensures the application object exists before any widget is made. The host gets
  // ClickFocus so that clicks move focus as they would in a real window.
  void SetUp() override {
    App();
    host_ = std::make_unique<QWidget>();
    host_->resize(400, 300);
    host_->setFocusPolicy(Qt::ClickFocus);  // as a window's host does
    window_ = new CVerticalLayoutUI;
    window_->SetName("root");
    (new QVBoxLayout(host_.get()))->addWidget(window_);
    // The manager is bound to the host before the recorder is attached, so every notification from
    // the controls reaches rec_.
    pm_.Init(host_.get());
    pm_.AddNotifier(&rec_);
  }
  // The host, and the controls under it, are destroyed first and deferred deletes are flushed.
  // This runs while pm_ and rec_ still exist, since members are destroyed in reverse order and
  // rec_ would otherwise go before the controls.
  void TearDown() override {
    host_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
  // Creates a named control and hands it to the given container, or to the root if none is given;
  // the test never deletes it itself.
  template <class T>
  T* Add(const std::string& name, CContainerUI* parent = nullptr) {
    auto* c = new T;
    c->SetName(name);
    (parent != nullptr ? parent : window_)->Add(c);
    return c;
  }
  // Focus and key events only arrive in an active window, so tests that click or type call this
  // first and wait for activation.
  void ShowAndActivate() {
    host_->show();
    QApplication::setActiveWindow(host_.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(host_.get()));
  }
  CPaintManagerUI pm_;
  std::unique_ptr<QWidget> host_;
  CVerticalLayoutUI* window_ = nullptr;
  Recorder rec_;
};

// Each typed character gives one textchanged. The edit's killfocus comes before the button's
// setfocus and click, so a handler for the click sees the edit's text already committed.
TEST_F(UiFixture, KillFocusOfAnEditArrivesBeforeTheClickThatTookTheFocus) {
  auto* edit = Add<CEditUI>("name_edit");
  auto* button = Add<CButtonUI>("save_btn");
  auto* option = Add<COptionUI>("pick_op");
  ShowAndActivate();
  QTest::mouseClick(edit, Qt::LeftButton);
  QTest::keyClicks(edit, "ab");
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(rec_.Lines(), (std::vector<std::string>{"setfocus:name_edit", "textchanged:name_edit",
                                                   "textchanged:name_edit", "killfocus:name_edit",
                                                   "setfocus:save_btn", "click:save_btn"}));
  EXPECT_EQ(edit->GetText(), "ab");
  rec_.Clear();
  QTest::mouseClick(edit, Qt::LeftButton);
  QTest::mouseClick(option, Qt::LeftButton);
  // Clicking the option takes focus from the edit before the option's click and its selectchanged
  // are sent.
  EXPECT_EQ(rec_.Lines(), (std::vector<std::string>{"killfocus:save_btn", "setfocus:name_edit",
                                                   "killfocus:name_edit", "setfocus:pick_op",
                                                   "click:pick_op",
                                                   "selectchanged:pick_op"}));
}

// Activating another window sends killfocus to the focused edit. Coming back must not give it
// focus again, so setfocus:e appears exactly once.
TEST_F(UiFixture, DeactivatingTheWindowEndsTheFocusOfAnEdit) {
  auto* edit = Add<CEditUI>("e");
  ShowAndActivate();
  QTest::mouseClick(edit, Qt::LeftButton);
  QWidget other;
  other.show();
  QApplication::setActiveWindow(&other);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  EXPECT_EQ(rec_.Lines(), (std::vector<std::string>{"setfocus:e", "killfocus:e"}));
  QApplication::setActiveWindow(host_.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(host_.get()));
  EXPECT_FALSE(edit->hasFocus()) << "coming back must not revive the edit's focus";
  const auto lines = rec_.Lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "setfocus:e"), 1);
}

// The expected list is "a", "b", "c", "c". The second click on a adds nothing, and a being
// deselected by b sends nothing. The checkbox toggles on every click and reports both changes,
// ending unselected.
TEST_F(UiFixture, GroupedOptionNotifiesOnlyWhenItBecomesSelected) {
  auto* a = Add<COptionUI>("a");
  auto* b = Add<COptionUI>("b");
  auto* check = Add<CCheckBoxUI>("c");
  a->SetGroup("g");
  b->SetGroup("g");
  ShowAndActivate();
  QTest::mouseClick(a, Qt::LeftButton);
  QTest::mouseClick(a, Qt::LeftButton);  // already selected: stays, says nothing more
  QTest::mouseClick(b, Qt::LeftButton);
  QTest::mouseClick(check, Qt::LeftButton);
  QTest::mouseClick(check, Qt::LeftButton);
  std::vector<std::string> select;
  for (const auto& e : rec_.entries)
    if (e.type == "selectchanged") select.push_back(e.sender);
  EXPECT_EQ(select, (std::vector<std::string>{"a", "b", "c", "c"}));
  EXPECT_FALSE(a->IsSelected());
  EXPECT_TRUE(b->IsSelected());
  EXPECT_FALSE(check->IsSelected());
  rec_.Clear();
  // Even the silent setter keeps the group rule, deselecting b.
  a->Selected(true);  // setters are silent unless asked
  EXPECT_TRUE(rec_.entries.empty());
  EXPECT_FALSE(b->IsSelected());
  b->Selected(true, true);
  EXPECT_EQ(rec_.Lines(), (std::vector<std::string>{"selectchanged:b"}));
}

// A container with kGroupScopeProperty set bounds its options' groups. Options sharing a group
// name in different scopes stay independent, and options outside any scope form one window-wide
// group.
TEST_F(UiFixture, GroupsAreScopedToTheirNearestScopeContainer) {
  // Two panels with the same group names (two device pages' lighting panels) and a window-wide
  // pair outside any scope.
  auto* left = Add<CVerticalLayoutUI>("left");
  auto* right = Add<CVerticalLayoutUI>("right");
  left->GetWidget()->setProperty(kGroupScopeProperty, true);
  right->GetWidget()->setProperty(kGroupScopeProperty, true);
  auto* l1 = Add<COptionUI>("l1", left);
  auto* l2 = Add<COptionUI>("l2", left);
  auto* r1 = Add<COptionUI>("r1", right);
  auto* w1 = Add<COptionUI>("w1");
  auto* w2 = Add<COptionUI>("w2");
  for (COptionUI* o : {l1, l2, r1, w1, w2}) o->SetGroup("dir");
  r1->Selected(true);
  l1->Selected(true);
  EXPECT_TRUE(r1->IsSelected()) << "another scope's option stays";
  l2->Selected(true);
  EXPECT_FALSE(l1->IsSelected());
  w1->Selected(true);
  w2->Selected(true);
  EXPECT_FALSE(w1->IsSelected());
  EXPECT_TRUE(l2->IsSelected() && r1->IsSelected());
}

// The option is bound to page 1 of the tab layout named "pages". Selecting it switches the page,
// which makes the inner label visible and hides page 0. An out-of-range index is refused and
// leaves the page as it was.
TEST_F(UiFixture, OptionBoundToTabLayoutShowsItsPage) {
  auto* tab = Add<CTabLayoutUI>("pages");
  auto* p0 = Add<CVerticalLayoutUI>("p0", tab);
  auto* p1 = Add<CVerticalLayoutUI>("p1", tab);
  auto* inner = Add<CLabelUI>("inner", p1);
  auto* op = Add<COptionUI>("to_p1");
  op->SetBindTabLayoutName("pages");
  op->SetBindTabLayoutIndex(1);
  EXPECT_FALSE(inner->IsVisible());
  op->Selected(true);
  EXPECT_EQ(tab->GetCurSel(), 1);
  EXPECT_TRUE(inner->IsVisible());
  EXPECT_FALSE(p0->IsVisible());
  EXPECT_FALSE(tab->SelectItem(5));
  EXPECT_EQ(tab->GetCurSel(), 1);
}

// IsVisible combines the control's own flag with its ancestors' even while the host is hidden;
// IsOwnVisible reports only its own flag. Enabled state likewise follows a disabled ancestor.
TEST_F(UiFixture, VisibilityFollowsOwnAndAncestorFlagsWhileTheWindowIsHidden) {
  auto* box = Add<CHorizontalLayoutUI>("box");
  auto* label = Add<CLabelUI>("label", box);
  ASSERT_FALSE(host_->isVisible());
  EXPECT_TRUE(label->IsVisible());
  box->SetVisible(false);
  EXPECT_FALSE(label->IsVisible());
  EXPECT_TRUE(label->IsOwnVisible());
  box->SetVisible(true);
  label->SetVisible(false);
  EXPECT_FALSE(label->IsVisible());
  box->SetEnabled(false);
  label->SetVisible(true);
  EXPECT_FALSE(label->IsEnabled());
  box->SetEnabled(true);
  EXPECT_TRUE(label->IsEnabled());
}

// FindControl returns the first match in tree order. FindSubControlByName searches one subtree,
// and FindControls returns every match. Removing row1 takes its edit out of lookup.
TEST_F(UiFixture, FindsControlsByNameWithDuplicatesAndWithinSubtrees) {
  auto* row1 = Add<CHorizontalLayoutUI>("row");
  auto* row2 = Add<CHorizontalLayoutUI>("row");
  auto* d1 = Add<CEditUI>("macro_delay", row1);
  auto* d2 = Add<CEditUI>("macro_delay", row2);
  EXPECT_EQ(pm_.FindControl("macro_delay"), d1);
  EXPECT_EQ(CPaintManagerUI::FindSubControlByName(row2, "macro_delay"), d2);
  EXPECT_EQ(pm_.FindControls("macro_delay").size(), 2u);
  EXPECT_EQ(pm_.FindControl("missing"), nullptr);
  EXPECT_EQ(d2->GetParent(), row2);
  EXPECT_EQ(d2->GetManager(), &pm_);
  EXPECT_TRUE(window_->Remove(row1));
  EXPECT_EQ(pm_.FindControl("macro_delay"), d2) << "a removed control is no longer found";
  EXPECT_EQ(window_->GetCount(), 1);
}

// A hidden item keeps its index and user data, but the Down key from item 0 skips it and lands on
// 2, sending itemselect. SelectItem(7) is out of range and refused; -1 clears the selection.
// RemoveAt shifts the later items down.
TEST_F(UiFixture, ComboItemsKeepTheirIndexWhenHiddenAndCannotBeReachedByKeys) {
  auto* combo = Add<CComboUI>("combo");
  for (int i = 0; i < 4; ++i) combo->AddItem("item" + std::to_string(i), std::to_string(i * 10));
  combo->GetItemAt(1)->SetVisible(false);
  EXPECT_EQ(combo->GetCount(), 4);
  EXPECT_EQ(combo->GetItemAt(2)->GetUserData(), "20");
  EXPECT_FALSE(combo->GetItemAt(1)->IsOwnVisible());
  EXPECT_TRUE(combo->SelectItem(0));
  ShowAndActivate();
  combo->setFocus();
  QTest::keyClick(combo, Qt::Key_Down);
  EXPECT_EQ(combo->GetCurSel(), 2) << "the hidden item is skipped";
  EXPECT_EQ(rec_.Lines().back(), "itemselect:combo");
  rec_.Clear();
  EXPECT_FALSE(combo->SelectItem(7));
  EXPECT_EQ(combo->GetCurSel(), 2);
  EXPECT_TRUE(combo->SelectItem(-1));
  EXPECT_EQ(combo->GetCurSel(), -1);
  EXPECT_TRUE(rec_.entries.empty()) << "programmatic selection is silent";
  EXPECT_TRUE(combo->RemoveAt(0));
  EXPECT_EQ(combo->GetItemAt(0)->GetUserData(), "10");
}

// SetValue sends nothing. One Right key press steps the value from 50 to 51, which arrives as the
// notification's wParam.
TEST_F(UiFixture, SliderNotifiesUserChangesOnly) {
  auto* slider = Add<CSliderUI>("dpi");
  slider->SetMinValue(0);
  slider->SetMaxValue(100);
  slider->SetValue(50);
  EXPECT_TRUE(rec_.entries.empty());
  ShowAndActivate();
  slider->setFocus();
  QTest::keyClick(slider, Qt::Key_Right);
  ASSERT_FALSE(rec_.entries.empty());
  EXPECT_EQ(rec_.entries.back().type, "valuechanged");
  EXPECT_EQ(rec_.entries.back().wParam, 51u);
}

// Typing drops the non-digit and stops at six characters, leaving "700000". The range is only
// applied when focus leaves, which clamps it to 65535. A read-only edit then ignores keys.
TEST_F(UiFixture, EditRangeAndDigitsAreAppliedOnCommit) {
  auto* edit = Add<CEditUI>("macro_delay");
  edit->SetRange(0, 65535);
  edit->SetMaxChar(6);
  auto* other = Add<CButtonUI>("b");
  ShowAndActivate();
  QTest::mouseClick(edit, Qt::LeftButton);
  QTest::keyClicks(edit, "7x00000");
  EXPECT_EQ(edit->GetText(), "700000");
  QTest::mouseClick(other, Qt::LeftButton);
  EXPECT_EQ(edit->GetText(), "65535");
  edit->SetReadOnly(true);
  QTest::mouseClick(edit, Qt::LeftButton);
  QTest::keyClicks(edit, "1");
  EXPECT_EQ(edit->GetText(), "65535");
}

// A height of 60 with 24-pixel rows means ten rows need scrolling, which EnsureVisible(9) relies
// on.
TEST_F(UiFixture, ListSelectsByClickAndSendsMenuOnRightClick) {
  auto* list = Add<CListUI>("macro_list");
  list->setFixedHeight(60);
  for (int i = 0; i < 10; ++i) {
    auto* row = new CListContainerElementUI;
    row->SetName("row");
    auto* text = new CLabelUI;
    text->SetName("macro_action");
    text->SetText("action " + std::to_string(i));
    row->Add(text);
    row->SetFixedHeight(24);
    list->Add(row);
  }
  ShowAndActivate();
  QWidget* third = list->GetItemAt(2)->GetWidget();
  QTest::mouseClick(third, Qt::LeftButton);
  EXPECT_EQ(list->GetCurSel(), 2);
  // Clicking a row focuses it, then the list reports the selection, then the row reports the
  // click.
  EXPECT_EQ(rec_.Lines(), (std::vector<std::string>{"setfocus:row", "itemselect:macro_list", "itemclick:row"}));
  rec_.Clear();
  QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(3, 3), third->mapToGlobal(QPoint(3, 3)));
  QApplication::sendEvent(third, &menu);
  EXPECT_EQ(rec_.Lines(), (std::vector<std::string>{"menu:row"}));
  QTest::mouseDClick(third, Qt::LeftButton);
  EXPECT_EQ(rec_.Lines().back(), "itemactivate:row");
  rec_.Clear();
  // Ctrl toggles: the selected row is cleared, another row is selected.
  QTest::mouseClick(third, Qt::LeftButton, Qt::ControlModifier);
  // A Ctrl-click on the selected row clears the selection, reported as itemselect with -1. A plain
  // click on an already selected row sends no itemselect, so only two are recorded.
  EXPECT_EQ(list->GetCurSel(), -1);
  QTest::mouseClick(list->GetItemAt(4)->GetWidget(), Qt::LeftButton, Qt::ControlModifier);
  EXPECT_EQ(list->GetCurSel(), 4);
  QTest::mouseClick(list->GetItemAt(4)->GetWidget(), Qt::LeftButton);
  EXPECT_EQ(list->GetCurSel(), 4) << "a plain click keeps the selection";
  std::vector<std::string> selects;
  for (const auto& e : rec_.entries)
    if (e.type == "itemselect") selects.push_back(std::to_string(static_cast<int>(e.wParam)));
  // The cleared selection's -1 travels as UiWParam and is cast back to int to compare.
  EXPECT_EQ(selects, (std::vector<std::string>{std::to_string(static_cast<int>(static_cast<UiWParam>(-1))), "4"}));
  list->SelectItem(2);
  list->EnsureVisible(9);
  EXPECT_GT(list->verticalScrollBar()->value(), 0);
  // With row 2 selected, removing row 0 moves the selection to index 1.
  EXPECT_TRUE(list->RemoveAt(0));
  EXPECT_EQ(list->GetCurSel(), 1);
  EXPECT_FALSE(list->SelectItem(40));
}

// The language files map keys to texts. Controls marked with SetResourceText keep the key and show
// its translation, and they are updated when another language loads. The combo item added with
// true is translated too, while the plain label shows the key as written.
TEST_F(UiFixture, LanguageSwitchRereadsResourceTexts) {
  QTemporaryDir dir;
  auto write = [&](const char* name, const char* hello) {
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    QTextStream(&f) << "<Language><Text key=\"hello\">" << hello << "</Text>"
                    << "<Text key=\"tip\">Tip " << hello << "</Text></Language>";
  };
  write("en.xml", "Hello");
  write("cn.xml", "你好");
  auto& rm = CResourceManager::GetInstance();
  ASSERT_TRUE(rm.LoadLanguage(dir.filePath("en.xml").toStdString()));
  auto* label = Add<CLabelUI>("l");
  label->SetResourceText(true);
  label->SetText("hello");
  label->SetToolTip("tip");
  auto* combo = Add<CComboUI>("c");
  combo->AddItem("hello", "", true);
  auto* plain = Add<CLabelUI>("p");
  plain->SetText("hello");
  EXPECT_EQ(label->text().toStdString(), "Hello");
  ASSERT_TRUE(rm.LoadLanguage(dir.filePath("cn.xml").toStdString()));
  EXPECT_EQ(label->text().toStdString(), "你好");
  EXPECT_EQ(label->GetText(), "hello");
  EXPECT_EQ(label->toolTip().toStdString(), "Tip 你好");
  EXPECT_EQ(combo->itemText(0).toStdString(), "你好");
  EXPECT_EQ(plain->text().toStdString(), "hello");
  // A failed load returns false and keeps the current language, so Translate still gives the
  // Chinese text; an unknown key comes back unchanged. Clear resets the shared resource manager
  // for later tests.
  EXPECT_FALSE(rm.LoadLanguage(dir.filePath("missing.xml").toStdString()));
  EXPECT_EQ(rm.Translate("hello"), "你好");
  EXPECT_EQ(rm.Translate("unknown_key"), "unknown_key");
  rm.Clear();
}

// Counts the timer events a control receives.
class TimedLabel : public CLabelUI {
 public:
  // Records the id of each timer event in the order received.
  std::vector<UiWParam> ids;
  void DoEvent(TEventUI& e) override {
    if (e.Type == UIEVENT_TIMER) ids.push_back(e.wParam);
  }
};

// SetTimer is called from a worker thread, but the events only arrive while qWait runs the UI
// thread's event loop.
TEST_F(UiFixture, TimersStartedFromWorkersRunOnTheUiThreadAndDieWithTheirControl) {
  auto* a = Add<TimedLabel>("a");
  auto* b = Add<TimedLabel>("b");
  std::thread worker([&] {
    pm_.SetTimer(a, 1002, 5);
    pm_.SetTimer(b, 7, 5);
  });
  worker.join();
  QTest::qWait(30);
  ASSERT_GE(a->ids.size(), 1u);
  EXPECT_EQ(a->ids.front(), 1002u);
  EXPECT_EQ(pm_.TimerCount(), 2u);
  // After KillTimer, a gets no further events. Deleting b removes its timer, which brings the
  // count to 0.
  pm_.KillTimer(a, 1002);
  const size_t seen = a->ids.size();
  delete b;  // its timer goes with it
  EXPECT_EQ(pm_.TimerCount(), 0u);
  QTest::qWait(20);
  EXPECT_EQ(a->ids.size(), seen);

  // A start request that arrives after its control was destroyed is dropped.
  auto* c = Add<TimedLabel>("c");
  // The start request is queued from the thread, and c is deleted before the loop runs it, so no
  // timer is ever created.
  std::thread late([&] { pm_.SetTimer(c, 1, 1); });
  late.join();
  delete c;
  QTest::qWait(10);
  EXPECT_EQ(pm_.TimerCount(), 0u);
}

TEST_F(UiFixture, RearmingATimerRestartsIt) {
  auto* a = Add<TimedLabel>("a");
  pm_.SetTimer(a, 1, 60);
  QTest::qWait(40);
  // The rearm at 40 ms restarts the 60 ms countdown, so nothing fires by 80 ms; it fires at 100
  // ms, within the last wait.
  pm_.SetTimer(a, 1, 60);
  QTest::qWait(40);
  EXPECT_TRUE(a->ids.empty());
  QTest::qWait(60);
  EXPECT_FALSE(a->ids.empty());
}

TEST_F(UiFixture, ZoomRescalesBaseSizesAndFonts) {
  auto* label = Add<CLabelUI>("l");
  label->SetFixedHeight(20);
  pm_.AddFont(1, FontSpec{"DejaVu Sans", 12, true});
  label->SetFont(1);
  EXPECT_EQ(label->height(), 20);
  // At 144 DPI sizes scale by 1.5, as 20 to 30 and 12 to 18 show. GetFixedHeight keeps the
  // unscaled 20, and the face change applies to the registered font.
  ASSERT_TRUE(pm_.SetDPI(144));
  EXPECT_EQ(label->maximumHeight(), 30);
  EXPECT_EQ(label->font().pixelSize(), 18);
  EXPECT_EQ(label->GetFixedHeight(), 20);
  pm_.SetFontFace("DejaVu Serif");
  EXPECT_EQ(label->font().family().toStdString(), "DejaVu Serif");
  // A DPI of 1000 is refused.
  EXPECT_FALSE(pm_.SetDPI(1000));
  auto* late = new CLabelUI;
  late->SetFixedWidth(10);
  window_->Add(late);
  // A control added after zooming is scaled as well: a width of 10 becomes 15.
  EXPECT_EQ(late->maximumWidth(), 15) << "a control joining a zoomed window is zoomed";
}

}  // namespace
}  // namespace whz
