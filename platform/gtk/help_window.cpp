/*
 * Shows the pages of a help file's folder in a GTK window with a WebKit view, opened at a numbered
 * topic. ShowTopic works out the folder and book name, has Open build the window if none is open,
 * then loads the topic's page or a report page made here. Hooks turns the view's and window's
 * signals into calls on the HelpWindow: Decide keeps the view inside the folder and hands some
 * other addresses to the shell, and Destroyed clears the widget pointers so the next ShowTopic
 * builds a new window. The web context is made once, outlives each window and is released only in
 * the destructor.
 */
#include "platform/gtk/help_window.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "platform/help_book.h"
#include "text/html.h"
#include "text/sjis.h"

namespace platform::gtk {

namespace {

// What a page of the viewer may load: pictures, style sheets and fonts from files (and its own
// inline styles); nothing from anywhere else, and no scripts.
constexpr char kPolicy[] =
    "default-src 'none'; img-src file: data:; style-src file: 'unsafe-inline'; font-src file:; "
    "media-src file:";

// The page of our own that says what could not be shown, in the viewer's plain style.
constexpr char kReportStyle[] =
    "body{font-family:'IPAPGothic',sans-serif;margin:24px 32px;color:#333;background:#fff}"
    "h1{font-size:18px;color:#7e573d;border-bottom:2px solid #e0cbb8;padding-bottom:6px}"
    "p{font-size:14px;line-height:1.7}"
    ".place{font-family:monospace;background:#f6f1ec;padding:6px 10px;word-break:break-all}";

// The last part of a path, e.g. "/opt/app/guide" gives "guide"; used as the book name.
std::string Basename(const std::string& path) {
  gchar* base = g_path_get_basename(path.c_str());
  std::string out = base;
  g_free(base);
  return out;
}

// With no base given, a relative name is resolved against the current directory, and "." and ".."
// parts are collapsed.
std::string Absolute(const std::string& file) {
  gchar* abs = g_canonicalize_filename(file.c_str(), nullptr);
  std::string out = abs;
  g_free(abs);
  return out;
}

}  // namespace

struct HelpWindow::Hooks {
  static gboolean Decide(WebKitWebView* view, WebKitPolicyDecision* decision,
                         WebKitPolicyDecisionType type, gpointer self) {
    // Responses keep WebKit's default handling; only navigations and new-window requests are
    // decided here.
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    auto* hw = static_cast<HelpWindow*>(self);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const gchar* requested =
        webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // A request without a URI becomes "", which is neither in the folder nor "about:blank", so it
    // is refused.
    const std::string uri = requested ? requested : "";
    const bool window = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
    if (hw->InFolder(uri)) {
      // A page of the guide asked for in a window of its own shows here.
      if (window) {
        webkit_policy_decision_ignore(decision);
        // Loading the page in this view instead of a new window keeps it in this window's
        // back/forward history.
        webkit_web_view_load_uri(view, uri.c_str());
      } else {
        webkit_policy_decision_use(decision);
      }
      return TRUE;
    }
    // The viewer's own report page.
    if (!window && uri == "about:blank") {
      webkit_policy_decision_use(decision);
      return TRUE;
    }
    webkit_policy_decision_ignore(decision);
    // Only a clicked link or a new-window request goes to the shell; any other refused navigation,
    // such as a redirect, is dropped silently.
    if (window ||
        webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED)
      hw->shell_.Open(text::ToSjis(uri), std::string());
    return TRUE;
  }
  static void Title(WebKitWebView* view, GParamSpec*, gpointer self) {
    auto* hw = static_cast<HelpWindow*>(self);
    const gchar* title = webkit_web_view_get_title(view);
    // A page with no title, or an empty one, leaves the book name as the title.
    gtk_window_set_title(GTK_WINDOW(hw->window_), title && *title ? title : hw->book_.c_str());
  }
  static void Loaded(WebKitWebView*, WebKitLoadEvent, gpointer self) {
    // History can change at any stage of a load, so the buttons are refreshed on each event.
    static_cast<HelpWindow*>(self)->UpdateButtons();
  }
  static void Back(GtkButton*, gpointer self) {
    webkit_web_view_go_back(static_cast<HelpWindow*>(self)->view_);
  }
  static void Forward(GtkButton*, gpointer self) {
    webkit_web_view_go_forward(static_cast<HelpWindow*>(self)->view_);
  }
  // After these are cleared, Quit and UpdateButtons do nothing and the next Open builds a new
  // window; context_ is kept.
  static void Destroyed(GtkWidget*, gpointer self) {
    auto* hw = static_cast<HelpWindow*>(self);
    hw->window_ = nullptr;
    hw->view_ = nullptr;
    hw->back_ = hw->forward_ = nullptr;
  }
};

HelpWindow::HelpWindow(platform::Shell& shell) : shell_(shell) {}

// Quit's destroy runs Destroyed, so the context is released only after the view using it is gone.
HelpWindow::~HelpWindow() {
  Quit();
  if (context_) g_object_unref(context_);
}

void HelpWindow::ShowTopic(const std::string& help_file, int context) {
  // Set before Open, so a new window's title is the book name.
  folder_ = Absolute(HelpFolder(help_file));
  book_ = Basename(folder_);
  Open();
  // Escaped because both go into the HTML of a report page.
  const std::string folder = text::EscapeHtml(folder_), book = text::EscapeHtml(book_);
  // E.g. context 12 gives "<folder>/12.html".
  const std::string page = folder_ + "/" + std::to_string(context) + ".html";
  if (!g_file_test(folder_.c_str(), G_FILE_TEST_IS_DIR)) {
    Report("ガイドブックが見つかりません",
           "<p>「" + book +
               "」のページを入れたフォルダーが見つかりませんでした。</p>"
               "<p class=place>" +
               folder +
               "</p>"
               "<p>このフォルダーがプログラムのフォルダーにあるか、名前が変わっていないか確かめて"
               "ください。プログラムを入れ直すと、ガイドブックも元に戻ります。</p>");
  } else if (!g_file_test(page.c_str(), G_FILE_TEST_IS_REGULAR)) {
    const std::string n = std::to_string(context);
    Report("トピックが見つかりません",
           "<p>「" + book + "」に、番号 " + n +
               " のトピックはありません。</p>"
               "<p>ガイドブックのフォルダーに、このトピックのページ「" +
               n + ".html」が見つかりませんでした。</p><p class=place>" + folder + "</p>");
  } else {
    // If the path cannot become a URI, nothing loads and the view keeps its previous page.
    gchar* uri = g_filename_to_uri(page.c_str(), nullptr, nullptr);
    if (uri) webkit_web_view_load_uri(view_, uri);
    g_free(uri);
  }
  // Also raises a window that was already open.
  gtk_window_present(GTK_WINDOW(window_));
}

void HelpWindow::Quit() {
  if (window_) gtk_widget_destroy(window_);
}

void HelpWindow::Open() {
  // An open window is reused; ShowTopic only changes its page.
  if (window_) return;
  if (!context_) {
    // Its own context: nothing of the tabs' pages, cookies or cache, and nothing kept.
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new_ephemeral();
    context_ = WEBKIT_WEB_CONTEXT(
        g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data, nullptr));
    g_object_unref(data);
    webkit_web_context_set_cache_model(context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  }
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_javascript_markup(settings, FALSE);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  webkit_settings_set_enable_dns_prefetching(settings, FALSE);
  G_GNUC_END_IGNORE_DEPRECATIONS
  view_ =
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "settings",
                                   settings, "default-content-security-policy", kPolicy, nullptr));
  g_object_unref(settings);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(&Hooks::Decide), this);
  g_signal_connect(view_, "notify::title", G_CALLBACK(&Hooks::Title), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(&Hooks::Loaded), this);

  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_set_name(window_, "HelpWindow");
  gtk_window_set_title(GTK_WINDOW(window_), book_.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window_), 780, 600);
  gtk_window_set_position(GTK_WINDOW(window_), GTK_WIN_POS_CENTER);
  g_signal_connect(window_, "destroy", G_CALLBACK(&Hooks::Destroyed), this);

  GtkWidget* bar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  gtk_container_set_border_width(GTK_CONTAINER(bar), 4);
  back_ = gtk_button_new_with_label("戻る");
  forward_ = gtk_button_new_with_label("進む");
  gtk_widget_set_name(back_, "HelpBack");
  gtk_widget_set_name(forward_, "HelpForward");
  g_signal_connect(back_, "clicked", G_CALLBACK(&Hooks::Back), this);
  g_signal_connect(forward_, "clicked", G_CALLBACK(&Hooks::Forward), this);
  gtk_box_pack_start(GTK_BOX(bar), back_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(bar), forward_, FALSE, FALSE, 0);

  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(box), bar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), GTK_WIDGET(view_), TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window_), box);
  // Before any load both buttons are insensitive.
  UpdateButtons();
  gtk_widget_show_all(window_);
}

