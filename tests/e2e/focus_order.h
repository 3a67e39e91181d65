// The order in which Tab moves the focus through a form's window, and the order it should take:
// the order in which the form created its controls, as the form library's tab order was.
#pragma once

#include <gtk/gtk.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gtk/gtk_renderer.h"
#include "tests/e2e/gtk_events.h"
#include "ui/control.h"
#include "ui/form.h"

namespace e2e {

// Whether the widget or one of its own parts (a list's rows) can take the focus.
inline bool CanTakeFocus(GtkWidget* w) {
  if (gtk_widget_get_can_focus(w)) return true;
  bool found = false;
  if (GTK_IS_CONTAINER(w))
    gtk_container_foreach(
        GTK_CONTAINER(w),
        [](GtkWidget* child, gpointer found) {
          if (gtk_widget_get_visible(child) && CanTakeFocus(child))
            *static_cast<bool*>(found) = true;
        },
        &found);
  return found;
}

// The widget that takes the focus for a control: a page control's own row of tabs where it has
// one, else the control's widget.
inline GtkWidget* StopWidget(ui::Control& c) {
  if (auto* pages = dynamic_cast<ui::PageControl*>(&c))
    if (GtkWidget* bar = platform::gtk::GtkRenderer::TabBarOf(*pages)) return bar;
  return platform::gtk::GtkRenderer::WidgetOf(c);
}

// The controls of `root` that can take the focus now, in the order they were created (depth
// first: a container's controls come where the container was created).
inline void FocusableInCreationOrder(ui::Control& root, std::vector<ui::Control*>& out) {
  for (auto& child : root.children()) {
    GtkWidget* w = StopWidget(*child);
    const bool usable = w && gtk_widget_is_sensitive(w) && gtk_widget_is_drawable(w);
    // A control that holds others (a page control) can be a stop itself, before them.
    const bool leaf =
        child->children().empty() || w != platform::gtk::GtkRenderer::WidgetOf(*child);
    if (usable && (leaf ? CanTakeFocus(w) : gtk_widget_get_can_focus(w)))
      out.push_back(child.get());
    FocusableInCreationOrder(*child, out);
  }
}

// The control whose widget has the window's focus (or holds the widget that has it, the
// innermost one), or null.
inline ui::Control* FocusedControl(const std::vector<ui::Control*>& among, GtkWidget* window) {
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window));
  ui::Control* found = nullptr;
  for (ui::Control* c : among) {
    GtkWidget* w = StopWidget(*c);
    if (focus && (focus == w || gtk_widget_is_ancestor(focus, w))) found = c;
  }
  return found;
}

// Focuses the first focusable control of the form, then presses Tab (or Shift+Tab) once for
// each further one; the names of the controls that had the focus, the first included.
inline std::vector<std::string> TabWalk(ui::Form& form, bool backward = false) {
  std::vector<ui::Control*> focusable;
  FocusableInCreationOrder(form, focusable);
  std::vector<std::string> seen;
  if (focusable.empty()) return seen;
  GtkWidget* window = platform::gtk::GtkRenderer::WidgetOf(form);
  // The window the member types into is the active one (without a window manager it is made
  // so by asking the X server for the input focus).
  gtk_window_present(GTK_WINDOW(window));
  gdk_window_focus(gtk_widget_get_window(window), GDK_CURRENT_TIME);
  PumpUntil([&] { return gtk_window_is_active(GTK_WINDOW(window)) == TRUE; }, 5000);
  ui::Control* start = backward ? focusable.back() : focusable.front();
  gtk_widget_grab_focus(StopWidget(*start));
  for (std::size_t i = 0; i < focusable.size(); ++i) {
    // Shift+Tab arrives from the X server as ISO_Left_Tab with the shift state.
    if (i > 0)
      SendKey(window, backward ? GDK_KEY_ISO_Left_Tab : GDK_KEY_Tab, backward ? GDK_SHIFT_MASK : 0);
    ui::Control* c = FocusedControl(focusable, window);

    seen.push_back(c ? c->name() : "(none)");
  }
  return seen;
}

inline std::vector<std::string> CreationOrder(ui::Form& form, bool backward = false) {
  std::vector<ui::Control*> focusable;
  FocusableInCreationOrder(form, focusable);
  std::vector<std::string> names;
  for (ui::Control* c : focusable) names.push_back(c->name());
  if (backward) std::reverse(names.begin(), names.end());
  return names;
}

// What a form shows wrongly: each caption that its control cuts off (its label needs more room
// than it has), and each pair of shown controls of one parent that cover each other. Empty when
// the form shows every caption whole and no control over another.
inline std::vector<std::string> LayoutFaults(ui::Control& root) {
  std::vector<std::string> faults;
  auto labels_of = [](GtkWidget* w, std::vector<GtkWidget*>& out, auto& self) -> void {
    if (GTK_IS_LABEL(w)) out.push_back(w);
    if (GTK_IS_CONTAINER(w)) {
      GList* children = gtk_container_get_children(GTK_CONTAINER(w));
      for (GList* c = children; c; c = c->next) self(GTK_WIDGET(c->data), out, self);
      g_list_free(children);
    }
  };
  std::vector<ui::Control*> shown;
  for (auto& child : root.children()) {
    ui::Control& c = *child;
    GtkWidget* w = platform::gtk::GtkRenderer::WidgetOf(c);
    if (!w || !gtk_widget_is_drawable(w)) continue;
    shown.push_back(&c);
    if (c.kind() == ui::Kind::Button || c.kind() == ui::Kind::CheckBox ||
        c.kind() == ui::Kind::Label) {
      std::vector<GtkWidget*> labels;
      labels_of(w, labels, labels_of);
      for (GtkWidget* l : labels) {
        if (!gtk_widget_get_visible(l) || gtk_label_get_line_wrap(GTK_LABEL(l))) continue;
        int natural = 0;
        gtk_widget_get_preferred_width(l, nullptr, &natural);
        if (gtk_widget_get_allocated_width(l) < natural)
          faults.push_back(c.name() + " cuts \"" + gtk_label_get_text(GTK_LABEL(l)) + "\"");
      }
    }
    for (const std::string& f : LayoutFaults(c)) faults.push_back(f);
  }
  for (std::size_t a = 0; a < shown.size(); ++a)
    for (std::size_t b = a + 1; b < shown.size(); ++b) {
      const ui::Rect &p = shown[a]->bounds(), &q = shown[b]->bounds();
      if (shown[a]->align() != ui::Align::None || shown[b]->align() != ui::Align::None) continue;
      const bool apart = p.left + p.width <= q.left || q.left + q.width <= p.left ||
                         p.top + p.height <= q.top || q.top + q.height <= p.top;
      if (!apart) faults.push_back(shown[a]->name() + " covers " + shown[b]->name());
    }
  return faults;
}

}  // namespace e2e
