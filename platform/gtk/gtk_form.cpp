// The peer of a form: a top-level window with the main menu over its client area; its key
// presses go to the application's key hook before the focused widget sees them.
#include <algorithm>
#include <vector>

#include "platform/gtk/gtk_peers.h"
#include "platform/gtk/pictures.h"
#include "platform/gtk/screen_shapes.h"
#include "ui/application.h"
#include "ui/form.h"

namespace platform::gtk {
namespace {

// --- forms ---

class FormPeer : public Peer {
 public:
  FormPeer(GtkRenderer& r, ui::Control& c) : Peer(r, c) {}
  ~FormPeer() override {
    if (root_) r_.UnbindRoot(*root_);
    if (menubar_) g_object_unref(menubar_);
    RemoveAllChildren(client_);
    g_object_unref(client_);
    inner_ = nullptr;
    r_.FormDestroyed(form());
    GtkWidget* w = outer_;
    RemoveFromParent(w);
    gtk_widget_destroy(w);  // the base unrefs what Start sank
  }
  GtkWidget* menubar() const { return menubar_; }

 protected:
  ui::Form& form() { return static_cast<ui::Form&>(c_); }

  void Build() override {
    outer_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    box_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_show(box_);
    gtk_container_add(GTK_CONTAINER(outer_), box_);
    client_ = inner_ = NewChildArea();
    g_object_ref_sink(client_);
    Name(client_, c_.name() + ".client");
    gtk_widget_show(client_);
    gtk_box_pack_end(GTK_BOX(box_), client_, TRUE, TRUE, 0);
    g_signal_connect(client_, "draw", G_CALLBACK(DrawBackground), this);
    g_signal_connect(client_, "size-allocate", G_CALLBACK(OnClientAllocate), this);
    g_signal_connect(outer_, "delete-event", G_CALLBACK(OnDelete), this);
    g_signal_connect(outer_, "key-press-event", G_CALLBACK(OnKeyPress), this);
    g_signal_connect(outer_, "configure-event", G_CALLBACK(OnConfigure), this);
    // The control with the focus always shows it (GTK hides focus rings until a key is used).
    gtk_window_set_focus_visible(GTK_WINDOW(outer_), TRUE);
    g_signal_connect(outer_, "notify::focus-visible",
                     G_CALLBACK(+[](GtkWindow* w, GParamSpec*, gpointer) {
                       if (!gtk_window_get_focus_visible(w)) gtk_window_set_focus_visible(w, TRUE);
                     }),
                     nullptr);
    BuildMenu();
    ApplyIcon();
    r_.FormCreated(form());
  }

  void Apply(ui::Prop what) override {
    GtkWindow* win = GTK_WINDOW(outer_);
    switch (what) {
      case ui::Prop::Caption:
        gtk_window_set_title(win, Utf8(c_.caption()).c_str());
        return;
      case ui::Prop::Style: {
        ui::BorderStyle b = form().border_style();
        gtk_window_set_resizable(win, b == ui::BorderStyle::Sizeable);
        // A shaped window has no frame: its shape cuts the frame away.
        gtk_window_set_decorated(win, b != ui::BorderStyle::None && !form().region());
        if (!gtk_widget_get_realized(outer_))
          gtk_window_set_type_hint(win, b == ui::BorderStyle::Dialog ? GDK_WINDOW_TYPE_HINT_DIALOG
                                                                     : GDK_WINDOW_TYPE_HINT_NORMAL);
        gtk_window_set_keep_above(win, form().stay_on_top());
        if (form().main_menu() && &form().main_menu()->root() != root_) BuildMenu();
        return;
      }
      case ui::Prop::WindowState:
        if (form().maximized())
          gtk_window_maximize(win);
        else
          gtk_window_unmaximize(win);
        return;
      case ui::Prop::Position:
        if (form().position() == ui::FormPosition::Designed) {
          gtk_window_set_position(win, GTK_WIN_POS_NONE);
          gtk_window_move(win, c_.left(), c_.top());
        } else {
          gtk_window_set_position(win, GTK_WIN_POS_CENTER);
        }
        return;
      case ui::Prop::Bounds:
        ApplyBounds();
        return;
      case ui::Prop::Visible:
        if (c_.visible()) {
          if (!gtk_widget_get_visible(outer_)) gtk_window_present(win);
        } else {
          gtk_widget_hide(outer_);
        }
        return;
      case ui::Prop::Front:
        if (c_.visible()) gtk_window_present(win);
        return;
      case ui::Prop::Color:
        gtk_widget_queue_draw(client_);
        return;
      case ui::Prop::Enabled:
        gtk_widget_set_sensitive(box_, c_.enabled());
        return;
      case ui::Prop::Font:
      case ui::Prop::Hint:
        return;
      case ui::Prop::Icon:
        ApplyIcon();
        return;
      case ui::Prop::Region:
        Apply(ui::Prop::Style);
        ApplyRegion();
        return;
      default:
        break;
    }
    Peer::Apply(what);
  }

 private:
  // The program's icon as the window's big and small icon.
  void ApplyIcon() {
    std::vector<GdkPixbuf*> icons = WindowIcons(form().icon());
    GList* list = nullptr;
    for (GdkPixbuf* icon : icons) list = g_list_append(list, icon);
    gtk_window_set_icon_list(GTK_WINDOW(outer_), list);
    g_list_free_full(list, g_object_unref);
  }

