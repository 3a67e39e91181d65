// The base of every control's peer, and the fixed container every container of the model is.
#include <algorithm>

#include "platform/gtk/gtk_peers.h"

// --- a fixed container that asks for no minimum size ------------------------------------------
//
// Every container of the model is one of these. Its children sit where the model puts them; its
// own size is what its parent gives it (the model's size, by size request), never the extent of
// its children, so a window can shrink and the model lays it out again. What it and its
// children draw stays inside its allocation, as a child window's drawing did in the original.

extern "C" {
// Fixed container whose preferred size comes from fields set by SetNaturalSize, with a minimum of
// zero.
typedef struct {
  GtkFixed parent;
  int natural_width;
  int natural_height;
} MiraboFixed;
typedef struct {
  GtkFixedClass parent_class;
} MiraboFixedClass;
}

G_DEFINE_TYPE(MiraboFixed, mirabo_fixed, GTK_TYPE_FIXED)

static void mirabo_fixed_preferred_width(GtkWidget* widget, gint* minimum, gint* natural) {
  *minimum = 0;
  *natural = reinterpret_cast<MiraboFixed*>(widget)->natural_width;
}

// Reports natural_height with a minimum of zero, as the width function does for width, so a parent
// can allocate less than the model's size.
static void mirabo_fixed_preferred_height(GtkWidget* widget, gint* minimum, gint* natural) {
  *minimum = 0;
  *natural = reinterpret_cast<MiraboFixed*>(widget)->natural_height;
}

// Clipping to the allocation keeps drawing of children placed past its edges inside the container.
static void mirabo_fixed_size_allocate(GtkWidget* widget, GtkAllocation* allocation) {
  GTK_WIDGET_CLASS(mirabo_fixed_parent_class)->size_allocate(widget, allocation);
  gtk_widget_set_clip(widget, allocation);
}

static void mirabo_fixed_class_init(MiraboFixedClass* klass) {
  GtkWidgetClass* wc = GTK_WIDGET_CLASS(klass);
  wc->get_preferred_width = mirabo_fixed_preferred_width;
  wc->get_preferred_height = mirabo_fixed_preferred_height;
  wc->size_allocate = mirabo_fixed_size_allocate;
  // Every container reads as a panel to assistive technologies.
  gtk_widget_class_set_accessible_role(wc, ATK_ROLE_PANEL);
}

static void mirabo_fixed_init(MiraboFixed* self) {
  self->natural_width = 0;
  self->natural_height = 0;
}

