// The visit list on the real backend: friends typed into the editor's own widgets appear in the
// menus of the main menu and the pop-up menu, their pages open in new tabs from hobnest-sim, and
// the list survives a restart byte for byte.
//
// With MIRABO_SHOTS set to a folder, the test saves a picture of the editor with its friends
// there (visit-list.png).
#include <gtk/gtk.h>

#include <optional>
#include <string>
#include <vector>

#include "browser/VisitForm.h"
#include "tests/e2e/focus_order.h"
#include "tests/e2e/mirabo_harness.h"

namespace mirabo::e2e {
namespace {

class VisitE2eTest : public MiraboE2eTest {
 protected:
  TVisit& Visit() { return *program->Visit; }

  // What a menu's items show on the screen (UTF-8).
  std::vector<std::string> Shown(ui::MenuItem& menu, bool popup = false) {
    if (popup) real->renderer().Popup(*Main().PopupMenu1);
    std::vector<std::string> out;
    for (const auto& item : menu.items()) {
      // The label as drawn, mnemonic marks taken out.
      GtkWidget* w = GtkRenderer::MenuItemWidgetOf(*item);
      GtkWidget* label = w ? gtk_bin_get_child(GTK_BIN(w)) : nullptr;
      out.push_back(label && GTK_IS_LABEL(label) ? gtk_label_get_text(GTK_LABEL(label))
                                                 : "(no label)");
    }
    if (popup) gtk_menu_popdown(GTK_MENU(real->renderer().PopupWidgetOf(*Main().PopupMenu1)));
    return out;
  }
  // Types a friend into the editor as a member does: the nickname, Tab, the ID, then Tab to
  // each category box, whose tick the space bar turns where it is not as asked.
  void TypeFriend(const std::string& nickname, const std::string& id,
                  std::array<bool, kVisitMenus> ticks) {
    GtkWidget* window = W(Visit());
    gtk_widget_grab_focus(W(*Visit().EditHN));
    TypeInto(W(*Visit().EditHN), nickname);
    ::e2e::SendKey(window, GDK_KEY_Tab);
    TypeKeys(window, id);
    const ui::CheckBox* boxes[] = {Visit().cbMyHome, Visit().cbDiary, Visit().cbBBS};
    for (int m = 0; m < kVisitMenus; ++m) {
      ::e2e::SendKey(window, GDK_KEY_Tab);
      if (boxes[m]->checked() != ticks[m]) ::e2e::SendKey(window, GDK_KEY_space);
    }
  }
  std::vector<std::string> Lines() {
    std::vector<std::string> out;
    for (const std::string& s : Visit().VisitList->items()) out.push_back(U(s));
    return out;
  }
  void Click(ui::Button& b) { gtk_button_clicked(GTK_BUTTON(W(b))); }
  // A line of the list clicked on the screen.
  void ClickLine(int row) {
    GtkListBoxRow* r = gtk_list_box_get_row_at_index(GTK_LIST_BOX(W(*Visit().VisitList)), row);
    ASSERT_NE(r, nullptr);
    gtk_list_box_select_row(GTK_LIST_BOX(W(*Visit().VisitList)), r);
    g_signal_emit_by_name(W(*Visit().VisitList), "row-activated", r);
  }
  // Opens the editor from the menu; the window the member types into is the active one
  // (without a window manager it is made so by asking the X server for the input focus).
  bool ShowEditor() {
    Choose(*Main().N12);
    GtkWidget* window = W(Visit());
    if (!PumpUntil([&] { return Visit().visible() && gtk_widget_is_drawable(window); }))
      return false;
    gtk_window_present(GTK_WINDOW(window));
    gdk_window_focus(gtk_widget_get_window(window), GDK_CURRENT_TIME);
    return PumpUntil([&] { return gtk_window_is_active(GTK_WINDOW(window)) == TRUE; });
  }
  void Quit() {
    gtk_window_close(GTK_WINDOW(W(Main())));
    ASSERT_TRUE(PumpUntil([&] { return program->app.terminated(); }));
    answerer.reset();
    program.reset();
    real.reset();
  }
};

TEST_F(VisitE2eTest, FriendsTypedIntoTheEditorOpenFromBothMenusAndSurviveARestart) {
  Start("taro");
  EXPECT_FALSE(Main().NDiary->enabled());
  ASSERT_TRUE(ShowEditor());
  EXPECT_EQ(U(Visit().caption()), "訪問リスト編集");

  // Hanako in the diary and board menus; Jiro at home and in the diary.
  TypeFriend("花子", "hanako", {false, true, true});
  EXPECT_EQ(U(Visit().EditHN->text()), "花子");
  EXPECT_EQ(Visit().EditID->text(), "hanako");
  EXPECT_TRUE(Visit().cbDiary->checked() && Visit().cbBBS->checked());
  ASSERT_TRUE(Visit().AddList->enabled());
  Click(*Visit().AddList);
  TypeFriend("次郎 & Co", "jiro", {true, true, false});
  Click(*Visit().AddList);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"花子(hanako)", "次郎 & Co(jiro)"}));
  EXPECT_TRUE(answerer->seen.empty());

  // Tab goes through the controls in the order the form made them; the list is one stop.
  EXPECT_EQ(::e2e::CreationOrder(Visit()),
            (std::vector<std::string>{"Memo1", "EditHN", "EditID", "cbMyHome", "cbDiary", "cbBBS",
                                      "AddList", "VisitList", "Up", "Down", "Button1"}));
  EXPECT_EQ(::e2e::TabWalk(Visit()), ::e2e::CreationOrder(Visit()));
  EXPECT_EQ(::e2e::TabWalk(Visit(), true), ::e2e::CreationOrder(Visit(), true));

  // Each shows in the menus of its categories, in both menus, "&" as typed.
  EXPECT_EQ(Shown(*Main().NMyHome), std::vector<std::string>{"次郎 & Co(jiro)"});
  EXPECT_EQ(Shown(*Main().NDiary), (std::vector<std::string>{"花子(hanako)", "次郎 & Co(jiro)"}));
  EXPECT_EQ(Shown(*Main().NBBS), std::vector<std::string>{"花子(hanako)"});
  EXPECT_EQ(Shown(*Main().NDiary2, true),
            (std::vector<std::string>{"花子(hanako)", "次郎 & Co(jiro)"}));
  EXPECT_TRUE(gtk_widget_is_sensitive(GtkRenderer::MenuItemWidgetOf(*Main().NBBS2)));

  // Jiro moved up, Hanako updated to the home menu as well.
  ClickLine(1);
  Click(*Visit().Up);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"次郎 & Co(jiro)", "花子(hanako)"}));
  ClickLine(1);
  EXPECT_TRUE(Visit().UpdateMode());
  std::vector<std::string> caption;
  CollectLabels(W(*Visit().AddList), caption);
  EXPECT_EQ(caption, std::vector<std::string>{"更新する"});
  gtk_button_clicked(GTK_BUTTON(W(*Visit().cbMyHome)));
  Click(*Visit().AddList);
  EXPECT_EQ(Shown(*Main().NMyHome), (std::vector<std::string>{"次郎 & Co(jiro)", "花子(hanako)"}));
  std::vector<std::string> faults;
  PumpUntil([&] { return (faults = ::e2e::LayoutFaults(Visit())).empty(); }, 2000);
  EXPECT_EQ(faults, std::vector<std::string>{}) << "every text shows whole";

  // Hanako's diary from the main menu: a new tab, in front with the tabs unlocked.
  Choose(*Main().NDiary->items().at(1));
  ASSERT_EQ(UsedSlots(), 3);
  EXPECT_TRUE(PumpUntil([&] { return Shows(2, "/diary/diary_list.jsp?homepage=hanako"); }))
      << Location(2);
  EXPECT_EQ(EvalIn(2, "document.querySelector('h2').textContent"), "花子の日記");
  EXPECT_TRUE(NotebookShows(*static_cast<ui::TabSheet*>(Slot(2)->parent())));

  // Jiro's diary from the pop-up menu with the tabs locked: behind the home tab.
  gtk_button_clicked(GTK_BUTTON(W(*Main().cbTabLock)));
  ASSERT_TRUE(Main().TabLocked());
  Main().ScreenTab->UserSelect(Main().TabSheetMyHome);
  Choose(*Main().NDiary2->items().at(0), true);
  ASSERT_EQ(UsedSlots(), 4);
  EXPECT_TRUE(PumpUntil([&] { return Shows(3, "/diary/diary_list.jsp?homepage=jiro"); }))
      << Location(3);
  EXPECT_TRUE(NotebookShows(*Main().TabSheetMyHome));
  EXPECT_EQ(CountRequests(sim, "/diary/diary_list.jsp", "homepage=jiro"), 1);

  // The picture of the editor with its friends, long after its boxes were ticked (a tick is
  // drawn over a moment).
  EXPECT_TRUE(::e2e::SaveShot(W(Visit()), "visit-list.png"));

  // Quit and start again: the list, the menus and the file as they were.
  const std::optional<std::string> file = text::ReadAll("VisitList.txt");
  EXPECT_EQ(file,
            std::optional<std::string>(text::ToSjis("次郎 & Co\r\njiro\r\n1,1,0,0,0,0,0,0,0,0,\r\n"
                                                    "花子\r\nhanako\r\n1,1,1,0,0,0,0,0,0,0,\r\n")));
  Quit();
  Start("taro");
  EXPECT_EQ(text::ReadAll("VisitList.txt"), file);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"次郎 & Co(jiro)", "花子(hanako)"}));
  EXPECT_EQ(Shown(*Main().NBBS2, true), std::vector<std::string>{"花子(hanako)"});
}

}  // namespace
}  // namespace mirabo::e2e
