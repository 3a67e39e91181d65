// Browser events: the navigation rules in their order, new windows, captions and progress.
#include "tests/unit/program_fixture.h"

namespace mirabo::testing {
namespace {

using NavigationTest = StartedProgramTest;

TEST_F(NavigationTest, DuplicateLoginMarksTheTabForClosing) {
  int slot = OpenLoadedTab();
  bool cancelled = engine(slot).BeforeNavigate("http://site.test/member/login/nickinuse.htm");
  EXPECT_FALSE(cancelled) << "the page itself still loads";
  ASSERT_EQ(fp.dialogs.shown.size(), 1u);
  EXPECT_EQ(fp.dialogs.shown[0].text, Sj("重複したログイン"));
  EXPECT_EQ(fp.dialogs.shown[0].caption, Sj("ログイン失敗"));
  EXPECT_EQ(SheetOfSlot(slot)->caption(), Sj("閉じてください"));
  EXPECT_EQ(main().ScreenTab->active_page(), SheetOfSlot(slot));
  for (const char* title : {"Welcome", "about:blank", "x?homepage=bob"}) {
    engine(slot).Title(title);
    EXPECT_EQ(SheetOfSlot(slot)->caption(), Sj("閉じてください"));
  }
}

TEST_F(NavigationTest, DuplicateLoginInTheSiteTabRenamesItToo) {
  main().cbTabLock->SetChecked(true);
  engine(0).BeforeNavigate("http://site.test/member/login/nickinuse.htm");
  EXPECT_EQ(main().TabSheetHobnest->caption(), Sj("閉じてください"));
  EXPECT_EQ(main().ScreenTab->active_page(), main().TabSheetHobnest);
}

TEST_F(NavigationTest, LoginRequestsOpenTheLoginManagerAndNeverLoad) {
  for (int slot : {0, 1, OpenLoadedTab()}) {
    login().Close();
    EXPECT_TRUE(engine(slot).BeforeNavigate("http://site.test/member/login/goLogin.jsp"));
    EXPECT_TRUE(login().visible());
  }
  EXPECT_TRUE(fp.dialogs.shown.empty());
}

TEST_F(NavigationTest, StatusTabIsLockedDown) {
  int status = OpenStatusTab();
  main().ScreenTab->UserSelect(main().TabSheetMyHome);

  EXPECT_FALSE(engine(status).BeforeNavigate("http://app.test/logs/logs_insert_e.jsp"));
  EXPECT_FALSE(engine(status).BeforeNavigate("about:blank"));
  EXPECT_TRUE(fp.dialogs.shown.empty());
  EXPECT_EQ(main().ScreenTab->active_page(), main().TabSheetMyHome)
      << "the status tab never jumps to the front by itself";

  EXPECT_TRUE(engine(status).BeforeNavigate("http://hp.test/@hanako"));
  ASSERT_EQ(fp.dialogs.shown.size(), 1u);
  EXPECT_EQ(fp.dialogs.shown[0].text, Sj("このページからはリンク移動できません。"));
  EXPECT_EQ(fp.dialogs.shown[0].caption, Sj("Mirabo::オンラインステータス"));
  // The lock-down comes after the login request and before everything else.
  EXPECT_TRUE(engine(status).BeforeNavigate("http://site.test/goLogin"));
  EXPECT_EQ(fp.dialogs.shown.size(), 1u);
  EXPECT_TRUE(engine(status).BeforeNavigate("http://app.test/x?homepage=bob"));
  EXPECT_EQ(SheetOfSlot(status)->caption(), "") << "a refused navigation goes no further";
}

TEST_F(NavigationTest, OneTabPerMemberHomepage) {
  int a = OpenLoadedTab();
  int b = OpenLoadedTab();
  int c = OpenLoadedTab();
  SheetOfSlot(a)->SetCaption("abc");
  SheetOfSlot(b)->SetCaption("abc");
  SheetOfSlot(c)->SetCaption("xyz");
  int d = OpenLoadedTab();
  platform::WebBrowser* target = main().tab_set().slots()[d];
  platform::WebBrowser* kept = main().tab_set().slots()[c];

  EXPECT_FALSE(engine(d).BeforeNavigate("http://app.test/diary/diary_list.jsp?homepage=abc&cpg=1"));
  EXPECT_EQ(used_slots(), 4) << "both tabs captioned abc close, the neighbours included";
  EXPECT_EQ(main().tab_set().slots()[2], kept);
  EXPECT_EQ(main().tab_set().slots()[3], target);
  ui::TabSheet* sheet = static_cast<ui::TabSheet*>(target->parent());
  EXPECT_EQ(sheet->caption(), "abc");
  EXPECT_EQ(main().ScreenTab->active_page(), sheet);
}

TEST_F(NavigationTest, OwnHomepageIsCaptionedButClosesNothing) {
  int a = OpenLoadedTab();
  SheetOfSlot(a)->SetCaption("taro");
  int b = OpenLoadedTab();
  engine(b).BeforeNavigate("http://app.test/diary/diary_list.jsp?homepage=taro");
  EXPECT_EQ(used_slots(), 4);
  EXPECT_EQ(SheetOfSlot(b)->caption(), "taro");
}

TEST_F(NavigationTest, FixedTabsKeepTheirCaptions) {
  engine(1).BeforeNavigate("http://app.test/diary/diary_list.jsp?homepage=abc");
  EXPECT_EQ(main().TabSheetMyHome->caption(), Sj("マイホーム"));
}

TEST_F(NavigationTest, TabLockKeepsTheActiveTab) {
  int slot = OpenLoadedTab();
  main().ScreenTab->UserSelect(main().TabSheetMyHome);
  main().cbTabLock->SetChecked(true);
  engine(slot).BeforeNavigate("http://app.test/diary/diary_list.jsp?homepage=abc");
  EXPECT_EQ(main().ScreenTab->active_page(), main().TabSheetMyHome);
  EXPECT_EQ(SheetOfSlot(slot)->caption(), "abc");
}

TEST_F(NavigationTest, NewWindowFromAFixedTabBecomesANewTab) {
  using Load = fake::Engine::Load;
  // The site tab is in front and the lock is off: the new browser is not sent to about:blank.
  main().ScreenTab->SetActivePage(main().TabSheetHobnest);
  platform::BrowserEngine* handed = engine(0).NewWindow("http://hp.test/links.jsp");
  ASSERT_EQ(used_slots(), 3);
  EXPECT_EQ(handed, &main().tab_set().slots()[2]->engine());
  EXPECT_EQ(engine(2).related_to, &engine(0));
  EXPECT_TRUE(engine(2).navigations.empty());
  EXPECT_EQ(engine(2).loads, std::vector<Load>{{"http://hp.test/links.jsp"}})
      << "the window's page loads in it";
  EXPECT_EQ(main().tab_set().slots()[2]->tag(), 1);
  EXPECT_TRUE(main().tab_set().slots()[2]->silent);
  EXPECT_FALSE(main().tab_set().slots()[2]->register_as_browser);
  EXPECT_FALSE(main().tab_set().slots()[2]->register_as_drop_target);
  EXPECT_EQ(main().ScreenTab->active_page(), SheetOfSlot(2))
      << "the window's page navigating in it brings it to the front";

  // From the home tab (not the site tab in front) it starts at about:blank, which the window's
  // page replaces. The handler does not activate it: with the lock on it stays behind. And the
  // new tab's own new windows become tabs again.
  main().ScreenTab->SetActivePage(main().TabSheetMyHome);
  main().cbTabLock->SetChecked(true);
  engine(1).NewWindow("http://hp.test/generic.jsp");
  EXPECT_EQ(engine(3).navigations, std::vector<std::string>{"about:blank"});
  EXPECT_EQ(engine(3).loads, std::vector<Load>{{"http://hp.test/generic.jsp"}});
  EXPECT_EQ(main().ScreenTab->active_page(), main().TabSheetMyHome) << "not activated here";
  engine(3).NewWindow("http://hp.test/generic.jsp");
  EXPECT_EQ(used_slots(), 5);
}

TEST_F(NavigationTest, NewWindowFromAnOpenedTabReplacesItsBrowserInPlace) {
  int slot = OpenLoadedTab();
  platform::WebBrowser* old = main().tab_set().slots()[slot];
  ui::TabSheet* sheet = SheetOfSlot(slot);
  platform::BrowserEngine* handed = engine(slot).NewWindow("http://hp.test/generic.jsp");
  EXPECT_EQ(used_slots(), 3);
  platform::WebBrowser* now = main().tab_set().slots()[slot];
  EXPECT_NE(now, old);
  EXPECT_EQ(handed, &now->engine());
  EXPECT_EQ(now->parent(), sheet);
  EXPECT_EQ(main().tab_set().retired(), old);
  EXPECT_EQ(old->tag(), 8);
  EXPECT_EQ(old->parent(), sheet) << "it stays under the new browser for a while";
  EXPECT_EQ(main().ScreenTab->PageCount(), 3);

  // The replacement opens its own new windows as tabs.
  EngineOf(now).NewWindow("http://hp.test/generic.jsp");
  EXPECT_EQ(used_slots(), 4);

  // A second replacement destroys the first retired browser at once.
  fake::Engine* old_engine = &EngineOf(old);
  int second = OpenLoadedTab();
  engine(second).NewWindow("http://hp.test/generic.jsp");
  EXPECT_FALSE(fp.browsers.alive(old_engine));
  EXPECT_EQ(main().tab_set().retired()->parent(), SheetOfSlot(second));
}

TEST_F(NavigationTest, NewWindowFailures) {
  // A retired browser is in no slot.
  int slot = OpenLoadedTab();
  fake::Engine& first = engine(slot);
  first.NewWindow("http://hp.test/generic.jsp");
  bool cancelled = false;
  EXPECT_EQ(first.NewWindow("http://hp.test/generic.jsp", &cancelled), nullptr);
  EXPECT_FALSE(cancelled);
  ASSERT_EQ(fp.dialogs.shown.size(), 1u);
  EXPECT_EQ(fp.dialogs.shown[0].text, Sj("ブラウザが見つかりません。"));
  EXPECT_EQ(fp.dialogs.shown[0].caption, Sj("確認::WBNewWindow2b"));

  // ... so the control's default applies: the page opens outside the program.
  ASSERT_EQ(fp.shell.opened.size(), 1u);

  const char* memory = "新規ブラウザ用メモリの確保に失敗しました。ソフトを終了させてください。";
  int opened = OpenLoadedTab();
  fp.browsers.fail_next = 1;
  EXPECT_EQ(engine(opened).NewWindow("http://hp.test/generic.jsp", &cancelled), nullptr);
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(fp.dialogs.shown.back().text, Sj(memory));
  EXPECT_EQ(fp.dialogs.shown.back().caption, Sj("メモリ確保エラー::WBNewWindow2b"));

  fp.browsers.fail_next = 1;
  EXPECT_EQ(engine(0).NewWindow("http://hp.test/generic.jsp", &cancelled), nullptr);
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(fp.dialogs.shown.back().caption, Sj("メモリ確保エラー::WBNewWindow2"));
  EXPECT_EQ(fp.shell.opened.size(), 1u) << "a cancelled window opens nowhere";
}

TEST_F(NavigationTest, AtThePageLimitANewWindowOpensOutsideTheProgram) {
  for (int i = 0; i < 30; ++i) main().DoNewTabExecute();
  bool cancelled = false;
  EXPECT_EQ(engine(0).NewWindow("http://hp.test/generic.jsp", &cancelled), nullptr);
  EXPECT_FALSE(cancelled);
  ASSERT_EQ(fp.dialogs.shown.size(), 1u);
  EXPECT_EQ(fp.dialogs.shown[0].text, Sj("これ以上ページを開けません。"));
  ASSERT_EQ(fp.shell.opened.size(), 1u);
  EXPECT_EQ(fp.shell.opened[0].first, "http://hp.test/generic.jsp");
}

// A box runs a nested loop in which the page watcher and the pages go on: whatever a handler
// touches after its box may have gone meanwhile.
TEST_F(NavigationTest, TabsThatGoWhileABoxIsUpAreNotTouchedAfterIt) {
  // A retired browser asks for a window; while the box says it is in no slot, its count-down
  // ends and it is destroyed.
  {
    int slot = OpenLoadedTab();
    fake::Engine& first = engine(slot);
    first.NewWindow("http://hp.test/generic.jsp");
    platform::WebBrowser* current = main().tab_set().slots()[slot];
    fp.dialogs.during = [&] { Tick(10); };
    bool cancelled = false;
    EXPECT_EQ(first.NewWindow("http://hp.test/generic.jsp", &cancelled), nullptr);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"ブラウザが見つかりません。"});
    EXPECT_FALSE(fp.browsers.alive(&first));
    EXPECT_TRUE(cancelled) << "the window of a browser that is gone opens nowhere";
    EXPECT_TRUE(fp.shell.opened.empty());
    EXPECT_EQ(main().tab_set().retired(), nullptr);
    EXPECT_EQ(main().tab_set().slots()[slot], current);
    main().RemoveTab(slot);
  }
  // A duplicate login in a program tab whose page closes its window while the box is up.
  {
    fp.dialogs.shown.clear();
    int slot = OpenLoadedTab();
    fake::Engine& refused = engine(slot);
    fp.dialogs.during = [&] {
      refused.CloseWindow();
      Tick();
    };
    refused.BeforeNavigate("http://site.test/member/login/nickinuse.htm");
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"重複したログイン"});
    EXPECT_EQ(used_slots(), 2) << "the tab went";
    ui::TabSheet* active = main().ScreenTab->active_page();
    ASSERT_NE(active, nullptr);
    EXPECT_TRUE(active == main().TabSheetHobnest || active == main().TabSheetMyHome);
    EXPECT_EQ(main().ScreenTab->PageCount(), 2);
    // No tab holds the front for a refusal that is gone.
    fp.dialogs.during = nullptr;
    int other = OpenLoadedTab();
    engine(other).BeforeNavigate("http://hp.test/generic.jsp");
    EXPECT_EQ(main().ScreenTab->active_page(), SheetOfSlot(other));
    main().RemoveTab(other);
  }
  // At the page limit a window of a tab that closes while the box is up opens nowhere.
  {
    fp.dialogs.shown.clear();
    engine(0).NewWindow("http://hp.test/links.jsp");  // a tab that opens windows as new tabs
    fake::Engine& opener = engine(2);
    opener.Complete("http://hp.test/links.jsp");
    while (used_slots() < TMain::kPageLimit) main().DoNewTabExecute();
    fp.dialogs.during = [&] {
      opener.CloseWindow();
      Tick();
    };
    bool cancelled = false;
    EXPECT_EQ(opener.NewWindow("http://hp.test/generic.jsp", &cancelled), nullptr);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"これ以上ページを開けません。"});
    EXPECT_FALSE(fp.browsers.alive(&opener));
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(fp.shell.opened.empty());
  }
}

