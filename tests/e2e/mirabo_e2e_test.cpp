// Mirabo itself on the real backend (GTK and WebKitGTK under Xvfb) against hobnest-sim: the
// first start and the home tab, new windows into tabs, pages that close their window or lose
// their web process, the chat button, the login as it reaches the site, and the login
// requests and refusals the navigation rules handle.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <sys/stat.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "browser/OnlStatForm.h"
#include "browser/PowerOffForm.h"
#include "tests/e2e/focus_order.h"
#include "tests/e2e/mirabo_harness.h"
#include "tests/e2e/xtest_pointer.h"

namespace mirabo::e2e {
namespace {

TEST_F(MiraboE2eTest, FirstStartAsksForTheIdThenTheHomeTabLoadsTheHomepage) {
  // No your.id: the ID box comes up; the member types the ID and presses OK.
  Launch([&](GtkWidget* dialog, GtkWidget* entry) {
    ASSERT_NE(entry, nullptr);
    // While the box is open the page watcher ticks; nothing that needs the ID asks the site
    // for anything (no homepage of an empty ID behind the box).
    EXPECT_FALSE(PumpUntil([&] { return CountRequests(sim, "/@") > 0; }, 500));
    EXPECT_EQ(Location(TMain::kHomeSlot), "");
    gtk_widget_grab_focus(entry);
    TypeKeys(dialog, "taro");
    BoxAnswerer::Press(dialog, GTK_RESPONSE_OK);
  });
  ASSERT_TRUE(PumpUntil([&] { return ShowsHomepage(TMain::kHomeSlot, "taro"); }))
      << Location(TMain::kHomeSlot);

  ASSERT_EQ(answerer->seen.size(), 1u);
  const SeenBox& box = answerer->seen[0];
  EXPECT_TRUE(box.input);
  EXPECT_EQ(box.title, "ホブネストＩＤの入力");
  EXPECT_NE(std::find(box.labels.begin(), box.labels.end(), "ＩＤ"), box.labels.end());

  // your.id holds the typed ID and no password, for its owner only.
  EXPECT_EQ(text::ReadHead("your.id", 1024), std::optional<std::string>("taro\r\n0\r\n"));
  struct stat st {};
  ASSERT_EQ(stat("your.id", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(Login().UserID->text(), "taro");

  // The homepage and every frame of it came from the site.
  for (const char* path :
       {"/@taro", "/hp/top.jsp", "/chat/room.jsp", "/chat/log.jsp", "/chat/input.jsp"})
    EXPECT_GE(CountRequests(sim, path), 1) << path;
  EXPECT_EQ(Location(TMain::kSiteSlot), "about:blank");
}

TEST_F(MiraboE2eTest, WithASavedIdTheHomeTabOpensAtTheHomepageWithoutAsking) {
  Start("taro");
  EXPECT_TRUE(answerer->seen.empty());
  EXPECT_EQ(Login().UserID->text(), "taro");
  EXPECT_EQ(Location(TMain::kHomeSlot), Url("/@taro"));
  for (const char* path :
       {"/@taro", "/hp/top.jsp", "/chat/room.jsp", "/chat/log.jsp", "/chat/input.jsp"})
    EXPECT_GE(CountRequests(sim, path), 1) << path;
  EXPECT_GE(CountRequests(sim, "/hp/top.jsp", "id=taro"), 1);
  // The home tab is the one in front, in the model and on the screen; the site tab is blank.
  EXPECT_EQ(Main().ScreenTab->active_page(), Main().TabSheetMyHome);
  EXPECT_TRUE(NotebookShows(*Main().TabSheetMyHome));
  EXPECT_EQ(TabLabel(*Main().TabSheetHobnest), "ホブネスト");
  EXPECT_EQ(TabLabel(*Main().TabSheetMyHome), "マイホーム");
  EXPECT_EQ(Location(TMain::kSiteSlot), "about:blank");
  EXPECT_EQ(UsedSlots(), 2);
  // The window is on the screen with its caption, which the start-up's version check gave.
  GtkWidget* window = W(Main());
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(gtk_widget_get_mapped(window));
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window)), "Mirabo Version 3.55");
  EXPECT_TRUE(shell.opened.empty());
}

// --- new windows -----------------------------------------------------------------------

// Each link of the page list opens a window (target=_blank); from the site tab each becomes a
// tab of its own at the end of the tab set, in front, named by the captions table or by the
// page watcher from its address.
TEST_F(MiraboE2eTest, BlankTargetLinksOfTheSiteTabOpenNewTabs) {
  Start("taro");
  Slot(TMain::kSiteSlot)->Navigate(Url("/links.jsp"));
  ASSERT_TRUE(PumpUntil([&] { return Shows(TMain::kSiteSlot, "/links.jsp"); }));
  // Following a link of the site tab brought it to the front.
  EXPECT_EQ(Main().ScreenTab->active_page(), Main().TabSheetHobnest);

  struct Case {
    const char* path;
    const char* caption;  // UTF-8; empty: the tab stays unnamed
  };
  const Case cases[] = {
      {"/buddy/buddy_list.jsp", "*フレンド*"},  // the site's generic title; named by address
      {"/ch/lobby.jsp", "*チャット*"},          // untitled: named by its address as title
      {"/pop/ad.jsp", "*広告*"},
      {"/msg/inbox.jsp", "*メッセージ*"},
      {"/links.jsp", "ページ一覧"},  // a title of its own
      {"/@hanako", "花子のホームページ"},
      {"/generic.jsp", ""},  // the generic title and an address that says nothing
      {"/notitle.jsp", ""},  // untitled: its address is no caption
  };
  // The first window opens while the site tab is in front; the others while the tab opened
  // last is (their browsers are sent to "about:blank" first, which the window's page wins).
  std::vector<ui::TabSheet*> sheets;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const int slot = UsedSlots();
    const int before = CountRequests(sim, c.path);
    std::string click = "(function () { var a = document.querySelector('a[href=\"" +
                        std::string(c.path) + "\"]'); a.click(); return a.target; })()";
    ASSERT_EQ(EvalIn(TMain::kSiteSlot, click), "_blank");
    ASSERT_TRUE(PumpUntil([&] { return Shows(slot, c.path); })) << Location(slot);
    EXPECT_EQ(UsedSlots(), slot + 1);
    EXPECT_EQ(Main().ScreenTab->PageCount(), slot + 1);
    EXPECT_EQ(CountRequests(sim, c.path), before + 1);
    auto* sheet = dynamic_cast<ui::TabSheet*>(Slot(slot)->parent());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(Main().ScreenTab->IndexOf(sheet), slot);
    // The new tab came to the front (the tab lock is off), on the screen too.
    EXPECT_EQ(Main().ScreenTab->active_page(), sheet);
    EXPECT_TRUE(PumpUntil([&] { return NotebookShows(*sheet); }));
    EXPECT_TRUE(PumpUntil([&] { return U(sheet->caption()) == c.caption; })) << U(sheet->caption());
    sheets.push_back(sheet);
    // The site tab stays where it was.
    EXPECT_EQ(Location(TMain::kSiteSlot), Url("/links.jsp"));
  }
  // Later titles and ticks changed no caption; the notebook shows each one.
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    EXPECT_EQ(U(sheets[i]->caption()), cases[i].caption) << cases[i].path;
    EXPECT_EQ(TabLabel(*sheets[i]), cases[i].caption) << cases[i].path;
  }
  EXPECT_TRUE(shell.opened.empty());
  EXPECT_TRUE(answerer->seen.empty());
}