  // The window's shape, in the toplevel's coordinates: the client area's rectangles moved
  // down by the menu bar over it. Set again whenever the menu bar's height changes.
  void ApplyRegion() {
    const auto& region = form().region();
    shape_offset_ = MenuBarHeight();
    if (!region) {
      gtk_widget_shape_combine_region(outer_, nullptr);
      return;
    }
    cairo_region_t* shape = RegionOf(*region, 0, shape_offset_);
    gtk_widget_shape_combine_region(outer_, shape);
    cairo_region_destroy(shape);
  }

  void BuildMenu() {
    ui::Menu* menu = form().main_menu();
    if (!menu) return;
    if (root_) r_.UnbindRoot(*root_);
    if (!menubar_) {
      menubar_ = gtk_menu_bar_new();
      g_object_ref_sink(menubar_);
      Name(menubar_, menu->root().name());
      gtk_widget_show(menubar_);
      gtk_box_pack_start(GTK_BOX(box_), menubar_, FALSE, FALSE, 0);
    }
    root_ = &menu->root();
    r_.BindRoot(*root_, menubar_);
  }

  int MenuBarHeight() {
    if (!menubar_ || !gtk_widget_get_visible(menubar_)) return 0;
    if (gtk_widget_get_realized(menubar_)) return gtk_widget_get_allocated_height(menubar_);
    int min = 0, nat = 0;
    gtk_widget_get_preferred_height(menubar_, &min, &nat);
    return nat;
  }

  void ApplyBounds() {
    const ui::Rect& b = c_.bounds();
    int w = std::max(b.width, 1), h = std::max(b.height, 1);
    SetNaturalSize(client_, w, h);
    if (w != seen_w_ || h != seen_h_) {
      seen_w_ = w;
      seen_h_ = h;
      gtk_window_resize(GTK_WINDOW(outer_), w, h + MenuBarHeight());
    }
    if (form().position() == ui::FormPosition::Designed &&
        (b.left != seen_x_ || b.top != seen_y_)) {
      seen_x_ = b.left;
      seen_y_ = b.top;
      gtk_window_move(GTK_WINDOW(outer_), b.left, b.top);
    }
  }

  // The user (or the window manager) gave the window another size or place: the model takes
  // it and lays the form out again.
  void FeedBack() {
    Later([this] {
      ui::Rect b = c_.bounds();
      ui::Rect r{seen_x_, seen_y_, seen_w_, seen_h_};
      if (!(r == b)) c_.SetBounds(r);
    });
  }

  static void OnClientAllocate(GtkWidget*, GdkRectangle* a, gpointer self) {
    auto* p = static_cast<FormPeer*>(self);
    if (p->form().region() && p->MenuBarHeight() != p->shape_offset_) p->ApplyRegion();
    if (a->width == p->seen_w_ && a->height == p->seen_h_) return;
    p->seen_w_ = a->width;
    p->seen_h_ = a->height;
    p->FeedBack();
  }

  static gboolean OnConfigure(GtkWidget* w, GdkEvent*, gpointer self) {
    auto* p = static_cast<FormPeer*>(self);
    int x = 0, y = 0;
    gtk_window_get_position(GTK_WINDOW(w), &x, &y);
    if (x != p->seen_x_ || y != p->seen_y_) {
      p->seen_x_ = x;
      p->seen_y_ = y;
      p->FeedBack();
    }
    return FALSE;
  }

  static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer self) {
    // The model decides: Close runs OnClose and hides the form (or ends the program).
    static_cast<FormPeer*>(self)->form().Close();
    return TRUE;
  }

  static gboolean OnKeyPress(GtkWidget*, GdkEventKey* ev, gpointer self) {
    auto* p = static_cast<FormPeer*>(self);
    // While an input method composes text in the focused field, every key is the input
    // method's: it goes straight to the field, and no hook, shortcut, mnemonic or default
    // button sees it.
    GtkWindow* window = GTK_WINDOW(p->outer_);
    if (Composing(gtk_window_get_focus(window))) {
      gtk_window_propagate_key_event(window, ev);
      return TRUE;
    }
    ui::KeyMessage m;
    m.key = KeyCodeOf(p->outer_, ev);
    if (!m.key) return FALSE;
    m.ctrl = (ev->state & GDK_CONTROL_MASK) != 0;
    m.alt = (ev->state & GDK_MOD1_MASK) != 0;
    m.shift = (ev->state & GDK_SHIFT_MASK) != 0;
    m.form = &p->form();
    return p->form().application().DispatchKey(m) ? TRUE : FALSE;
  }

  GtkWidget* box_ = nullptr;
  GtkWidget* client_ = nullptr;   // reference held
  GtkWidget* menubar_ = nullptr;  // reference held
  ui::MenuItem* root_ = nullptr;
  int seen_w_ = -1, seen_h_ = -1;  // the client size last asked for or allocated
  int seen_x_ = -1, seen_y_ = -1;  // the window's place last asked for or seen
  int shape_offset_ = 0;           // the menu bar's height when the shape was set
};

}  // namespace

std::unique_ptr<Peer> NewFormPeer(GtkRenderer& r, ui::Control& c) {
  return std::make_unique<FormPeer>(r, c);
}

GtkWidget* GtkRenderer::MenuBarOf(const ui::Form& form) {
  auto* p = dynamic_cast<FormPeer*>(form.peer());
  return p ? p->menubar() : nullptr;
}

}  // namespace platform::gtk
