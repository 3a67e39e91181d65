// The peers of lists and bars: the list box (one stop for Tab), the gauge, the status bar and
// its panels.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/gtk/gtk_peers.h"

namespace platform::gtk {
namespace {

// --- list boxes ---

// A list of labels in a scrolled window with a frame. A row picked by the user (a click or the
// keys) goes into the model as a click on that item; the selection the model sets is shown
// without raising anything.
class ListBoxPeer : public Peer {
 public:
  using Peer::Peer;
  // Hands out the inner list rather than the scrolled window in outer_, so callers of widget() get
  // the GtkListBox that holds the rows and the selection.
  GtkWidget* widget() const override { return list_; }

 protected:
  ui::ListBox& box() { return static_cast<ui::ListBox&>(c_); }

  // The scrolled window never scrolls sideways and shows a vertical bar only when the rows
  // overflow; the inset shadow gives the list its frame.
  void Build() override {
    outer_ = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(outer_), GTK_POLICY_NEVER,
                                   GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(outer_), GTK_SHADOW_IN);
    list_ = gtk_list_box_new();
    gtk_list_box_set_selection_mode(GTK_LIST_BOX(list_), GTK_SELECTION_SINGLE);
    gtk_widget_show(list_);
    gtk_container_add(GTK_CONTAINER(outer_), list_);
    g_signal_connect(list_, "row-selected", G_CALLBACK(OnRowSelected), this);
    g_signal_connect(list_, "row-activated", G_CALLBACK(OnRowActivated), this);
    // No user data is passed because OnFocus reads everything from the list itself; the same
    // handler shape serves any list.
    g_signal_connect(list_, "focus", G_CALLBACK(OnFocus), nullptr);
  }
  // One stop for Tab, entered at the selected item (or the first).
  static gboolean OnFocus(GtkWidget* list, GtkDirectionType direction, gpointer) {
    GtkListBoxRow* row = gtk_list_box_get_selected_row(GTK_LIST_BOX(list));
    // With no selection Tab enters at row 0; an empty list gives a null entry, so FocusAsOneStop
    // lets the focus pass on instead of stopping inside.
    if (!row) row = gtk_list_box_get_row_at_index(GTK_LIST_BOX(list), 0);
    return FocusAsOneStop(list, direction, row ? GTK_WIDGET(row) : nullptr);
  }
  void Apply(ui::Prop what) override {
    switch (what) {
      case ui::Prop::Items:
        SyncItems();
        break;
      case ui::Prop::ItemIndex:
        SyncSelection();
        break;
      case ui::Prop::Font:
        for (GtkWidget* l : labels_) SetWidgetCss(l, FontCss(c_.font()));
        break;
      case ui::Prop::Color:
        // The default Color{} clears the CSS so the theme's background shows; any other colour is
        // set as a CSS background on the list.
        SetWidgetCss(list_, c_.color() == ui::Color{}
                                ? std::string()
                                : "background-color: " + CssColor(c_.color()) + ";");
        break;
      default:
        break;
    }
    Peer::Apply(what);
  }

