// The top-level windows on the X display, as another program (or the member) sees them: for
// tests that look at windows of programs they started, without a GLib loop.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

// A window's title (_NET_WM_NAME, UTF-8); empty when it has none.
inline std::string WindowTitle(Display* x, Window w) {
  Atom net_wm_name = XInternAtom(x, "_NET_WM_NAME", False);
  Atom utf8 = XInternAtom(x, "UTF8_STRING", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::string title;
  if (XGetWindowProperty(x, w, net_wm_name, 0, 1024, False, utf8, &type, &format, &count, &after,
                         &data) == Success &&
      data) {
    title.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
  }
  return title;
}

// The top-level windows (children of the root window) in stacking order; only those shown
// when shown_only.
inline std::vector<Window> TopWindows(Display* x, bool shown_only = true) {
  std::vector<Window> windows;
  Window root = DefaultRootWindow(x), parent, *children = nullptr;
  unsigned n = 0;
  if (!XQueryTree(x, root, &root, &parent, &children, &n)) return windows;
  for (unsigned i = 0; i < n; ++i) {
    XWindowAttributes attrs;
    if (shown_only &&
        (!XGetWindowAttributes(x, children[i], &attrs) || attrs.map_state != IsViewable))
      continue;
    windows.push_back(children[i]);
  }
  if (children) XFree(children);
  return windows;
}

// The titles of the shown top-level windows that have one.
inline std::vector<std::string> WindowTitles(Display* x) {
  std::vector<std::string> titles;
  for (Window w : TopWindows(x))
    if (std::string t = WindowTitle(x, w); !t.empty()) titles.push_back(t);
  return titles;
}

// The first top-level window with this title, shown (or any, when shown_only is false); 0 when
// there is none.
inline Window FindWindow(Display* x, const std::string& title, bool shown_only = true) {
  for (Window w : TopWindows(x, shown_only))
    if (WindowTitle(x, w) == title) return w;
  return 0;
}

// Polls cond every 20 ms until it holds or ms have passed (no GLib loop runs meanwhile: what it
// waits for is another program's); whether it holds.
inline bool PollUntil(const std::function<bool()>& cond, int ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    if (cond()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace testing_support