// After a refused duplicate login the tab that asks to be closed stays in front while the pages
// the login started are still arriving, until the member picks a tab or acts in that one.
TEST_F(NavigationTest, TheRefusedLoginsTabStaysInFrontUntilTheMemberActs) {
  int slot = OpenLoadedTab();
  engine(0).BeforeNavigate("http://site.test/member/login/nickinuse.htm");
  ASSERT_EQ(main().ScreenTab->active_page(), main().TabSheetHobnest);
  // The home tab's homepage and its frames, and a refreshed tab, arrive after the refusal.
  for (const char* url : {"http://hp.test/@hanako", "http://hp.test/hp/top.jsp?id=hanako"})
    engine(1).BeforeNavigate(url);
  engine(slot).BeforeNavigate("http://hp.test/generic.jsp");
  EXPECT_EQ(main().ScreenTab->active_page(), main().TabSheetHobnest);
  // The member picks another tab: navigations bring tabs to the front again.
  main().ScreenTab->UserSelect(main().TabSheetMyHome);
  engine(slot).BeforeNavigate("http://hp.test/generic.jsp");
  EXPECT_EQ(main().ScreenTab->active_page(), SheetOfSlot(slot));
  // Likewise once the refused tab itself goes elsewhere (a new login starts there).
  engine(0).BeforeNavigate("http://site.test/member/login/nickinuse.htm");
  engine(0).BeforeNavigate("about:blank");
  engine(slot).BeforeNavigate("http://hp.test/generic.jsp");
  EXPECT_EQ(main().ScreenTab->active_page(), SheetOfSlot(slot));
}

