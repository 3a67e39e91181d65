// The skins on the real backend: the shipped skins put on the main window, the window's shape
// read back from the X server, the hot spots, the handle and the grip worked with the X
// server's test pointer, the bobbing icon, and the skin back after a restart.
#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <vector>

#include "browser/skins/skin_geometry.h"
#include "tests/e2e/mirabo_harness.h"
#include "tests/e2e/window_shape.h"
#include "tests/e2e/xtest_pointer.h"

namespace mirabo::e2e {
namespace {

namespace fs = std::filesystem;

class SkinE2eTest : public MiraboE2eTest {
 protected:
  void SetUp() override {
    MiraboE2eTest::SetUp();
    fs::copy(testing_support::SourceRoot() / "assets" / "Skin", "Skin",
             fs::copy_options::recursive);
  }
  TSkin& Skin() { return *Main().CurrentSkin(); }
  GtkWidget* Window() { return W(Main()); }
  // Where a control's top-left corner is on the screen.
  std::pair<int, int> ScreenPos(const ui::Control& c) {
    int x = 0, y = 0;
    gdk_window_get_origin(gtk_widget_get_window(W(c)), &x, &y);
    GtkAllocation a;
    gtk_widget_get_allocation(W(c), &a);
    if (!gtk_widget_get_has_window(W(c))) {
      x += a.x;
      y += a.y;
    }
    return {x, y};
  }
  bool XShapeIsTheModels() { return mirabo::e2e::XShapeIsTheModels(Main()); }
  // Points at a spot of a picture and waits for the marker over its hot spot.
  bool HoverHotSpot(int picture, int spot) {
    const HotRect& r = Skin().HotRects()[spot];
    auto [x, y] = ScreenPos(*Skin().Picture(picture));
    ::e2e::MovePointer(x + (r.left + r.right) / 2, y + (r.top + r.bottom) / 2);
    // Shown, and laid out over the hot spot.
    bool ok = PumpUntil([&] {
      ui::Shape* m = Skin().Highlight();
      return m && m->visible() && m->tag() == spot && W(*m) && gtk_widget_get_mapped(W(*m)) &&
             ScreenPos(*m) == std::pair{x + r.left, y + r.top};
    });
    return ok;
  }
  void Click(int button = 1) {
    ::e2e::PressButton(button, true);
    ::e2e::PressButton(button, false);
  }
  // Drags with the left button from a point of a picture by (dx, dy), in steps.
  void Drag(const ui::Control& picture, int x, int y, int dx, int dy) {
    auto [px, py] = ScreenPos(picture);
    ::e2e::MovePointer(px + x, py + y);
    PumpUntil([] { return false; }, 50);
    ::e2e::PressButton(1, true);
    for (int i = 1; i <= 4; ++i) {
      ::e2e::MovePointer(px + x + dx * i / 4, py + y + dy * i / 4);
      PumpUntil([] { return false; }, 50);
    }
    ::e2e::PressButton(1, false);
  }
  bool Decorated() { return gtk_window_get_decorated(GTK_WINDOW(Window())); }
};

TEST_F(SkinE2eTest, ASkinShapesTheWindowAndItsHotSpotsWork) {
  Start();
  ASSERT_TRUE(Main().CurrentSkin());
  ASSERT_EQ(Main().Skin1->items().size(), 2u);
  Main().Skin1->items()[0]->Click();
  EXPECT_TRUE(answerer->seen.empty());
  ASSERT_EQ(Skin().CurrentIndex(), 0);
  ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_mapped(Window()) && XShapeIsTheModels(); }));
  EXPECT_FALSE(Decorated());

  // The handle's hot spot opens the popup menu.
  ASSERT_TRUE(HoverHotSpot(kPicHandle, 0));
  EXPECT_EQ(gtk_widget_get_tooltip_text(W(*Skin().Highlight())), std::string("メインメニュー"));
  Click();
  ASSERT_TRUE(PumpUntil([&] { return program->app.last_popup() == Main().PopupMenu1; }));
  GtkWidget* popup = real->renderer().PopupWidgetOf(*Main().PopupMenu1);
  ASSERT_TRUE(popup);
  ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_mapped(popup); }));
  gtk_menu_shell_deactivate(GTK_MENU_SHELL(popup));

  // Full screen and back through the "終了" button.
  ASSERT_TRUE(HoverHotSpot(kPicButtons, 2));
  Click();
  ASSERT_TRUE(PumpUntil([&] { return Skin().maximized() && XShapeIsTheModels(); }));
  EXPECT_TRUE(gtk_widget_get_mapped(W(*Main().SizeCtrlPanel)));
  gtk_button_clicked(GTK_BUTTON(W(*Main().Button1)));
  ASSERT_TRUE(PumpUntil([&] { return !Skin().maximized() && XShapeIsTheModels(); }));

  // The handle moves the window.
  const int left = Main().left(), top = Main().top();
  Drag(*Skin().Picture(kPicHandle), 120, 20, 40, 30);
  ASSERT_TRUE(PumpUntil([&] {
    int x = 0, y = 0;
    gtk_window_get_position(GTK_WINDOW(Window()), &x, &y);
    return x == left + 40 && y == top + 30;
  })) << Main().left()
      << "," << Main().top();

  // The grip resizes the browser area and the shape follows.
  const int width = Main().MainArea->width(), height = Main().MainArea->height();
  const ui::Image& grip = *Skin().Picture(kPicGrip);
  Drag(grip, grip.width() / 2, grip.height() / 2, -60, -40);
  ASSERT_TRUE(PumpUntil([&] {
    return Main().MainArea->width() == width - 60 && Main().MainArea->height() == height - 40 &&
           XShapeIsTheModels();
  })) << Main().MainArea->width()
      << "x" << Main().MainArea->height();
  GtkWidget* area = W(*Main().MainArea);
  EXPECT_TRUE(PumpUntil([&] { return gtk_widget_get_allocated_width(area) == width - 60; }));

  // Iconized: the icon alone, on top, bobbing until a right click.
  ASSERT_TRUE(HoverHotSpot(kPicButtons, 1));
  Click();
  ASSERT_TRUE(PumpUntil([&] { return Skin().iconized() && XShapeIsTheModels(); }));
  EXPECT_TRUE(Main().IconActionTimer.enabled());
  int y0 = 0, x0 = 0;
  gtk_window_get_position(GTK_WINDOW(Window()), &x0, &y0);
  ASSERT_TRUE(PumpUntil([&] {
    int x = 0, y = 0;
    gtk_window_get_position(GTK_WINDOW(Window()), &x, &y);
    return y >= y0 + 5;
  }));
  auto [ix, iy] = ScreenPos(*Skin().Picture(kPicIcon));
  const ui::Image& icon = *Skin().Picture(kPicIcon);
  ::e2e::MovePointer(ix + icon.width() / 2, iy + icon.height() / 2);
  PumpUntil([] { return false; }, 50);
  Click(3);
  ASSERT_TRUE(PumpUntil([&] { return !Skin().iconized() && XShapeIsTheModels(); }));
  EXPECT_FALSE(Main().IconActionTimer.enabled());

  // Taking the skin off: the plain window, framed and unshaped, where the browser area was.
  ASSERT_TRUE(HoverHotSpot(kPicButtons, 3));
  Click();
  ASSERT_TRUE(PumpUntil([&] {
    std::vector<::e2e::ShapeRect> x;
    return !Main().region() && gtk_widget_get_mapped(Window()) && !::e2e::WindowShape(Window(), x);
  }));
  EXPECT_TRUE(Decorated());
  EXPECT_EQ(Main().MainArea->align(), ui::Align::Client);
}

