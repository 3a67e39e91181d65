// The peers of buttons and labels: pictures that take clicks, push and flat buttons, check
// boxes, labels.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/gtk/app_cursor.h"
#include "platform/gtk/gtk_peers.h"
#include "platform/gtk/pictures.h"

namespace platform::gtk {
namespace {

// --- buttons and check boxes ---

// A picture stretched to the model's bounds, in an event box: it takes clicks and carries the
// cursor. Icons, bitmaps, metafiles and the other kinds GdkPixbuf reads are drawn (pictures.h);
// a file that cannot be drawn shows a stand-in, and the model hears of it once for that file.
class ImagePeer : public Peer {
 public:
  using Peer::Peer;

 protected:
  void Build() override {
    outer_ = gtk_event_box_new();
    gtk_event_box_set_visible_window(GTK_EVENT_BOX(outer_), TRUE);
    image_ = gtk_image_new();
    gtk_widget_show(image_);
    gtk_container_add(GTK_CONTAINER(outer_), image_);
    gtk_widget_add_events(outer_, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                      GDK_POINTER_MOTION_MASK | GDK_ENTER_NOTIFY_MASK);
    // A press, the moves and the release go to the model in the picture's coordinates; while a
    // button is held the picture keeps the mouse (GTK's implicit grab), wherever it goes.
    g_signal_connect(outer_, "button-press-event",
                     G_CALLBACK(+[](GtkWidget*, GdkEventButton* e, gpointer self) -> gboolean {
                       if (e->type != GDK_BUTTON_PRESS) return FALSE;
                       auto* p = static_cast<ImagePeer*>(self);
                       if (!p->image().OnMouseDown && e->button != 1) return FALSE;
                       p->image().MouseDown(ButtonOf(e->button), static_cast<int>(e->x),
                                            static_cast<int>(e->y));
                       return TRUE;
                     }),
                     this);
    g_signal_connect(outer_, "motion-notify-event",
                     G_CALLBACK(+[](GtkWidget*, GdkEventMotion* e, gpointer self) -> gboolean {
                       auto* p = static_cast<ImagePeer*>(self);
                       if (!p->image().OnMouseMove) return FALSE;
                       p->image().MouseMove(static_cast<int>(e->x), static_cast<int>(e->y));
                       return TRUE;
                     }),
                     this);
    // The pointer coming in is a move as well: it may arrive with no motion after it.
    g_signal_connect(outer_, "enter-notify-event",
                     G_CALLBACK(+[](GtkWidget*, GdkEventCrossing* e, gpointer self) -> gboolean {
                       auto* p = static_cast<ImagePeer*>(self);
                       if (!p->image().OnMouseMove || e->mode != GDK_CROSSING_NORMAL) return FALSE;
                       p->image().MouseMove(static_cast<int>(e->x), static_cast<int>(e->y));
                       return FALSE;
                     }),
                     this);
    g_signal_connect(outer_, "button-release-event",
                     G_CALLBACK(+[](GtkWidget*, GdkEventButton* e, gpointer self) -> gboolean {
                       auto* p = static_cast<ImagePeer*>(self);
                       if (!p->image().OnMouseUp) return FALSE;
                       p->image().MouseUp(ButtonOf(e->button), static_cast<int>(e->x),
                                          static_cast<int>(e->y));
                       return TRUE;
                     }),
                     this);
  }
  static ui::MouseButton ButtonOf(guint button) {
    return button == 3   ? ui::MouseButton::Right
           : button == 2 ? ui::MouseButton::Middle
                         : ui::MouseButton::Left;
  }
  void Apply(ui::Prop what) override {
    if (what == ui::Prop::Items || what == ui::Prop::Bounds) LoadPicture();
    if (what == ui::Prop::Cursor) {
      // The event box has a window of its own, which carries the cursor.
      if (GdkWindow* win = gtk_widget_get_window(outer_); win && gtk_widget_get_realized(outer_))
        SetCursorOn(win);
      else if (!hooked_) {
        hooked_ = true;
        g_signal_connect_after(outer_, "realize", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                                 static_cast<ImagePeer*>(self)->Apply(ui::Prop::Cursor);
                               }),
                               this);
      }
      return;
    }
    Peer::Apply(what);
  }

