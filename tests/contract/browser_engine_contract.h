// The contract of a browser engine (platform/browser_engine.h): one suite of cases that runs on
// the fake engine of the unit tests and on WebKitEngine, so that where the two differ a case
// fails instead of a test passing on behaviour the real program does not have.
//
// Each engine comes with a world that plays the site's part and shows the browsers as tabs:
//
//   class World {
//    public:
//     // A browser, shown as a tab would show it; related_to is the opener of a new window.
//     std::unique_ptr<contract::Tab> NewTab(platform::BrowserEngine* related_to = nullptr);
//     std::string Url(const std::string& path) const;  // a page of hobnest-sim
//     std::string SilentUrl(const std::string& path) const;  // an address never answered
//     // Lets the pages, the engine and the site do what they do until cond holds or ms have
//     // passed; whether it holds. WebKit's world waits on the GLib loop; the fake one raises
//     // what the pages do, in order, on a virtual clock.
//     bool Until(const std::function<bool()>& cond, int ms = 10000);
//     void FollowLink(contract::Tab& tab, const std::string& href);  // in the top document
//     void ReloadFrame(contract::Tab& tab, const std::string& path);  // the frame showing path
//     void EndWebProcess(contract::Tab& tab);
//     // What reached the site, in order: "GET /path?query", "POST /path".
//     std::vector<std::string> Requests() const;
//   };
//
// The pages are hobnest-sim's: the fake world knows of each what the cases read.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "browser/member/form_page.h"
#include "browser/presence/status_page.h"
#include "platform/browser_engine.h"
#include "platform/document.h"
#include "tests/contract/recorder.h"
#include "text/sjis.h"

namespace contract {

using platform::BrowserEngine;
using platform::Document;
using text::literals::operator""_sj;
using Access = Document::FrameAccess;

// A browser as a case holds it: its engine, what it reported, and what its world keeps to show
// it (let go first).
struct Tab {
  std::unique_ptr<BrowserEngine> engine;
  Recorder events;
  std::shared_ptr<void> shown;

  explicit Tab(std::unique_ptr<BrowserEngine> e) : engine(std::move(e)) {
    if (engine) engine->SetEvents(&events);
  }
  ~Tab() {
    if (engine) engine->SetEvents(nullptr);
    shown.reset();
  }
  Tab(const Tab&) = delete;
  Tab& operator=(const Tab&) = delete;
};

// The first INPUT of doc whose outer HTML holds needle, or -1.
inline long FindInput(Document& doc, const std::string& needle) {
  for (std::size_t i = 0; i < doc.ElementCount(); ++i)
    if (doc.TagName(i) == "INPUT" && doc.OuterHtml(i).find(needle) != std::string::npos)
      return static_cast<long>(i);
  return -1;
}

// Frame i of doc, or nullptr when it cannot be had.
inline Document* FrameOf(Document* doc, int i) {
  Document* frame = nullptr;
  if (!doc || doc->Frame(i, &frame) != Access::Ok) return nullptr;
  return frame;
}

template <typename World>
class BrowserEngineContract : public ::testing::Test {
 protected:
  std::unique_ptr<Tab> NewTab() { return world.NewTab(); }

  // Navigates and waits for the page's top document to complete.
  bool Open(Tab& tab, const std::string& url) {
    tab.events.completes.clear();
    tab.engine->Navigate(url);
    return world.Until([&] { return tab.events.Completed(url); });
  }

  int Count(const std::string& request) {
    std::vector<std::string> all = world.Requests();
    return static_cast<int>(std::count(all.begin(), all.end(), request));
  }

  // The position of the first request after `from` that is `request`, or -1.
  long Position(const std::string& request, std::size_t from = 0) {
    std::vector<std::string> all = world.Requests();
    for (std::size_t i = from; i < all.size(); ++i)
      if (all[i] == request) return static_cast<long>(i);
    return -1;
  }

