// The peers of plain containers: panels, group boxes, the area of a picture or shape, and the
// place of a tab's browser.
#include "platform/gtk/gtk_peers.h"
#include "platform/gtk/webkit_engine.h"
#include "platform/web_browser.h"

namespace platform::gtk {
namespace {

// --- panels and plain containers ---

class PanelPeer : public Peer {
 public:
  using Peer::Peer;

 protected:
  void Build() override {
    outer_ = inner_ = NewChildArea();
    if (paints_) {
      g_signal_connect(outer_, "draw", G_CALLBACK(DrawBackground), this);
      g_signal_connect(outer_, "draw", G_CALLBACK(DrawBevels), this);
    }
  }
  // The panel's bevels over its background: the outer one at its edge, the inner one a pixel in.
  // A raised bevel is light at the top and left and dark at the bottom and right; a lowered one
  // the other way round.
  static gboolean DrawBevels(GtkWidget* w, cairo_t* cr, gpointer self) {
    auto* panel = dynamic_cast<const ui::Panel*>(&static_cast<PanelPeer*>(self)->c_);
    if (!panel) return FALSE;
    const int width = gtk_widget_get_allocated_width(w);
    const int height = gtk_widget_get_allocated_height(w);
    int inset = 0;
    for (ui::Bevel bevel : {panel->bevel_outer(), panel->bevel_inner()}) {
      if (bevel == ui::Bevel::None) continue;
      const double light = 1.0, dark = 128 / 255.0;
      const double top_left = bevel == ui::Bevel::Raised ? light : dark;
      const double bottom_right = bevel == ui::Bevel::Raised ? dark : light;
      const double a = inset + 0.5, r = width - inset - 0.5, b = height - inset - 0.5;
      cairo_set_line_width(cr, 1);
      cairo_set_source_rgb(cr, top_left, top_left, top_left);
      cairo_move_to(cr, a, b);
      cairo_line_to(cr, a, a);
      cairo_line_to(cr, r, a);
      cairo_stroke(cr);
      cairo_set_source_rgb(cr, bottom_right, bottom_right, bottom_right);
      cairo_move_to(cr, r, a);
      cairo_line_to(cr, r, b);
      cairo_line_to(cr, a, b);
      cairo_stroke(cr);
      ++inset;
    }
    return FALSE;
  }
  void Apply(ui::Prop what) override {
    if (what == ui::Prop::Color || what == ui::Prop::Caption || what == ui::Prop::Font ||
        what == ui::Prop::Style) {
      gtk_widget_queue_draw(outer_);
      if (what == ui::Prop::Caption && !c_.caption().empty())
        SetAccessibleName(outer_, Utf8(c_.caption()));
    }
    Peer::Apply(what);
  }
  bool paints_ = true;
};

// Controls whose own drawing comes later (images, shapes): a plain area at the model's bounds.
// --- group box ---

class GroupBoxPeer : public Peer {
 public:
  using Peer::Peer;

 protected:
  void Build() override {
    outer_ = gtk_frame_new(nullptr);
    label_ = gtk_label_new(nullptr);
    // The caption sits a little in from the frame's corner, as the original's did.
    gtk_widget_set_margin_start(label_, 6);
    gtk_widget_set_margin_end(label_, 2);
    gtk_widget_show(label_);
    gtk_frame_set_label_widget(GTK_FRAME(outer_), label_);
    fixed_ = inner_ = NewChildArea();
    gtk_widget_show(fixed_);
    gtk_container_add(GTK_CONTAINER(outer_), fixed_);
    g_signal_connect(outer_, "draw", G_CALLBACK(DrawBackground), this);
    g_signal_connect(fixed_, "draw", G_CALLBACK(DrawBackground), this);
    g_signal_connect(fixed_, "size-allocate", G_CALLBACK(OnInnerAllocate), this);
    ui::Rect cr = c_.ClientRect();
    origin_x_ = cr.left;
    origin_y_ = cr.top;
  }
  void Apply(ui::Prop what) override {
    switch (what) {
      case ui::Prop::Caption: {
        std::string t = MnemonicText(c_.caption());
        gtk_label_set_text_with_mnemonic(GTK_LABEL(label_), t.c_str());
        gtk_widget_set_visible(label_, !t.empty());
        break;
      }
      case ui::Prop::Font:
        SetWidgetCss(label_, FontCss(c_.font()));
        break;
      case ui::Prop::Color:
        gtk_widget_queue_draw(outer_);
        break;
      default:
        break;
    }
    Peer::Apply(what);
  }
  void ChildOrigin(int& x, int& y) override {
    x = origin_x_;
    y = origin_y_;
  }

 private:
  // The children's origin is where GTK put the inner container in the frame.
  static void OnInnerAllocate(GtkWidget*, GdkRectangle* a, gpointer self) {
    auto* p = static_cast<GroupBoxPeer*>(self);
    // Neither has a window of its own: their allocations share one origin.
    GtkAllocation frame;
    gtk_widget_get_allocation(p->outer_, &frame);
    int x = a->x - frame.x, y = a->y - frame.y;
    if (x == p->origin_x_ && y == p->origin_y_) return;
    p->origin_x_ = x;
    p->origin_y_ = y;
    p->Later([p] {
      for (auto& child : p->c_.children())
        if (auto* cp = dynamic_cast<Peer*>(child->peer())) p->MoveChild(*cp);
    });
  }

  GtkWidget* label_ = nullptr;
  GtkWidget* fixed_ = nullptr;
  int origin_x_ = 0, origin_y_ = 0;
};

// --- browser ---

class BrowserPeer : public Peer {
 public:
  using Peer::Peer;

 protected:
  void Build() override {
    auto* browser = dynamic_cast<platform::WebBrowser*>(&c_);
    GtkWidget* view = browser ? EngineWidget(browser->engine()) : nullptr;
    // An engine without a widget of its own still gets its place on the sheet.
    // The engine holds its view already; Start's ref_sink adds the peer's own reference.
    outer_ = view ? view : NewMiraboFixed();
  }
};

}  // namespace

std::unique_ptr<Peer> NewPanelPeer(GtkRenderer& r, ui::Control& c) {
  return std::make_unique<PanelPeer>(r, c);
}

std::unique_ptr<Peer> NewGroupBoxPeer(GtkRenderer& r, ui::Control& c) {
  return std::make_unique<GroupBoxPeer>(r, c);
}

std::unique_ptr<Peer> NewBrowserPeer(GtkRenderer& r, ui::Control& c) {
  return std::make_unique<BrowserPeer>(r, c);
}

}  // namespace platform::gtk