// The homepage's top frame opens other members' homepages by script, and its diary link holds
// "homepage=" and the member's ID: one tab per member's pages.
TEST_F(MiraboE2eTest, WindowsOpenedFromTheHomepageFramesBecomeTabsOnePerMember) {
  Start("taro");
  ASSERT_EQ(EvalIn(TMain::kHomeSlot, "frames[0].open_myhp('hanako'); 'ok'"), "ok");
  ASSERT_TRUE(PumpUntil([&] { return ShowsHomepage(2, "hanako"); })) << Location(2);
  ui::TabSheet* hanako = Main().ScreenTab->Page(2);
  EXPECT_TRUE(PumpUntil([&] { return U(hanako->caption()) == "花子のホームページ"; }))
      << U(hanako->caption());
  EXPECT_EQ(Main().ScreenTab->active_page(), hanako);

  // Hanako's diary, opened twice from her homepage: the second tab replaces the first.
  const std::string diary = "/diary/diary_list.jsp?homepage=hanako&cpg=1";
  const char* open_diary =
      "(function () { var a = frames[0].document.querySelector('a[href*=\"homepage=\"]');"
      " a.click(); return a.target; })()";
  ASSERT_EQ(EvalIn(2, open_diary), "_blank");
  ASSERT_TRUE(PumpUntil([&] { return UsedSlots() == 4 && Shows(3, diary); })) << Location(3);
  platform::WebBrowser* first_diary = Slot(3);
  EXPECT_EQ(U(Main().ScreenTab->Page(3)->caption()), "hanako");
  ASSERT_EQ(EvalIn(2, open_diary), "_blank");
  ASSERT_TRUE(PumpUntil([&] { return UsedSlots() == 4 && Slot(3) != first_diary; }));
  ASSERT_TRUE(PumpUntil([&] { return Shows(3, diary); })) << Location(3);
  EXPECT_EQ(Main().ScreenTab->PageCount(), 4);
  EXPECT_EQ(U(Main().ScreenTab->Page(3)->caption()), "hanako");
  EXPECT_EQ(Slot(2)->parent(), hanako);
  EXPECT_EQ(CountRequests(sim, "/diary/diary_list.jsp"), 2);

  // The member's own diary closes nothing and is named by the ID too.
  ASSERT_EQ(EvalIn(TMain::kHomeSlot,
                   "(function () { var a = frames[0].document.querySelector("
                   "'a[href*=\"homepage=\"]'); a.click(); return a.target; })()"),
            "_blank");
  ASSERT_TRUE(PumpUntil([&] {
    return UsedSlots() == 5 && Shows(4, "/diary/diary_list.jsp?homepage=taro&cpg=1");
  })) << Location(4);
  EXPECT_EQ(U(Main().ScreenTab->Page(4)->caption()), "taro");
  EXPECT_EQ(U(Main().ScreenTab->Page(3)->caption()), "hanako");
  EXPECT_TRUE(shell.opened.empty());
}

// A page of a tab opened by the program (here: the new-tab command's) opens a window: the
// window's page replaces the tab's browser in place; the old browser is retired and destroyed
// shortly after.
TEST_F(MiraboE2eTest, ANewWindowFromAProgramTabReplacesItsBrowserInPlace) {
  Start("taro");
  const int slot = Main().OpenTab(Url("/opener.jsp"), false, "DoNewTabExecute");
  ASSERT_EQ(slot, 2);
  platform::WebBrowser* opener = Slot(slot);
  ui::Control* sheet = opener->parent();
  GoneWatch opener_view(ViewOf(*opener));
  const int pages = Main().ScreenTab->PageCount();

  // The opener's load script opens the window.
  bool retired_when_replaced = false;
  ASSERT_TRUE(PumpUntil([&] {
    if (Slot(slot) == opener) return false;
    retired_when_replaced = Main().tab_set().retired() == opener;
    return true;
  }));
  const auto replaced = std::chrono::steady_clock::now();
  EXPECT_TRUE(retired_when_replaced);
  platform::WebBrowser* window = Slot(slot);
  EXPECT_EQ(window->parent(), sheet);

  // The retired browser goes within about a second: out of the model and its view destroyed.
  ASSERT_TRUE(PumpUntil(
      [&] {
        if (Main().tab_set().retired()) return false;
        for (const auto& child : sheet->children())
          if (child.get() == opener) return false;
        return opener_view.gone();
      },
      1500));
  const auto gone_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now() - replaced)
                           .count();
  EXPECT_LT(gone_ms, 1500);

  ASSERT_TRUE(PumpUntil([&] { return Shows(slot, "/generic.jsp"); })) << Location(slot);
  EXPECT_EQ(Slot(slot), window);
  EXPECT_EQ(Main().ScreenTab->PageCount(), pages);
  EXPECT_EQ(UsedSlots(), 3);
  EXPECT_EQ(CountRequests(sim, "/opener.jsp"), 1);
  EXPECT_EQ(CountRequests(sim, "/generic.jsp"), 1);
  // The tab's sheet shows the window's page on the screen.
  GtkWidget* view = GTK_WIDGET(ViewOf(*window));
  EXPECT_TRUE(gtk_widget_is_ancestor(view, W(*sheet)));
  EXPECT_TRUE(shell.opened.empty());
}

// --- tab commands -------------------------------------------------------------------------

