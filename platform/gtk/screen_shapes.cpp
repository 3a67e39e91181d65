/*
 * Shows outlines of rectangles on screen as one frameless popup window shaped to their one-pixel
 * edges, and builds cairo regions from rectangle lists for that shape. ShowOutlines takes the
 * rectangles' bounding box as the window's area, creates the window on first use, and stores each
 * edge relative to the box's corner in edges_, which Draw reads whenever GTK paints. An empty list
 * hides the window and clears shown_.
 */
#include "platform/gtk/screen_shapes.h"

#include <algorithm>
#include <climits>

namespace platform::gtk {

cairo_region_t* RegionOf(const std::vector<ui::Rect>& rects, int dx, int dy) {
  // Rectangles go to cairo in batches: 450 rectangles make batches of 200, 200 and 50, each united
  // into the result.
  constexpr std::size_t kBatch = 200;
  cairo_region_t* all = cairo_region_create();
  std::vector<cairo_rectangle_int_t> part;
  for (std::size_t i = 0; i < rects.size(); i += kBatch) {
    part.clear();
    // Rectangles with no width or height are skipped, and dx, dy shift every kept one.
    for (std::size_t j = i; j < std::min(rects.size(), i + kBatch); ++j)
      if (rects[j].width > 0 && rects[j].height > 0)
        part.push_back({rects[j].left + dx, rects[j].top + dy, rects[j].width, rects[j].height});
    cairo_region_t* r = cairo_region_create_rectangles(part.data(), static_cast<int>(part.size()));
    cairo_region_union(all, r);
    cairo_region_destroy(r);
  }
  return all;
}

ScreenShapes::~ScreenShapes() {
  if (window_) gtk_widget_destroy(window_);
}

bool ScreenShapes::CanShapeWindows() {
  GdkDisplay* display = gdk_display_get_default();
  return display && gdk_display_supports_shapes(display);
}

void ScreenShapes::ShowOutlines(const std::vector<ui::Rect>& rects) {
  if (rects.empty()) {
    if (window_) gtk_widget_hide(window_);
    shown_ = false;
    return;
  }
  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
  for (const ui::Rect& r : rects) {
    left = std::min(left, r.left);
    top = std::min(top, r.top);
    right = std::max(right, r.right());
    bottom = std::max(bottom, r.bottom());
  }
  // Reached when every rectangle has no area; the window keeps whatever it showed before.
  if (right <= left || bottom <= top) return;
  if (!window_) {
    window_ = gtk_window_new(GTK_WINDOW_POPUP);
    gtk_widget_set_name(window_, "ResizeBand");
    gtk_widget_set_app_paintable(window_, TRUE);
    gtk_window_set_keep_above(GTK_WINDOW(window_), TRUE);
    g_signal_connect(window_, "draw", G_CALLBACK(Draw), this);
  }
  x_ = left;
  y_ = top;
  // Each outline is its four one-pixel edges.
  std::vector<ui::Rect>& edges = edges_;
  edges.clear();
  for (const ui::Rect& r : rects) {
    if (r.width <= 0 || r.height <= 0) continue;
    // For {10,20,30,5} with the box's corner at (10,20), the four edges are {0,0,30,1},
    // {0,4,30,1}, {0,0,1,5} and {29,0,1,5}.
    edges.push_back({r.left - left, r.top - top, r.width, 1});
    edges.push_back({r.left - left, r.bottom() - 1 - top, r.width, 1});
    edges.push_back({r.left - left, r.top - top, 1, r.height});
    edges.push_back({r.right() - 1 - left, r.top - top, 1, r.height});
  }
  gtk_window_move(GTK_WINDOW(window_), x_, y_);
  gtk_window_resize(GTK_WINDOW(window_), right - left, bottom - top);
  gtk_widget_set_size_request(window_, right - left, bottom - top);
  cairo_region_t* shape = RegionOf(edges);
  gtk_widget_shape_combine_region(window_, shape);
  // An empty input shape leaves the window taking no pointer input.
  cairo_region_t* no_input = cairo_region_create();
  gtk_widget_input_shape_combine_region(window_, no_input);
  cairo_region_destroy(no_input);
  cairo_region_destroy(shape);
  gtk_widget_show(window_);
  gtk_widget_queue_draw(window_);
  shown_ = true;
}

gboolean ScreenShapes::Draw(GtkWidget*, cairo_t* cr, gpointer self) {
  cairo_set_source_rgb(cr, 1, 1, 1);
  // The whole window is painted white, but the shape leaves only the edges visible.
  cairo_paint(cr);
  // Dash, dot, dot, in black over the white, along every edge.
  const double dashes[] = {6, 2, 1, 2, 1, 2};
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, 1);
  cairo_set_dash(cr, dashes, 6, 0);
  for (const ui::Rect& e : static_cast<ScreenShapes*>(self)->edges_) {
    // A height of one marks a horizontal edge; the half-pixel offset centres the one-pixel stroke
    // on its pixel row or column.
    if (e.height == 1) {
      cairo_move_to(cr, e.left, e.top + 0.5);
      cairo_line_to(cr, e.right(), e.top + 0.5);
    } else {
      cairo_move_to(cr, e.left + 0.5, e.top);
      cairo_line_to(cr, e.left + 0.5, e.bottom());
    }
    cairo_stroke(cr);
  }
  return TRUE;
}

}  // namespace platform::gtk
