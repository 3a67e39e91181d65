// The page watcher's tick and the frame scanner.
#include <functional>

#include "browser/PowerOffForm.h"
#include "config.h"
#include "tests/unit/program_fixture.h"
#include "text/files.h"
#include "text/teikei.h"

namespace mirabo::testing {
namespace {

using PageWatcherTest = StartedProgramTest;

TEST_F(PageWatcherTest, ProgramTabThatLostItsPageDisappears) {
  for (int i = 0; i < 4; ++i) OpenLoadedTab();
  ASSERT_EQ(OpenStatusTab(), 6);
  platform::WebBrowser* status = main().tab_set().slots()[6];
  platform::WebBrowser* after = main().tab_set().slots()[4];
  engine(3).CloseWindow();
  Tick();
  EXPECT_EQ(used_slots(), 6);
  EXPECT_EQ(main().tab_set().slots()[3], after);
  EXPECT_EQ(main().tab_set().slots()[main().status_writer().Slot()], status);
  EXPECT_EQ(main().ScreenTab->PageCount(), 6);
}

TEST_F(PageWatcherTest, TwoNeighboursLosingTheirPagesTakeTwoTicks) {
  for (int i = 0; i < 3; ++i) OpenLoadedTab();
  engine(2).CloseWindow();
  engine(3).EndWebProcess();
  Tick();
  EXPECT_EQ(used_slots(), 4) << "the entry that moved into the freed slot waits";
  Tick();
  EXPECT_EQ(used_slots(), 3);
}

TEST_F(PageWatcherTest, StartingBrowserIsLeftAlone) {
  main().DoNewTabExecute();  // busy mark 1, its first page not come yet
  Tick(10);
  EXPECT_EQ(used_slots(), 3);
}

TEST_F(PageWatcherTest, HomeTabComesBackAtTheHomepageAndTheSiteTabBlank) {
  platform::WebBrowser* old_home = main().WB3;
  fake::Engine* old_engine = &engine(1);
  engine(1).CloseWindow();
  engine(0).EndWebProcess();
  Tick();
  EXPECT_FALSE(fp.browsers.alive(old_engine));
  EXPECT_NE(main().WB3, old_home);
  EXPECT_EQ(main().tab_set().slots()[1], main().WB3);
  EXPECT_EQ(main().WB3->parent(), main().TabSheetMyHome);
  EXPECT_EQ(engine(1).navigations,
            (std::vector<std::string>{"about:blank", "http://hp.test/@taro"}));
  EXPECT_EQ(engine(0).navigations, std::vector<std::string>{"about:blank"});
  EXPECT_EQ(main().WB3->tag(), 1);
  EXPECT_EQ(main().ScreenTab->PageCount(), 2);
  // The re-created browsers carry every handler: their titles and new windows are handled.
  engine(0).Progress(1, 2);
  EXPECT_EQ(main().SB->PanelText(1), "Loading.. 50%");
  engine(1).Complete("http://hp.test/@taro");
  EXPECT_EQ(main().WB3->tag(), 0);
}

TEST_F(PageWatcherTest, FixedBrowserThatCannotBeRecreatedStopsTheWatcher) {
  engine(1).EndWebProcess();
  fp.browsers.fail_next = 1;
  int ticks_during_box = 0;
  fp.dialogs.during = [&] {
    fp.scheduler.Advance(600);
    ++ticks_during_box;
  };
  Tick();
  ASSERT_EQ(fp.dialogs.shown.size(), 1u) << "one box, not one per tick";
  EXPECT_EQ(fp.dialogs.shown[0].text,
            Sj("致命的エラーが発生しました。直ちにソフトを終了させてください。"));
  EXPECT_EQ(fp.dialogs.shown[0].caption, Sj("メモリ確保エラー::IdleTimerTimer"));
  EXPECT_FALSE(main().IdleTimer.enabled());
  EXPECT_EQ(main().tab_set().slots()[1], main().WB3) << "the slot still holds a browser";
  Tick(10);
  EXPECT_EQ(fp.dialogs.shown.size(), 1u);
}

TEST_F(PageWatcherTest, EmptyCaptionsAreNamedFromTheAddress) {
  struct Case {
    const char* address;
    const char* caption;
  } cases[] = {
      {"http://app.test/diary/diary_list.jsp?homepage=abc&cpg=1", "abc&cpg=1"},
      {"http://hp.test/buddy/buddy_list.jsp", "*フレンド*"},
      {"http://hp.test/chat/room", "*チャット*"},
      {"http://hp.test/ch/lobby.jsp", "*チャット*"},
      {"http://hp.test/pop/ad.jsp", "*広告*"},
      {"http://hp.test/msg/inbox.jsp", "*メッセージ*"},
      {"http://hp.test/generic.jsp", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    int slot = OpenLoadedTab(c.address);
    // Whatever named it as it navigated (a member homepage's address does) or emptied it since.
    SheetOfSlot(slot)->SetCaption("");
    Tick();
    EXPECT_EQ(SheetOfSlot(slot)->caption(), Sj(c.caption));
  }
  int slot = OpenLoadedTab("http://hp.test/buddy/buddy_list.jsp");
  SheetOfSlot(slot)->SetCaption("kept");
  Tick();
  EXPECT_EQ(SheetOfSlot(slot)->caption(), "kept") << "a caption that is there is never changed";
  engine(1).location = "http://hp.test/buddy/x";
  Tick();
  EXPECT_EQ(main().TabSheetMyHome->caption(), Sj("マイホーム"));
}

TEST_F(PageWatcherTest, RetiredBrowserGoesOnTheNinthTick) {
  int slot = OpenLoadedTab();
  fake::Engine* old = &engine(slot);
  old->NewWindow("http://hp.test/generic.jsp");
  Tick(8);
  EXPECT_TRUE(fp.browsers.alive(old));
  EXPECT_EQ(main().tab_set().retired()->tag(), 0);
  Tick();
  EXPECT_FALSE(fp.browsers.alive(old));
  EXPECT_EQ(main().tab_set().retired(), nullptr);

  // A completed document of its own shortens the wait.
  fake::Engine* second = &engine(OpenLoadedTab());
  second->NewWindow("http://hp.test/generic.jsp");
  Tick(2);
  second->Complete("http://hp.test/late.jsp");
  Tick();
  EXPECT_FALSE(fp.browsers.alive(second));
}

TEST_F(PageWatcherTest, ClosingATabWithARetiredBrowserTakesItAlong) {
  int slot = OpenLoadedTab();
  engine(slot).NewWindow("http://hp.test/generic.jsp");
  engine(slot).Complete("http://hp.test/generic.jsp");
  main().ScreenTab->UserSelect(SheetOfSlot(slot));
  main().DoDeleteTabExecute();
  EXPECT_EQ(main().tab_set().retired(), nullptr);
  Tick(12);  // nothing left to count down
  EXPECT_EQ(used_slots(), 2);
}

TEST_F(PageWatcherTest, CloseButtonFollowsTheActiveTab) {
  int slot = OpenLoadedTab();
  main().ScreenTab->SetActivePage(SheetOfSlot(slot));  // a change that raises no event
  EXPECT_FALSE(main().PageClose->enabled());
  Tick();
  EXPECT_TRUE(main().PageClose->enabled());
  int status = OpenStatusTab();  // in front at once
  ASSERT_EQ(main().ScreenTab->active_page(), SheetOfSlot(status));
  Tick();
  EXPECT_FALSE(main().PageClose->enabled());
}

// A homepage as the site builds it: a top frame and a chat room whose input frame has the
// chatctrl field and no send button.
std::unique_ptr<fake::Document> Homepage(fake::Document** input_frame) {
  auto top = std::make_unique<fake::Document>();
  fake::Document* nav = top->AddFrame();
  nav->AddElement("A", "<a href=\"javascript:open_myhp('hanako')\">hanako</a>");
  fake::Document* room = top->AddFrame();
  room->AddElement("FRAMESET", "<frameset>");
  room->AddFrame()->AddElement("P", "<p>log</p>");
  fake::Document* input = room->AddFrame();
  input->AddElement("FORM", "<form>");
  input->AddElement("INPUT", "<input type=\"hidden\" name=\"room\" value=\"1\">");
  input->AddElement("INPUT", "<input type=\"text\" name=\"chatctrl\" size=\"40\">");
  *input_frame = input;
  return top;
}

int ChatButtons(fake::Document& d) {
  int n = 0;
  for (auto& e : d.elements) n += e.outer.find("NAME='XXXX'") != std::string::npos;
  return n;
}

TEST_F(PageWatcherTest, ChatInputFrameGetsOneSendButton) {
  fake::Document* input = nullptr;
  // The page as the site sent it; the program reads snapshots of it.
  auto page = Homepage(&input);
  fake::Document& first = engine(1).Complete("http://hp.test/@taro", page->Snapshot());
  const std::string button = Sj("<INPUT TYPE='SUBMIT' NAME='XXXX' VALUE='発言' ALT=''>");
  ASSERT_EQ(ChatButtons(*input), 1);
  EXPECT_EQ(input->elements[2].outer, "<input type=\"text\" name=\"chatctrl\" size=\"40\">");
  EXPECT_EQ(input->elements[3].outer, button) << "right after the chat input";
  platform::Document* read = nullptr;
  ASSERT_EQ(first.frames[1].doc->Frame(1, &read), platform::Document::FrameAccess::Ok);
  EXPECT_EQ(read->OuterHtml(2), input->elements[2].outer + button)
      << "the copy says what was written";
  for (int i = 0; i < 3; ++i)
    engine(1).CompleteFrame("http://hp.test/chat/input", page->Snapshot());
  EXPECT_EQ(ChatButtons(*input), 1) << "however often the document completes";
  EXPECT_EQ(input->elements.size(), 4u);
}

TEST_F(PageWatcherTest, ScannerSkipsWhatItCannotReach) {
  auto top = std::make_unique<fake::Document>();
  fake::Document* foreign = top->AddFrame(platform::Document::FrameAccess::NoDocument);
  foreign->AddElement("INPUT", "<input name=chatctrl>");
  fake::Document* reachable = top->AddFrame();
  reachable->AddElement("INPUT", "<input name=chatctrl>");
  top->AddFrame(platform::Document::FrameAccess::NoWindow);
  fake::Document* after_broken = top->AddFrame();
  after_broken->AddElement("INPUT", "<input name=chatctrl>");
  engine(1).Complete("http://hp.test/@taro", std::move(top));
  EXPECT_EQ(foreign->rewrites, 0);
  EXPECT_EQ(reachable->rewrites, 1);
  EXPECT_EQ(after_broken->rewrites, 0) << "a frame without a window ends the scan";
  // Only documents inside frames are examined; the top document itself never is.
  auto flat = std::make_unique<fake::Document>();
  flat->AddElement("INPUT", "<input name=chatctrl>");
  fake::Document* flat_raw = flat.get();
  engine(1).Complete("http://hp.test/flat", std::move(flat));
  EXPECT_EQ(flat_raw->rewrites, 0);
}

TEST_F(PageWatcherTest, SiteTabDocumentsAreNotScanned) {
  fake::Document* input = nullptr;
  engine(0).Complete("http://hp.test/@taro", Homepage(&input));
  EXPECT_EQ(ChatButtons(*input), 0);
}

// --- the watcher's pace: 60 ms while anything goes on, once a second when all is quiet ---

class WatcherPaceTest : public StartedProgramTest {
 protected:
  bool Slow() { return main().watcher_pace().slow(); }
  // Runs the quiet ticks after which the watcher slows down.
  void Quieten() {
    Tick(config::kIdleQuietTicks);
    ASSERT_TRUE(Slow());
    ASSERT_EQ(main().IdleTimer.interval(), config::kIdleTimerSlowInterval);
  }
};

TEST_F(WatcherPaceTest, SlowsOnlyAfterQuietTicksAndTicksOnceASecondThen) {
  Tick(config::kIdleQuietTicks - 1);
  EXPECT_FALSE(Slow());
  Tick();
  EXPECT_TRUE(Slow());
  // The slow tick still runs every duty: a pointer position nobody reported is seen.
  fp.pointer.pos = {640, 480};
  fp.scheduler.Advance(config::kIdleTimerSlowInterval - 1);
  EXPECT_NE(main().sleep_watch().LastCursorPos(), fp.pointer.pos);
  fp.scheduler.Advance(1);
  EXPECT_EQ(main().sleep_watch().LastCursorPos(), fp.pointer.pos);
}

// A browser that is loading without a busy mark keeps it fast through its events.
TEST_F(WatcherPaceTest, StaysFastWhileAnythingGoesOn) {
  struct Case {
    const char* what;
    std::function<void()> begin, end;
  };
  fake::Engine* starting = nullptr;
  const Case cases[] = {
      {"a browser starting up",
       [&] {
         main().DoNewTabExecute();
         starting = &engine(2);
       },
       [&] { starting->Complete("http://hp.test/@taro"); }},
      {"the shut-down count-down shown", [&] { program->PowerOff->Show(); },
       [&] { program->PowerOff->Close(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Quieten();
    c.begin();
    Tick(3 * config::kIdleQuietTicks);
    EXPECT_FALSE(Slow());
    c.end();
    Tick(config::kIdleQuietTicks - 1);
    EXPECT_FALSE(Slow()) << "quiet ticks count from the end";
    Tick();
    EXPECT_TRUE(Slow());
  }
}

TEST_F(WatcherPaceTest, EveryEngineEventAndInputBringsTheFastTickBack) {
  struct Case {
    const char* what;
    std::function<void()> event;
  };
  int tab = -1;
  const Case cases[] = {
      {"a navigation", [&] { engine(1).BeforeNavigate("http://hp.test/diary.jsp"); }},
      {"a title", [&] { engine(1).Title("taro"); }},
      {"progress", [&] { engine(0).Progress(1, 2); }},
      {"a completed document", [&] { engine(1).CompleteFrame("http://hp.test/frame.jsp"); }},
      {"a new window", [&] { engine(1).NewWindow("http://hp.test/generic.jsp"); }},
      {"a page lost", [&] { engine(tab).CloseWindow(); }},
      {"a tab closed", [&] { main().RemoveTab(tab); }},
      {"a key, a click, the focus", [&] { fp.pointer.OnInput(); }},
      {"the pointer moved", [&] { fp.pointer.MoveBy(1, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (tab < 0 || !main().tab_set().slots()[tab]) tab = OpenLoadedTab();
    Tick(12);  // a retired browser, if any, is gone
    Quieten();
    c.event();
    EXPECT_FALSE(Slow());
    EXPECT_EQ(main().IdleTimer.interval(), config::kIdleTimerInterval);
    // The next tick comes 60 ms after the event, not at the slow tick's time.
    fp.pointer.pos = {fp.pointer.pos.x + 7, fp.pointer.pos.y};
    fp.scheduler.Advance(config::kIdleTimerInterval);
    EXPECT_EQ(main().sleep_watch().LastCursorPos(), fp.pointer.pos);
    // Settle what the event started.
    for (int slot = 0; slot < TMain::kPageLimit; ++slot) {
      platform::WebBrowser* b = main().tab_set().slots()[slot];
      if (b && b->tag() != 0) engine(slot).Complete(engine(slot).location);
    }
  }
}

// Quillet saves and makes the marker: the watch on it brings the templates in within a 60 ms
// tick, even when the member has not touched Mirabo since.
TEST_F(WatcherPaceTest, TheTemplateMarkerMadeWhileSlowReloadsWithinAFastTick) {
  text::TeikeiEntries changed = main().template_keys().Teikei();
  changed[4].title = "Hello";
  ASSERT_TRUE(text::WriteAtomic(text::kTeikeiFile, text::FormatTeikei(changed)));
  Quieten();
  ASSERT_TRUE(text::WriteAtomic(text::kTeikeiMarker, ""));
  ASSERT_EQ(fp.files.Changed(text::kTeikeiMarker), 1) << "one watch, on the marker";
  fp.scheduler.Advance(config::kIdleTimerInterval);
  EXPECT_EQ(main().TeikeiButtons[4]->caption(), "Hello");
  EXPECT_FALSE(text::Exists(text::kTeikeiMarker));
  // The watch ends with the window.
  program.reset();
  EXPECT_TRUE(fp.files.watches.empty());
}

TEST_F(WatcherPaceTest, APageLostWhileSlowIsRepairedAtTheNextFastTick) {
  const int slot = OpenLoadedTab();
  Quieten();
  engine(slot).EndWebProcess();
  Tick();
  EXPECT_EQ(used_slots(), 2) << "the program tab went";

  Quieten();
  platform::WebBrowser* old_home = main().WB3;
  engine(1).CloseWindow();
  Tick();
  EXPECT_NE(main().WB3, old_home);
  EXPECT_EQ(engine(1).navigations,
            (std::vector<std::string>{"about:blank", "http://hp.test/@taro"}));
  // The new browser is starting: the watcher stays fast until its page has come.
  Tick(3 * config::kIdleQuietTicks);
  EXPECT_FALSE(Slow());
  engine(1).Complete("http://hp.test/@taro");
  Tick(config::kIdleQuietTicks);
  EXPECT_TRUE(Slow());
}

}  // namespace
}  // namespace mirabo::testing
