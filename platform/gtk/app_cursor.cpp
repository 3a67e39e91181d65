#include "platform/gtk/app_cursor.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <utility>

namespace platform::gtk {

GdkCursor* NewCursor(GdkDisplay* display, ui::Cursor cursor) {
  switch (cursor) {
    case ui::Cursor::Default:
      return nullptr;
    case ui::Cursor::Arrow:
      return gdk_cursor_new_from_name(display, "default");
    case ui::Cursor::HourGlass:
      return gdk_cursor_new_from_name(display, "wait");
    case ui::Cursor::HandPoint:
      return gdk_cursor_new_from_name(display, "pointer");
    case ui::Cursor::SizeAll:
      return gdk_cursor_new_from_name(display, "move");
  }
  return nullptr;
}

bool IsPageWindow(GdkWindow* window) {
  gpointer owner = nullptr;
  gdk_window_get_user_data(window, &owner);
  return owner && GTK_IS_WIDGET(owner) &&
         (WEBKIT_IS_WEB_VIEW(owner) ||
          gtk_widget_get_ancestor(GTK_WIDGET(owner), WEBKIT_TYPE_WEB_VIEW));
}

struct ApplicationCursor::Hooks {
  // A widget was mapped: its windows exist now, and those of a window that appeared after the
  // cursor was set get it too. (The hook runs after the widget's own map handler.)
  static gboolean Mapped(GSignalInvocationHint*, guint n, const GValue* values, gpointer self) {
    auto* ac = static_cast<ApplicationCursor*>(self);
    if (n < 1 || !G_VALUE_HOLDS_OBJECT(&values[0])) return TRUE;
    auto* widget = GTK_WIDGET(g_value_get_object(&values[0]));
    GtkWidget* top = gtk_widget_get_toplevel(widget);
    if (gtk_widget_is_toplevel(top) && ac->ours_(top)) ac->Cover(gtk_widget_get_window(top));
    return TRUE;  // stay
  }
  // A widget set a cursor of its own on a window we hold: it is kept for later, and ours shows.
  static void CursorSet(GdkWindow* window, GParamSpec*, gpointer self) {
    auto* ac = static_cast<ApplicationCursor*>(self);
    if (ac->setting_) return;
    auto it = ac->held_.find(window);
    if (it == ac->held_.end()) return;
    GdkCursor* own = gdk_window_get_cursor(window);
    if (own) g_object_ref(own);
    if (it->second.own) g_object_unref(it->second.own);
    it->second.own = own;
    ac->Show(window);
  }
  static void Gone(gpointer self, GObject* window) {
    auto* ac = static_cast<ApplicationCursor*>(self);
    auto it = ac->held_.find(reinterpret_cast<GdkWindow*>(window));
    if (it == ac->held_.end()) return;
    if (it->second.own) g_object_unref(it->second.own);
    ac->held_.erase(it);
  }
};

ApplicationCursor::ApplicationCursor(std::function<bool(GtkWidget*)> ours)
    : ours_(std::move(ours)) {}

ApplicationCursor::~ApplicationCursor() { Set(ui::Cursor::Default, {}); }

void ApplicationCursor::Set(ui::Cursor cursor, const std::vector<GtkWidget*>& toplevels) {
  cursor_ = cursor;
  if (cursor == ui::Cursor::Default) {
    if (map_hook_) {
      g_signal_remove_emission_hook(g_signal_lookup("map", GTK_TYPE_WIDGET), map_hook_);
      map_hook_ = 0;
    }
    while (!held_.empty()) Release(held_.begin()->first);
  } else {
    if (!map_hook_)
      map_hook_ = g_signal_add_emission_hook(g_signal_lookup("map", GTK_TYPE_WIDGET), 0,
                                             &Hooks::Mapped, this, nullptr);
    for (auto& [window, held] : held_) Show(window);
    for (GtkWidget* top : toplevels)
      if (top && gtk_widget_get_realized(top)) Cover(gtk_widget_get_window(top));
  }
  // The cursor shows now, even while the program goes on working before it next waits (the
  // hourglass while the help viewer is asked).
  if (GdkDisplay* display = gdk_display_get_default()) gdk_display_flush(display);
}

void ApplicationCursor::Cover(GdkWindow* window) {
  // A page shows its own cursors, in this window and any inside it.
  if (!window || IsPageWindow(window)) return;
  if (held_.find(window) == held_.end()) {
    Held held;
    held.own = gdk_window_get_cursor(window);
    if (held.own) g_object_ref(held.own);
    held.handler = g_signal_connect(window, "notify::cursor", G_CALLBACK(&Hooks::CursorSet), this);
    g_object_weak_ref(G_OBJECT(window), &Hooks::Gone, this);
    held_.emplace(window, held);
  }
  Show(window);
  for (GList* child = gdk_window_peek_children(window); child; child = child->next)
    Cover(GDK_WINDOW(child->data));
}

void ApplicationCursor::Show(GdkWindow* window) {
  GdkCursor* cursor = NewCursor(gdk_window_get_display(window), cursor_);
  if (gdk_window_get_cursor(window) != cursor) {
    setting_ = true;
    gdk_window_set_cursor(window, cursor);
    setting_ = false;
  }
  if (cursor) g_object_unref(cursor);
}

void ApplicationCursor::Release(GdkWindow* window) {
  auto it = held_.find(window);
  if (it == held_.end()) return;
  Held held = it->second;
  held_.erase(it);
  g_signal_handler_disconnect(window, held.handler);
  g_object_weak_unref(G_OBJECT(window), &Hooks::Gone, this);
  gdk_window_set_cursor(window, held.own);
  if (held.own) g_object_unref(held.own);
}

}  // namespace platform::gtk
