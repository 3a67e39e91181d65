// The help viewer of the real backend: a window of the program's own with a web view of a help
// file's pages (platform/help_book.h), opened at a topic.
//
// - Only the help file's folder is shown. The view has a web context of its own that keeps
//   nothing, page scripts are off, and its pages may load pictures, style sheets and fonts
//   from files only (a content security policy), so it never fetches from the network.
// - A navigation to a page of the folder goes ahead; any other (an http(s) address, a file
//   outside the folder) is refused in the view. One the member started, a link followed or a
//   window asked for, is handed to the shell (platform::Shell::Open, as an address), which
//   opens it with the desktop's default application, never in a tab of the program.
// - A missing folder, or a topic the folder has no page for, is reported in the window by a
//   page of our own; nothing is reported to the program, which goes on.
// - The window lives on its own: closing it tells the program nothing. Showing a topic while it
//   is open brings it forward at the new topic. Quit, or the viewer's end, closes it.
//
// The viewer runs in the program's process, on its GLib loop: the page itself is drawn in a web
// process of its own, as every web view's is, and the window has to come forward at a new topic
// and close with the program, which a window of the process does by itself.
#pragma once

#include <string>

#include "platform/services.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitWebView WebKitWebView;

namespace platform::gtk {

class HelpWindow : public platform::HelpViewer {
 public:
  explicit HelpWindow(platform::Shell& shell);
  ~HelpWindow() override;  // closes the window
  HelpWindow(const HelpWindow&) = delete;
  HelpWindow& operator=(const HelpWindow&) = delete;

  void ShowTopic(const std::string& help_file, int context) override;
  void Quit() override;

  // For tests: the window and its view while it is open; nullptr when it is not.
  GtkWidget* window() const { return window_; }
  WebKitWebView* view() const { return view_; }

  // The button bar's buttons, for tests: "戻る", "進む".
  GtkWidget* back_button() const { return back_; }
  GtkWidget* forward_button() const { return forward_; }

 private:
  struct Hooks;  // the GLib callbacks
  void Open();
  // The page of our own that reports what could not be shown.
  void Report(const std::string& title, const std::string& body);
  // Whether a URI names a file inside the help file's folder.
  bool InFolder(const std::string& uri) const;
  void UpdateButtons();

  platform::Shell& shell_;
  WebKitWebContext* context_ = nullptr;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  GtkWidget* back_ = nullptr;
  GtkWidget* forward_ = nullptr;
  std::string book_;    // the help file's name, for the window's title
  std::string folder_;  // the folder of its pages, absolute, without a trailing '/'
};

}  // namespace platform::gtk