 private:
  void SyncItems() {
    const auto& items = box().items();
    // Destroying, inserting or selecting rows can emit row-selected; syncing_ keeps those
    // emissions from reaching the model as user clicks until the rows match the items.
    syncing_ = true;
    // Rows are removed and added only at the end, so rows_[i] and labels_[i] always pair with
    // items[i] and the two vectors keep equal length.
    while (rows_.size() > items.size()) {
      gtk_widget_destroy(rows_.back());
      rows_.pop_back();
      labels_.pop_back();
    }
    while (rows_.size() < items.size()) {
      GtkWidget* label = gtk_label_new(nullptr);
      gtk_label_set_xalign(GTK_LABEL(label), 0);
      gtk_label_set_single_line_mode(GTK_LABEL(label), TRUE);
      SetWidgetCss(label, FontCss(c_.font()));
      GtkWidget* row = gtk_list_box_row_new();
      gtk_container_add(GTK_CONTAINER(row), label);
      // Each row is named after the control and its index, e.g. "list.0", "list.1", matching the
      // status bar panels' naming.
      Name(row, c_.name() + "." + std::to_string(rows_.size()));
      gtk_widget_show_all(row);
      gtk_list_box_insert(GTK_LIST_BOX(list_), row, -1);
      rows_.push_back(row);
      labels_.push_back(label);
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
      std::string t = Utf8(items[i]);
      // A label is set only when its text differs, which avoids needless relayout on every items
      // change.
      if (t != gtk_label_get_text(GTK_LABEL(labels_[i])))
        gtk_label_set_text(GTK_LABEL(labels_[i]), t.c_str());
      // Row height follows the model's item_height, held at least 1 pixel; the width is left to
      // the list.
      gtk_widget_set_size_request(rows_[i], -1, std::max(box().item_height(), 1));
      SetAccessibleName(rows_[i], t);
    }
    syncing_ = false;
    SyncSelection();
  }
  void SyncSelection() {
    int i = box().item_index();
    // An index outside the rows, such as -1 or one past the end after items shrink, means no
    // selection and unselects all.
    GtkListBoxRow* want =
        i >= 0 && i < static_cast<int>(rows_.size()) ? GTK_LIST_BOX_ROW(rows_[i]) : nullptr;
    if (gtk_list_box_get_selected_row(GTK_LIST_BOX(list_)) == want) return;
    syncing_ = true;
    if (want)
      gtk_list_box_select_row(GTK_LIST_BOX(list_), want);
    else
      gtk_list_box_unselect_all(GTK_LIST_BOX(list_));
    syncing_ = false;
  }
  // A row the user picked. A click selects (row-selected), then activates the same row
  // (row-activated): one click of the model's. A click on the row already selected only
  // activates it.
  void Picked(GtkListBoxRow* row) {
    int i = row ? gtk_list_box_row_get_index(row) : -1;
    if (i < 0) return;
    // The model's UserSelect may change the item index itself; once StillAlive returns true the
    // shown selection is brought back to the model's item_index.
    if (StillAlive(alive_, [&] { box().UserSelect(i); })) SyncSelection();
  }
  static void OnRowSelected(GtkListBox*, GtkListBoxRow* row, gpointer self) {
    auto* p = static_cast<ListBoxPeer*>(self);
    if (p->syncing_ || !row) return;
    // The row is remembered so the row-activated that follows the same click is not counted as a
    // second pick.
    p->just_selected_ = row;
    p->Picked(row);
  }
  static void OnRowActivated(GtkListBox*, GtkListBoxRow* row, gpointer self) {
    auto* p = static_cast<ListBoxPeer*>(self);
    if (p->syncing_) return;
    // Matching the row just selected swallows that activation: select then activate on one row
    // gives one Picked call. Activation of a row that was already selected has no prior
    // row-selected and falls through to Picked.
    if (p->just_selected_ == row) {
      p->just_selected_ = nullptr;
      return;
    }
    // Cleared before Picked so a stale row from a selection made by the keys cannot swallow a
    // later activation of another row.
    p->just_selected_ = nullptr;
    p->Picked(row);
  }

  GtkWidget* list_ = nullptr;
  std::vector<GtkWidget*> rows_, labels_;
  GtkListBoxRow* just_selected_ = nullptr;
};

// --- gauges ---

// The bar drawn as the original gauge drew it: the background colour, the filled part in the
// fore colour from the left, a thin dark frame, and the percentage in the middle.
class GaugePeer : public Peer {
 public:
  using Peer::Peer;

 protected:
  ui::Gauge& gauge() { return static_cast<ui::Gauge&>(c_); }

  void Build() override {
    outer_ = gtk_drawing_area_new();
    g_signal_connect(outer_, "draw", G_CALLBACK(OnDraw), this);
    if (AtkObject* a = gtk_widget_get_accessible(outer_))
      atk_object_set_role(a, ATK_ROLE_PROGRESS_BAR);
  }
  void Apply(ui::Prop what) override {
    switch (what) {
      case ui::Prop::Progress:
      case ui::Prop::Color:
      case ui::Prop::Font:
        gtk_widget_queue_draw(outer_);
        // The accessible name carries the percentage text, so it is refreshed with each redraw
        // request.
        SetAccessibleName(outer_, Text());
        break;
      default:
        break;
    }
    Peer::Apply(what);
  }

 private:
  std::string Text() { return std::to_string(gauge().PercentDone()) + "%"; }

  static gboolean OnDraw(GtkWidget* w, cairo_t* cr, gpointer self) {
    auto* p = static_cast<GaugePeer*>(self);
    ui::Gauge& g = p->gauge();
    const int width = gtk_widget_get_allocated_width(w);
    const int height = gtk_widget_get_allocated_height(w);
    PaintColor(w, cr, g.color());
    const ui::Color& fc = g.fore_color();
    // The fill spans the width inside the 1-pixel frame, in integer pixels: a width of 102 at 50
    // percent gives (100 * 50) / 100 = 50 pixels starting at x 1.
    int filled = (width - 2) * g.PercentDone() / 100;
    cairo_set_source_rgb(cr, fc.r / 255.0, fc.g / 255.0, fc.b / 255.0);
    cairo_rectangle(cr, 1, 1, filled, height - 2);
    cairo_fill(cr);
    // The frame is stroked at half-pixel offsets so a 1-pixel line covers whole pixels rather than
    // blurring across two.
    cairo_set_source_rgb(cr, 0.25, 0.25, 0.25);
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, 0.5, 0.5, width - 1, height - 1);
    cairo_stroke(cr);
    PangoLayout* layout = gtk_widget_create_pango_layout(w, p->Text().c_str());
    PangoFontDescription* d = PangoFont(g.font());
    // The description is copied into the layout, so it is freed right after use; the text is
    // always bold whatever the model's font.
    pango_font_description_set_weight(d, PANGO_WEIGHT_BOLD);
    pango_layout_set_font_description(layout, d);
    pango_font_description_free(d);
    int tw = 0, th = 0;
    pango_layout_get_pixel_size(layout, &tw, &th);
    cairo_set_source_rgb(cr, 0, 0, 0);
    // The text is centred by its pixel size: a width of 100 and text 30 wide start it at 35.
    cairo_move_to(cr, (width - tw) / 2.0, (height - th) / 2.0);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
    // Returning TRUE ends the draw emission, so no default drawing covers the painted bar.
    return TRUE;
  }
};