 private:
  ui::Image& image() { return static_cast<ui::Image&>(c_); }

  void LoadPicture() {
    // A file name already, as GLib takes it: no text conversion.
    const std::string file = image().picture();
    const std::string& bytes = image().picture_bytes();
    const int w = c_.bounds().width, h = c_.bounds().height;
    const ui::Bitmap& bitmap = image().bitmap();
    if (!bitmap.empty()) {
      reader_.Stop();
      file_.clear();
      bytes_.clear();
      if (bitmap_serial_ == &bitmap && bitmap == shown_bitmap_) return;  // shown
      bitmap_serial_ = &bitmap;
      shown_bitmap_ = bitmap;
      GdkPixbuf* pix = PixbufOf(bitmap, image().transparent());
      gtk_image_set_from_pixbuf(GTK_IMAGE(image_), pix);
      g_object_unref(pix);
      return;
    }
    shown_bitmap_ = {};
    if (file == file_ && bytes == bytes_ && w == width_ && h == height_) return;  // shown
    file_ = file;
    bytes_ = bytes;
    width_ = w;
    height_ = h;
    // Nothing shows until the picture is read (a metafile takes a moment).
    gtk_image_clear(GTK_IMAGE(image_));
    if (!bytes.empty() && w > 0 && h > 0) {
      // A picture built into the program: it is the program's own and always draws.
      reader_.Stop();
      if (GdkPixbuf* pix = PictureFromBytes(bytes, w, h)) {
        gtk_image_set_from_pixbuf(GTK_IMAGE(image_), pix);
        g_object_unref(pix);
      }
      return;
    }
    if (file.empty() || w <= 0 || h <= 0) {
      reader_.Stop();
      return;
    }
    reader_.Start(file, w, h, [this, file, w, h](GdkPixbuf* pix) {
      if (!pix) {
        pix = StandInPicture(w, h);
        PictureFailed(file);
      }
      gtk_image_set_from_pixbuf(GTK_IMAGE(image_), pix);
      g_object_unref(pix);
    });
  }
  // Tells the model, from the loop rather than from inside this update, while the file is still
  // its picture; a file that fails again (at another size) is not told again.
  void PictureFailed(const std::string& file) {
    if (file == failed_) return;
    failed_ = file;
    Later([this, file] {
      if (image().picture() == file) image().PictureFailed();
    });
  }
  void SetCursorOn(GdkWindow* win) {
    GdkCursor* cursor = NewCursor(gdk_window_get_display(win), c_.cursor());
    gdk_window_set_cursor(win, cursor);
    if (cursor) g_object_unref(cursor);
  }
  // The program's pixels at their size; those of the transparent colour are left out.
  static GdkPixbuf* PixbufOf(const ui::Bitmap& b, const std::optional<ui::Color>& key) {
    GdkPixbuf* pix = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, b.width, b.height);
    const int stride = gdk_pixbuf_get_rowstride(pix);
    guchar* data = gdk_pixbuf_get_pixels(pix);
    const std::uint32_t k = key ? (key->r << 16 | key->g << 8 | key->b) : 0xFFFFFFFFu;
    for (int y = 0; y < b.height; ++y)
      for (int x = 0; x < b.width; ++x) {
        const std::uint32_t c = b.At(x, y);
        guchar* px = data + static_cast<std::size_t>(y) * stride + x * 4;
        px[0] = c >> 16 & 0xff;
        px[1] = c >> 8 & 0xff;
        px[2] = c & 0xff;
        px[3] = c == k ? 0 : 255;
      }
    return pix;
  }

  GtkWidget* image_ = nullptr;
  bool hooked_ = false;
  const ui::Bitmap* bitmap_serial_ = nullptr;  // the pixels shown, and a copy to compare
  ui::Bitmap shown_bitmap_;
  PictureReader reader_;
  std::string file_;   // the picture shown or being read, at its size
  std::string bytes_;  // or the built-in picture shown
  int width_ = 0, height_ = 0;
  std::string failed_;  // the last file that could not be drawn
};