// The shortcuts reach the main window's actions through GTK, the buttons their handlers: a new
// tab at the member's homepage, back and forward, the tab lock, closing the tab.
TEST_F(MiraboE2eTest, TabCommandsFromTheKeyboardAndTheButtons) {
  Start("taro");
  GtkWidget* window = W(Main());
  const guint ctrl_alt = GDK_CONTROL_MASK | GDK_MOD1_MASK;
  SendKey(window, GDK_KEY_n, ctrl_alt);
  ASSERT_EQ(UsedSlots(), 3);
  ASSERT_TRUE(PumpUntil([&] { return ShowsHomepage(2, "taro"); })) << Location(2);
  ui::TabSheet* sheet = Main().ScreenTab->Page(2);
  EXPECT_EQ(Main().ScreenTab->active_page(), sheet);
  EXPECT_TRUE(PumpUntil([&] { return U(sheet->caption()) == "太郎のホームページ"; }))
      << U(sheet->caption());
  // A program tab in front can be closed.
  EXPECT_TRUE(PumpUntil([&] { return gtk_widget_get_sensitive(W(*Main().PageClose)); }));

  Slot(2)->Navigate(Url("/generic.jsp"));
  ASSERT_TRUE(PumpUntil([&] { return Shows(2, "/generic.jsp"); })) << Location(2);
  gtk_button_clicked(GTK_BUTTON(W(*Main().NaviBack)));
  EXPECT_TRUE(PumpUntil([&] { return ShowsHomepage(2, "taro"); })) << Location(2);
  gtk_button_clicked(GTK_BUTTON(W(*Main().NaviNext)));
  EXPECT_TRUE(PumpUntil([&] { return Shows(2, "/generic.jsp"); })) << Location(2);

  SendKey(window, GDK_KEY_l, ctrl_alt);
  EXPECT_TRUE(Main().cbTabLock->checked());
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(W(*Main().cbTabLock))));
  SendKey(window, GDK_KEY_l, ctrl_alt);
  EXPECT_FALSE(Main().cbTabLock->checked());

  // Ctrl+Alt+D closes the tab in front; its neighbour comes to the front; the view goes.
  GoneWatch view(ViewOf(*Slot(2)));
  SendKey(window, GDK_KEY_d, ctrl_alt);
  EXPECT_EQ(UsedSlots(), 2);
  EXPECT_EQ(Main().ScreenTab->PageCount(), 2);
  EXPECT_EQ(Main().ScreenTab->active_page(), Main().TabSheetMyHome);
  EXPECT_TRUE(PumpUntil([&] { return view.gone(); }, 3000));
  EXPECT_TRUE(PumpUntil([&] { return NotebookShows(*Main().TabSheetMyHome); }));
  EXPECT_FALSE(gtk_widget_get_sensitive(W(*Main().PageClose)));
  // The fixed tabs cannot be closed.
  SendKey(window, GDK_KEY_d, ctrl_alt);
  EXPECT_EQ(Main().ScreenTab->PageCount(), 2);
  EXPECT_TRUE(answerer->seen.empty());
}

// --- tabs that lose their page ------------------------------------------------------------

enum class Loss {
  ClosesItself,   // the page closes its own window as it loads
  Killed,         // its web process is killed (SIGKILL) after the page has completed
  KilledLoading,  // the same while the tab's next page is still on its way
};

struct LostPageCase {
  const char* name;
  int slot;  // 0: the site tab, 1: the home tab, 2: a program tab
  Loss loss;
};

class LostPageTest : public MiraboE2eTest, public ::testing::WithParamInterface<LostPageCase> {};

