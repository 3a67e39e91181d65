// The tab set: slots without gaps, the page limit, closing, the tab lock and the close button.
#include "tests/unit/program_fixture.h"

namespace mirabo::testing {
namespace {

// Runs each case on a started program. The helpers address the main form, whose tab set keeps
// browsers in slots. In these cases the slots are numbered like the tab pages, with the two fixed
// tabs in slots 0 and 1.
class TabSetTest : public StartedProgramTest {
 protected:
  // The message fields run key, ctrl, alt, shift, target form, so this sends Ctrl+Alt+key to the
  // main form.
  ui::KeyMessage CtrlAlt(char key) { return {key, true, true, false, &main()}; }
  std::vector<platform::WebBrowser*> Slots() {
    // Copies only the used prefix of the slot array, so snapshots taken before and after a close
    // can be compared by position.
    return {main().tab_set().slots().begin(), main().tab_set().slots().begin() + used_slots()};
  }
};

TEST_F(TabSetTest, NewTabOpensTheOwnHomepageAsTheLastTab) {
  ASSERT_TRUE(program->app.DispatchKey(CtrlAlt('N')));
  // The program starts with two used slots, so the new tab takes slot 2 and the count becomes 3.
  ASSERT_EQ(used_slots(), 3);
  EXPECT_EQ(engine(2).navigations, std::vector<std::string>{"http://hp.test/@taro"});
  EXPECT_EQ(main().tab_set().slots()[2]->tag(), 1) << "busy until its first document";
  EXPECT_EQ(main().ScreenTab->PageCount(), 3);
  // The sheet at page index 2 is the new browser's parent, so page and slot indices agree here.
  EXPECT_EQ(main().ScreenTab->Page(2), main().tab_set().slots()[2]->parent());
  EXPECT_EQ(main().ScreenTab->Page(2)->caption(), "");
}

// The opening does not activate the tab; its first navigation, reported as it is asked for,
// brings it to the front unless the tabs are locked.
TEST_F(TabSetTest, NewTabComesToTheFrontOnItsFirstNavigationUnlessLocked) {
  main().DoNewTabExecute();
  // With no lock, the first navigation of the new tab makes its sheet active.
  EXPECT_EQ(main().ScreenTab->active_page(), main().ScreenTab->Page(2));

  main().ScreenTab->UserSelect(main().TabSheetMyHome);
  // Ctrl+Alt+L checks the lock box; the next new tab still navigates, but the selected sheet stays
  // in front.
  ASSERT_TRUE(program->app.DispatchKey(CtrlAlt('L')));
  EXPECT_TRUE(main().cbTabLock->checked());
  main().DoNewTabExecute();
  EXPECT_EQ(engine(3).navigations, std::vector<std::string>{"http://hp.test/@taro"});
  EXPECT_EQ(main().ScreenTab->active_page(), main().TabSheetMyHome) << "behind the active tab";
}

TEST_F(TabSetTest, PageLimitIs32Browsers) {
  // Thirty new tabs on top of the two fixed ones fill all 32 slots without any dialog.
  for (int i = 0; i < 30; ++i) main().DoNewTabExecute();
  ASSERT_EQ(used_slots(), 32);
  EXPECT_TRUE(fp.dialogs.shown.empty());
  std::size_t created = fp.browsers.created.size();
  // The 33rd request shows one dialog, creates no browser and adds no page.
  program->app.DispatchKey(CtrlAlt('N'));
  ASSERT_EQ(fp.dialogs.shown.size(), 1u);
  EXPECT_EQ(fp.dialogs.shown[0].text, Sj("これ以上ページを開けません。"));
  EXPECT_EQ(fp.dialogs.shown[0].caption, Sj("確認::FindBlankWB"));
  EXPECT_EQ(fp.browsers.created.size(), created);
  EXPECT_EQ(main().ScreenTab->PageCount(), 32);

  main().ScreenTab->UserSelect(main().ScreenTab->Page(20));
  // Closing one tab frees a slot, so the next new tab fits and no second dialog appears.
  main().DoDeleteTabExecute();
  EXPECT_EQ(used_slots(), 31);
  main().DoNewTabExecute();
  EXPECT_EQ(used_slots(), 32);
  EXPECT_EQ(fp.dialogs.shown.size(), 1u);
}

TEST_F(TabSetTest, ClosingTheThirdOfFiveProgramTabs) {
  // The five tabs occupy slots 2 to 6, seven used in all.
  for (int i = 0; i < 5; ++i) OpenLoadedTab();
  auto before = Slots();
  main().ScreenTab->UserSelect(main().ScreenTab->Page(4));  // slot 4, the third program tab
  EXPECT_TRUE(main().PageClose->enabled());
  main().PageClose->Click();

  auto after = Slots();
  // Seven minus the closed one leaves six. The browsers after slot 4 move one slot left and slot 6
  // is cleared, so no gap remains.
  ASSERT_EQ(after.size(), 6u);
  EXPECT_EQ(after[4], before[5]);
  EXPECT_EQ(after[5], before[6]);
  EXPECT_EQ(main().tab_set().slots()[6], nullptr);
  EXPECT_EQ(main().ScreenTab->PageCount(), 6);
  EXPECT_EQ(main().ScreenTab->active_page(), before[3]->parent()) << "the tab to its left";
  // Closing a tab starts the idle timer.
  EXPECT_TRUE(main().IdleTimer.enabled());
}

// One removal, and the slots the status writer and the walk tab must report after it.
struct SlotCase {
  int removed;
  int status_after;
  int walk_after;
};

// A subsystem that keeps its tab by its slot, as the walkthrough keeps its own: it has no tab
// (-1) once its slot is taken out.
struct WalkTab : TabSetObserver {
  TabSlot slot;
  // Forwards each removal to the slot, which either shifts or marks itself lost.
  void SlotRemoved(int removed) override { slot.SlotRemoved(removed); }
  int WalkSlot() const { return slot.lost() ? -1 : slot.index(); }
};

TEST_F(TabSetTest, RemovingATabKeepsTheStatusAndWalkSlotsOnTheirBrowsers) {
  // The status tab sits at slot 6, with four tabs before it and three after. Removing 4 moves it
  // to 5; removing 7 or 8 leaves it at 6. Removing 6 loses the walk slot (-1), while the status
  // writer still reports 6.
  const SlotCase cases[] = {{4, 5, 5}, {7, 6, 6}, {6, 6, -1}, {8, 6, 6}};
  WalkTab walk;
  main().tab_set().AddObserver(walk);
  for (const auto& c : cases) {
    SCOPED_TRACE("removing slot " + std::to_string(c.removed));
    while (used_slots() > 2) main().RemoveTab(2);
    for (int i = 0; i < 4; ++i) OpenLoadedTab();
    ASSERT_EQ(OpenStatusTab(), 6);
    for (int i = 0; i < 3; ++i) OpenLoadedTab();
    walk.slot.Set(6);
    platform::WebBrowser* status_browser = main().tab_set().slots()[6];
    main().RemoveTab(c.removed);
    EXPECT_EQ(main().status_writer().Slot(), c.status_after);
    EXPECT_EQ(walk.WalkSlot(), c.walk_after);
    // When slot 6 itself was removed, another browser now holds that slot, so the identity check
    // applies only to the other cases.
    if (c.removed != 6) {
      EXPECT_EQ(main().tab_set().slots()[main().status_writer().Slot()], status_browser);
    }
  }
  // The observer is a local, so it is removed before it goes out of scope.
  main().tab_set().RemoveObserver(walk);
}

TEST_F(TabSetTest, FixedTabsAndTheStatusTabCannotBeClosed) {
  OpenLoadedTab();
  ASSERT_EQ(OpenStatusTab(), 3);
  for (ui::TabSheet* sheet :
       {main().TabSheetHobnest, main().TabSheetMyHome, main().ScreenTab->Page(3)}) {
    main().ScreenTab->UserSelect(sheet);
    // Picking the site tab can open the login manager, so it is closed before the key goes to the
    // main form.
    login().Close();
    EXPECT_FALSE(main().PageClose->enabled());
    // Ctrl+Alt+D closes the active tab only where closing is allowed; here the count stays 4.
    program->app.DispatchKey(CtrlAlt('D'));
    EXPECT_EQ(used_slots(), 4);
  }
  main().ScreenTab->UserSelect(main().ScreenTab->Page(2));
  EXPECT_TRUE(main().PageClose->enabled());
  program->app.DispatchKey(CtrlAlt('D'));
  EXPECT_EQ(used_slots(), 3);
  // Closing slot 2 shifts the status tab from 3 to 2.
  EXPECT_EQ(main().status_writer().Slot(), 2);
}

TEST_F(TabSetTest, PickingTheBlankSiteTabOpensTheLoginManager) {
  // A blank location on the site tab is what makes picking that tab open the login manager.
  engine(0).location = "about:blank";
  main().ScreenTab->UserSelect(main().TabSheetHobnest);
  EXPECT_TRUE(login().visible());
  // The menu entry for the login manager is off while the manager is shown, and back on after it
  // closes.
  EXPECT_FALSE(main().ShowLogMng->enabled());
  login().Close();
  EXPECT_TRUE(main().ShowLogMng->enabled());

  // Once the site tab shows a page of the site, picking it again leaves the manager closed.
  engine(0).location = "http://site.test/member/welcome";
  main().ScreenTab->UserSelect(main().TabSheetMyHome);
  main().ScreenTab->UserSelect(main().TabSheetHobnest);
  EXPECT_FALSE(login().visible());
}

TEST_F(TabSetTest, BrowserThatCannotBeCreatedLeavesAnEmptySheet) {
  fp.browsers.fail_next = 1;
  main().DoNewTabExecute();
  EXPECT_EQ(used_slots(), 2);
  // The sheet is added although no browser fills a slot, so pages outnumber used slots.
  EXPECT_EQ(main().ScreenTab->PageCount(), 3);
  EXPECT_TRUE(fp.dialogs.shown.empty()) << "a new tab by hand has no message of its own";

  fp.browsers.fail_next = 1;
  // Given a message and a caption, a failed OpenTab returns -1 and shows that message under that
  // caption.
  EXPECT_EQ(main().OpenTab("about:blank", true, "StatusWriteBegin", Sj("致命的"), "cap"), -1);
  ASSERT_EQ(fp.dialogs.shown.size(), 1u);
  EXPECT_EQ(fp.dialogs.shown[0].caption, "cap");
}

TEST_F(TabSetTest, OpenTabActivatesWhenAsked) {
  int slot = main().OpenTab("about:blank", true, "StatusWriteBegin");
  // Passing true asks for activation; the returned slot is the next free one, 2.
  ASSERT_EQ(slot, 2);
  EXPECT_EQ(main().ScreenTab->active_page(), main().tab_set().slots()[2]->parent());
  EXPECT_EQ(main().ActiveBrowser(), main().tab_set().slots()[2]);
}

TEST_F(TabSetTest, BackAndForwardGoToTheActiveBrowser) {
  OpenLoadedTab();
  main().ScreenTab->UserSelect(main().ScreenTab->Page(2));
  main().NaviBack->Click();
  main().NaviNext->Click();
  main().NaviNext->Click();
  // Back and forward reach only the browser of the selected sheet; slot 1 sees none of them.
  EXPECT_EQ(engine(2).backs, 1);
  EXPECT_EQ(engine(2).forwards, 2);
  EXPECT_EQ(engine(1).backs, 0);
}

}  // namespace
}  // namespace mirabo::testing
