/*
 * Moves and clicks the pointer of the X display GDK opened, through XTest's fake events or a plain
 * warp, and reads a window's bounding shape through the SHAPE extension. Each function takes
 * Xlib's connection from GDK's default display and only flushes it, so the requests are sent but
 * the call does not wait for the server to act on them.
 */
#include "tests/e2e/xtest_pointer.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/shape.h>
#include <gdk/gdkx.h>

namespace e2e {

void MovePointer(int x, int y) {
  Display* dpy = gdk_x11_display_get_xdisplay(gdk_display_get_default());
  // Screen -1 makes x and y root coordinates of the screen the pointer is on.
  XTestFakeMotionEvent(dpy, -1, x, y, CurrentTime);
  XFlush(dpy);
}

void ClickButton() {
  Display* dpy = gdk_x11_display_get_xdisplay(gdk_display_get_default());
  XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
  XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
  XFlush(dpy);
}

void PressButton(int button, bool down) {
  Display* dpy = gdk_x11_display_get_xdisplay(gdk_display_get_default());
  XTestFakeButtonEvent(dpy, button, down ? True : False, CurrentTime);
  XFlush(dpy);
}

bool WindowShape(GtkWidget* window, std::vector<ShapeRect>& out) {
  Display* dpy = gdk_x11_display_get_xdisplay(gdk_display_get_default());
  out.clear();
  GdkWindow* gdk_window = gtk_widget_get_window(window);
  if (!gdk_window) return false;
  const Window xid = gdk_x11_window_get_xid(gdk_window);
  Bool bounding = False, clip = False;
  int bx, by, cx, cy;
  unsigned bw, bh, cw, ch;
  // A window with no bounding shape of its own reports bounding False; false then tells the caller
  // so, with out already cleared.
  if (!XShapeQueryExtents(dpy, xid, &bounding, &bx, &by, &bw, &bh, &clip, &cx, &cy, &cw, &ch) ||
      !bounding)
    return false;
  int count = 0, ordering = 0;
  XRectangle* rects = XShapeGetRectangles(dpy, xid, ShapeBounding, &count, &ordering);
  // When no rectangles come back, count stays 0, the loop is skipped, and an empty shape still
  // returns true.
  for (int i = 0; i < count; ++i)
    out.push_back({rects[i].x, rects[i].y, rects[i].width, rects[i].height});
  if (rects) XFree(rects);
  return true;
}

void WarpPointer(int x, int y) {
  Display* dpy = gdk_x11_display_get_xdisplay(gdk_display_get_default());
  // With no source window and the root as destination, x and y are absolute screen coordinates.
  XWarpPointer(dpy, None, DefaultRootWindow(dpy), 0, 0, 0, 0, x, y);
  XFlush(dpy);
}

}  // namespace e2e
