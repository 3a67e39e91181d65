// The X server as the member's keyboard and mouse, for the end-to-end tests that drive other
// programs' windows. Include it last: Xlib's macros (None, Bool, Status, ...) clash with the
// names of other headers.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/x11_windows.h"

namespace mirabo::e2e {

// The X server as the member's keyboard and mouse: real key and button events through XTest,
// which the server delivers to the window with the input focus or under the pointer, and the
// top-level windows of every program on the display.
class XServer {
 public:
  XServer() : x_(XOpenDisplay(nullptr)) {}
  ~XServer() {
    if (x_) XCloseDisplay(x_);
  }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  bool ok() const {
    int event, error, major, minor;
    return x_ && XTestQueryExtension(x_, &event, &error, &major, &minor);
  }

  // Gives a window the keyboard focus, as a window manager would when the member picks it.
  void Focus(Window w) {
    XRaiseWindow(x_, w);
    XSetInputFocus(x_, w, RevertToPointerRoot, CurrentTime);
    XSync(x_, False);
  }

  // Presses and releases a key, with modifier keys held down around it.
  void Key(KeySym sym, const std::vector<KeySym>& held = {}) {
    for (KeySym m : held) XTestFakeKeyEvent(x_, XKeysymToKeycode(x_, m), True, 0);
    KeyCode code = XKeysymToKeycode(x_, sym);
    XTestFakeKeyEvent(x_, code, True, 0);
    XTestFakeKeyEvent(x_, code, False, 0);
    for (auto m = held.rbegin(); m != held.rend(); ++m)
      XTestFakeKeyEvent(x_, XKeysymToKeycode(x_, *m), False, 0);
    XSync(x_, False);
  }
  // Lower-case letters and digits, key by key.
  void Type(const std::string& ascii) {
    for (char c : ascii) Key(static_cast<KeySym>(static_cast<unsigned char>(c)));
  }

  void MovePointer(int x, int y) {
    XTestFakeMotionEvent(x_, -1, x, y, 0);
    XSync(x_, False);
  }
  // The left button pressed and released where the pointer is.
  void Click() {
    XTestFakeButtonEvent(x_, 1, True, 0);
    XTestFakeButtonEvent(x_, 1, False, 0);
    XSync(x_, False);
  }

  // The shown top-level window with this title (UTF-8), 0 when there is none.
  Window Find(const std::string& title) { return testing_support::FindWindow(x_, title); }
  // Waits (without a GLib loop: the window is another program's) for a window by its title.
  Window WaitFor(const std::string& title, int ms = 15000) {
    Window found = 0;
    testing_support::PollUntil([&] { return (found = Find(title)) != 0; }, ms);
    return found;
  }

  // Waits until no window has this title any more.
  bool WaitGone(const std::string& title, int ms = 5000) {
    return testing_support::PollUntil([&] { return !Find(title); }, ms);
  }

  // Where the pointer is on the screen.
  std::pair<int, int> Pointer() {
    Window root, child;
    int x = 0, y = 0, wx, wy;
    unsigned mask;
    XQueryPointer(x_, DefaultRootWindow(x_), &root, &child, &x, &y, &wx, &wy, &mask);
    return {x, y};
  }

  // The process that made a window (GTK names it in _NET_WM_PID); -1 when unknown.
  pid_t PidOf(Window w) {
    Atom prop = XInternAtom(x_, "_NET_WM_PID", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    pid_t pid = -1;
    if (XGetWindowProperty(x_, w, prop, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
      if (count == 1) pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
      XFree(data);
    }
    return pid;
  }

  // Where a point of a window is on the screen.
  std::pair<int, int> ScreenPoint(Window w, int x, int y) {
    int sx = 0, sy = 0;
    Window child;
    XTranslateCoordinates(x_, w, DefaultRootWindow(x_), x, y, &sx, &sy, &child);
    return {sx, sy};
  }

 private:
  Display* x_;
};

}  // namespace mirabo::e2e
