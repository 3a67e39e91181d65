// The walkthrough on the real backend: started through its (hidden) menu's own widgets, it
// collects the members linked from the frames of the walk tab's homepage in hobnest-sim, checks
// each homepage with a download of its own, greets each member who has one on their guestbook
// from the walk tab with the member's session, and ends with "Walkthrough Completed".
#include <gtk/gtk.h>

#include <map>
#include <string>
#include <vector>

#include "tests/e2e/mirabo_harness.h"

namespace mirabo::e2e {
namespace {

constexpr char kLoginHandler[] = "/member/login/login_login_e.jsp";
constexpr char kInsert[] = "/logs/logs_insert_e.jsp";

class WalkE2eTest : public MiraboE2eTest {
 protected:
  Walkthrough& Walk() { return Main().walkthrough(); }
  // Chooses a menu item through its widget, as a click on it does.
  void Choose(ui::MenuItem& item) {
    GtkWidget* w = GtkRenderer::MenuItemWidgetOf(item);
    ASSERT_NE(w, nullptr) << item.caption();
    gtk_menu_item_activate(GTK_MENU_ITEM(w));
  }
  std::vector<hobnest::FormPost> PostsTo(const std::string& path) {
    return mirabo::e2e::PostsTo(sim, path);
  }
  bool Completed() {
    for (const SeenBox& box : answerer->seen)
      if (box.text == "Walkthrough Completed") return true;
    return false;
  }
};

TEST_F(WalkE2eTest, GreetsEveryCollectedMemberWithAHomepageOnce) {
  // taro's top frame links hanako and jiro, then a member who has left, and hanako again.
  sim.LinkFromHomepage("taro", "ghost");
  sim.LinkFromHomepage("taro", "HANAKO");
  sim.SetNoHomepageAnswer(hobnest::Sim::NoHomepage::Forbidden);
  Start("taro");
  Login().PassWord->SetText("taro-pass");
  Login().Button1->Click();
  ASSERT_TRUE(PumpUntil([&] {
    return PostsTo(kLoginHandler).size() == 1 && Shows(TMain::kSiteSlot, kLoginHandler);
  })) << Location(TMain::kSiteSlot);

  // The menu is never shown, yet its items work.
  GtkWidget* menu = GtkRenderer::MenuItemWidgetOf(*Main().Commands1);
  ASSERT_NE(menu, nullptr);
  EXPECT_FALSE(gtk_widget_get_visible(menu));
  Choose(*Main().N1);
  ASSERT_TRUE(Walk().Collecting());
  const int walk_slot = Walk().Slot();
  ASSERT_TRUE(PumpUntil([&] { return ShowsHomepage(walk_slot, "taro"); })) << Location(walk_slot);
  ASSERT_TRUE(PumpUntil([&] { return Walk().List() && Walk().List()->size() == 3; }));
  EXPECT_EQ(*Walk().List(), (std::vector<std::string>{"hanako", "jiro", "ghost"}));
  EXPECT_EQ(U(Main().SB->PanelText(0)), "ghost");

  const auto tour_start = std::chrono::steady_clock::now();
  Choose(*Main().GET1);
  ASSERT_TRUE(PumpUntil([&] { return Completed(); }, 60000));
  EXPECT_FALSE(Walk().Running());
  // Two ticks a member (the check, then the post or the skip) and one for the end, at least.
  EXPECT_GE(std::chrono::steady_clock::now() - tour_start, std::chrono::milliseconds(6 * 2000));

  // One greeting on each guestbook of a member with a homepage, in turn, from the session.
  const std::map<std::string, std::vector<hobnest::GuestbookPost>> books = sim.Guestbooks();
  ASSERT_EQ(books.size(), 2u);
  const std::pair<const char*, const char*> greeted[] = {{"hanako", "おっは～♪"},
                                                         {"jiro", "ぽんた～参上♪"}};
  for (const auto& [id, greeting] : greeted) {
    ASSERT_EQ(books.count(id), 1u) << id;
    const std::vector<hobnest::GuestbookPost>& book = books.at(id);
    ASSERT_EQ(book.size(), 1u) << id;
    EXPECT_EQ(book[0].writer_id, "taro");
    EXPECT_EQ(book[0].message, greeting);
    EXPECT_EQ(book[0].avatar, "b1_001_A151_A093_02050_10019_11");
  }
  const std::vector<hobnest::FormPost> posts = PostsTo(kInsert);
  ASSERT_EQ(posts.size(), 2u);
  for (const hobnest::FormPost& p : posts) {
    EXPECT_NE(p.cookie.find("HNSESSION="), std::string::npos) << p.cookie;
    EXPECT_EQ(p.Field("cpg"), "1");
  }

  // Each homepage was checked once, by the check's own agent; the one without got no post.
  for (const char* id : {"hanako", "jiro", "ghost"}) {
    int checks = 0;
    for (const hobnest::Request& r : sim.Requests())
      checks += r.path == std::string("/@") + id && r.agent == "test";
    EXPECT_EQ(checks, 1) << id;
  }
  EXPECT_EQ(Location(walk_slot), Url(kInsert)) << "the answer to the last post";
  EXPECT_EQ(EvalIn(walk_slot, "document.body.innerText.indexOf('ぽんた～参上♪') >= 0"), "true");
}

}  // namespace
}  // namespace mirabo::e2e
