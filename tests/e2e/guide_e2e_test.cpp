// The guide book on the real backend: the help window opened from the online status dialog's
// "操作ガイド", its links, a missing guide book, and that it never fetches from the network.
// The platform records what the help window hands to the shell: nothing opens on the desktop.
//
// With MIRABO_SHOTS set to a folder, the first test saves a picture of the help window there.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "browser/OnlStatForm.h"
#include "browser/help/guide.h"
#include "platform/gtk/app_cursor.h"
#include "platform/gtk/help_window.h"
#include "tests/e2e/mirabo_harness.h"
#include "tests/support/folders.h"

namespace mirabo::e2e {
namespace {

namespace fs = std::filesystem;

const fs::path kSourceRoot = testing_support::SourceRoot();
constexpr char kGuide[] = "Mirabo公式ガイドブック";

// Every cursor set on a window, in order (the name it was made from, or "" for none).
class CursorLog {
 public:
  explicit CursorLog(GdkWindow* window) : window_(window) {
    id_ = g_signal_connect(window, "notify::cursor", G_CALLBACK(&CursorLog::Changed), this);
  }
  ~CursorLog() { g_signal_handler_disconnect(window_, id_); }
  std::vector<std::string> names;

 private:
  static void Changed(GdkWindow* window, GParamSpec*, gpointer self) {
    auto* log = static_cast<CursorLog*>(self);
    GdkCursor* now = gdk_window_get_cursor(window);
    std::string name = "?";
    if (!now) name = "";
    for (const char* known : {"default", "wait", "pointer", "text"}) {
      GdkCursor* c = gdk_cursor_new_from_name(gdk_window_get_display(window), known);
      if (c == now) name = known;
      if (c) g_object_unref(c);
    }
    log->names.push_back(name);
  }
  GdkWindow* window_;
  gulong id_;
};

// The cursor that shows over a window: its own, or else its parent's.
GdkCursor* ShownCursor(GdkWindow* window) {
  while (window && !gdk_window_get_cursor(window)) window = gdk_window_get_parent(window);
  return window ? gdk_window_get_cursor(window) : nullptr;
}

// The windows of a top-level window that show a cursor of the program's, a page's excepted.
void ControlWindows(GdkWindow* window, std::vector<GdkWindow*>& out) {
  if (platform::gtk::IsPageWindow(window)) return;
  out.push_back(window);
  for (GList* child = gdk_window_peek_children(window); child; child = child->next)
    ControlWindows(GDK_WINDOW(child->data), out);
}

class GuideE2eTest : public MiraboE2eTest {
 protected:
  // The guide book Mirabo ships, in the program folder.
  void CopyGuide() {
    fs::copy(kSourceRoot / "assets" / kGuide, kGuide, fs::copy_options::recursive);
  }

  platform::gtk::HelpWindow& help() { return real->help(); }
  WebKitWebView* view() { return help().view(); }

  // The file the help window shows, as a name in the working folder; "" when it shows none.
  std::string Showing() {
    if (!view()) return "";
    const gchar* uri = webkit_web_view_get_uri(view());
    gchar* file = uri ? g_filename_from_uri(uri, nullptr, nullptr) : nullptr;
    if (!file) return "";
    std::string name = fs::path(file).lexically_relative(fs::current_path()).string();
    g_free(file);
    return name;
  }
  // Whether the help window shows a page completely: the file's and its pictures.
  bool Shows(const std::string& name) {
    return Showing() == name && !webkit_web_view_is_loading(view()) &&
           Eval(view(), "document.readyState") == "complete";
  }
  // Whether the help window shows its own report with this title.
  bool Reports(const std::string& title) {
    return view() && !webkit_web_view_is_loading(view()) &&
           g_strcmp0(webkit_web_view_get_title(view()), title.c_str()) == 0;
  }
  // Whether the page's header bar shows on the screen, in its colour (126, 87, 61).
  bool HeaderDrawn() {
    GtkWidget* w = GTK_WIDGET(view());
    GdkWindow* win = gtk_widget_get_window(w);
    if (!win || !gtk_widget_get_mapped(w)) return false;
    int x = 4, y = 4;  // inside the view's own window, or where the view lies in its parent's
    if (!gtk_widget_get_has_window(w)) {
      GtkAllocation a;
      gtk_widget_get_allocation(w, &a);
      x += a.x;
      y += a.y;
    }
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(win, x, y, 1, 1);
    if (!shot) return false;
    const guchar* p = gdk_pixbuf_get_pixels(shot);
    const bool brown = p[0] == 126 && p[1] == 87 && p[2] == 61;
    g_object_unref(shot);
    return brown;
  }
  std::string WindowTitle() { return gtk_window_get_title(GTK_WINDOW(help().window())); }
  std::string PageText() { return Eval(view(), "document.body.innerText"); }
  std::vector<std::pair<std::string, std::string>>& Handed() { return shell.opened; }