class ButtonPeer : public Peer {
 public:
  ButtonPeer(GtkRenderer& r, ui::Control& c, bool flat = false) : Peer(r, c), flat_(flat) {}

 protected:
  void Build() override {
    outer_ = gtk_button_new();
    label_ = gtk_label_new(nullptr);
    gtk_widget_show(label_);
    gtk_container_add(GTK_CONTAINER(outer_), label_);
    if (flat_) gtk_button_set_relief(GTK_BUTTON(outer_), GTK_RELIEF_NONE);
    g_signal_connect(outer_, "clicked", G_CALLBACK(OnClicked), this);
    g_signal_connect(outer_, "hierarchy-changed",
                     G_CALLBACK(+[](GtkWidget*, GtkWidget*, gpointer self) {
                       static_cast<ButtonPeer*>(self)->Apply(ui::Prop::Default);
                     }),
                     this);
  }
  void Apply(ui::Prop what) override {
    switch (what) {
      case ui::Prop::Caption:
        gtk_label_set_text_with_mnemonic(GTK_LABEL(label_), MnemonicText(c_.caption()).c_str());
        break;
      case ui::Prop::Font:
        SetWidgetCss(outer_, FontCss(c_.font()));
        break;
      case ui::Prop::Default: {
        auto* b = dynamic_cast<ui::Button*>(&c_);
        bool on = b && b->is_default();
        gtk_widget_set_can_default(outer_, on);
        GtkWidget* top = gtk_widget_get_toplevel(outer_);
        if (on && GTK_IS_WINDOW(top)) gtk_window_set_default(GTK_WINDOW(top), outer_);
        break;
      }
      default:
        break;
    }
    Peer::Apply(what);
  }

 private:
  static void OnClicked(GtkButton*, gpointer self) {
    auto* p = static_cast<ButtonPeer*>(self);
    if (!p->syncing_) p->c_.Click();
  }
  GtkWidget* label_ = nullptr;
  bool flat_;
};

class CheckBoxPeer : public Peer {
 public:
  using Peer::Peer;

 protected:
  void Build() override {
    outer_ = gtk_check_button_new();
    label_ = gtk_label_new(nullptr);
    gtk_widget_show(label_);
    gtk_container_add(GTK_CONTAINER(outer_), label_);
    g_signal_connect(outer_, "toggled", G_CALLBACK(OnToggled), this);
  }
  void Apply(ui::Prop what) override {
    switch (what) {
      case ui::Prop::Caption:
        gtk_label_set_text_with_mnemonic(GTK_LABEL(label_), MnemonicText(c_.caption()).c_str());
        break;
      case ui::Prop::Font:
        SetWidgetCss(outer_, FontCss(c_.font()));
        break;
      case ui::Prop::Checked:
        Sync();
        break;
      default:
        break;
    }
    Peer::Apply(what);
  }

 private:
  void Sync() {
    auto* cb = dynamic_cast<ui::CheckBox*>(&c_);
    bool on = cb && cb->checked();
    if (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(outer_)) == on) return;
    syncing_ = true;
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(outer_), on);
    syncing_ = false;
  }
  static void OnToggled(GtkToggleButton*, gpointer self) {
    auto* p = static_cast<CheckBoxPeer*>(self);
    if (p->syncing_) return;
    // The model decides the state: its click toggles it and runs OnClick; the widget follows.
    if (StillAlive(p->alive_, [&] { p->c_.Click(); })) p->Sync();
  }
  GtkWidget* label_ = nullptr;
};

// --- labels ---

class LabelPeer : public Peer {
 public:
  using Peer::Peer;

