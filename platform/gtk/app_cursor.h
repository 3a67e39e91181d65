// The cursors of the model on GDK windows: a control's own, and the application's cursor
// (ui::Application::SetCursor) over all of the program's windows.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "ui/types.h"

typedef struct _GdkCursor GdkCursor;
typedef struct _GdkDisplay GdkDisplay;
typedef struct _GdkWindow GdkWindow;
typedef struct _GtkWidget GtkWidget;

namespace platform::gtk {

// The named cursor that shows a model cursor (a new reference); nullptr for Default, which
// leaves a window the cursor of what is below it.
GdkCursor* NewCursor(GdkDisplay* display, ui::Cursor cursor);

// Whether a window is a web view's (or inside one): its page shows cursors of its own.
bool IsPageWindow(GdkWindow* window);

// Holds the application's cursor over the program's windows. While it is anything but Default,
// every GDK window of the program's top-level windows shows it, however the widgets set their
// own meanwhile (a control's hand, an entry's text cursor) and whenever a window appears later.
// A web view's window keeps showing its page's cursor, as the page's own control did. Set back
// to Default, each window shows again the cursor its widget last gave it.
class ApplicationCursor {
 public:
  // ours: whether a top-level window is one of the program's (a form's window).
  explicit ApplicationCursor(std::function<bool(GtkWidget* toplevel)> ours);
  ~ApplicationCursor();
  ApplicationCursor(const ApplicationCursor&) = delete;
  ApplicationCursor& operator=(const ApplicationCursor&) = delete;

  // Shows the cursor over these top-level windows now, and over any of ours from then on.
  void Set(ui::Cursor cursor, const std::vector<GtkWidget*>& toplevels);
  ui::Cursor cursor() const { return cursor_; }

 private:
  struct Held {
    unsigned long handler = 0;  // its "notify::cursor"
    GdkCursor* own = nullptr;   // what its widget gave it (a reference)
  };
  struct Hooks;  // the GLib callbacks
  // Shows the cursor over a window and the windows inside it, but for a web view's.
  void Cover(GdkWindow* window);
  void Show(GdkWindow* window);
  // Lets a window go: the cursor its widget gave it comes back.
  void Release(GdkWindow* window);

  std::function<bool(GtkWidget*)> ours_;
  ui::Cursor cursor_ = ui::Cursor::Default;
  std::map<GdkWindow*, Held> held_;
  unsigned long map_hook_ = 0;
  bool setting_ = false;  // our own gdk_window_set_cursor is running
};

}  // namespace platform::gtk