  TOnlStat& OnlStat() { return *program->OnlStat; }
  // Opens the online status dialog and presses its "操作ガイド", as the member does.
  void PressOnlineStatusGuide() {
    OpenOnlineStatus();
    gtk_button_clicked(GTK_BUTTON(W(*OnlStat().Button2)));
  }
  void OpenOnlineStatus() {
    OnlStat().Show();
    ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_mapped(W(OnlStat())); }));
  }
  // The windows of the main window and the online status dialog whose cursor is not this one.
  std::vector<std::string> NotShowing(GdkCursor* cursor) {
    std::vector<std::string> out;
    for (ui::Form* form : {static_cast<ui::Form*>(&Main()), static_cast<ui::Form*>(&OnlStat())}) {
      std::vector<GdkWindow*> windows;
      ControlWindows(gtk_widget_get_window(W(*form)), windows);
      for (GdkWindow* w : windows) {
        if (ShownCursor(w) == cursor) continue;
        gpointer owner = nullptr;
        gdk_window_get_user_data(w, &owner);
        out.push_back(owner ? G_OBJECT_TYPE_NAME(owner) : "?");
      }
    }
    return out;
  }
};

TEST_F(GuideE2eTest, TheOnlineStatusGuideOpensTopic64WhoseLinksStayInTheGuide) {
  CopyGuide();
  fs::copy(kSourceRoot / "assets" / "AddIn", "AddIn", fs::copy_options::recursive);
  Start();
  GdkWindow* main_window = gtk_widget_get_window(W(Main()));
  GdkCursor* arrow = gdk_cursor_new_from_name(gdk_window_get_display(main_window), "default");
  OpenOnlineStatus();
  // An add-in button shows its hand and an edit box its text cursor, until the arrow is set.
  const std::vector<std::string> own = NotShowing(arrow);
  EXPECT_NE(std::find(own.begin(), own.end(), "GtkEventBox"), own.end());
  EXPECT_NE(std::find(own.begin(), own.end(), "GtkTextView"), own.end());
  CursorLog cursors(main_window);
  gtk_button_clicked(GTK_BUTTON(W(*OnlStat().Button2)));
  ASSERT_NE(help().window(), nullptr);
  // The hourglass while the viewer was asked, then the arrow, which stays.
  EXPECT_EQ(cursors.names, (std::vector<std::string>{"wait", "default"}));
  EXPECT_EQ(program->app.cursor(), ui::Cursor::Arrow);

  const std::string topic64 = std::string(kGuide) + "/64.html";
  ASSERT_TRUE(PumpUntil([&] { return Shows(topic64); })) << Showing();
  EXPECT_EQ(WindowTitle(), "オンラインステータスと寝落ち - Mirabo公式ガイドブック");
  EXPECT_EQ(Eval(view(),
                 "Array.from(document.images).every(i => i.naturalWidth > 0) && "
                 "getComputedStyle(document.querySelector('header')).backgroundColor"),
            "rgb(126, 87, 61)")
      << "its pictures and its style sheet load";
  ASSERT_TRUE(PumpUntil([&] { return HeaderDrawn(); })) << "the page is drawn";
  EXPECT_TRUE(::e2e::SaveShot(help().window(), "guide-book.png"));

  // The arrow holds over the controls of every window, the edit boxes too; a page keeps its own.
  EXPECT_EQ(NotShowing(arrow), std::vector<std::string>{});
  g_object_unref(arrow);

  // A link to another topic, and back with the window's "戻る".
  Eval(view(), "document.querySelector('nav.pager a[href=\"1.html\"]').click()");
  const std::string start = std::string(kGuide) + "/1.html";
  ASSERT_TRUE(PumpUntil([&] { return Shows(start); })) << Showing();
  EXPECT_EQ(WindowTitle(), kGuide);
  gtk_button_clicked(GTK_BUTTON(help().back_button()));
  ASSERT_TRUE(PumpUntil([&] { return Shows(topic64); })) << Showing();
  gtk_button_clicked(GTK_BUTTON(help().forward_button()));
  ASSERT_TRUE(PumpUntil([&] { return Shows(start); })) << Showing();

  // Links out of the guide go to the shell, as they are, and never into a tab of Mirabo.
  const int slots = UsedSlots(), pages = Main().ScreenTab->PageCount();
  const std::string out = Url("/guide-link-out"), window = Url("/guide-window-out");
  Eval(view(), "var a = document.createElement('a'); a.href = " + JsQuote(out) +
                   "; document.body.appendChild(a); a.click();"
                   "var b = document.createElement('a'); b.href = " +
                   JsQuote(window) +
                   "; b.target = '_blank'; document.body.appendChild(b); b.click();");
  ASSERT_TRUE(PumpUntil([&] { return Handed().size() >= 2; }));
  EXPECT_EQ(Handed(), (std::vector<std::pair<std::string, std::string>>{{out, ""}, {window, ""}}));
  EXPECT_TRUE(Shows(start)) << "the help window stays at its page";
  EXPECT_EQ(CountRequests(sim, "/guide-link-out") + CountRequests(sim, "/guide-window-out"), 0);
  EXPECT_EQ(UsedSlots(), slots);
  EXPECT_EQ(Main().ScreenTab->PageCount(), pages);

  // Another topic while the window is open: the same window, at the new topic.
  GtkWidget* same = help().window();
  OpenGuide(*program, kGuideVisitList);
  EXPECT_EQ(help().window(), same);
  ASSERT_TRUE(PumpUntil([&] { return Shows(std::string(kGuide) + "/63.html"); })) << Showing();
  EXPECT_TRUE(gtk_widget_get_mapped(same));

  // A topic the guide has no page for is reported in the window.
  OpenGuide(*program, 99);
  ASSERT_TRUE(PumpUntil([&] { return Reports("トピックが見つかりません"); }));
  EXPECT_NE(PageText().find("番号 99 のトピックはありません"), std::string::npos) << PageText();

  // Closing the window changes nothing in Mirabo; Mirabo's end closes a window that is open.
  GoneWatch closed(help().window());
  gtk_window_close(GTK_WINDOW(help().window()));
  ASSERT_TRUE(PumpUntil([&] { return closed.gone(); }));
  EXPECT_EQ(help().window(), nullptr);
  EXPECT_TRUE(OnlStat().visible());
  EXPECT_TRUE(gtk_widget_get_mapped(W(Main())));
  EXPECT_FALSE(program->app.terminated());
  OpenGuide(*program, kGuideStart);
  ASSERT_TRUE(PumpUntil([&] { return Shows(start); })) << Showing();
  GoneWatch ended(help().window());
  program.reset();
  EXPECT_TRUE(PumpUntil([&] { return ended.gone(); }));
}

