// The help menu on the real backend: the about box from the menu item, with its controls at
// their places, its logo and bevels drawn, brought forward when chosen again and hidden by OK;
// and the support board opening in a new tab at hobnest-sim.
//
// With MIRABO_SHOTS set to a folder, the about box's picture is saved there as about-box.png.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <string>
#include <vector>

#include "browser/AboutForm.h"
#include "tests/e2e/mirabo_harness.h"

// X11's headers last: their macros (None, Status) would clash with names of the project's.
#include <gdk/gdkx.h>

#include "tests/support/x11_windows.h"

namespace mirabo::e2e {
namespace {

// A pixel of a widget, as drawn.
struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};
Rgb PixelAt(GtkWidget* area, int x, int y) {
  if (!gtk_widget_get_has_window(area)) {  // it draws in its parent's window, where it lies
    GtkAllocation a;
    gtk_widget_get_allocation(area, &a);
    x += a.x;
    y += a.y;
  }
  GdkPixbuf* shot = gdk_pixbuf_get_from_window(gtk_widget_get_window(area), x, y, 1, 1);
  if (!shot) return {-1, -1, -1};
  const guchar* p = gdk_pixbuf_get_pixels(shot);
  Rgb rgb{p[0], p[1], p[2]};
  g_object_unref(shot);
  return rgb;
}

class HelpE2eTest : public MiraboE2eTest {
 protected:
  TAboutBox& About() { return *program->AboutBox; }
  void Choose(ui::MenuItem* item) {
    gtk_menu_item_activate(GTK_MENU_ITEM(GtkRenderer::MenuItemWidgetOf(*item)));
  }
  // Where a control of the about box lies in its client area, and its size.
  ui::Rect PlaceOf(const ui::Control& c) {
    GtkWidget* w = W(c);
    int x = -1, y = -1;
    gtk_widget_translate_coordinates(w, GtkRenderer::ContainerOf(About()), 0, 0, &x, &y);
    return {x, y, gtk_widget_get_allocated_width(w), gtk_widget_get_allocated_height(w)};
  }
  // Whether the about box's window lies above the main window on the display.
  bool AboutAboveMain() {
    Display* x = gdk_x11_display_get_xdisplay(gdk_display_get_default());
    const std::vector<Window> order = testing_support::TopWindows(x);
    auto at = [&](ui::Form& f) {
      Window id = gdk_x11_window_get_xid(gtk_widget_get_window(W(f)));
      return std::find(order.begin(), order.end(), id) - order.begin();
    };
    return at(About()) > at(Main());
  }
};

TEST_F(HelpE2eTest, TheAboutBoxFromTheMenuHasItsControlsInPlaceAndComesForwardAgain) {
  Start();
  Choose(Main().N2);
  GtkWidget* window = W(About());
  ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_mapped(window); }));
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window)), "バージョン情報");
  EXPECT_FALSE(gtk_window_get_modal(GTK_WINDOW(window)));

  struct Place {
    const ui::Control* control;
    ui::Rect at;  // in the client area; labels: where they start
    bool sized;   // the size is the designed one
  } places[] = {
      {About().Panel1, {8, 8, 321, 97}, true},       {About().ProgramIcon, {16, 16, 234, 60}, true},
      {About().ProductName, {256, 24, 0, 0}, false}, {About().Version, {256, 56, 0, 0}, false},
      {About().Copyright, {16, 80, 0, 0}, false},    {About().OKButton, {127, 116, 75, 25}, true},
  };
  for (const Place& p : places) {
    SCOPED_TRACE(p.control->name());
    const ui::Rect at = PlaceOf(*p.control);
    EXPECT_EQ(at.left, p.at.left);
    EXPECT_EQ(at.top, p.at.top);
    if (p.sized) {
      EXPECT_EQ((std::pair{at.width, at.height}), (std::pair{p.at.width, p.at.height}));
    }
  }
  std::vector<std::string> labels;
  CollectLabels(window, labels);
  for (const char* text :
       {"Ｍｉｒａｂｏ", "Version 3.55", "Copyright (C) 2026 Mirabo Project", "OK"})
    EXPECT_NE(std::find(labels.begin(), labels.end(), text), labels.end()) << text;

  // The built-in logo is drawn (its brown top and dark bottom stripes), and the panel's bevels:
  // lowered outside (dark at the top left, light at the bottom right), raised inside.
  GtkWidget* client = GtkRenderer::ContainerOf(About());
  ASSERT_TRUE(PumpUntil([&] {
    return PixelAt(client, 16 + 117, 16 + 1) == Rgb{126, 87, 61};
  })) << "the logo";
  EXPECT_EQ(PixelAt(client, 16 + 117, 16 + 58), (Rgb{60, 60, 60}));
  EXPECT_EQ(PixelAt(client, 8 + 100, 8), (Rgb{128, 128, 128}));
  EXPECT_EQ(PixelAt(client, 8 + 100, 9), (Rgb{255, 255, 255}));
  EXPECT_EQ(PixelAt(client, 8 + 100, 8 + 96), (Rgb{255, 255, 255}));
  EXPECT_EQ(PixelAt(client, 8 + 100, 8 + 95), (Rgb{128, 128, 128}));
  EXPECT_TRUE(::e2e::SaveShot(window, "about-box.png"));

  // The main window goes on while the box is open; raised over it, the box comes forward again
  // when "製品情報" is chosen again.
  ASSERT_TRUE(PumpUntil([&] { return AboutAboveMain(); }));
  gdk_window_raise(gtk_widget_get_window(W(Main())));
  ASSERT_TRUE(PumpUntil([&] { return !AboutAboveMain(); }));
  Choose(Main().N2);
  EXPECT_TRUE(PumpUntil([&] { return AboutAboveMain(); }));
  EXPECT_EQ(About().Version->caption(), "Version 3.55") << "set by the start-up's version check";

  gtk_button_clicked(GTK_BUTTON(W(*About().OKButton)));
  EXPECT_TRUE(PumpUntil([&] { return !gtk_widget_get_visible(window); }));
  EXPECT_TRUE(answerer->seen.empty()) << "no box came up";
}

TEST_F(HelpE2eTest, TheSupportBoardOpensInANewTabAtTheBoardOwnersAlbum) {
  // The board's owner is a member of the stand-in site.
  std::string hosts = *text::ReadAll("Hosts.txt");
  ASSERT_TRUE(text::WriteAtomic("Hosts.txt", hosts + "SUPPORT = hanako\r\n"));
  Start();
  Choose(Main().N3);
  const std::string board = "/album/album_read.jsp?seq_no=1&cpg=1&homepage=hanako";
  ASSERT_TRUE(PumpUntil([&] { return UsedSlots() == 3 && Shows(2, board); })) << Location(2);
  EXPECT_EQ(Location(2), Url(board));
  EXPECT_NE(EvalIn(2, "document.body.innerText").find("花子のアルバム"), std::string::npos);
  EXPECT_EQ(CountRequests(sim, "/album/album_read.jsp", "homepage=hanako"), 1);
  EXPECT_TRUE(ShowsHomepage(TMain::kHomeSlot, "taro")) << "the home tab keeps its page";
}

}  // namespace
}  // namespace mirabo::e2e
