// The walkthrough: its hidden commands, its states, the member IDs collected from the frames of
// completed pages, the tour with its homepage checks, greetings and posts into the walk tab, and
// the walk tab closing under it.
#include "browser/member/walkthrough.h"

#include <optional>
#include <string>
#include <vector>

#include "tests/unit/program_fixture.h"

namespace mirabo::testing {
namespace {

using Reply = fake::Http::Reply;

// This is the form's post target, and also the address the fake engine completes to answer a post.
const std::string kAction = "http://app.test/logs/logs_insert_e.jsp";
// A completed tour shows this text in a box with an empty caption, and completions counts only
// those boxes.
const std::string kCompleted = "Walkthrough Completed";

// The ID reader looks for this open_myhp call inside a link's markup.
std::string Link(const std::string& id) {
  return "<a href=\"javascript:open_myhp('" + id + "')\">" + id + "</a>";
}

// A page whose one frame links the given IDs; top_links go into the top document itself.
std::unique_ptr<fake::Document> FramedPage(const std::vector<std::string>& ids,
                                           const std::vector<std::string>& top_links = {}) {
  auto page = std::make_unique<fake::Document>();
  for (const std::string& id : top_links) page->AddElement("A", Link(id));
  fake::Document* frame = page->AddFrame();
  // This link is wrapped in a DIV element, so its ID must never be collected.
  frame->AddElement("DIV", "<div class=\"menu\">" + Link("inside-a-div") + "</div>");
  for (const std::string& id : ids) frame->AddElement("A", Link(id));
  return page;
}

// A homepage without any of the not-found texts, so the tour greets its owner.
const std::string kHomepageBody = "<html><frameset rows=\"84,*\"></frameset></html>";

class WalkthroughTest : public StartedProgramTest {
 protected:
  Walkthrough& walk() { return main().walkthrough(); }
  // The latest walk tab's engine, also once the walk has ended.
  fake::Engine& walk_engine() { return *walk_engine_; }
  std::vector<std::string> list() {
    return walk().List() ? *walk().List() : std::vector<std::string>{"<none>"};
  }
  // "ウォークスルー", and the walk tab's first page (the member's homepage) with its links.
  void StartWalk(const std::vector<std::string>& ids = {}) {
    main().N1Click();
    ASSERT_NE(walk().Browser(), nullptr);
    // The engine is kept here because walk().Browser() turns null once the walk tab closes.
    walk_engine_ = &EngineOf(walk().Browser());
    // The taro page's frame links are what the collecting walk reads.
    walk_engine().Complete("http://hp.test/@taro", FramedPage(ids));
  }
  void Homepages(const std::vector<std::string>& ids) {
    for (const std::string& id : ids)
      fp.http.replies["http://hp.test/@" + id] = {.body = kHomepageBody};
  }
  // Runs the tour to its end, the site answering every post at once; false if it has not
  // ended after that many ticks.
  bool TourEnds(int max_ticks = 40) {
    // Each tick answers a pending post at once, treating a walk tab tag of 1 as a post waiting for
    // its page. The loop ends as soon as the timer stops.
    for (int i = 0; i < max_ticks; ++i) {
      fp.scheduler.Advance(config::kWalkTimerInterval);
      if (walk().Browser() && walk().Browser()->tag() == 1) walk_engine().Complete(kAction);
      if (!main().WalkTimer.enabled()) return true;
    }
    return false;
  }
  fake::Engine* walk_engine_ = nullptr;
  // The homepage downloads asked for (the version check's is not one).
  std::vector<platform::HttpRequest> checks() {
    std::vector<platform::HttpRequest> out;
    for (const auto& r : fp.http.requests)
      if (r.url.rfind("http://hp.test/@", 0) == 0) out.push_back(r);
    return out;
  }
  int completions() {
    int n = 0;
    // A match adds 1 and a miss adds 0.
    for (const auto& m : fp.dialogs.messages()) n += m.text == kCompleted && m.caption.empty();
    return n;
  }
};

// The first number is the entry's place in the list and the second is the list's size, shown as
// "2/3". In the escaped values, quote, angle brackets, ampersand and apostrophe become &quot;,
// &gt;, &lt;, &amp; and &#39;.
TEST(WalkPage, IsTheOriginalPageWithItsValuesEscaped) {
  EXPECT_EQ(
      WalkPage(2, 3, kAction, "hanako", Greetings()[1]),
      text::ToSjis("<html><head><META HTTP-EQUIV=\"Content-Type\" Content=\"text/html; "
                   "charset=Shift_JIS\"><title>自動巡回</title></head><body "
                   "onLoad='javascript:document.charset=\"Shift_JIS\"; document.myform.submit();'>"
                   "<center><br><br><br><br><br><h1>2/3<br>Sending...</h1></center><form "
                   "name=\"myform\" method=post accept-charset=Shift_JIS "
                   "action=\"http://app.test/logs/logs_insert_e.jsp\"><INPUT TYPE=\"hidden\" "
                   "name=\"homepage\" value=\"hanako\"><INPUT TYPE=\"hidden\" name=\"cpg\" "
                   "value=\"1\"><input type=\"hidden\" name=message style=\"width:444px;\" "
                   "maxlength=1500 value=\"ぽんた～参上♪\"><input type='hidden' name='avatar' "
                   "value='b1_001_A151_A093_02050_10019_11'></form></body></html>"));
  // A collected ID is whatever a page's link said: it cannot end the attribute or add markup.
  const std::string page = WalkPage(0, 1, kAction, "a\"><b>&'", "x<y");
  EXPECT_NE(page.find("name=\"homepage\" value=\"a&quot;&gt;&lt;b&gt;&amp;&#39;\">"),
            std::string::npos);
  EXPECT_NE(page.find("maxlength=1500 value=\"x&lt;y\">"), std::string::npos);
}

TEST(Greetings, AreTheTenInOrder) {
  const char* expected[] = {"おっは～♪",
                            "ぽんた～参上♪",
                            "９月も終わりだというのにまだまだ暑いですねぇ",
                            "おはようございまし",
                            "ホブネスト専用ブラウザ バージョンアップしました。",
                            "おっは～♪",
                            "今日も暑くなりそうです。",
                            "今日はいい天気だつ。",
                            "おは～♪",
                            "ホブで使える画像メッセージボードことづてポスト♪"};
  // Each greeting is stored in Shift-JIS and must read back unchanged.
  for (int i = 0; i < kGreetings; ++i) {
    EXPECT_EQ(text::ToUtf8(Greetings()[i]), expected[i]) << i;
    EXPECT_EQ(text::ToUtf8(text::ToSjis(expected[i])), expected[i]) << "fits Shift-JIS: " << i;
  }
}

// The ID is cut at 32 characters, not bytes. Forty ASCII k's give 32, and 33 two-byte kanji give
// the first 32 whole. Only the first call counts, and an empty ID, double quotes or a plain href
// give none.
TEST(WalkIdIn, ReadsTheIdOfAnOpenMyhpCall) {
  const std::string forty(40, 'k');
  std::string kanji32;  // 32 characters of two bytes each
  for (int i = 0; i < 32; ++i) kanji32 += text::ToSjis("漢");
  struct Case {
    std::string outer;
    std::optional<std::string> id;
  } cases[] = {
      {Link("abc"), "abc"},
      {"<a href=\"javascript:open_myhp('" + forty + "\">x</a>", std::string(32, 'k')},
      {"<a href=\"javascript:open_myhp('" + kanji32 + text::ToSjis("字") + "')\">", kanji32},
      {"<a onclick=\"open_myhp('x1'); open_myhp('x2')\">", "x1"},
      {"<a href=\"/@abc\">abc</a>", std::nullopt},
      {"<a href=\"javascript:open_myhp('')\">", std::nullopt},
      {"<a href=\"javascript:open_myhp(\"abc\")\">", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(WalkIdIn(c.outer), c.id) << c.outer;
}

// Any one of the three texts marks the homepage as missing. The check reads only up to the first
// zero byte, so text placed after one is never seen.
TEST(HomepageMissing, FindsTheThreeNotFoundTexts) {
  struct Case {
    std::string page;
    bool missing;
  } cases[] = {
      {text::ToSjis("<div>指定したIDのホームページは存在しません。</div>"), true},
      {text::ToSjis("<title>エラー</title>"), true},
      {text::ToSjis("<p>権限がありません</p>"), true},
      {kHomepageBody, false},
      {"", false},
      // The text ends at its first zero byte.
      {std::string("<html>\0", 7) + text::ToSjis("エラー"), false},
  };
  for (const auto& c : cases) EXPECT_EQ(HomepageMissing(c.page), c.missing) << c.page;
}

// The menu is hidden, but its commands still work when clicked.
TEST_F(WalkthroughTest, CommandsSitInAHiddenMenu) {
  EXPECT_FALSE(main().Commands1->visible());
  EXPECT_EQ(main().Commands1->caption(), Sj("補助機能"));
  EXPECT_EQ(main().N1->caption(), Sj("ウォークスルー"));
  EXPECT_EQ(main().GET1->caption(), "GET");
  main().N1->Click();
  EXPECT_TRUE(walk().Collecting());
  main().GET1->Click();
  EXPECT_TRUE(main().WalkTimer.enabled());
}

// GET toggles the state. The first press starts the tour, the second stops it and clears the list,
// and a third starts a timer whose first tick finds no list and stops without a box.
TEST_F(WalkthroughTest, StatesFollowTheCommandsAndTheTour) {
  struct State {
    bool running, collecting, list, timer;
  };
  auto now = [&] {
    return State{walk().Running(), walk().Collecting(), walk().List() != nullptr,
                 main().WalkTimer.enabled()};
  };
  auto expect = [&](State s, const char* step) {
    State n = now();
    EXPECT_EQ(n.running, s.running) << step;
    EXPECT_EQ(n.collecting, s.collecting) << step;
    EXPECT_EQ(n.list, s.list) << step;
    EXPECT_EQ(n.timer, s.timer) << step;
  };
  expect({false, false, false, false}, "idle at the start");
  EXPECT_EQ(walk().GreetingIndex(), 0);
  StartWalk({"hanako"});
  expect({true, true, true, false}, "collecting");
  EXPECT_EQ(walk().Slot(), 2);
  EXPECT_EQ(walk_engine().navigations.front(), "http://hp.test/@taro");
  main().GET1Click();
  expect({true, false, true, true}, "the tour");
  main().GET1Click();
  expect({true, false, false, false}, "stopped by GET");
  EXPECT_EQ(walk().Position(), 0);
  main().GET1Click();
  expect({true, false, false, true}, "GET again: the timer runs");
  fp.scheduler.Advance(config::kWalkTimerInterval);
  expect({true, false, false, false}, "its first tick finds no list");
  EXPECT_EQ(completions(), 0);

  // A second walk: a new tab, a new list; the first walk tab stays an ordinary tab.
  Homepages({"jiro"});
  StartWalk({"jiro"});
  EXPECT_EQ(walk().Slot(), 3);
  EXPECT_EQ(list(), std::vector<std::string>{"jiro"});
  main().GET1Click();
  ASSERT_TRUE(TourEnds());
  expect({false, false, false, false}, "idle after the tour");
  EXPECT_EQ(completions(), 1);
  // Both walk tabs stay open after the tour.
  EXPECT_EQ(used_slots(), 4);
}

// Duplicates are matched without regard to case and keep their first form. "Taro" differs from the
// member's own ID in case, so it is kept. The status panel shows the last ID added.
TEST_F(WalkthroughTest, CollectsFromFramesOfAnyTabOnlyWhileCollecting) {
  main().N1Click();
  const int walk_slot = walk().Slot();
  walk_engine_ = &EngineOf(walk().Browser());
  // The top document's own links are not read, nor a link's ID inside other markup.
  walk_engine().Complete("http://hp.test/@taro",
                         FramedPage({"hanako", "HANAKO", "taro", "Taro", "jiro"}, {"topdoc"}));
  EXPECT_EQ(list(), (std::vector<std::string>{"hanako", "Taro", "jiro"}))
      << "duplicates in any case once, and the own ID as typed never";
  EXPECT_EQ(main().SB->PanelText(0), "jiro");

  // Any tab's completed page adds to the list, and so does a nested frame.
  auto nested = std::make_unique<fake::Document>();
  nested->AddFrame()->AddFrame()->AddElement("A", Link("saburo"));
  engine(TMain::kHomeSlot).Complete("http://hp.test/@hanako", std::move(nested));
  EXPECT_EQ(list().back(), "saburo");
  EXPECT_EQ(walk().Slot(), walk_slot);

  main().GET1Click();
  engine(TMain::kHomeSlot).Complete("http://hp.test/@jiro", FramedPage({"shiro"}));
  EXPECT_EQ(list().size(), 4u) << "the tour's list is fixed";
}

// The missing page is still downloaded, but gets no post and uses up no greeting. hanako gets
// greeting 0 and jiro gets 1, at their own list places 0 and 2.
TEST_F(WalkthroughTest, TourSkipsAMissingHomepageAndGreetsTheOthers) {
  StartWalk({"hanako", "ghost", "jiro"});
  Homepages({"hanako", "jiro"});
  fp.http.replies["http://hp.test/@ghost"] = {
      .body = Sj("<div>指定したIDのホームページは存在しません。</div>")};
  main().GET1Click();
  ASSERT_TRUE(TourEnds());
  EXPECT_EQ(walk_engine().written,
            (std::vector<std::string>{WalkPage(0, 3, kAction, "hanako", Greetings()[0]),
                                      WalkPage(2, 3, kAction, "jiro", Greetings()[1])}));
  EXPECT_EQ(walk_engine().written_base, (std::vector<std::string>{kAction, kAction}));
  EXPECT_EQ(walk_engine().refreshes, 2) << "each page is written in place";
  ASSERT_EQ(checks().size(), 3u);
  const char* order[] = {"hanako", "ghost", "jiro"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(checks()[i].url, std::string("http://hp.test/@") + order[i]);
    EXPECT_EQ(checks()[i].agent, "test");
  }
  EXPECT_EQ(fp.http.open, 0) << "every download is closed";
  EXPECT_EQ(completions(), 1);
  EXPECT_EQ(walk().GreetingIndex(), 2);
}

// Every failed download, including the timeout, is treated like a missing page. TourEnds gets
// 20000 ticks so that the timeout can run out. The greeting index is read per case because it
// carries over between tours.
TEST_F(WalkthroughTest, AHomepageThatCannotBeDownloadedIsSkipped) {
  struct Case {
    const char* name;
    std::optional<Reply> reply;
  } cases[] = {
      {"no server", std::nullopt},
      {"a broken read", Reply{.body = kHomepageBody, .cut_after = 5}},
      {"no answer in time", Reply{.delay_ms = 24 * 3600 * 1000}},
      {"an error page", Reply{.status = 500, .body = Sj("<h1>エラー</h1>")}},
  };
  for (const auto& c : cases) {
    fp.http.replies.clear();
    Homepages({"hanako"});
    if (c.reply) fp.http.replies["http://hp.test/@lost"] = *c.reply;
    StartWalk({"lost", "hanako"});
    const int greeting = walk().GreetingIndex();
    const std::size_t written = walk_engine().written.size();
    main().GET1Click();
    ASSERT_TRUE(TourEnds(20000)) << c.name;
    ASSERT_EQ(walk_engine().written.size(), written + 1) << c.name;
    EXPECT_EQ(walk_engine().written.back(),
              WalkPage(1, 2, kAction, "hanako", Greetings()[greeting]))
        << c.name;
  }
}

// A check in flight or a post awaiting its answer holds the tour, so ticks pass without any new
// download or post.
TEST_F(WalkthroughTest, OneDownloadAndOnePostAtATime) {
  StartWalk({"hanako", "jiro"});
  fp.http.replies["http://hp.test/@hanako"] = {.body = kHomepageBody, .delay_ms = 5000};
  Homepages({"jiro"});
  main().GET1Click();
  fp.scheduler.Advance(config::kWalkTimerInterval);
  EXPECT_TRUE(walk().Checking()) << "the tick that starts the check returns";
  fp.scheduler.Advance(config::kWalkTimerInterval);
  EXPECT_EQ(checks().size(), 1u) << "no second download while one is on its way";
  EXPECT_TRUE(walk_engine().written.empty());
  fp.scheduler.Advance(config::kWalkTimerInterval);  // the answer came at 5010 ms
  EXPECT_TRUE(walk_engine().written.empty()) << "the tour goes on at the tick after the answer";
  fp.scheduler.Advance(config::kWalkTimerInterval);
  ASSERT_EQ(walk_engine().written.size(), 1u);
  // The post's answer has not come: nothing happens, however many ticks pass.
  fp.scheduler.Advance(5 * config::kWalkTimerInterval);
  EXPECT_EQ(walk_engine().written.size(), 1u);
  EXPECT_EQ(checks().size(), 1u);
  walk_engine().Complete(kAction);
  ASSERT_TRUE(TourEnds());
  EXPECT_EQ(walk_engine().written.size(), 2u);
}

// Seven posts leave the index at 7, and the next tour goes on from there, wrapping after the tenth
// greeting back to 0.
TEST_F(WalkthroughTest, GreetingsGoOnAcrossTours) {
  const std::vector<std::string> seven = {"m1", "m2", "m3", "m4", "m5", "m6", "m7"};
  Homepages(seven);
  Homepages({"n1", "n2", "n3", "n4"});
  StartWalk(seven);
  main().GET1Click();
  ASSERT_TRUE(TourEnds(100));
  EXPECT_EQ(walk().GreetingIndex(), 7);
  StartWalk({"n1", "n2", "n3", "n4"});
  main().GET1Click();
  ASSERT_TRUE(TourEnds(100));
  const auto& w = walk_engine().written;
  ASSERT_EQ(w.size(), 4u);
  const int expected[] = {7, 8, 9, 0};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(w[i], WalkPage(i, 4, kAction, "n" + std::to_string(i + 1), Greetings()[expected[i]]));
}

// While the walk tab's first page is loading, GET neither finishes nor stops. Completing the page
// lets the next tick end the tour with one box and no downloads.
TEST_F(WalkthroughTest, GetWithAnEmptyListCompletesOnceTheWalkTabIsIdle) {
  main().N1Click();  // the walk tab's page has not come yet
  walk_engine_ = &EngineOf(walk().Browser());
  main().GET1Click();
  fp.scheduler.Advance(3 * config::kWalkTimerInterval);
  EXPECT_EQ(completions(), 0);
  EXPECT_TRUE(main().WalkTimer.enabled());
  walk_engine().Complete("http://hp.test/@taro");
  fp.scheduler.Advance(config::kWalkTimerInterval);
  EXPECT_EQ(completions(), 1);
  EXPECT_FALSE(main().WalkTimer.enabled());
  EXPECT_FALSE(walk().Running());
  EXPECT_TRUE(checks().empty());
}

// The walk follows its browser, not a slot number. Closing a tab on its left moves the walk into
// that slot, posts keep going to the same browser, and the tab on the right, now one slot lower,
// gets nothing.
TEST_F(WalkthroughTest, PostsFollowTheWalkTabWhenATabToItsLeftCloses) {
  const int left = OpenLoadedTab();
  StartWalk({"hanako", "jiro"});
  Homepages({"hanako", "jiro"});
  const int right = OpenLoadedTab();
  platform::WebBrowser* walk_tab = walk().Browser();
  main().GET1Click();
  fp.scheduler.Advance(2 * config::kWalkTimerInterval);
  ASSERT_EQ(walk_engine().written.size(), 1u);
  walk_engine().Complete(kAction);
  main().RemoveTab(left);
  EXPECT_EQ(walk().Slot(), left);
  ASSERT_EQ(walk().Browser(), walk_tab);
  ASSERT_TRUE(TourEnds());
  EXPECT_EQ(walk_engine().written.size(), 2u);
  EXPECT_TRUE(EngineOf(main().tab_set().slots()[right - 1]).written.empty());
  EXPECT_EQ(completions(), 1);
}

// Closing the walk tab leaves the browser null. The next tick stops the timer without a completion
// box, while the running flag and the list are kept.
TEST_F(WalkthroughTest, ClosingTheWalkTabStopsTheTour) {
  StartWalk({"hanako", "jiro"});
  Homepages({"hanako", "jiro"});
  const int other = OpenLoadedTab();
  main().GET1Click();
  fp.scheduler.Advance(config::kWalkTimerInterval);
  ASSERT_TRUE(walk().Checking());
  main().RemoveTab(walk().Slot());
  EXPECT_EQ(walk().Browser(), nullptr);
  fp.scheduler.Advance(config::kWalkTimerInterval);
  EXPECT_FALSE(main().WalkTimer.enabled());
  EXPECT_TRUE(walk().Running()) << "the other fields stay";
  ASSERT_NE(walk().List(), nullptr);
  fp.scheduler.Advance(10 * config::kWalkTimerInterval);
  // The tab that moved into the walk tab's slot never receives a post.
  EXPECT_TRUE(EngineOf(main().tab_set().slots()[other - 1]).written.empty());
  EXPECT_EQ(completions(), 0);
}

// With every slot taken, the walk command shows the tab set's message and starts no walk and no
// list.
TEST_F(WalkthroughTest, NoFreeSlotStartsNothing) {
  while (used_slots() < TMain::kPageLimit) ASSERT_GE(OpenLoadedTab(), 0);
  const std::size_t boxes = fp.dialogs.messages().size();
  main().N1Click();
  EXPECT_EQ(fp.dialogs.messages().size(), boxes + 1) << "the tab set's message";
  EXPECT_FALSE(walk().Running());
  EXPECT_EQ(walk().List(), nullptr);
}

}  // namespace
}  // namespace mirabo::testing
