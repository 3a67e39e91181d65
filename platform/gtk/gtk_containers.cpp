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
    if (paints_) g_signal_connect(outer_, "draw", G_CALLBACK(DrawBackground), this);
  }
  void Apply(ui::Prop what) override {
    if (what == ui::Prop::Color || what == ui::Prop::Caption || what == ui::Prop::Font) {
      gtk_widget_queue_draw(outer_);
      if (what == ui::Prop::Caption && !c_.caption().empty())
        SetAccessibleName(outer_, Utf8(c_.caption()));
    }
    Peer::Apply(what);
  }
  bool paints_ = true;
};

// Controls whose own drawing comes later (images, shapes): a plain area at the model's bounds.
class PlainPeer : public PanelPeer {
 public:
  PlainPeer(GtkRenderer& r, ui::Control& c) : PanelPeer(r, c) { paints_ = false; }
};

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

std::unique_ptr<Peer> NewPlainPeer(GtkRenderer& r, ui::Control& c) {
  return std::make_unique<PlainPeer>(r, c);
}

std::unique_ptr<Peer> NewGroupBoxPeer(GtkRenderer& r, ui::Control& c) {
  return std::make_unique<GroupBoxPeer>(r, c);
}

std::unique_ptr<Peer> NewBrowserPeer(GtkRenderer& r, ui::Control& c) {
  return std::make_unique<BrowserPeer>(r, c);
}

}  // namespace platform::gtk