// A program tab that lost its page is taken away; the fixed tabs get a fresh browser: the site
// tab comes back blank, the home tab at the member's homepage. Meanwhile another tab is on its
// way to a page, which it still reaches, and the other tabs keep their pages.
TEST_P(LostPageTest, TheTabGoesOrComesBackFresh) {
  const LostPageCase& c = GetParam();
  Start("taro");
  const int homepages = CountRequests(sim, "/@taro");
  // The tab's page: the home tab keeps its homepage; the others get one of the site's.
  const std::string page = c.loss == Loss::ClosesItself ? "/selfclose.jsp?auto=1" : "/generic.jsp";
  if (c.slot == 2)
    ASSERT_EQ(Main().OpenTab(Url(page), false, "DoNewTabExecute"), 2);
  else if (c.slot == TMain::kSiteSlot || c.loss == Loss::ClosesItself)
    Slot(c.slot)->Navigate(Url(page));
  platform::WebBrowser* browser = Slot(c.slot);
  ui::Control* sheet = browser->parent();
  GoneWatch view(ViewOf(*browser));

  pid_t process = 0;
  SilentServer never;
  ASSERT_GT(never.port(), 0);
  if (c.loss != Loss::ClosesItself) {
    // The program has had the completed document (its busy mark is down).
    ASSERT_TRUE(PumpUntil([&] {
      return (c.slot == TMain::kHomeSlot ? ShowsHomepage(c.slot, "taro") : Shows(c.slot, page)) &&
             browser->tag() == 0;
    })) << Location(c.slot);
    process = WebProcessOf(c.slot);
    ASSERT_GT(process, 0) << "the tab's web process not told apart";
    if (c.loss == Loss::KilledLoading) {
      // Another page on the same host (a port is no other site): the same web process loads it.
      browser->Navigate(never.Url("/slow.jsp"));
      ASSERT_TRUE(PumpUntil([&] { return never.Connected(); }));
    }
  }
  // What the other tabs show.
  std::map<int, std::string> kept;
  for (int i = 0; i < UsedSlots(); ++i)
    if (i != c.slot) kept[i] = Location(i);
  std::map<int, platform::WebBrowser*> others;
  for (const auto& [i, at] : kept) others[i] = Slot(i);

  // Another tab is on its way to a page meanwhile.
  SilentServer elsewhere;
  const int loading_slot = Main().OpenTab(elsewhere.Url("/loading.jsp"), false, "DoNewTabExecute");
  ASSERT_EQ(loading_slot, c.slot == 2 ? 3 : 2);
  platform::WebBrowser* loading = Slot(loading_slot);
  ASSERT_TRUE(PumpUntil([&] { return elsewhere.Connected(); }));
  if (process) {
    ASSERT_EQ(kill(process, SIGKILL), 0);
  }
  ASSERT_TRUE(PumpUntil([&] { return Slot(c.slot) != browser; })) << Location(c.slot);
  // The loading tab keeps its browser, still on its way to its page.
  EXPECT_EQ(Slot(UsedSlots() - 1), loading);
  EXPECT_EQ(loading->tag(), 1);
  EXPECT_EQ(Location(UsedSlots() - 1), elsewhere.Url("/loading.jsp"));
  EXPECT_EQ(Main().ScreenTab->PageCount(), UsedSlots());
  switch (c.slot) {
    case 2:
      EXPECT_EQ(UsedSlots(), 3);
      for (int i = 0; i < Main().ScreenTab->PageCount(); ++i)
        EXPECT_NE(Main().ScreenTab->Page(i), sheet);
      break;
    case TMain::kHomeSlot:
      ASSERT_TRUE(PumpUntil([&] { return ShowsHomepage(TMain::kHomeSlot, "taro"); }))
          << Location(TMain::kHomeSlot);
      EXPECT_EQ(Main().WB3, Slot(TMain::kHomeSlot));
      EXPECT_EQ(Slot(TMain::kHomeSlot)->parent(), Main().TabSheetMyHome);
      EXPECT_EQ(CountRequests(sim, "/@taro"), homepages + 1);
      break;
    case TMain::kSiteSlot:
      ASSERT_TRUE(PumpUntil([&] {
        return Location(TMain::kSiteSlot) == "about:blank" &&
               Slot(TMain::kSiteSlot)->GetDocument() != nullptr;
      })) << Location(TMain::kSiteSlot);
      EXPECT_EQ(Main().WB2, Slot(TMain::kSiteSlot));
      EXPECT_EQ(Slot(TMain::kSiteSlot)->parent(), Main().TabSheetHobnest);
      break;
  }
  // The browser that lost its page is destroyed, its view too.
  EXPECT_TRUE(PumpUntil([&] { return view.gone(); }, 3000));
  // The tab that was loading reaches its page.
  ASSERT_TRUE(PumpUntil([&] { return elsewhere.Asked(); }));
  elsewhere.Answer("<html><head><title>arrived</title></head><body>arrived</body></html>");
  EXPECT_TRUE(PumpUntil([&] {
    return Slot(UsedSlots() - 1) == loading && loading->tag() == 0 &&
           Shows(UsedSlots() - 1, "/loading.jsp") &&
           EvalIn(UsedSlots() - 1, "document.body.textContent") == "arrived";
  })) << Location(UsedSlots() - 1)
      << " busy " << loading->tag() << " "
      << EvalIn(UsedSlots() - 1, "document.readyState + '|' + document.body.textContent");
  // The other tabs keep their browsers and pages (the program tab's slot closed up if it went).
  for (const auto& [i, at] : kept) {
    const int now = c.slot == 2 && i > 2 ? i - 1 : i;
    SCOPED_TRACE("slot " + std::to_string(i));
    EXPECT_EQ(Slot(now), others[i]);
    EXPECT_EQ(Location(now), at);
    if (now == TMain::kHomeSlot) {
      EXPECT_TRUE(ShowsHomepage(now, "taro"));
    } else if (at != "about:blank") {
      EXPECT_TRUE(Shows(now, at.substr(at.rfind('/'))));
    }
  }
  EXPECT_EQ(UsedSlots(), 3);
  EXPECT_TRUE(answerer->seen.empty());
  EXPECT_TRUE(shell.opened.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Tabs, LostPageTest,
    ::testing::Values(LostPageCase{"ProgramTabClosesItself", 2, Loss::ClosesItself},
                      LostPageCase{"HomeTabClosesItself", 1, Loss::ClosesItself},
                      LostPageCase{"SiteTabClosesItself", 0, Loss::ClosesItself},
                      LostPageCase{"ProgramTabProcessKilled", 2, Loss::Killed},
                      LostPageCase{"HomeTabProcessKilled", 1, Loss::Killed},
                      LostPageCase{"SiteTabProcessKilled", 0, Loss::Killed},
                      LostPageCase{"ProgramTabProcessKilledLoading", 2, Loss::KilledLoading},
                      LostPageCase{"HomeTabProcessKilledLoading", 1, Loss::KilledLoading},
                      LostPageCase{"SiteTabProcessKilledLoading", 0, Loss::KilledLoading}),
    [](const ::testing::TestParamInfo<LostPageCase>& info) { return info.param.name; });

// --- the chat button ----------------------------------------------------------------------

// The chat room's input frame, in the home tab: its text field and exactly one button.
constexpr const char kChatButtons[] =
    "(function () { var d = frames[1].frames[1].document, b = d.getElementsByName('XXXX');"
    " return (d.__seen ? 'old|' : 'new|') + b.length + '|' + (b.length ? b[0].type + '|' +"
    " b[0].value + '|' + b[0].previousElementSibling.name : ''); })()";

TEST_F(MiraboE2eTest, TheChatInputFrameGetsOneButtonThatPostsTheLine) {
  Start("taro");
  int log_completes = 0;
  auto scan = Slot(TMain::kHomeSlot)->OnDocumentComplete;
  Slot(TMain::kHomeSlot)->OnDocumentComplete =
      [&, scan](platform::WebBrowser& s, platform::Document* d, const std::string& url) {
        if (url.find("/chat/log.jsp") != std::string::npos) ++log_completes;
        scan(s, d, url);
      };
  ASSERT_TRUE(PumpUntil([&] {
    return EvalIn(TMain::kHomeSlot, kChatButtons) == "new|1|submit|発言|chatctrl";
  })) << EvalIn(TMain::kHomeSlot, kChatButtons);

  // The input frame loads again: it gets one button again.
  ASSERT_EQ(EvalIn(TMain::kHomeSlot,
                   "frames[1].frames[1].document.__seen = 1;"
                   " frames[1].frames[1].location.reload(); 'ok'"),
            "ok");
  ASSERT_TRUE(PumpUntil([&] {
    return EvalIn(TMain::kHomeSlot, kChatButtons) == "new|1|submit|発言|chatctrl";
  })) << EvalIn(TMain::kHomeSlot, kChatButtons);
  // Another frame completing (its snapshot holds the button) adds none.
  ASSERT_EQ(EvalIn(TMain::kHomeSlot,
                   "frames[1].frames[1].document.__seen = 1;"
                   " frames[1].frames[0].location.reload(); 'ok'"),
            "ok");
  ASSERT_TRUE(PumpUntil([&] { return log_completes >= 1; }));
  EXPECT_EQ(EvalIn(TMain::kHomeSlot, kChatButtons), "old|1|submit|発言|chatctrl");

  // The member types a line and presses the button: the room receives it as typed.
  const std::string line = "こんにちは 'みんな' & <b>\"です\"";
  ASSERT_EQ(
      EvalIn(TMain::kHomeSlot,
             "(function () { var d = frames[1].frames[1].document;"
             " d.getElementsByName('chatctrl')[0].value = " +
                 JsQuote(line) + "; d.getElementsByName('XXXX')[0].click(); return 'ok'; })()"),
      "ok");
  ASSERT_TRUE(PumpUntil([&] {
    for (const hobnest::FormPost& p : sim.Posts())
      if (p.path == "/chat/say.jsp") return true;
    return false;
  }));
  std::vector<hobnest::FormPost> says;
  for (const hobnest::FormPost& p : sim.Posts())
    if (p.path == "/chat/say.jsp") says.push_back(p);
  ASSERT_EQ(says.size(), 1u);
  using Fields = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(says[0].fields, (Fields{{"room", "taro"}, {"chatctrl", line}, {"XXXX", "発言"}}));
  // The line is in the room's log, and the answered input frame has its one button.
  EXPECT_TRUE(PumpUntil([&] {
    return EvalIn(TMain::kHomeSlot, "frames[1].frames[0].document.body.innerText.indexOf(" +
                                        JsQuote(line) + ") >= 0") == "true";
  }));
  EXPECT_TRUE(PumpUntil([&] {
    return EvalIn(TMain::kHomeSlot, kChatButtons) == "new|1|submit|発言|chatctrl";
  })) << EvalIn(TMain::kHomeSlot, kChatButtons);
}

// --- the login ----------------------------------------------------------------------------

TEST_F(MiraboE2eTest, TheLoginReachesTheSiteExactlyAsTypedAndTheSessionIsSent) {
  // Japanese text, an apostrophe, "<", "&" and a double quote, in both.
  const std::string id = "ホブ'太郎<&\"", password = "パス'<&\"ワード";
  sim.AddMember(id, password, "ホブ太郎");
  Start("taro");
  // A further tab, open before the login, on the site's logged-out top page.
  ASSERT_EQ(Main().OpenTab(Url("/"), false, "DoNewTabExecute"), 2);
  ASSERT_TRUE(PumpUntil([&] { return Shows(2, "/"); })) << Location(2);
  ASSERT_EQ(EvalIn(2, "document.body.innerText.indexOf('ログイン中') < 0"), "true");
  ASSERT_TRUE(ShowLoginManager());
  TypeInto(W(*Login().UserID), id);
  TypeInto(W(*Login().PassWord), password);
  EXPECT_EQ(Login().UserID->text(), text::ToSjis(id));
  EXPECT_EQ(Login().PassWord->text(), text::ToSjis(password));
  const std::size_t requests_before = sim.Requests().size();
  gtk_button_clicked(GTK_BUTTON(W(*Login().Button1)));

  // The site tab posted the form and shows the site's welcome.
  ASSERT_TRUE(PumpUntil([&] { return !sim.Posts().empty(); }));
  ASSERT_TRUE(PumpUntil([&] {
    return Shows(TMain::kSiteSlot, "/member/login/login_login_e.jsp") &&
           EvalIn(TMain::kSiteSlot, "document.body.innerText.indexOf('ようこそ') >= 0") == "true";
  })) << Location(TMain::kSiteSlot);
  // The home tab shows the member's homepage in its logged-in view.
  ASSERT_TRUE(PumpUntil([&] {
    return ShowsHomepage(TMain::kHomeSlot, id) &&
           EvalIn(TMain::kHomeSlot,
                  "frames[0].document.body.innerText.indexOf('ログイン中') >= 0") == "true";
  })) << Location(TMain::kHomeSlot);
  // The further tab was refreshed into its logged-in view.
  EXPECT_TRUE(PumpUntil([&] {
    return Shows(2, "/") &&
           EvalIn(2, "document.body.innerText.indexOf('ログイン中') >= 0") == "true";
  }));
  // Exactly one post, even though the login refreshed the site tab (a second one would come
  // within this wait).
  EXPECT_FALSE(PumpUntil([&] { return sim.Posts().size() > 1; }, 1000));

  std::vector<hobnest::FormPost> posts = sim.Posts();
  ASSERT_EQ(posts.size(), 1u);
  using Fields = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(posts[0].path, "/member/login/login_login_e.jsp");
  EXPECT_EQ(posts[0].fields, (Fields{{"id", id}, {"password", password}}));
  // Requests of the home tab after the login carry the session cookie.
  // The home tab's pages were fetched after the login was answered, with its session.
  std::vector<hobnest::Request> requests = sim.Requests();
  std::size_t login_at = requests.size(), homepage_at = requests.size();
  for (std::size_t i = requests_before; i < requests.size(); ++i) {
    const hobnest::Request& r = requests[i];
    if (r.method == "POST" && login_at == requests.size()) login_at = i;
    if (r.path == "/@" + id) homepage_at = i;
  }
  ASSERT_LT(login_at, requests.size());
  ASSERT_LT(homepage_at, requests.size());
  EXPECT_LT(login_at, homepage_at);
  for (std::size_t i = login_at + 1; i < requests.size(); ++i)
    EXPECT_NE(requests[i].cookie.find("HNSESSION="), std::string::npos)
        << requests[i].path << "?" << requests[i].query;
  EXPECT_EQ(CountRequests(sim, "/"), 2);
  EXPECT_EQ(Main().ScreenTab->active_page(), Main().TabSheetMyHome);

  EXPECT_EQ(
      text::ReadHead("your.id", 1024),
      std::optional<std::string>(text::ToSjis(id) + "\r\n" + text::ToSjis(password) + "\r\n"));
  // The login manager closed; the member functions are on.
  EXPECT_FALSE(Login().visible());
  EXPECT_TRUE(PumpUntil([&] { return !gtk_widget_get_visible(W(Login())); }));
  EXPECT_TRUE(Main().ShowLogMng->enabled());
  EXPECT_TRUE(Main().N13->enabled());
  EXPECT_TRUE(Main().N14->enabled());
  EXPECT_TRUE(answerer->seen.empty());
}

// Enter while the input method composes in the ID ends the composition and no more; the next
// Enter logs in with what was composed.
TEST_F(MiraboE2eTest, EnterDuringACompositionInTheLoginManagerDoesNotLogIn) {
  sim.AddMember("jiro", "jiro-pass", "次郎");
  Start("taro");
  ASSERT_TRUE(ShowLoginManager());
  TypeInto(W(*Login().PassWord), "jiro-pass");
  GtkWidget* id = W(*Login().UserID);
  gtk_widget_grab_focus(id);
  TypeInto(id, "jir");
  // Ctrl+Shift+U and the code of "o", ended with Enter.
  ::e2e::StartComposition(W(Login()));
  TypeKeys(W(Login()), "6f");
  EXPECT_EQ(U(Login().UserID->text()), "jir");
  ::e2e::SendKey(W(Login()), GDK_KEY_Return);
  EXPECT_EQ(U(Login().UserID->text()), "jiro");
  EXPECT_TRUE(Login().visible());
  EXPECT_TRUE(sim.Posts().empty());

  ::e2e::SendKey(W(Login()), GDK_KEY_Return);
  EXPECT_FALSE(Login().visible());
  ASSERT_TRUE(PumpUntil([&] { return !sim.Posts().empty(); }));
  EXPECT_EQ(sim.Posts()[0].path, "/member/login/login_login_e.jsp");
  EXPECT_TRUE(PumpUntil([&] { return ShowsHomepage(TMain::kHomeSlot, "jiro"); }))
      << Location(TMain::kHomeSlot);
}

// Tab moves the focus in the order each form created its controls, whatever their places: in
// the login manager from the ID to the password (not to the button on the ID's row), then to
// the button; Shift+Tab the other way.
TEST_F(MiraboE2eTest, TabMovesTheFocusInEachFormsCreationOrder) {
  Start("taro");
  ASSERT_TRUE(ShowLoginManager());
  const std::vector<std::string> login = {"UserID", "PassWord", "Button1"};
  EXPECT_EQ(::e2e::CreationOrder(Login()), login);
  EXPECT_EQ(::e2e::TabWalk(Login()), login);
  EXPECT_EQ(::e2e::TabWalk(Login(), true), ::e2e::CreationOrder(Login(), true));

  // Typing the ID, Tab, the password: the password reaches its field.
  gtk_widget_grab_focus(W(*Login().UserID));
  gtk_entry_set_text(GTK_ENTRY(W(*Login().UserID)), "");
  TypeKeys(W(Login()), "jiro");
  ::e2e::SendKey(W(Login()), GDK_KEY_Tab);
  TypeKeys(W(Login()), "jiro-pass");
  EXPECT_EQ(U(Login().UserID->text()), "jiro");
  EXPECT_EQ(U(Login().PassWord->text()), "jiro-pass");

  // The online status dialog and the main window's tool bar, down to the page shown. (The
  // count-down window has nothing to focus; a page keeps Tab among its own links and fields, as
  // the original's browser control did, so the walk ends there.)
  for (ui::Form* form : std::vector<ui::Form*>{program->OnlStat.get(), &Main()}) {
    SCOPED_TRACE(form->name());
    form->Show();
    ASSERT_TRUE(PumpUntil([&] { return gtk_widget_is_drawable(W(*form)); }));
    const std::vector<std::string> expected = ::e2e::CreationOrder(*form);
    EXPECT_GE(expected.size(), 4u);
    // The online status dialog as it opens: the left group before the right column; the
    // read-only text at the top is a stop, and shows its caret there.
    if (form == program->OnlStat.get()) {
      EXPECT_EQ(expected,
                (std::vector<std::string>{"Memo1", "StatusList", "EditInterval", "Button2"}));
      EXPECT_TRUE(gtk_text_view_get_cursor_visible(GTK_TEXT_VIEW(W(*program->OnlStat->Memo1))));
    }
    EXPECT_TRUE(gtk_window_get_focus_visible(GTK_WINDOW(W(*form))));
    EXPECT_EQ(::e2e::TabWalk(*form), expected);
    if (form != &Main()) {
      EXPECT_EQ(::e2e::TabWalk(*form, true), ::e2e::CreationOrder(*form, true));
      form->Close();
    }
  }
}

// A member who is logged in elsewhere is refused with the address of "nickinuse.htm": the
// box says so and the tab asks to be closed.
TEST_F(MiraboE2eTest, ALoginRefusedAsDuplicateGivesItsBoxAndThePleaseCloseCaption) {
  sim.SetLoggedInElsewhere("hanako", true);
  Start("taro");
  ASSERT_TRUE(ShowLoginManager());
  TypeInto(W(*Login().UserID), "hanako");
  TypeInto(W(*Login().PassWord), "hanako-pass");
  gtk_button_clicked(GTK_BUTTON(W(*Login().Button1)));

  // The box, and once it is answered the site tab in front, asking to be closed.
  ASSERT_TRUE(PumpUntil([&] { return !answerer->seen.empty(); }));
  ASSERT_EQ(answerer->seen.size(), 1u);
  EXPECT_EQ(answerer->seen[0].title, "ログイン失敗");
  EXPECT_EQ(answerer->seen[0].text, "重複したログイン");
  EXPECT_EQ(U(Main().TabSheetHobnest->caption()), "閉じてください");
  EXPECT_EQ(Main().ScreenTab->active_page(), Main().TabSheetHobnest);

  // The navigation went ahead; the tab keeps its caption after the refusal page has come,
  // on the screen too.
  ASSERT_TRUE(PumpUntil([&] { return Shows(TMain::kSiteSlot, "/member/login/nickinuse.htm"); }))
      << Location(TMain::kSiteSlot);
  EXPECT_EQ(CountRequests(sim, "/member/login/nickinuse.htm"), 1);
  EXPECT_EQ(U(Main().TabSheetHobnest->caption()), "閉じてください");
  EXPECT_EQ(TabLabel(*Main().TabSheetHobnest), "閉じてください");
  ASSERT_EQ(sim.Posts().size(), 1u);
  EXPECT_EQ(sim.Posts()[0].path, "/member/login/login_login_e.jsp");
  // The home tab went to the homepage of the ID typed, still logged out.
  ASSERT_TRUE(PumpUntil([&] { return ShowsHomepage(TMain::kHomeSlot, "hanako"); }))
      << Location(TMain::kHomeSlot);
  EXPECT_EQ(EvalIn(TMain::kHomeSlot, "frames[0].document.body.innerText.indexOf('ログイン中') < 0"),
            "true");
  EXPECT_EQ(answerer->seen.size(), 1u);
  // Once the pages have settled, the tab that asks to be closed is the one in front.
  ASSERT_TRUE(PumpUntil([&] { return Main().WB2->tag() == 0 && Main().WB3->tag() == 0; }));
  EXPECT_EQ(Main().ScreenTab->active_page(), Main().TabSheetHobnest);
}

struct GoLoginCase {
  const char* name;
  int slot;               // the tab whose page holds the link
  const char* page;       // empty: the tab's own page (the homepage)
  const char* find_link;  // script that finds the link
};

class GoLoginTest : public MiraboE2eTest, public ::testing::WithParamInterface<GoLoginCase> {};

// A link whose address holds "goLogin" (on the logged-out views) opens the login manager
// instead, and the site never sees the request.
TEST_P(GoLoginTest, OpensTheLoginManagerAndNeverLoads) {
  const GoLoginCase& c = GetParam();
  Start("taro");
  if (*c.page) {
    Slot(c.slot)->Navigate(Url(c.page));
    ASSERT_TRUE(PumpUntil([&] { return Shows(c.slot, c.page); })) << Location(c.slot);
  }
  const std::string before = Location(c.slot);
  ASSERT_FALSE(Login().visible());
  ASSERT_EQ(EvalIn(c.slot, "(function () { var a = " + std::string(c.find_link) +
                               "; a.click(); return a.getAttribute('href'); })()"),
            "/member/login/goLogin.jsp");

  ASSERT_TRUE(PumpUntil([&] {
    GtkWidget* w = W(Login());
    return Login().visible() && w && gtk_widget_get_mapped(w);
  }));
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(W(Login()))), "ログインマネージャ");
  EXPECT_FALSE(Main().ShowLogMng->enabled());
  EXPECT_FALSE(gtk_widget_get_sensitive(W(*Main().ShowLogMng)));
  // The request would have gone out by now.
  EXPECT_FALSE(
      PumpUntil([&] { return CountRequests(sim, "/member/login/goLogin.jsp") > 0; }, 1000));
  EXPECT_EQ(Location(c.slot), before);
  EXPECT_TRUE(Shows(c.slot, ""));
  EXPECT_TRUE(answerer->seen.empty());

  // The login manager's close box closes it and gives the login button back.
  GdkEvent* del = gdk_event_new(GDK_DELETE);
  del->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(W(Login()))));
  gtk_main_do_event(del);
  gdk_event_free(del);
  EXPECT_FALSE(Login().visible());
  EXPECT_TRUE(Main().ShowLogMng->enabled());
}

