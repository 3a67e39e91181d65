// The focus rules of the renderer's containers, one function for each rule.
#include <algorithm>
#include <vector>

#include "platform/gtk/gtk_peers.h"

namespace platform::gtk {

// The "focus" handler of a container that Tab visits as one stop, as the original's list boxes
// and tab rows were: Tab enters it at `entry` (its chosen item) and leaves it from any item;
// the arrow keys move between the items.
gboolean FocusAsOneStop(GtkWidget* holder, GtkDirectionType direction, GtkWidget* entry) {
  if (direction != GTK_DIR_TAB_FORWARD && direction != GTK_DIR_TAB_BACKWARD) return FALSE;
  GtkWidget* inside = gtk_container_get_focus_child(GTK_CONTAINER(holder));
  if (entry && !(inside && gtk_widget_has_focus(inside))) {
    gtk_widget_grab_focus(entry);
    return TRUE;
  }
  // The focus leaves: the container's own handler would move it to the next item.
  g_signal_stop_emission_by_name(holder, "focus");
  return FALSE;
}

// A flag the peer drops when it goes, so a handler that ran model code (which may destroy the

gboolean FocusInCreationOrder(GtkWidget* fixed, GtkDirectionType direction, gpointer peer) {
  if (direction != GTK_DIR_TAB_FORWARD && direction != GTK_DIR_TAB_BACKWARD) return FALSE;
  std::vector<GtkWidget*> order;
  for (auto& child : static_cast<Peer*>(peer)->control().children())
    if (auto* p = dynamic_cast<Peer*>(child->peer()))
      if (gtk_widget_get_parent(p->outer()) == fixed) order.push_back(p->outer());
  if (direction == GTK_DIR_TAB_BACKWARD) std::reverse(order.begin(), order.end());
  auto next = order.begin();
  if (GtkWidget* current = gtk_container_get_focus_child(GTK_CONTAINER(fixed))) {
    next = std::find(order.begin(), order.end(), current);
    if (next != order.end()) {
      // The focus moves on inside the child that holds it first.
      if (gtk_widget_child_focus(current, direction)) return TRUE;
      ++next;
    } else {
      next = order.begin();
    }
  }
  for (; next != order.end(); ++next)
    if (gtk_widget_child_focus(*next, direction)) return TRUE;
  // The focus leaves this container; GtkFixed's own handler, which would order the children by
  // their places and keep the focus, does not run.
  g_signal_stop_emission_by_name(fixed, "focus");
  return FALSE;
}

}  // namespace platform::gtk