TEST_F(NavigationTest, TitleCaptions) {
  struct Case {
    const char* title;
    const char* caption;  // nullptr: unchanged
  } cases[] = {
      {"x?homepage=abc&cpg=1", "abc&cpg=1"},
      {"my buddy list", "*フレンド*"},
      {"chat room", "*チャット*"},
      {"http://hp.test/ch/lobby", "*チャット*"},
      {"popup", "*広告*"},
      {"http://hp.test/msg/inbox", "*メッセージ*"},
      {"about:blank", "*ready*"},
      {"ようこそ", "ようこそ"},
      {"::: Hobnest :::", nullptr},
      {"http://hp.test/generic.jsp", nullptr},
      {"https://hp.test/generic.jsp", nullptr},
      {"", ""},
  };
  int slot = OpenLoadedTab();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    SheetOfSlot(slot)->SetCaption("before");
    engine(slot).Title(Sj(c.title));
    EXPECT_EQ(SheetOfSlot(slot)->caption(), c.caption ? Sj(c.caption) : "before");
  }
  std::string long_title(300, 'x');
  engine(slot).Title(long_title);
  EXPECT_EQ(SheetOfSlot(slot)->caption(), long_title) << "captions are never shortened";
}

TEST_F(NavigationTest, ProgressTexts) {
  struct Case {
    int progress, max;
    const char* text;
  } cases[] = {
      {50, 200, "Loading.. 25%"},    {300, 200, "Loading.. "}, {-1, 100, "Document Completed."},
      {5, 0, "Document Completed."}, {0, 100, "Loading.. 0%"}, {200, 200, "Loading.. 100%"},
      {1, 3, "Loading.. 33%"},
  };
  int slot = OpenLoadedTab();
  for (const auto& c : cases) {
    engine(slot).Progress(c.progress, c.max);
    EXPECT_EQ(main().SB->PanelText(1), c.text) << c.progress << "/" << c.max;
  }
  // The designed fixed browsers report no progress.
  engine(1).Progress(10, 100);
  EXPECT_EQ(main().SB->PanelText(1), "Loading.. 33%");
}

TEST_F(NavigationTest, DocumentCompleteClearsTheBusyMark) {
  main().DoNewTabExecute();
  EXPECT_EQ(main().tab_set().slots()[2]->tag(), 1);
  engine(2).Complete("http://hp.test/@taro");
  EXPECT_EQ(main().tab_set().slots()[2]->tag(), 0);
}

}  // namespace
}  // namespace mirabo::testing
