// A skinned main window's shape read back from the X server, and the shape the model asked for,
// both in the toplevel window's coordinates.
#pragma once

#include <cairo.h>
#include <gtk/gtk.h>

#include <memory>
#include <utility>
#include <vector>

#include "tests/e2e/mirabo_harness.h"
#include "tests/e2e/xtest_pointer.h"

namespace mirabo::e2e {

using Region = std::unique_ptr<cairo_region_t, decltype(&cairo_region_destroy)>;

// Where a point of the main window's client area is in the toplevel (the menu bar's height
// down).
inline std::pair<int, int> ClientToToplevel(TMain& main, int x, int y) {
  int tx = 0, ty = 0;
  gtk_widget_translate_coordinates(GtkRenderer::ContainerOf(main), GtkRenderer::WidgetOf(main), x,
                                   y, &tx, &ty);
  return {tx, ty};
}

// The shape the model asked for; empty when it asked for none.
inline Region ModelShape(TMain& main) {
  Region r(cairo_region_create(), cairo_region_destroy);
  if (!main.region()) return r;
  auto [dx, dy] = ClientToToplevel(main, 0, 0);
  for (const ui::Rect& rect : *main.region()) {
    cairo_rectangle_int_t c{rect.left + dx, rect.top + dy, rect.width, rect.height};
    cairo_region_union_rectangle(r.get(), &c);
  }
  return r;
}

// The shape the X server holds for the window; nullptr when it has none of its own.
inline Region ServerShape(TMain& main) {
  std::vector<::e2e::ShapeRect> x;
  if (!::e2e::WindowShape(GtkRenderer::WidgetOf(main), x)) return {nullptr, cairo_region_destroy};
  Region r(cairo_region_create(), cairo_region_destroy);
  for (auto& s : x) {
    cairo_rectangle_int_t c{s.x, s.y, s.width, s.height};
    cairo_region_union_rectangle(r.get(), &c);
  }
  return r;
}

// Whether the X server's shape of the window is the one the model asked for.
inline bool XShapeIsTheModels(TMain& main) {
  if (!main.region()) return false;
  Region server = ServerShape(main);
  return server && cairo_region_equal(server.get(), ModelShape(main).get());
}

}  // namespace mirabo::e2e
