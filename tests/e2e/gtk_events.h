// What the end-to-end tests need of the GLib loop and of GTK's event dispatch.
#pragma once

#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

namespace e2e {

// Iterates the GLib main context until cond holds or timeout_ms have passed; whether it holds.
inline bool PumpUntil(const std::function<bool()>& cond, int timeout_ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  // A source that wakes the loop, so the deadline is seen even when nothing else happens.
  guint wake = g_timeout_add(
      5, [](gpointer) { return gboolean(G_SOURCE_CONTINUE); }, nullptr);
  bool ok = cond();
  while (!ok && std::chrono::steady_clock::now() < deadline) {
    g_main_context_iteration(nullptr, TRUE);
    ok = cond();
  }
  g_source_remove(wake);
  return ok;
}

// A key event on a window, through GTK's own event dispatch, as the X server's key event
// arrives: the window's focus widget gets it.
inline void SendKeyEvent(GtkWidget* window, GdkEventType type, guint keyval, guint state = 0) {
  GdkWindow* gw = gtk_widget_get_window(window);
  if (!gw) return;
  GdkDisplay* display = gdk_window_get_display(gw);
  GdkDevice* keyboard = gdk_seat_get_keyboard(gdk_display_get_default_seat(display));
  GdkKeymapKey* keys = nullptr;
  gint n = 0;
  gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &keys, &n);
  GdkEvent* ev = gdk_event_new(type);
  ev->key.window = GDK_WINDOW(g_object_ref(gw));
  ev->key.send_event = TRUE;
  ev->key.time = GDK_CURRENT_TIME;
  ev->key.state = state;
  ev->key.keyval = keyval;
  ev->key.hardware_keycode = n > 0 ? static_cast<guint16>(keys[0].keycode) : 0;
  ev->key.group = n > 0 ? static_cast<guint8>(keys[0].group) : 0;
  gdk_event_set_device(ev, keyboard);
  gtk_main_do_event(ev);
  gdk_event_free(ev);
  g_free(keys);
}

// A key pressed and released on a window.
inline void SendKey(GtkWidget* window, guint keyval, guint state = 0) {
  for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE})
    SendKeyEvent(window, type, keyval, state);
}

// Ctrl+Shift+U as the member types it: U pressed and released with Control and Shift held, then
// Shift and Control let go. GTK's simple input method begins a composition, which hex digits
// extend once the modifiers are up.
inline void StartComposition(GtkWidget* window) {
  SendKey(window, GDK_KEY_U, GDK_CONTROL_MASK | GDK_SHIFT_MASK);
  SendKeyEvent(window, GDK_KEY_RELEASE, GDK_KEY_Shift_L, GDK_CONTROL_MASK | GDK_SHIFT_MASK);
  SendKeyEvent(window, GDK_KEY_RELEASE, GDK_KEY_Control_L, GDK_CONTROL_MASK);
}

// Saves a picture of a window into the folder $MIRABO_SHOTS names, once it has been drawn anew;
// true when saved, or when no folder is named.
inline bool SaveShot(GtkWidget* win, const std::string& name) {
  const char* folder = std::getenv("MIRABO_SHOTS");
  if (!folder) return true;
  int draws = 0;
  // Two whole frames: the first asks for the second, so a window where nothing moves (no caret
  // blinking, no animation) gets it too.
  gulong id =
      g_signal_connect_after(win, "draw", G_CALLBACK(+[](GtkWidget* w, cairo_t*, gpointer n) {
                               if (++*static_cast<int*>(n) == 1) gtk_widget_queue_draw(w);
                               return FALSE;
                             }),
                             &draws);
  gtk_widget_queue_draw(win);
  bool drawn = PumpUntil([&] { return draws >= 2; }, 5000);
  g_signal_handler_disconnect(win, id);
  GdkWindow* gw = gtk_widget_get_window(win);
  GdkPixbuf* shot =
      gdk_pixbuf_get_from_window(gw, 0, 0, gdk_window_get_width(gw), gdk_window_get_height(gw));
  if (!shot) return false;
  std::string path = std::string(folder) + "/" + name;
  bool saved = gdk_pixbuf_save(shot, path.c_str(), "png", nullptr, nullptr);
  g_object_unref(shot);
  return drawn && saved;
}

}  // namespace e2e
