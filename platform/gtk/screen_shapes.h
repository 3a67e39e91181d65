// What a shaped window needs of the screen on GTK: whether the display shapes windows (X11's
// SHAPE extension), and outlines over every window drawn by a window of our own (a desktop
// with a compositor has no drawing straight onto the screen).
#pragma once

#include <gtk/gtk.h>

#include "platform/services.h"

namespace platform::gtk {

class ScreenShapes : public platform::Screen {
 public:
  ScreenShapes() = default;
  ~ScreenShapes() override;
  ScreenShapes(const ScreenShapes&) = delete;
  ScreenShapes& operator=(const ScreenShapes&) = delete;

  bool CanShapeWindows() override;
  // One window without a frame, above the others and shaped to the outlines, painted in white
  // and black dashes so that it shows on any background.
  void ShowOutlines(const std::vector<ui::Rect>& rects) override;

  // The window that shows the outlines (for tests); null when none are shown.
  GtkWidget* outline_window() const { return shown_ ? window_ : nullptr; }

 private:
  static gboolean Draw(GtkWidget* w, cairo_t* cr, gpointer self);
  GtkWidget* window_ = nullptr;
  std::vector<ui::Rect> edges_;  // the outlines' edges, in the window
  bool shown_ = false;
  int x_ = 0, y_ = 0;  // the window's place on the screen
};

// A shape of rectangles as a cairo region, made in parts of at most 200 rectangles united one
// after another, so no single call gets an unbounded list. The caller destroys it.
cairo_region_t* RegionOf(const std::vector<ui::Rect>& rects, int dx = 0, int dy = 0);

}  // namespace platform::gtk