TEST_F(SkinE2eTest, TheSkinComesBackAfterARestart) {
  Start();
  Main().Skin1->items()[1]->Click();
  ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_mapped(Window()) && XShapeIsTheModels(); }));
  Main().Close();
  program.reset();
  ASSERT_EQ(*text::ReadAll("Config.txt"), "TAB LOCK = OFF\r\nPASSWORD SAVE = ON\r\nSKIN = [1]\r\n");
  Launch();
  ASSERT_TRUE(PumpUntil([&] { return Main().SkinIndex == 1 && XShapeIsTheModels(); }));
  EXPECT_EQ(Skin().CurrentIndex(), 1);
  EXPECT_FALSE(Decorated());
}

// How much a window manager's frame adds round the window (GDK reads the manager's
// _NET_FRAME_EXTENTS): its width and height beyond the window's own.
std::pair<int, int> FrameAdds(GtkWidget* window) {
  GdkWindow* w = gtk_widget_get_window(window);
  if (!w) return {-1, -1};
  GdkRectangle frame;
  gdk_window_get_frame_extents(w, &frame);
  return {frame.width - gdk_window_get_width(w), frame.height - gdk_window_get_height(w)};
}

// Under a window manager (openbox, started and ended here), the skinned window loses the
// manager's frame, and gets it back when the skin comes off.
TEST_F(SkinE2eTest, AWindowManagersFrameGoesWithTheSkinAndComesBack) {
  gchar* openbox = g_find_program_in_path("openbox");
  if (!openbox) GTEST_SKIP() << "openbox is not installed (tools/deps.sh installs it)";
  const char* argv[] = {openbox, "--sm-disable", nullptr};
  GPid pid = 0;
  GError* error = nullptr;
  ASSERT_TRUE(g_spawn_async(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_DO_NOT_REAP_CHILD,
                            nullptr, nullptr, &pid, &error))
      << (error ? error->message : "");
  g_free(openbox);
  struct Ender {
    GPid pid;
    ~Ender() {
      kill(pid, SIGTERM);
      int status = 0;
      waitpid(pid, &status, 0);
      g_spawn_close_pid(pid);
    }
  } ender{pid};
  // The manager is at work once it has named itself on the root window (_NET_SUPPORTING_WM_CHECK);
  // on a busy machine its start takes a while.
  auto manager_named = [] {
    guchar* data = nullptr;
    GdkAtom type;
    gint format = 0, length = 0;
    const bool named = gdk_property_get(gdk_get_default_root_window(),
                                        gdk_atom_intern_static_string("_NET_SUPPORTING_WM_CHECK"),
                                        GDK_NONE, 0, 1, FALSE, &type, &format, &length, &data);
    g_free(data);
    return named && length > 0;
  };
  ASSERT_TRUE(PumpUntil(manager_named, 30000)) << "openbox did not come up";
  Start();
  auto framed = [&] { return FrameAdds(Window()).second > 0; };
  auto frameless = [&] { return FrameAdds(Window()) == std::pair{0, 0}; };
  ASSERT_TRUE(PumpUntil(framed));
  Main().Skin1->items()[0]->Click();
  ASSERT_TRUE(PumpUntil([&] { return frameless() && XShapeIsTheModels(); }));
  Skin().TakeOff();
  ASSERT_TRUE(PumpUntil([&] { return framed() && !Main().region(); }));
}

}  // namespace
}  // namespace mirabo::e2e
