// The site taking connections and never answering: the login, a status post, a friend's diary
// and the version check all hang at once, and the window still answers a key and a menu at
// once, closes at once, and keeps every setting.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>

#include "browser/LoginForm.h"
#include "browser/update/version_check.h"
#include "tests/e2e/mirabo_harness.h"

namespace mirabo::e2e {
namespace {

using namespace text::literals;

class StalledSiteE2eTest : public MiraboE2eTest {
 protected:
  // The member's homepages come from the sim; every other host of the site is a server that
  // never answers.
  void ServeSite() override {
    PointHostsAt("http://", sim.Start(0));
    ASSERT_GT(silent.port(), 0);
    const std::string sim_host = Url("/").substr(7, Url("/").size() - 8);
    const std::string silent_host = "127.0.0.1:" + std::to_string(silent.port());
    ASSERT_TRUE(text::WriteAtomic("Hosts.txt",
                                  "SITE = " + silent_host + "\r\nHOMEPAGE = " + sim_host +
                                      "\r\nAPP = " + silent_host + "\r\nBOARD = " + silent_host +
                                      "\r\nUPDATE = " + silent_host + "\r\n"));
  }
  SilentServer silent;
};

TEST_F(StalledSiteE2eTest, EveryRequestHangsAndTheWindowStillAnswersAndKeepsTheSettings) {
  const std::string visits = "じろう\r\njiro\r\n1,1,1,0,0,0,0,0,0,0,\r\n"_sj;
  const std::string statuses =
      "在宅中\r\n離席中\r\n外出中\r\n多忙\r\n就寝\r\n5,0,0,0,0,15,30,1\r\n"_sj;
  ASSERT_TRUE(text::WriteAtomic("VisitList.txt", visits));
  ASSERT_TRUE(text::WriteAtomic("OnlStatus.txt", statuses));
  Start("taro");
  EXPECT_TRUE(Main().version_check().checking()) << "the version check hangs";

  // The login posts from the site tab and hangs.
  ASSERT_TRUE(ShowLoginManager());
  TypeInto(W(*Login().UserID), "taro");
  TypeInto(W(*Login().PassWord), "pw");
  gtk_button_clicked(GTK_BUTTON(W(*Login().Button1)));
  // A status post, from the status tab, hangs too.
  ASSERT_TRUE(PumpUntil([&] { return Main().NST[0]->enabled(); }));
  Choose(*Main().NST[0]);
  ASSERT_NE(Main().status_writer().Browser(), nullptr);
  // And a friend's diary.
  ASSERT_EQ(Main().NDiary->items().size(), 1u);
  Choose(*Main().NDiary->items()[0]);
  const int tabs = UsedSlots();
  ASSERT_TRUE(PumpUntil([&] { return silent.Connected() && Main().status_writer().Browser(); }));

  // Meanwhile the window answers: Ctrl+Alt+N opens a tab, the view menu hides the tab panel.
  GtkWidget* window = W(Main());
  SendKey(window, GDK_KEY_n, GDK_CONTROL_MASK | GDK_MOD1_MASK);
  EXPECT_TRUE(PumpUntil([&] { return UsedSlots() == tabs + 1; }, 2000));
  Choose(*Main().opTabPanel);
  EXPECT_TRUE(PumpUntil([&] { return !gtk_widget_get_visible(W(*Main().TabPanel)); }, 2000));
  EXPECT_TRUE(Main().version_check().checking()) << "the requests still hang";

  // It closes at once, and every setting is kept.
  gtk_window_close(GTK_WINDOW(window));
  ASSERT_TRUE(PumpUntil([&] { return program->app.terminated(); }, 2000));
  EXPECT_EQ(
      text::ReadAll("Config.txt"),
      std::optional<std::string>("TAB LOCK = OFF\r\nPASSWORD SAVE = ON\r\nTAB PANEL = OFF\r\n"));
  EXPECT_EQ(text::ReadAll("your.id"), std::optional<std::string>("taro\r\npw\r\n"));
  EXPECT_EQ(text::ReadAll("VisitList.txt"), visits);
  EXPECT_EQ(text::ReadAll("OnlStatus.txt"), statuses);
  EXPECT_TRUE(answerer->seen.empty());
}

}  // namespace
}  // namespace mirabo::e2e