// --- status bar ---

class StatusBarPeer : public Peer {
 public:
  using Peer::Peer;
  GtkWidget* Panel(int i) const {
    // Indexes outside the panels give null rather than a label.
    return i >= 0 && i < static_cast<int>(labels_.size()) ? labels_[i] : nullptr;
  }

 protected:
  ui::StatusBar& bar() { return static_cast<ui::StatusBar&>(c_); }

  void Build() override {
    outer_ = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    if (AtkObject* a = gtk_widget_get_accessible(outer_))
      atk_object_set_role(a, ATK_ROLE_STATUSBAR);
  }
  void Apply(ui::Prop what) override {
    switch (what) {
      case ui::Prop::Panels:
        SyncPanels();
        break;
      case ui::Prop::Font:
        for (GtkWidget* l : labels_) SetWidgetCss(l, FontCss(c_.font()));
        break;
      case ui::Prop::Bounds:
        // The base applies the new bounds first, then the panels are resized to the new width;
        // returning here keeps the base from running twice.
        Peer::Apply(what);
        SizePanels();
        return;
      default:
        break;
    }
    Peer::Apply(what);
  }

 private:
  void SyncPanels() {
    const auto& panels = bar().panels();
    while (labels_.size() > panels.size()) {
      gtk_widget_destroy(labels_.back());
      labels_.pop_back();
    }
    while (labels_.size() < panels.size()) {
      GtkWidget* l = gtk_label_new(nullptr);
      gtk_label_set_xalign(GTK_LABEL(l), 0);
      gtk_label_set_ellipsize(GTK_LABEL(l), PANGO_ELLIPSIZE_END);
      gtk_label_set_single_line_mode(GTK_LABEL(l), TRUE);
      std::string id = c_.name() + "." + std::to_string(labels_.size());
      Name(l, id);
      // The style class lets CSS address every status panel at once.
      gtk_style_context_add_class(gtk_widget_get_style_context(l), "mirabo-panel");
      SetWidgetCss(l, FontCss(c_.font()));
      gtk_widget_show(l);
      gtk_box_pack_start(GTK_BOX(outer_), l, FALSE, FALSE, 0);
      labels_.push_back(l);
    }
    for (std::size_t i = 0; i < panels.size(); ++i) {
      std::string t = Utf8(panels[i].text);
      if (t != gtk_label_get_text(GTK_LABEL(labels_[i])))
        gtk_label_set_text(GTK_LABEL(labels_[i]), t.c_str());
      // A panel is named by its text; an empty one by its number, so it can still be found.
      SetAccessibleName(labels_[i], t.empty() ? "panel " + std::to_string(i) : t);
    }
    SizePanels();
  }
  // Each panel takes its width while there is room; the last one takes what is left.
  void SizePanels() {
    const auto& panels = bar().panels();
    int room = std::max(c_.width(), 0);
    for (std::size_t i = 0; i < labels_.size(); ++i) {
      bool last = i + 1 == labels_.size();
      // Negative panel widths count as 0 and none may exceed the room left; at 120 wide with
      // widths 100, 80, 50 the second gets 20 and the last 0.
      int w = last ? room : std::min(std::max(panels[i].width, 0), room);
      // A size request of 0 is raised to 1 pixel, so a panel with no room still keeps a minimal
      // width.
      gtk_widget_set_size_request(labels_[i], std::max(w, 1), -1);
      gtk_widget_set_hexpand(labels_[i], last);
      // Only the last panel expands and fills, so any width the box gains beyond the requests goes
      // to it.
      gtk_box_set_child_packing(GTK_BOX(outer_), labels_[i], last, last, 0, GTK_PACK_START);
      room -= w;
    }
  }
  std::vector<GtkWidget*> labels_;
};

}  // namespace

std::unique_ptr<Peer> NewListBoxPeer(GtkRenderer& r, ui::Control& c) {
  return std::make_unique<ListBoxPeer>(r, c);
}

std::unique_ptr<Peer> NewGaugePeer(GtkRenderer& r, ui::Control& c) {
  return std::make_unique<GaugePeer>(r, c);
}

std::unique_ptr<Peer> NewStatusBarPeer(GtkRenderer& r, ui::Control& c) {
  return std::make_unique<StatusBarPeer>(r, c);
}

GtkWidget* GtkRenderer::StatusPanelOf(const ui::StatusBar& bar, int index) {
  // Returns null when the bar's peer is not a status bar peer, as well as for an index out of
  // range.
  auto* p = dynamic_cast<StatusBarPeer*>(bar.peer());
  return p ? p->Panel(index) : nullptr;
}

}  // namespace platform::gtk