namespace platform::gtk {

GtkWidget* NewMiraboFixed() { return GTK_WIDGET(g_object_new(mirabo_fixed_get_type(), nullptr)); }

// Unchanged sizes queue no resize; otherwise the parent asks again and gets the new natural size.
void SetNaturalSize(GtkWidget* fixed, int w, int h) {
  auto* f = reinterpret_cast<MiraboFixed*>(fixed);
  if (f->natural_width == w && f->natural_height == h) return;
  f->natural_width = w;
  f->natural_height = h;
  gtk_widget_queue_resize(fixed);
}

void RemoveFromParent(GtkWidget* w) {
  if (!w) return;
  if (GtkWidget* parent = gtk_widget_get_parent(w)) gtk_container_remove(GTK_CONTAINER(parent), w);
}

// Walks a copy of the child list, so removals do not disturb the walk; a null or non-container
// widget is ignored.
void RemoveAllChildren(GtkWidget* container) {
  if (!container || !GTK_IS_CONTAINER(container)) return;
  GList* kids = gtk_container_get_children(GTK_CONTAINER(container));
  for (GList* k = kids; k; k = k->next)
    gtk_container_remove(GTK_CONTAINER(container), GTK_WIDGET(k->data));
  g_list_free(kids);
}

Peer::~Peer() {
  *alive_ = false;
  if (idle_) g_source_remove(idle_);
  if (inner_) g_signal_handlers_disconnect_by_data(inner_, this);
  if (GtkWidget* in = inner()) RemoveAllChildren(in);
  if (Peer* parent = ParentPeer()) parent->ChildGoing(*this);
  RemoveFromParent(outer_);
  if (outer_) g_object_unref(outer_);
}

void Peer::Start() {
  Build();
  // Sinking makes the peer the owner of outer_.
  g_object_ref_sink(outer_);
  Name(outer_, c_.name());
  if (GtkWidget* self = widget(); self != outer_) Name(self, c_.name());
  for (ui::Prop p :
       {ui::Prop::Caption, ui::Prop::Enabled, ui::Prop::Color, ui::Prop::Font, ui::Prop::Hint,
        ui::Prop::Checked, ui::Prop::ReadOnly, ui::Prop::PasswordChar, ui::Prop::MaxLength,
        ui::Prop::Items, ui::Prop::Panels, ui::Prop::Position, ui::Prop::Style, ui::Prop::Default,
        ui::Prop::WindowState, ui::Prop::ItemIndex, ui::Prop::Progress})
    Apply(p);
  // Placing must come before Bounds: MoveChild only moves a widget already inside the parent's
  // fixed.
  if (Peer* parent = ParentPeer()) parent->PlaceChild(*this);
  Apply(ui::Prop::Bounds);
  Apply(ui::Prop::Visible);
  Apply(ui::Prop::ActivePage);
  Apply(ui::Prop::Cursor);
  // Children that already have peers (a parent drawn after them) move in now.
  for (auto& child : c_.children())
    if (auto* p = dynamic_cast<Peer*>(child->peer())) {
      PlaceChild(*p);
      p->Apply(ui::Prop::Bounds);
    }
}

void Peer::PlaceChild(Peer& child) {
  GtkWidget* fixed = inner();
  // A widget has one parent: it is taken from the old one, put at 0,0, then MoveChild gives it the
  // model's place.
  if (!fixed || gtk_widget_get_parent(child.outer()) == fixed) return;
  RemoveFromParent(child.outer());
  gtk_fixed_put(GTK_FIXED(fixed), child.outer(), 0, 0);
  MoveChild(child);
}

void Peer::MoveChild(Peer& child) {
  GtkWidget* fixed = inner();
  if (!fixed || gtk_widget_get_parent(child.outer()) != fixed) return;
  const ui::Rect& b = child.control().bounds();
  int ox = 0, oy = 0;
  ChildOrigin(ox, oy);
  // Positions are relative to ChildOrigin; e.g. a child at left 50 under an origin x of 10 goes to
  // x 40.
  gtk_fixed_move(GTK_FIXED(fixed), child.outer(), b.left - ox, b.top - oy);
  child.ApplySize();
}

void Peer::Apply(ui::Prop what) {
  switch (what) {
    case ui::Prop::Bounds:
      if (Peer* parent = ParentPeer()) parent->MoveChild(*this);
      ApplyVisible();
      break;
    case ui::Prop::Visible:
      ApplyVisible();
      break;
    case ui::Prop::Enabled:
      gtk_widget_set_sensitive(outer_, c_.enabled());
      break;
    case ui::Prop::Hint: {
      const std::string& h = c_.hint();
      gtk_widget_set_tooltip_text(widget(),
                                  c_.show_hint() && !h.empty() ? Utf8(h).c_str() : nullptr);
      break;
    }
    case ui::Prop::Cursor:
      ApplyCursor();
      break;
    case ui::Prop::Focus:
      gtk_widget_grab_focus(widget());
      break;
    default:
      break;
  }
}

void Peer::ApplySize() {
  const ui::Rect& b = c_.bounds();
  // Requests are at least 1x1; e.g. bounds 0x30 request 1x30, and ApplyVisible hides such a
  // control. A container that is its own outer widget also takes the size as its natural size.
  int w = std::max(b.width, 1), h = std::max(b.height, 1);
  gtk_widget_set_size_request(outer_, w, h);
  if (GtkWidget* in = inner(); in && in == outer_) SetNaturalSize(in, w, h);
}

void Peer::ApplyVisible() {
  const ui::Rect& b = c_.bounds();
  // Shown only when visible with positive width and height.
  gtk_widget_set_visible(outer_, c_.visible() && b.width > 0 && b.height > 0);
}

void Peer::ApplyCursor() {
  GtkWidget* w = inner() ? inner() : outer_;
  if (!gtk_widget_get_has_window(w)) return;  // only widgets with a window of their own
  if (!gtk_widget_get_realized(w)) {
    // Until realized there is no GdkWindow: the realize handler, hooked once, calls back here.
    if (!cursor_hooked_) {
      cursor_hooked_ = true;
      g_signal_connect(w, "realize", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                         static_cast<Peer*>(self)->ApplyCursor();
                       }),
                       this);
    }
    return;
  }
  GdkWindow* win = gtk_widget_get_window(w);
  // Only HandPoint sets a cursor; any other value gives null, which lets the window use its
  // parent's cursor.
  GdkCursor* cursor = nullptr;
  if (c_.cursor() == ui::Cursor::HandPoint)
    cursor = gdk_cursor_new_from_name(gdk_window_get_display(win), "pointer");
  gdk_window_set_cursor(win, cursor);
  if (cursor) g_object_unref(cursor);
}

void Peer::Later(std::function<void()> fn) {
  // One callback at most: a second call before the idle runs replaces the first, which then never
  // runs.
  later_ = std::move(fn);
  if (idle_) return;
  idle_ = g_idle_add_full(
      G_PRIORITY_HIGH_IDLE,
      +[](gpointer self) -> gboolean {
        auto* p = static_cast<Peer*>(self);
        // idle_ is cleared and the callback moved out before running, so a Later inside it
        // schedules a fresh source.
        p->idle_ = 0;
        auto fn = std::move(p->later_);
        p->later_ = nullptr;
        if (fn) fn();
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
}

gboolean Peer::DrawBackground(GtkWidget* w, cairo_t* cr, gpointer self) {
  auto* p = static_cast<Peer*>(self);
  PaintColor(w, cr, p->c_.color());
  // Panels draw their caption centred on the outer widget: e.g. a 200x50 panel with 80x20 text
  // starts at (60, 15).
  if (p->c_.kind() == ui::Kind::Panel && !p->c_.caption().empty() && w == p->outer_) {
    PangoLayout* layout = gtk_widget_create_pango_layout(w, Utf8(p->c_.caption()).c_str());
    PangoFontDescription* d = PangoFont(p->c_.font());
    pango_layout_set_font_description(layout, d);
    pango_font_description_free(d);
    int tw = 0, th = 0;
    pango_layout_get_pixel_size(layout, &tw, &th);
    const ui::Color& fc = p->c_.font().color;
    cairo_set_source_rgb(cr, fc.r / 255.0, fc.g / 255.0, fc.b / 255.0);
    cairo_move_to(cr, (gtk_widget_get_allocated_width(w) - tw) / 2.0,
                  (gtk_widget_get_allocated_height(w) - th) / 2.0);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
  }
  // FALSE lets the widget's own drawing and its children follow.
  return FALSE;
}

GtkWidget* Peer::NewChildArea() {
  GtkWidget* fixed = NewMiraboFixed();
  g_signal_connect(fixed, "focus", G_CALLBACK(FocusInCreationOrder), this);
  return fixed;
}

}  // namespace platform::gtk