TEST_F(GuideE2eTest, AMissingGuideBookIsReportedInTheHelpWindowAndMiraboGoesOn) {
  Start();
  PressOnlineStatusGuide();
  ASSERT_NE(help().window(), nullptr);
  ASSERT_TRUE(PumpUntil([&] { return Reports("ガイドブックが見つかりません"); }));
  EXPECT_EQ(WindowTitle(), "ガイドブックが見つかりません");
  const std::string text = PageText();
  EXPECT_NE(
      text.find("「Mirabo公式ガイドブック」のページを入れたフォルダーが見つかりませんでした。"),
      std::string::npos)
      << text;
  EXPECT_NE(text.find((fs::current_path() / kGuide).string()), std::string::npos) << text;
  EXPECT_TRUE(answerer->seen.empty()) << "no box of Mirabo's";

  // Mirabo goes on: a new tab opens at the member's homepage.
  const int slots = UsedSlots();
  gtk_button_clicked(GTK_BUTTON(W(*Main().PageAdd)));
  ASSERT_EQ(UsedSlots(), slots + 1);
  EXPECT_TRUE(PumpUntil([&] { return ShowsHomepage(slots, "taro"); })) << Location(slots);
}

TEST_F(GuideE2eTest, AGuidePageFetchesNothingFromTheNetwork) {
  // A guide book whose page asks for a picture, a style sheet, a frame and a script of the site.
  fs::create_directory("Book");
  fs::copy_file(kSourceRoot / "assets" / kGuide / "power-off.png", "Book/here.png");
  const std::string page =
      "<!DOCTYPE html><html><head><meta charset=utf-8><title>Book</title>"
      "<link rel=stylesheet href='" +
      Url("/never.css") +
      "'>"
      "<script src='" +
      Url("/never.js") +
      "'></script></head><body>"
      "<img id=here src='here.png'><img src='" +
      Url("/never.png") +
      "'>"
      "<iframe src='" +
      Url("/never-frame") +
      "'></iframe>"
      "<div style=\"background:url('" +
      Url("/never-background.png") +
      "')\">x</div>"
      "</body></html>";
  ASSERT_TRUE(text::WriteAtomic("Book/1.html", page));
  real = std::make_unique<platform::gtk::RealPlatform>(platform::gtk::GivenServices{shell, power});

  help().ShowTopic("Book.hlp", 1);
  ASSERT_TRUE(PumpUntil([&] { return Shows("Book/1.html"); })) << Showing();
  EXPECT_EQ(Eval(view(), "document.getElementById('here').naturalWidth > 0"), "true")
      << "a picture of the folder shows";
  for (const hobnest::Request& r : sim.Requests()) ADD_FAILURE() << "fetched " << r.path;
  EXPECT_TRUE(Handed().empty()) << "nothing the member did not follow goes to the shell";
}

}  // namespace
}  // namespace mirabo::e2e