 protected:
  void Build() override {
    outer_ = gtk_label_new(nullptr);
    gtk_label_set_xalign(GTK_LABEL(outer_), 0);
    gtk_label_set_yalign(GTK_LABEL(outer_), 0);
  }
  void Apply(ui::Prop what) override {
    switch (what) {
      case ui::Prop::Caption:
        gtk_label_set_text_with_mnemonic(GTK_LABEL(outer_), MnemonicText(c_.caption()).c_str());
        break;
      case ui::Prop::Font:
        SetWidgetCss(outer_, FontCss(c_.font()));
        break;
      case ui::Prop::Style: {
        ui::TextAlign a = static_cast<ui::Label&>(c_).alignment();
        float x = a == ui::TextAlign::Center ? 0.5f : a == ui::TextAlign::Right ? 1.0f : 0.0f;
        gtk_label_set_xalign(GTK_LABEL(outer_), x);
        gtk_label_set_justify(GTK_LABEL(outer_), a == ui::TextAlign::Center  ? GTK_JUSTIFY_CENTER
                                                 : a == ui::TextAlign::Right ? GTK_JUSTIFY_RIGHT
                                                                             : GTK_JUSTIFY_LEFT);
        break;
      }
      default:
        break;
    }
    Peer::Apply(what);
  }
};

// The outline of a shape: a square (the smaller side, centred) in the control's pen, over the
// controls under it, which show through its inside. A press of any button goes to the model.
class ShapePeer : public Peer {
 public:
  using Peer::Peer;

 protected:
  void Build() override {
    outer_ = gtk_drawing_area_new();
    gtk_widget_set_app_paintable(outer_, TRUE);
    gtk_widget_add_events(outer_, GDK_BUTTON_PRESS_MASK);
    g_signal_connect(outer_, "draw", G_CALLBACK(Draw), this);
    // Shown, it is above the controls it lies over, for the mouse as for the eye.
    g_signal_connect_after(outer_, "map", G_CALLBACK(+[](GtkWidget* w, gpointer) {
                             if (GdkWindow* win = gtk_widget_get_window(w)) gdk_window_raise(win);
                           }),
                           nullptr);
    g_signal_connect(outer_, "button-press-event",
                     G_CALLBACK(+[](GtkWidget*, GdkEventButton* e, gpointer self) -> gboolean {
                       if (e->type != GDK_BUTTON_PRESS) return FALSE;
                       auto* p = static_cast<ShapePeer*>(self);
                       // The handler may destroy the shape, and this peer with it.
                       auto& shape = static_cast<ui::Shape&>(p->c_);
                       shape.MouseDown(e->button == 3   ? ui::MouseButton::Right
                                       : e->button == 2 ? ui::MouseButton::Middle
                                                        : ui::MouseButton::Left);
                       return TRUE;
                     }),
                     this);
  }
  void Apply(ui::Prop what) override {
    if (what == ui::Prop::Style) gtk_widget_queue_draw(outer_);
    Peer::Apply(what);
  }

 private:
  static gboolean Draw(GtkWidget* w, cairo_t* cr, gpointer self) {
    auto& shape = static_cast<ui::Shape&>(static_cast<ShapePeer*>(self)->c_);
    const int width = gtk_widget_get_allocated_width(w),
              height = gtk_widget_get_allocated_height(w);
    const int side = std::min(width, height);
    const double pen = std::max(shape.pen_width(), 1);
    const ui::Color& c = shape.pen_color();
    cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0);
    cairo_set_line_width(cr, pen);
    if (shape.dashed()) {
      const double dashes[] = {3 * pen, pen};
      cairo_set_dash(cr, dashes, 2, 0);
    }
    cairo_rectangle(cr, (width - side) / 2 + pen / 2, (height - side) / 2 + pen / 2, side - pen,
                    side - pen);
    cairo_stroke(cr);
    return TRUE;
  }
};

}  // namespace

std::unique_ptr<Peer> NewShapePeer(GtkRenderer& r, ui::Control& c) {
  return std::make_unique<ShapePeer>(r, c);
}

std::unique_ptr<Peer> NewImagePeer(GtkRenderer& r, ui::Control& c) {
  return std::make_unique<ImagePeer>(r, c);
}

std::unique_ptr<Peer> NewButtonPeer(GtkRenderer& r, ui::Control& c, bool flat) {
  return std::make_unique<ButtonPeer>(r, c, flat);
}

std::unique_ptr<Peer> NewCheckBoxPeer(GtkRenderer& r, ui::Control& c) {
  return std::make_unique<CheckBoxPeer>(r, c);
}

std::unique_ptr<Peer> NewLabelPeer(GtkRenderer& r, ui::Control& c) {
  return std::make_unique<LabelPeer>(r, c);
}

}  // namespace platform::gtk