void HelpWindow::Report(const std::string& title, const std::string& body) {
  // title and body go in unescaped; any outside value in them has to be escaped by the caller, as
  // ShowTopic does.
  const std::string page = "<!DOCTYPE html><html lang=ja><head><meta charset=utf-8><title>" +
                           title + "</title><style>" + kReportStyle + "</style></head><body><h1>" +
                           title + "</h1>" + body + "</body></html>";
  webkit_web_view_load_html(view_, page.c_str(), nullptr);
}

bool HelpWindow::InFolder(const std::string& uri) const {
  // Anything other than a file URI, including about:blank, is outside the folder.
  if (g_strcmp0(g_uri_peek_scheme(uri.c_str()), "file") != 0) return false;
  // The place within a page, or a query, does not change which file it is.
  const std::string file_uri = uri.substr(0, uri.find_first_of("#?"));
  gchar* file = g_filename_from_uri(file_uri.c_str(), nullptr, nullptr);
  if (!file) return false;
  const std::string path = Absolute(file);
  g_free(file);
  // With folder_ "/a/guide", "/a/guide/3.html" passes; "/a/guidebook/x" fails on the '/' test, and
  // "/a/guide" and "/a/guide/" fail on length.
  return path.size() > folder_.size() + 1 && path.compare(0, folder_.size(), folder_) == 0 &&
         path[folder_.size()] == '/';
}

void HelpWindow::UpdateButtons() {
  // Load events can arrive after the window is gone; then there are no buttons to update.
  if (!view_) return;
  gtk_widget_set_sensitive(back_, webkit_web_view_can_go_back(view_));
  gtk_widget_set_sensitive(forward_, webkit_web_view_can_go_forward(view_));
}

}  // namespace platform::gtk
