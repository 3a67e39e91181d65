// Moves the pointer of the display GDK uses through the X server's test extension, as a real
// mouse moves it. Kept apart from the tests: the X headers' macros clash with GoogleTest's.
#pragma once

#include <gtk/gtk.h>

#include <vector>

namespace e2e {

void MovePointer(int x, int y);

// Presses and releases the first mouse button where the pointer is, as a real click does.
void ClickButton();
// Presses or releases a mouse button (1 left, 2 middle, 3 right) where the pointer is.
void PressButton(int button, bool down);

// The window's shape as the X server holds it (the SHAPE extension's bounding rectangles, in
// the window's coordinates), or nothing (false) when the window has no shape of its own.
struct ShapeRect {
  int x, y, width, height;
};
bool WindowShape(GtkWidget* window, std::vector<ShapeRect>& out);

// Moves the pointer as a program does (XWarpPointer): no device moved, so no raw motion.
void WarpPointer(int x, int y);

}  // namespace e2e