  // Makes the handler of tab's new windows hand back a browser created related to it, which
  // it first sends to "about:blank" when blank_first is set (as the program does); the new
  // browser's handler refuses what `refuse` says.
  void HandBackNewWindows(Tab& tab, bool blank_first,
                          std::function<bool(const std::string&)> refuse = nullptr) {
    tab.events.new_window = [this, &tab, blank_first, refuse](const std::string&, bool&) {
      windows.push_back(world.NewTab(tab.engine.get()));
      if (refuse) windows.back()->events.cancel = refuse;
      if (blank_first) windows.back()->engine->Navigate("about:blank");
      return windows.back()->engine.get();
    };
  }

  World world;
  std::vector<std::unique_ptr<Tab>> windows;  // browsers handed back for new windows
};

TYPED_TEST_SUITE_P(BrowserEngineContract);

// The program's navigation is reported before Navigate returns, and not again when the engine
// decides it; a browser asked for a page has a document at once, empty until the page comes.
TYPED_TEST_P(BrowserEngineContract, NavigateReportsAtOnceAndTheBrowserHasADocumentAtOnce) {
  auto tab = this->NewTab();
  EXPECT_EQ(tab->engine->GetDocument(), nullptr) << "never asked for a page";
  EXPECT_EQ(tab->engine->LocationUrl(), "");

  const std::string url = this->world.Url("/generic.jsp");
  tab->engine->Navigate(url);
  EXPECT_EQ(tab->events.navigations, std::vector<std::string>{url});
  EXPECT_EQ(tab->engine->LocationUrl(), url);
  Document* starting = tab->engine->GetDocument();
  ASSERT_NE(starting, nullptr) << "starting up, not a browser that lost its page";
  EXPECT_EQ(starting->ElementCount(), 0u);

  ASSERT_TRUE(this->world.Until([&] { return tab->events.Completed(url); }));
  EXPECT_EQ(tab->events.navigations, std::vector<std::string>{url});
  Document* doc = tab->engine->GetDocument();
  ASSERT_NE(doc, nullptr);
  ASSERT_GT(doc->ElementCount(), 0u);
  EXPECT_EQ(doc->TagName(0), "HTML");
  EXPECT_EQ(this->Count("GET /generic.jsp"), 1);
}

// A preloaded page shows and reports nothing until the program asks for it, and is then one
// navigation, fetched once. When the program asks for another page instead, that one loads and
// the preloaded one is never reported; asked for later, it loads as any page does.
TYPED_TEST_P(BrowserEngineContract, APreloadedPageWaitsForTheProgramToAskForIt) {
  const std::string preloaded = this->world.Url("/generic.jsp");
  const std::string other = this->world.Url("/");
  for (const std::string& asked : {preloaded, other}) {
    SCOPED_TRACE(asked);
    const int fetched = this->Count("GET /generic.jsp");
    auto tab = this->NewTab();
    tab->engine->Preload(preloaded);
    EXPECT_EQ(tab->engine->GetDocument(), nullptr);
    EXPECT_EQ(tab->engine->LocationUrl(), "");
    EXPECT_TRUE(tab->events.navigations.empty());

    ASSERT_TRUE(this->Open(*tab, asked));
    EXPECT_EQ(tab->events.navigations, std::vector<std::string>{asked});
    EXPECT_EQ(tab->events.Completions(preloaded), asked == preloaded ? 1 : 0);
    EXPECT_EQ(this->Count("GET /generic.jsp"), fetched + (asked == preloaded ? 1 : 0));
    if (asked == preloaded) continue;
    ASSERT_TRUE(this->Open(*tab, preloaded));
    EXPECT_EQ(tab->events.navigations, (std::vector<std::string>{other, preloaded}));
    EXPECT_EQ(this->Count("GET /generic.jsp"), fetched + 1);
  }
}

// Cancelling a navigation, the program's or the page's, loads nothing and leaves the browser
// where it is; one that goes ahead is reported once.
TYPED_TEST_P(BrowserEngineContract, ACancelledNavigationLoadsNothing) {
  auto tab = this->NewTab();
  const std::string top = this->world.Url("/");
  const std::string diary = this->world.Url("/diary/diary_list.jsp?homepage=taro");
  const std::string friends = this->world.Url("/buddy/buddy_list.jsp");
  ASSERT_TRUE(this->Open(*tab, top));
  tab->events.cancel = [&](const std::string& url) { return url == diary || url == friends; };

  tab->events.navigations.clear();
  tab->engine->Navigate(diary);
  EXPECT_EQ(tab->events.navigations, std::vector<std::string>{diary});
  EXPECT_EQ(tab->engine->LocationUrl(), top);
  this->world.FollowLink(*tab, "/buddy/buddy_list.jsp");
  ASSERT_TRUE(this->world.Until([&] { return tab->events.Navigated(friends); }));
  // Whatever the refused navigations would have done has happened once a later page is in.
  ASSERT_TRUE(this->Open(*tab, this->world.Url("/generic.jsp")));
  EXPECT_EQ(this->Count("GET /diary/diary_list.jsp?homepage=taro"), 0);
  EXPECT_EQ(this->Count("GET /buddy/buddy_list.jsp"), 0);

  tab->events.cancel = [](const std::string&) { return false; };
  ASSERT_TRUE(this->Open(*tab, top));
  tab->events.navigations.clear();
  this->world.FollowLink(*tab, "/buddy/buddy_list.jsp");
  ASSERT_TRUE(this->world.Until([&] { return tab->events.Completed(friends); }));
  EXPECT_EQ(tab->events.navigations, std::vector<std::string>{friends});
  EXPECT_EQ(tab->engine->LocationUrl(), friends);
  EXPECT_EQ(this->Count("GET /buddy/buddy_list.jsp"), 1);
}

// A page's new window loads in the browser the handler hands back; what the handler asked of
// that browser before (the program sends it to "about:blank") is reported and then replaced.
TYPED_TEST_P(BrowserEngineContract, ANewWindowLoadsInTheBrowserHandedBack) {
  const std::string url = this->world.Url("/generic.jsp");
  for (bool blank_first : {false, true}) {
    SCOPED_TRACE(blank_first ? "sent to about:blank first" : "handed back as it is");
    auto opener = this->NewTab();
    this->HandBackNewWindows(*opener, blank_first);
    const std::size_t before = this->windows.size();
    const int gets = this->Count("GET /generic.jsp");
    ASSERT_TRUE(this->Open(*opener, this->world.Url("/opener.jsp")));  // opens one at its load
    ASSERT_TRUE(this->world.Until([&] { return this->windows.size() > before; }));
    Tab& window = *this->windows.back();
    EXPECT_EQ(opener->events.new_windows, std::vector<std::string>{url});
    ASSERT_TRUE(this->world.Until([&] { return window.events.Completed(url); }));
    EXPECT_EQ(window.engine->LocationUrl(), url);
    std::vector<std::string> reported{url};
    if (blank_first) reported.insert(reported.begin(), "about:blank");
    EXPECT_EQ(window.events.navigations, reported);
    EXPECT_FALSE(opener->events.Completed(url)) << "the window's events are its own";
    EXPECT_EQ(this->Count("GET /generic.jsp"), gets + 1);
  }
}

// A window whose page the new browser's handler refuses (the status tab refuses any page but
// the guestbook's) shows what the program asked of the browser before, as without the window;
// the program waits for that page.
TYPED_TEST_P(BrowserEngineContract, ANewWindowWhosePageIsRefusedShowsWhatWasAskedBefore) {
  const std::string url = this->world.Url("/generic.jsp");
  auto opener = this->NewTab();
  this->HandBackNewWindows(*opener, true, [&](const std::string& u) { return u == url; });
  ASSERT_TRUE(this->Open(*opener, this->world.Url("/opener.jsp")));
  ASSERT_TRUE(this->world.Until([&] { return !this->windows.empty(); }));
  Tab& window = *this->windows.back();
  ASSERT_TRUE(this->world.Until([&] { return window.events.Completed("about:blank"); }));
  EXPECT_EQ(window.events.navigations, (std::vector<std::string>{"about:blank", url}));
  EXPECT_EQ(window.engine->LocationUrl(), "about:blank");
  EXPECT_NE(window.engine->GetDocument(), nullptr);
  EXPECT_EQ(this->Count("GET /generic.jsp"), 0);
}

TYPED_TEST_P(BrowserEngineContract, ANewWindowNotHandedBackOrCancelledOpensNothing) {
  for (bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled" : "not handed back");
    auto tab = this->NewTab();
    tab->events.new_window = [cancel](const std::string&, bool& c) -> BrowserEngine* {
      c = cancel;
      return nullptr;
    };
    ASSERT_TRUE(this->Open(*tab, this->world.Url("/opener.jsp")));
    ASSERT_TRUE(this->world.Until([&] { return !tab->events.new_windows.empty(); }));
    // Whatever the refused window would have loaded is in once the opener's next page is.
    ASSERT_TRUE(this->Open(*tab, this->world.Url("/notitle.jsp")));
    EXPECT_EQ(this->Count("GET /generic.jsp"), 0);
  }
}

// A page's title is reported; a page without one is named by its address. Progress is
// (percent, 100) while a page loads and (-1, 100) when it is done.
TYPED_TEST_P(BrowserEngineContract, TitlesAndProgress) {
  auto tab = this->NewTab();
  struct Case {
    std::string url, title;
  } cases[] = {
      {this->world.Url("/generic.jsp"), "::: Hobnest :::"},
      {this->world.Url("/notitle.jsp"), this->world.Url("/notitle.jsp")},
      {"about:blank", "about:blank"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    tab->events.titles.clear();
    tab->events.progress.clear();
    ASSERT_TRUE(this->Open(*tab, c.url));
    EXPECT_TRUE(this->world.Until([&] {
      return !tab->events.titles.empty() && tab->events.titles.back() == c.title;
    })) << (tab->events.titles.empty() ? "no title" : tab->events.titles.back());
    ASSERT_TRUE(this->world.Until(
        [&] { return !tab->events.progress.empty() && tab->events.progress.back().first == -1; }));
    for (auto [p, max] : tab->events.progress) {
      EXPECT_EQ(max, 100);
      EXPECT_TRUE(p == -1 || (p >= 0 && p <= 100)) << p;
    }
  }
}

// A member's homepage: a top frame over the chat room, whose log and input are frames of
// their own. Every frame's navigation is reported, and every frame's document completes, each
// before the frame that holds it, the top document last.
TYPED_TEST_P(BrowserEngineContract, DocumentCompleteFiresForEveryFrameBeforeItsParent) {
  auto tab = this->NewTab();
  const std::string home = this->world.Url("/@taro");
  const std::string top = this->world.Url("/hp/top.jsp?id=taro");
  const std::string room = this->world.Url("/chat/room.jsp?id=taro");
  const std::string log = this->world.Url("/chat/log.jsp?id=taro");
  const std::string input = this->world.Url("/chat/input.jsp?id=taro");
  ASSERT_TRUE(this->Open(*tab, home));

  const std::vector<std::string>& c = tab->events.completes;
  auto pos = [&](const std::string& url) {
    return static_cast<long>(std::find(c.begin(), c.end(), url) - c.begin());
  };
  for (const std::string& url : {top, room, log, input}) {
    EXPECT_TRUE(tab->events.Navigated(url)) << url;
    EXPECT_EQ(tab->events.Completions(url), 1) << url;
  }
  EXPECT_LT(pos(log), pos(room));
  EXPECT_LT(pos(input), pos(room));
  EXPECT_LT(pos(room), pos(home));
  EXPECT_LT(pos(top), pos(home));
  EXPECT_EQ(c.back(), home);
  EXPECT_EQ(tab->events.navigations.front(), home);

  // A frame that loads again completes again, and only it.
  tab->events.completes.clear();
  this->world.ReloadFrame(*tab, "/chat/log.jsp?id=taro");
  ASSERT_TRUE(this->world.Until([&] { return tab->events.Completed(log); }));
  EXPECT_FALSE(this->world.Until([&] { return tab->events.completes.size() > 1; }, 500));
}

// What the program reads of a completed document: its frames, each frame's document, all
// elements in document order with upper-case tag names, the outer HTML of INPUT, A and SCRIPT.
TYPED_TEST_P(BrowserEngineContract, TheDocumentHoldsItsFramesAndElements) {
  auto tab = this->NewTab();
  const std::string home = this->world.Url("/@taro");
  struct Seen {
    int frames = -1, room_frames = -1, top_frames_tags = 0;
    std::vector<std::string> links;
    std::string chat_input, first_tag, first_outer;
    bool upper = true;
  } seen;
  tab->events.on_complete = [&](const std::string& url) {
    if (url != home) return;
    Document* doc = tab->engine->GetDocument();
    ASSERT_NE(doc, nullptr);
    seen.frames = doc->FrameCount();
    for (std::size_t i = 0; i < doc->ElementCount(); ++i)
      seen.top_frames_tags += doc->TagName(i) == "FRAME";
    Document* top = FrameOf(doc, 0);
    Document* room = FrameOf(doc, 1);
    Document* input = FrameOf(room, 1);
    if (top) {
      seen.first_tag = top->TagName(0);
      seen.first_outer = top->OuterHtml(0);
      for (std::size_t i = 0; i < top->ElementCount(); ++i) {
        std::string tag = top->TagName(i);
        for (char ch : tag) seen.upper = seen.upper && !(ch >= 'a' && ch <= 'z');
        std::string outer = top->OuterHtml(i);
        std::size_t at = outer.find("open_myhp('");
        if (tag == "A" && at != std::string::npos)
          seen.links.push_back(outer.substr(at + 11, outer.find('\'', at + 11) - at - 11));
      }
    }
    if (room) seen.room_frames = room->FrameCount();
    if (input) {
      long i = FindInput(*input, "chatctrl");
      if (i >= 0) seen.chat_input = input->OuterHtml(static_cast<std::size_t>(i));
    }
  };
  ASSERT_TRUE(this->Open(*tab, home));
  EXPECT_EQ(seen.frames, 2);
  EXPECT_EQ(seen.top_frames_tags, 2);
  EXPECT_EQ(seen.room_frames, 2);
  EXPECT_EQ(seen.links, (std::vector<std::string>{"hanako", "jiro"}));
  EXPECT_TRUE(seen.upper);
  EXPECT_EQ(seen.first_tag, "HTML");
  EXPECT_EQ(seen.first_outer, "") << "only INPUT, A and SCRIPT are read whole";
  EXPECT_NE(seen.chat_input.find("name=\"chatctrl\""), std::string::npos) << seen.chat_input;
}

// A rewrite lands on exactly the element read: the copy says what was written, and the page
// holds the new markup, as the next snapshot shows.
TYPED_TEST_P(BrowserEngineContract, ARewrittenElementChangesThePageAndTheCopy) {
  auto tab = this->NewTab();
  const std::string home = this->world.Url("/@taro");
  const std::string log = this->world.Url("/chat/log.jsp?id=taro");
  const std::string button = "<INPUT TYPE='SUBMIT' NAME='XXXX' VALUE='発言' ALT=''>"_sj;
  std::string written, copy;
  std::vector<std::string> after;  // the input frame's INPUTs in the next snapshot
  tab->events.on_complete = [&](const std::string& url) {
    Document* input = FrameOf(FrameOf(tab->engine->GetDocument(), 1), 1);
    if (!input) return;
    if (url == home) {
      long i = FindInput(*input, "chatctrl");
      if (i < 0) return;
      auto at = static_cast<std::size_t>(i);
      written = input->OuterHtml(at) + button;
      input->SetOuterHtml(at, written);
      copy = input->OuterHtml(at);
    } else if (url == log) {
      for (std::size_t i = 0; i < input->ElementCount(); ++i)
        if (input->TagName(i) == "INPUT") after.push_back(input->OuterHtml(i));
    }
  };
  ASSERT_TRUE(this->Open(*tab, home));
  ASSERT_FALSE(written.empty());
  EXPECT_EQ(copy, written);

  tab->events.completes.clear();
  after.clear();
  this->world.ReloadFrame(*tab, "/chat/log.jsp?id=taro");
  ASSERT_TRUE(this->world.Until([&] { return tab->events.Completed(log); }));
  ASSERT_EQ(after.size(), 3u);  // the room's hidden input, the text field, the button
  EXPECT_NE(after[1].find("chatctrl"), std::string::npos) << after[1];
  EXPECT_NE(after[2].find("XXXX"), std::string::npos) << after[2];
  EXPECT_EQ(after[1].find("XXXX"), std::string::npos) << "the button is an element of its own";
}

// A written page is no navigation and no completed document; its form's submission is one,
// and the site's answer completes. One written page gives one post, whatever refreshes come
// meanwhile or after. The handler sees each write exactly once, by its submission.
TYPED_TEST_P(BrowserEngineContract, AWrittenPageIsSubmittedOnceAndOnlyItsSubmissionIsReported) {
  const std::string action = this->world.Url("/member/login/login_login_e.jsp");
  const std::string guestbook = this->world.Url("/logs/logs_insert_e.jsp");
  struct Round {
    const char* name;
    bool page_first;  // the browser showed a page before (its web process runs)
  } rounds[] = {{"a browser starting up", false},
                {"a browser with a page", true},
                {"a browser starting up, after the first page", false}};
  int logins = 0, posts = 0;
  for (const Round& round : rounds) {
    SCOPED_TRACE(round.name);
    auto tab = this->NewTab();
    if (round.page_first) {
      ASSERT_TRUE(this->Open(*tab, this->world.Url("/generic.jsp")));
    }
    tab->events.navigations.clear();
    tab->events.completes.clear();

    // The fresh-page write, as the login makes it: a blank page, the page, then a refresh.
    tab->engine->Navigate("about:blank");
    tab->engine->WritePage(mirabo::LoginPage(action, "taro", "taro-pass"), action,
                           platform::WrittenPage::Login);
    tab->engine->Refresh();
    ASSERT_TRUE(this->world.Until([&] { return tab->events.Completed(action); }));
    tab->engine->Refresh();  // the answer is a POST result: reloading it would post again
    ++logins;
    EXPECT_FALSE(this->world.Until(
        [&] { return this->Count("POST /member/login/login_login_e.jsp") > logins; }, 1000));
    EXPECT_EQ(tab->events.navigations, (std::vector<std::string>{"about:blank", action}));
    EXPECT_EQ(tab->events.Completions(action), 1);
    EXPECT_EQ(tab->engine->LocationUrl(), action);
    EXPECT_EQ(this->Count("POST /member/login/login_login_e.jsp"), logins);

    // The in-place write, as the status writer makes it: a refresh, then the page over the
    // answer to the last one.
    tab->events.navigations.clear();
    tab->events.completes.clear();
    tab->engine->Refresh();
    tab->engine->WritePage(mirabo::StatusPage(guestbook, "taro", "在籍中"_sj, ""), guestbook,
                           platform::WrittenPage::Post);
    ASSERT_TRUE(this->world.Until([&] { return tab->events.Completed(guestbook); }));
    tab->engine->Refresh();
    ++posts;
    EXPECT_FALSE(this->world.Until(
        [&] { return this->Count("POST /logs/logs_insert_e.jsp") > posts; }, 1000));
    EXPECT_EQ(tab->events.navigations, std::vector<std::string>{guestbook});
    EXPECT_EQ(tab->events.Completions(guestbook), 1);
    EXPECT_EQ(this->Count("POST /logs/logs_insert_e.jsp"), posts);
  }
  // The written pages were never fetched: only their forms were sent.
  EXPECT_EQ(this->Count("GET /member/login/login_login_e.jsp"), 0);
  EXPECT_EQ(this->Count("GET /logs/logs_insert_e.jsp"), 0);
}

// While the login's form is on its way, the other browsers' pages wait for the site's answer,
// which sets the session they are to come with (at most 3 s when no answer comes). Any other
// post holds nothing: the member's own browsing goes on.
TYPED_TEST_P(BrowserEngineContract, OnlyTheLoginsSubmissionHoldsTheOtherBrowsers) {
  auto other = this->NewTab();
  auto refreshed = this->NewTab();
  auto writer = this->NewTab();
  ASSERT_TRUE(this->Open(*other, this->world.Url("/generic.jsp")));
  ASSERT_TRUE(this->Open(*refreshed, this->world.Url("/notitle.jsp")));
  ASSERT_TRUE(this->Open(*writer, this->world.Url("/generic.jsp")));

  // A status post to a site that does not answer.
  const std::string silent_post = this->world.SilentUrl("/logs/logs_insert_e.jsp");
  writer->engine->Refresh();
  writer->engine->WritePage(mirabo::StatusPage(silent_post, "taro", "在籍中"_sj, ""), silent_post,
                            platform::WrittenPage::Post);
  const std::string next = this->world.Url("/generic.jsp?during-a-post");
  other->engine->Navigate(next);
  EXPECT_TRUE(this->world.Until([&] { return other->events.Completed(next); }, 2000))
      << "held as if it were the login";

  // The login, answered: what the others asked meanwhile reaches the site after it.
  const std::string action = this->world.Url("/member/login/login_login_e.jsp");
  const std::size_t from = this->world.Requests().size();
  writer->engine->Navigate("about:blank");
  writer->engine->WritePage(mirabo::LoginPage(action, "taro", "taro-pass"), action,
                            platform::WrittenPage::Login);
  const std::string after = this->world.Url("/generic.jsp?after-the-login");
  other->events.completes.clear();
  refreshed->events.completes.clear();
  other->engine->Navigate(after);
  refreshed->engine->Refresh();
  ASSERT_TRUE(this->world.Until([&] {
    return other->events.Completed(after) &&
           refreshed->events.Completed(this->world.Url("/notitle.jsp"));
  }));
  const long login = this->Position("POST /member/login/login_login_e.jsp", from);
  ASSERT_GE(login, 0);
  EXPECT_GT(this->Position("GET /generic.jsp?after-the-login", from), login);
  EXPECT_GT(this->Position("GET /notitle.jsp", from), login);

  // The login, unanswered: the others wait, but not for ever.
  const std::string silent_login = this->world.SilentUrl("/member/login/login_login_e.jsp");
  writer->engine->Navigate("about:blank");
  writer->engine->WritePage(mirabo::LoginPage(silent_login, "taro", "taro-pass"), silent_login,
                            platform::WrittenPage::Login);
  const std::string held = this->world.Url("/generic.jsp?during-the-login");
  other->engine->Navigate(held);
  EXPECT_FALSE(this->world.Until([&] { return other->events.Completed(held); }, 1000));
  EXPECT_TRUE(this->world.Until([&] { return other->events.Completed(held); }, 5000));
}

// Back and forward move through the browser's history only where there is some; the engine
// reports them when it decides them, after the call that asked. A refresh reloads the page and
// is not reported, as the original control raised nothing for one.
TYPED_TEST_P(BrowserEngineContract, BackForwardAndRefresh) {
  auto tab = this->NewTab();
  const std::string first = this->world.Url("/generic.jsp");
  const std::string second = this->world.Url("/notitle.jsp");
  ASSERT_TRUE(this->Open(*tab, first));
  tab->events.navigations.clear();
  tab->engine->GoBack();
  tab->engine->GoForward();
  ASSERT_TRUE(this->Open(*tab, second));
  EXPECT_EQ(tab->events.navigations, std::vector<std::string>{second}) << "no history to move in";

  tab->events.navigations.clear();
  tab->events.completes.clear();
  tab->engine->GoBack();
  EXPECT_TRUE(tab->events.navigations.empty()) << "reported when decided, not inside GoBack";
  EXPECT_EQ(tab->engine->LocationUrl(), first);
  ASSERT_TRUE(this->world.Until([&] { return tab->events.Completed(first); }));
  tab->engine->GoForward();
  ASSERT_TRUE(this->world.Until([&] { return tab->events.Completed(second); }));
  EXPECT_EQ(tab->events.navigations, (std::vector<std::string>{first, second}));
  EXPECT_EQ(tab->engine->LocationUrl(), second);

  const int gets = this->Count("GET /notitle.jsp");
  tab->events.navigations.clear();
  tab->events.completes.clear();
  tab->engine->Refresh();
  ASSERT_TRUE(this->world.Until([&] { return tab->events.Completed(second); }));
  EXPECT_TRUE(tab->events.navigations.empty());
  EXPECT_EQ(this->Count("GET /notitle.jsp"), gets + 1);
}

// A page may close its own window: the browser has no document from then on.
TYPED_TEST_P(BrowserEngineContract, APageThatClosesItsWindowLeavesNoDocument) {
  auto tab = this->NewTab();
  ASSERT_TRUE(this->Open(*tab, this->world.Url("/generic.jsp")));
  ASSERT_TRUE(this->Open(*tab, this->world.Url("/selfclose.jsp?auto=1")));
  ASSERT_TRUE(this->world.Until([&] { return tab->engine->GetDocument() == nullptr; }));
  EXPECT_EQ(tab->events.lost, 1) << "the page watcher is told once";
  // It stays so: the program takes such a browser away.
  tab->engine->Navigate(this->world.Url("/notitle.jsp"));
  EXPECT_FALSE(this->world.Until([&] { return tab->engine->GetDocument() != nullptr; }, 1000));
}

// A browser whose web process ends has no document until its next page comes; a load it was
// waiting for then completes without a document, as a failed load does.
TYPED_TEST_P(BrowserEngineContract, AnEndedWebProcessLeavesNoDocumentUntilTheNextPage) {
  auto tab = this->NewTab();
  ASSERT_TRUE(this->Open(*tab, this->world.Url("/generic.jsp")));
  ASSERT_NE(tab->engine->GetDocument(), nullptr);
  tab->events.completes.clear();
  ASSERT_EQ(tab->events.lost, 0);
  this->world.EndWebProcess(*tab);
  ASSERT_TRUE(this->world.Until([&] { return tab->engine->GetDocument() == nullptr; }));
  EXPECT_EQ(tab->events.lost, 1);
  EXPECT_TRUE(tab->events.completes.empty()) << "nothing was on its way";
  ASSERT_TRUE(this->Open(*tab, this->world.Url("/notitle.jsp")));
  EXPECT_NE(tab->engine->GetDocument(), nullptr);

  const std::string never = this->world.SilentUrl("/never.html");
  bool had_document = true;
  tab->events.on_complete = [&](const std::string& url) {
    if (url == never) had_document = tab->engine->GetDocument() != nullptr;
  };
  tab->engine->Navigate(never);
  this->world.EndWebProcess(*tab);
  ASSERT_TRUE(this->world.Until([&] { return tab->events.Completed(never); }));
  EXPECT_EQ(tab->events.lost, 2);
  EXPECT_FALSE(had_document);
  EXPECT_EQ(tab->events.Completions(never), 1);
}

REGISTER_TYPED_TEST_SUITE_P(BrowserEngineContract,
                            NavigateReportsAtOnceAndTheBrowserHasADocumentAtOnce,
                            ACancelledNavigationLoadsNothing, ANewWindowLoadsInTheBrowserHandedBack,
                            ANewWindowWhosePageIsRefusedShowsWhatWasAskedBefore,
                            ANewWindowNotHandedBackOrCancelledOpensNothing, TitlesAndProgress,
                            DocumentCompleteFiresForEveryFrameBeforeItsParent,
                            TheDocumentHoldsItsFramesAndElements,
                            ARewrittenElementChangesThePageAndTheCopy,
                            AWrittenPageIsSubmittedOnceAndOnlyItsSubmissionIsReported,
                            OnlyTheLoginsSubmissionHoldsTheOtherBrowsers, BackForwardAndRefresh,
                            APageThatClosesItsWindowLeavesNoDocument,
                            AnEndedWebProcessLeavesNoDocumentUntilTheNextPage,
                            APreloadedPageWaitsForTheProgramToAskForIt);

}  // namespace contract