INSTANTIATE_TEST_SUITE_P(
    Links, GoLoginTest,
    ::testing::Values(GoLoginCase{"HomepageTopFrame", TMain::kHomeSlot, "",
                                  "frames[0].document.querySelector('a[href*=\"goLogin\"]')"},
                      GoLoginCase{"SiteTopPage", TMain::kSiteSlot, "/",
                                  "document.querySelector('.bd a[href*=\"goLogin\"]')"}),
    [](const ::testing::TestParamInfo<GoLoginCase>& info) { return info.param.name; });

}  // namespace
}  // namespace mirabo::e2e

namespace mirabo::e2e {
namespace {

// Where a control's widget lies in the tool bar's row, and whether all of it lies inside each
// widget that holds it up to the row, so that none cuts it off.
struct Placed {
  int x, y, width, height;
  bool inside_row;
  bool operator==(const Placed&) const = default;
};
Placed PlaceOf(ui::Control& c, ui::Control& row) {
  GtkWidget* w = GtkRenderer::WidgetOf(c);
  GtkWidget* r = GtkRenderer::WidgetOf(row);
  int x = 0, y = 0;
  gtk_widget_translate_coordinates(w, r, 0, 0, &x, &y);
  const int width = gtk_widget_get_allocated_width(w), height = gtk_widget_get_allocated_height(w);
  bool inside = gtk_widget_get_mapped(w);
  for (GtkWidget* holder = gtk_widget_get_parent(w); inside && holder;
       holder = gtk_widget_get_parent(holder)) {
    int hx = 0, hy = 0;
    gtk_widget_translate_coordinates(w, holder, 0, 0, &hx, &hy);
    inside = hx >= 0 && hy >= 0 && hx + width <= gtk_widget_get_allocated_width(holder) &&
             hy + height <= gtk_widget_get_allocated_height(holder);
    if (holder == r) break;
  }
  return {x, y, width, height, inside};
}

// The tool bar hidden from the view menu and shown again has every button where it was, whole.
TEST_F(MiraboE2eTest, TheToolBarHiddenAndShownAgainHasEveryButtonDrawn) {
  Start("taro");
  TMain& m = Main();
  std::vector<ui::Control*> buttons = {m.PageAdd,    m.PageClose, m.cbTabLock,
                                       m.ShowLogMng, m.NaviBack,  m.NaviNext};
  for (ui::Button* b : m.TeikeiButtons) buttons.push_back(b);
  std::vector<Placed> before;
  for (ui::Control* b : buttons) {
    before.push_back(PlaceOf(*b, *m.BasePanel));
    EXPECT_TRUE(before.back().inside_row) << b->name();
  }
  // Chosen from the menu twice (the item's widget is asked for each time: it becomes a check
  // item once it is checked).
  gtk_menu_item_activate(GTK_MENU_ITEM(GtkRenderer::MenuItemWidgetOf(*m.opBasePanel)));
  ASSERT_TRUE(PumpUntil([&] { return !gtk_widget_get_mapped(W(*m.PageAdd)); }));
  gtk_menu_item_activate(GTK_MENU_ITEM(GtkRenderer::MenuItemWidgetOf(*m.opBasePanel)));
  // Shown, and laid out as the model now says.
  ASSERT_TRUE(PumpUntil([&] {
    return gtk_widget_get_mapped(W(*m.PageAdd)) &&
           gtk_widget_get_allocated_height(W(*m.BasePanel)) == m.BasePanel->height();
  }));
  EXPECT_EQ(m.BasePanel->height(), 41);
  for (std::size_t i = 0; i < buttons.size(); ++i)
    EXPECT_EQ(PlaceOf(*buttons[i], *m.BasePanel), before[i]) << buttons[i]->name();
}

// With the most tabs a member can open, every tab shows, on as many rows as it takes, and each
// can be picked with the mouse and with the keyboard; assistive technologies see a page tab list.
TEST_F(MiraboE2eTest, ThirtyTwoTabsAllShowOnRowsAndEachCanBePicked) {
  Start("taro");
  TMain& m = Main();
  while (UsedSlots() < TMain::kPageLimit) gtk_button_clicked(GTK_BUTTON(W(*m.PageAdd)));
  ASSERT_EQ(m.ScreenTab->PageCount(), TMain::kPageLimit);
  GtkWidget* window = W(m);
  GtkWidget* bar = GtkRenderer::TabBarOf(*m.ScreenTab);
  ASSERT_NE(bar, nullptr);
  auto tab_of = [&](int i) {
    return gtk_widget_get_parent(GtkRenderer::TabLabelOf(*m.ScreenTab->Page(i)));
  };
  // The pages arrive and name their tabs.
  ASSERT_TRUE(PumpUntil(
      [&] {
        for (int i = 0; i < TMain::kPageLimit; ++i)
          if (m.ScreenTab->Page(i)->caption().empty()) return false;
        return true;
      },
      30000));
  // Every tab whole inside the window, in at least three rows. A caption that just changed has
  // queued a new layout: the tabs count as laid out once each is as wide as its caption needs.
  ASSERT_TRUE(PumpUntil([&] {
    for (int i = 0; i < TMain::kPageLimit; ++i) {
      GtkWidget* tab = tab_of(i);
      int needed = 0;
      gtk_widget_get_preferred_width(tab, &needed, nullptr);
      if (!gtk_widget_get_mapped(tab) || gtk_widget_get_allocated_width(tab) <= 1 ||
          gtk_widget_get_allocated_width(tab) < needed)
        return false;
    }
    return true;
  }));
  std::set<int> rows;
  for (int i = 0; i < TMain::kPageLimit; ++i) {
    GtkWidget* tab = tab_of(i);
    int x = 0, y = 0;
    gtk_widget_translate_coordinates(tab, window, 0, 0, &x, &y);
    EXPECT_GE(x, 0) << i;
    EXPECT_LE(x + gtk_widget_get_allocated_width(tab), gtk_widget_get_allocated_width(window)) << i;
    EXPECT_LE(y + gtk_widget_get_allocated_height(tab), gtk_widget_get_allocated_height(window))
        << i;
    rows.insert(y);
  }
  EXPECT_GE(rows.size(), 3u);
  EXPECT_EQ(TabLabel(*m.TabSheetHobnest), "ホブネスト");
  EXPECT_EQ(TabLabel(*m.TabSheetMyHome), "マイホーム");

  // Assistive technologies see a page tab list of 32 page tabs, named and one selected.
  AtkObject* list = gtk_widget_get_accessible(bar);
  EXPECT_EQ(atk_object_get_role(list), ATK_ROLE_PAGE_TAB_LIST);
  ASSERT_EQ(atk_object_get_n_accessible_children(list), TMain::kPageLimit);
  for (int i = 0; i < TMain::kPageLimit; ++i) {
    AtkObject* tab = atk_object_ref_accessible_child(list, i);
    EXPECT_EQ(atk_object_get_role(tab), ATK_ROLE_PAGE_TAB) << i;
    EXPECT_EQ(std::string(atk_object_get_name(tab) ? atk_object_get_name(tab) : ""),
              U(m.ScreenTab->Page(i)->caption()))
        << i;
    AtkStateSet* states = atk_object_ref_state_set(tab);
    EXPECT_EQ(atk_state_set_contains_state(states, ATK_STATE_SELECTED) == TRUE,
              m.ScreenTab->Page(i) == m.ScreenTab->active_page())
        << i;
    g_object_unref(states);
    g_object_unref(tab);
  }
  EXPECT_TRUE(::e2e::SaveShot(window, "mirabo-32-tabs.png"));

  // Each tab picked by a click of the mouse becomes the page shown.
  GdkDevice* mouse =
      gdk_seat_get_pointer(gdk_display_get_default_seat(gtk_widget_get_display(window)));
  int home_x = 0, home_y = 0;
  gdk_device_get_position(mouse, nullptr, &home_x, &home_y);
  for (int i : {TMain::kPageLimit - 1, 0, 17, 1, 30}) {
    SCOPED_TRACE(i);
    GtkWidget* tab = tab_of(i);
    int x = 0, y = 0, ox = 0, oy = 0;
    gtk_widget_translate_coordinates(tab, window, gtk_widget_get_allocated_width(tab) / 2,
                                     gtk_widget_get_allocated_height(tab) / 2, &x, &y);
    gdk_window_get_origin(gtk_widget_get_window(window), &ox, &oy);
    ::e2e::MovePointer(ox + x, oy + y);
    ::e2e::ClickButton();
    EXPECT_TRUE(PumpUntil([&] { return m.ScreenTab->active_page() == m.ScreenTab->Page(i); }));
    EXPECT_TRUE(PumpUntil([&] { return NotebookShows(*m.ScreenTab->Page(i)); }));
  }
  ::e2e::MovePointer(home_x, home_y);

  // And with the keyboard: from the first tab, the right arrow moves along every tab.
  m.ScreenTab->SetActivePage(m.TabSheetHobnest);
  gtk_window_present(GTK_WINDOW(window));
  gdk_window_focus(gtk_widget_get_window(window), GDK_CURRENT_TIME);
  gtk_widget_grab_focus(tab_of(0));
  for (int i = 1; i < TMain::kPageLimit; ++i) {
    ::e2e::SendKey(window, GDK_KEY_Right);
    ASSERT_TRUE(PumpUntil([&] { return m.ScreenTab->active_page() == m.ScreenTab->Page(i); }, 2000))
        << i;
  }
}

// Each template button shows its whole title, at the font's real size, and none covers another.
TEST_F(MiraboE2eTest, TheTemplateButtonsShowTheirWholeTitles) {
  Start("taro");
  TMain& m = Main();
  ASSERT_EQ(U(m.TeikeiButtons[2]->caption()), "サンプル");
  ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_mapped(W(*m.TeikeiButtons[5])); }));
  int right_of_last = 0;
  for (ui::Button* b : m.TeikeiButtons) {
    SCOPED_TRACE(b->name());
    GtkWidget* button = W(*b);
    GtkWidget* label = gtk_bin_get_child(GTK_BIN(button));
    ASSERT_TRUE(label && GTK_IS_LABEL(label));
    int natural = 0;
    gtk_widget_get_preferred_width(label, nullptr, &natural);
    EXPECT_TRUE(PumpUntil([&] { return gtk_widget_get_allocated_width(label) >= natural; }, 2000))
        << natural << " > " << gtk_widget_get_allocated_width(label);
    int x = 0, y = 0;
    gtk_widget_translate_coordinates(button, W(*m.TeikeiPanel), 0, 0, &x, &y);
    EXPECT_GE(x, right_of_last);
    right_of_last = x + gtk_widget_get_allocated_width(button);
  }
  EXPECT_LE(right_of_last, gtk_widget_get_allocated_width(W(*m.TeikeiPanel)));
}

// Every form, as it opens, shows each caption whole and no control over another.
TEST_F(MiraboE2eTest, EveryFormShowsItsCaptionsWholeAndNoControlOverAnother) {
  Start("taro");
  ASSERT_TRUE(ShowLoginManager());
  for (ui::Form* form :
       std::vector<ui::Form*>{&Main(), &Login(), program->OnlStat.get(), program->PowerOff.get()}) {
    SCOPED_TRACE(form->name());
    form->Show();
    ASSERT_TRUE(PumpUntil([&] { return gtk_widget_is_drawable(W(*form)); }));
    std::vector<std::string> faults;
    PumpUntil([&] { return (faults = ::e2e::LayoutFaults(*form)).empty(); }, 2000);
    EXPECT_EQ(faults, std::vector<std::string>{});
    if (form != program->PowerOff.get()) {  // (its picture is taken counting down)
      EXPECT_TRUE(::e2e::SaveShot(W(*form), "form-" + form->name() + ".png"));
    }
  }
}

}  // namespace
}  // namespace mirabo::e2e
