#include "platform/gtk/webkit_view.h"

#include <gtk/gtk.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/gtk/webkit_scripts.h"
#include "platform/gtk/webkit_shared.h"
#include "text/sjis.h"

namespace platform::gtk {
namespace {

std::string Utf8(const char* s) { return s ? std::string(s) : std::string(); }

// An address as WebKit writes it: scheme and host in lower case, no default port, at least
// "/" as its path ("http://Host:80" becomes "http://host/").
std::string Normalized(const std::string& uri) {
  GUri* parsed = g_uri_parse(uri.c_str(), G_URI_FLAGS_ENCODED, nullptr);
  if (!parsed) return uri;
  std::string scheme = Utf8(g_uri_get_scheme(parsed));
  for (char& c : scheme) c = static_cast<char>(g_ascii_tolower(c));
  int port = g_uri_get_port(parsed);
  if ((scheme == "http" && port == 80) || (scheme == "https" && port == 443)) port = -1;
  const char* raw_host = g_uri_get_host(parsed);
  char* host = raw_host ? g_ascii_strdown(raw_host, -1) : nullptr;
  std::string path = Utf8(g_uri_get_path(parsed));
  if (path.empty() && host) path = "/";
  char* joined =
      g_uri_join(G_URI_FLAGS_ENCODED, scheme.c_str(), g_uri_get_userinfo(parsed), host, port,
                 path.c_str(), g_uri_get_query(parsed), g_uri_get_fragment(parsed));
  std::string result = Utf8(joined);
  g_free(joined);
  g_free(host);
  g_uri_unref(parsed);
  return result;
}

bool SameAddress(const std::string& a, const std::string& b) {
  return a == b || Normalized(a) == Normalized(b);
}

// A snapshot being taken: what its completion needs.
struct PendingSnapshot {
  std::weak_ptr<EngineLink> link;
  std::string url;
  gint64 started_us;
};

// Counts a running event handler of an engine, so its snapshots stay alive for the handler. A
// handler may end the engine (a message box's nested loop runs the page watcher): the scope
// then only lets go of the link.
class EventScope {
 public:
  EventScope(std::shared_ptr<EngineLink> link, int& depth) : link_(std::move(link)), depth_(depth) {
    ++depth_;
  }
  ~EventScope() {
    if (link_->runner) --depth_;
  }
  EventScope(const EventScope&) = delete;
  EventScope& operator=(const EventScope&) = delete;

 private:
  std::shared_ptr<EngineLink> link_;
  int& depth_;
};

}  // namespace

WebKitEngine::WebKitEngine(std::shared_ptr<WebKitShared> shared, WebKitWebView* related)
    : shared_(std::move(shared)), link_(std::make_shared<EngineLink>()) {
  link_->runner = this;
  empty_ = std::make_shared<Snapshot>(link_);
  id_ = ++shared_->next_view;
  lane_ = std::make_unique<platform::RequestGate::Lane>(
      shared_->gate,
      [this](const std::string& uri) { webkit_web_view_load_uri(view_, uri.c_str()); },
      [this] { webkit_web_view_reload(view_); });

  // A window opened by a page is built by WebKit from its opener's configuration; the
  // settings and the content manager are the shared ones either way.
  GObject* object =
      related ? G_OBJECT(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related,
                                      "user-content-manager", shared_->content, "settings",
                                      shared_->settings, nullptr))
              : G_OBJECT(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", shared_->context,
                                      "user-content-manager", shared_->content, "settings",
                                      shared_->settings, nullptr));
  if (!object) return;
  view_ = WEBKIT_WEB_VIEW(g_object_ref_sink(object));
  shared_->engines[id_] = this;

  g_signal_connect(view_, "decide-policy", G_CALLBACK(OnDecidePolicy), this);
  g_signal_connect(view_, "create", G_CALLBACK(OnCreate), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(OnLoadChanged), this);
  g_signal_connect(view_, "notify::title", G_CALLBACK(OnTitle), this);
  g_signal_connect(view_, "notify::estimated-load-progress", G_CALLBACK(OnProgress), this);
  g_signal_connect(view_, "close", G_CALLBACK(OnClose), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(OnTerminated), this);
  g_signal_connect(view_, "script-dialog", G_CALLBACK(OnScriptDialog), this);
  g_signal_connect(view_, "permission-request", G_CALLBACK(OnPermission), this);
  g_signal_connect(view_, "map", G_CALLBACK(OnMap), this);

  if (related) {
    awaiting_opener_ = true;
    opener_source_ = g_timeout_add(10, OnOpenerDone, this);
  }
}

WebKitEngine::~WebKitEngine() {
  link_->runner = nullptr;
  DropPreload();
  if (opener_source_) g_source_remove(opener_source_);
  if (fallback_source_) g_source_remove(fallback_source_);
  if (!view_) return;
  shared_->engines.erase(id_);
  // What it held goes; a login of its own answers no more.
  lane_.reset();
  g_signal_handlers_disconnect_by_data(view_, this);
  // The renderer may still hold the widget for a moment; the page has nothing more to do.
  webkit_web_view_stop_loading(view_);
  g_object_unref(view_);
}

void WebKitEngine::Load(const std::string& uri_utf8) {
  completion_owed_ = true;
  // A dropped preload of the same address is this load now: its decision is this one's.
  if (SameAddress(uri_utf8, dropped_preload_)) dropped_preload_.clear();
  if (awaiting_opener_) {
    deferred_uri_ = uri_utf8;
    return;
  }
  // The last request wins: a blank page held at start-up gives way to it.
  blank_held_ = false;
  if (lane_->Hold(uri_utf8)) return;
  if (!shared_->page_completed && uri_utf8 == "about:blank") {
    blank_held_ = true;
    blank_uri_ = uri_utf8;
    shared_->HoldBlank();
    return;
  }
  webkit_web_view_load_uri(view_, uri_utf8.c_str());
}

void WebKitEngine::Preload(const std::string& url) {
  if (!view_ || requested_ || committed_ || awaiting_opener_ || !preload_.empty()) return;
  preload_ = text::ToUtf8(url);
  webkit_web_view_load_uri(view_, preload_.c_str());
}

void WebKitEngine::AdoptPreload() {
  preload_.clear();
  completion_owed_ = true;
  blank_held_ = false;
  if (!preload_decision_) return;  // it comes later, and is the program's navigation's
  reported_.back().decided = true;
  WebKitPolicyDecision* decision = preload_decision_;
  preload_decision_ = nullptr;
  webkit_policy_decision_use(decision);
  g_object_unref(decision);
}

void WebKitEngine::DropPreload() {
  if (preload_.empty()) return;
  if (preload_decision_) {
    webkit_policy_decision_ignore(preload_decision_);
    g_object_unref(preload_decision_);
    preload_decision_ = nullptr;
  } else {
    dropped_preload_ = preload_;
  }
  preload_.clear();
}

void WebKitEngine::RunHeldBlank() {
  if (!blank_held_) return;
  blank_held_ = false;
  webkit_web_view_load_uri(view_, blank_uri_.c_str());
}

void WebKitEngine::OnMap(GtkWidget*, gpointer self) {
  static_cast<WebKitEngine*>(self)->RunHeldBlank();
}

void WebKitEngine::DropWindowFallback() {
  window_page_ = false;
  window_fallback_.clear();
  if (fallback_source_) g_source_remove(fallback_source_);
  fallback_source_ = 0;
}

gboolean WebKitEngine::OnWindowFallback(gpointer self) {
  auto* engine = static_cast<WebKitEngine*>(self);
  engine->fallback_source_ = 0;
  std::string uri = std::move(engine->window_fallback_);
  engine->window_fallback_.clear();
  if (!uri.empty()) engine->Load(uri);
  return G_SOURCE_REMOVE;
}

gboolean WebKitEngine::OnOpenerDone(gpointer self) {
  auto* engine = static_cast<WebKitEngine*>(self);
  // Still inside a "create" request (its handler may run a nested loop): wait.
  if (engine->shared_->creating > 0) return G_SOURCE_CONTINUE;
  engine->opener_source_ = 0;
  engine->awaiting_opener_ = false;
  if (!engine->deferred_uri_.empty()) {
    std::string uri = std::move(engine->deferred_uri_);
    engine->deferred_uri_.clear();
    webkit_web_view_load_uri(engine->view_, uri.c_str());
  }
  return G_SOURCE_REMOVE;
}

void WebKitEngine::Navigate(const std::string& url) {
  requested_ = true;
  // As the original control did, a navigation the program asks for is reported before this
  // returns, so the handlers see the program's navigations in the order it made them (WebKit
  // asks its policy decision later, and in any order across browsers).
  if (events_) {
    bool cancel = false;
    std::shared_ptr<EngineLink> link = link_;
    {
      EventScope scope(link, event_depth_);
      events_->BeforeNavigate(url, cancel);
    }
    if (!link->runner) return;  // the handler ended this browser
    if (cancel) {
      DropPreload();
      return;
    }
  }
  // A page that goes ahead ends the written page's cycle and replaces whatever a window was
  // to fall back on; a refused one changes nothing.
  DropWindowFallback();
  skip_written_decision_ = false;
  lane_->Moved();
  reported_.push_back({text::ToUtf8(url)});
  // The page fetched ahead is this one: its load goes on as the program's navigation. A login
  // being submitted holds navigations, and the preloaded page would miss its cookie.
  if (!preload_.empty()) {
    if (SameAddress(preload_, reported_.back().uri) && !awaiting_opener_ &&
        !shared_->gate.holding()) {
      AdoptPreload();
      return;
    }
    DropPreload();
  }
  Load(reported_.back().uri);
}

void WebKitEngine::Refresh() {
  // A blank page held at start-up is not there to reload; the gate ignores a refresh of a
  // written page or its answer (one written page gives exactly one post), and holds one while
  // another browser's login is being submitted.
  DropPreload();
  if (blank_held_) return;
  const platform::RequestGate::Refresh refresh = lane_->AskRefresh();
  if (refresh == platform::RequestGate::Refresh::Ignored) return;
  completion_owed_ = true;
  if (refresh == platform::RequestGate::Refresh::Go) webkit_web_view_reload(view_);
}

void WebKitEngine::GoBack() {
  DropPreload();
  if (!webkit_web_view_can_go_back(view_)) return;
  skip_written_decision_ = false;
  lane_->Moved();
  completion_owed_ = true;
  webkit_web_view_go_back(view_);
}

void WebKitEngine::GoForward() {
  DropPreload();
  if (!webkit_web_view_can_go_forward(view_)) return;
  skip_written_decision_ = false;
  lane_->Moved();
  completion_owed_ = true;
  webkit_web_view_go_forward(view_);
}

std::string WebKitEngine::LocationUrl() {
  // A preloaded page is nowhere yet, as far as the program is concerned.
  if (!preload_.empty()) return std::string();
  // A held blank page is where the browser is, as far as the program is concerned.
  if (blank_held_) return text::ToSjis(blank_uri_);
  return text::ToSjis(Utf8(webkit_web_view_get_uri(view_)));
}

platform::Document* WebKitEngine::GetDocument() {
  if (closed_ || crashed_ || (!committed_ && !requested_)) return nullptr;
  return snapshot_ ? snapshot_.get() : empty_.get();
}

void WebKitEngine::WritePage(const std::string& page, const std::string& base_url,
                             platform::WrittenPage kind) {
  // The page's bytes are Shift_JIS and its base is the form's action address: the form is
  // posted from the site's own origin, with the site's cookies, encoded as the site expects.
  written_base_ = text::ToUtf8(base_url);
  skip_written_decision_ = true;
  awaiting_opener_ = false;
  deferred_uri_.clear();
  DropWindowFallback();
  DropPreload();
  blank_held_ = false;
  requested_ = true;
  completion_owed_ = true;
  // Until the site answers the login, what the program asks of the other browsers waits: the
  // answer sets the session they are to come with. Any other post holds nothing.
  lane_->Write(kind);
  GBytes* bytes = g_bytes_new(page.data(), page.size());
  webkit_web_view_load_bytes(view_, bytes, "text/html", "shift_jis", written_base_.c_str());
  g_bytes_unref(bytes);
}

void WebKitEngine::InsertText(const std::string& text) {
  webkit_web_view_execute_editing_command_with_argument(view_, "InsertText",
                                                        text::ToUtf8(text).c_str());
}

void WebKitEngine::RunInWorld(const std::string& script) {
  webkit_web_view_evaluate_javascript(view_, script.data(), static_cast<gssize>(script.size()),
                                      kScriptWorld, nullptr, nullptr, nullptr, nullptr);
}

// --- navigation policy and new windows ---

gboolean WebKitEngine::OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                      WebKitPolicyDecisionType type, gpointer self) {
  auto* engine = static_cast<WebKitEngine*>(self);
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      // WebKit asks this for the top document and for every frame alike.
      // A preloaded page's decision waits for the program to ask for it (or to drop it).
      if (!engine->preload_.empty() && !engine->preload_decision_) {
        engine->preload_decision_ = WEBKIT_POLICY_DECISION(g_object_ref(decision));
        return TRUE;
      }
      WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
          WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      // Hold the decision: the handler may run a nested loop in which this engine goes away.
      g_object_ref(decision);
      std::shared_ptr<EngineLink> link = engine->link_;
      bool cancel = engine->DecideNavigation(action);
      if (!link->runner || !cancel)
        webkit_policy_decision_use(decision);
      else
        webkit_policy_decision_ignore(decision);
      g_object_unref(decision);
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      // The "create" request that follows asks the program for the new window.
      webkit_policy_decision_use(decision);
      return TRUE;
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
      // What the view cannot show is not saved anywhere: downloads are not the tabs' work.
      auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
      if (webkit_response_policy_decision_is_mime_type_supported(response))
        webkit_policy_decision_use(decision);
      else
        webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

// true: cancel the navigation.
bool WebKitEngine::DecideNavigation(WebKitNavigationAction* action) {
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  std::string uri = Utf8(webkit_uri_request_get_uri(request));
  const WebKitNavigationType type = webkit_navigation_action_get_navigation_type(action);
  // Loading a written page reaches the policy as a GET of its base address. It is not a
  // navigation of the page; the submission of its form is, and that one is reported.
  const bool other = type == WEBKIT_NAVIGATION_TYPE_OTHER;
  if (other && !dropped_preload_.empty() && SameAddress(uri, dropped_preload_)) {
    dropped_preload_.clear();
    return true;  // a preloaded page the program did not ask for after all
  }
  if (skip_written_decision_ && other && SameAddress(uri, written_base_)) {
    skip_written_decision_ = false;
    return false;
  }
  // A reload is not a navigation the handler sees, as the original control raised nothing for a
  // refresh (after a login every refreshed tab would otherwise come to the front in turn).
  if (type == WEBKIT_NAVIGATION_TYPE_RELOAD) return false;
  // The program's own navigation was reported when it asked for it.
  if (other) {
    for (Reported& r : reported_) {
      if (r.decided || !SameAddress(uri, r.uri)) continue;
      r.decided = true;
      return false;
    }
  }
  // The first navigation of a window handed back is the window's page.
  const bool window_page = window_page_;
  window_page_ = false;
  bool cancel = false;
  if (events_) {
    std::shared_ptr<EngineLink> link = link_;
    {
      EventScope scope(link, event_depth_);
      events_->BeforeNavigate(text::ToSjis(uri), cancel);
    }
    if (!link->runner) return cancel;  // the handler ended this browser
  }
  if (window_page) {
    if (cancel && !window_fallback_.empty()) {
      // Loaded once the refused decision is done with; its own decision is not reported again.
      reported_.push_back({window_fallback_});
      if (!fallback_source_) fallback_source_ = g_idle_add(OnWindowFallback, this);
    } else {
      window_fallback_.clear();
    }
  }
  // The written page's script submits its form: the next page to commit is the site's answer.
  if (!cancel && lane_->written() == Written::Shown &&
      type == WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED && SameAddress(uri, written_base_)) {
    lane_->Submitted();
    skip_written_decision_ = false;
  }
  return cancel;
}

GtkWidget* WebKitEngine::OnCreate(WebKitWebView*, WebKitNavigationAction* action, gpointer self) {
  auto* engine = static_cast<WebKitEngine*>(self);
  if (!engine->events_) return nullptr;
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  std::string uri = Utf8(webkit_uri_request_get_uri(request));
  std::shared_ptr<WebKitShared> shared = engine->shared_;
  bool cancel = false;
  platform::BrowserEngine* target = nullptr;
  ++shared->creating;
  {
    EventScope scope(engine->link_, engine->event_depth_);
    target = engine->events_->NewWindow(text::ToSjis(uri), cancel);
  }
  --shared->creating;
  // Nothing handed back: the control opens the address outside the program, so the view
  // opens nothing itself.
  if (cancel || !target) return nullptr;
  auto* opened = dynamic_cast<WebKitEngine*>(target);
  if (!opened || !opened->view_) return nullptr;
  // WebKit loads the window's page in it; what the handler asked of it before is dropped.
  opened->awaiting_opener_ = false;
  opened->window_page_ = true;
  opened->window_fallback_ = std::move(opened->deferred_uri_);
  opened->deferred_uri_.clear();
  opened->reported_.clear();
  if (opened->opener_source_) {
    g_source_remove(opened->opener_source_);
    opened->opener_source_ = 0;
  }
  // The caller of "create" takes a reference of its own; the engine keeps the one it has.
  return GTK_WIDGET(g_object_ref(opened->view_));
}

// --- load, title, progress ---

void WebKitEngine::OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  auto* engine = static_cast<WebKitEngine*>(self);
  if (!engine->preload_.empty()) return;  // not asked for yet: nothing to report
  if (event == WEBKIT_LOAD_COMMITTED) {
    engine->dropped_preload_.clear();  // decided long ago, if ever
    engine->committed_ = true;
    engine->crashed_ = false;
    engine->completion_owed_ = true;
    engine->window_page_ = false;
    ++engine->commits_;
    // A navigation the program asked for that commits has had its decision, and so have the
    // ones it asked for before (WebKit decides a browser's navigations in order).
    std::string committed = Utf8(webkit_web_view_get_uri(engine->view_));
    auto& reported = engine->reported_;
    for (std::size_t i = 0; i < reported.size(); ++i) {
      if (!reported[i].decided || !SameAddress(committed, reported[i].uri)) continue;
      reported.erase(reported.begin(), reported.begin() + static_cast<std::ptrdiff_t>(i) + 1);
      break;
    }
    // Our scripts in this page name their view by this number.
    engine->RunInWorld("window.__miraboView = " + std::to_string(engine->id_) + ";");
    // The previous document is gone; until this one completes the tab has an empty one.
    engine->InstallSnapshot(nullptr);
    // The first page after the written page's submission is the site's answer (the written
    // page, or a page begun before it, comes before): its cookies are set, and what waited for
    // it goes ahead.
    engine->lane_->Committed();
  } else if (event == WEBKIT_LOAD_FINISHED) {
    const char* title = webkit_web_view_get_title(engine->view_);
    std::shared_ptr<EngineLink> link = engine->link_;
    if (!title || !*title) engine->ReportTitleIfUntitled();
    if (!link->runner || !engine->events_) return;
    EventScope scope(link, engine->event_depth_);
    engine->events_->ProgressChange(-1, 100);
  }
}

void WebKitEngine::ReportTitle() {
  if (!events_) return;
  // A page without a title is named by its address.
  std::string title = Utf8(webkit_web_view_get_title(view_));
  if (title.empty()) title = Utf8(webkit_web_view_get_uri(view_));
  if (title.empty()) return;
  EventScope scope(link_, event_depth_);
  events_->TitleChange(text::ToSjis(title));
}

// What reading the page's own title needs when the answer comes.
struct PendingTitle {
  std::weak_ptr<EngineLink> link;
  unsigned commits;  // the document asked about
};

void WebKitEngine::ReportTitleIfUntitled() {
  // The view may learn a page's title only after its load has finished: the page itself says
  // whether it has one. Only a page without one is named by its address.
  static const char kTitle[] = "document.title";
  auto* pending = new PendingTitle{link_, commits_};
  webkit_web_view_evaluate_javascript(view_, kTitle, -1, kScriptWorld, nullptr, nullptr,
                                      OnTitleRead, pending);
}

void WebKitEngine::OnTitleRead(GObject* view, GAsyncResult* result, gpointer data) {
  std::unique_ptr<PendingTitle> pending(static_cast<PendingTitle*>(data));
  JSCValue* value =
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
  if (!value) return;  // the page is gone
  bool untitled = true;
  if (jsc_value_is_string(value)) {
    char* raw = jsc_value_to_string(value);
    untitled = !raw || !*raw;
    g_free(raw);
  }
  g_object_unref(value);
  std::shared_ptr<EngineLink> link = pending->link.lock();
  auto* engine = link ? static_cast<WebKitEngine*>(link->runner) : nullptr;
  if (!engine || !untitled || engine->commits_ != pending->commits) return;
  const char* title = webkit_web_view_get_title(engine->view_);
  if (!title || !*title) engine->ReportTitle();
}

void WebKitEngine::OnTitle(GObject*, GParamSpec*, gpointer self) {
  auto* engine = static_cast<WebKitEngine*>(self);
  const char* title = webkit_web_view_get_title(engine->view_);
  // An empty title is reported as the address once the load has finished.
  if (title && *title) engine->ReportTitle();
}

void WebKitEngine::OnProgress(GObject*, GParamSpec*, gpointer self) {
  auto* engine = static_cast<WebKitEngine*>(self);
  if (!engine->events_) return;
  if (!webkit_web_view_is_loading(engine->view_)) return;  // the finish reports (-1, 100)
  if (!engine->preload_.empty()) return;                   // not asked for yet
  double p = webkit_web_view_get_estimated_load_progress(engine->view_);
  EventScope scope(engine->link_, engine->event_depth_);
  engine->events_->ProgressChange(static_cast<int>(p * 100), 100);
}

// --- the page's end, dialogs, permissions ---

void WebKitEngine::PageClosed() {
  // The browser has no document from now on. The view stays; the program's page watcher
  // takes the tab away or replaces the browser. The page's own report and the view's signal
  // may both tell it.
  if (closed_) return;
  closed_ = true;
  PageEnded();
}

void WebKitEngine::PageEnded() {
  InstallSnapshot(nullptr);
  // A written page's form is answered no more.
  lane_->Ended();
  if (!shared_->page_completed) shared_->ReleaseBlanks();
  if (!events_) return;
  std::shared_ptr<EngineLink> link = link_;
  EventScope scope(link_, event_depth_);
  events_->PageLost();
  // A load the program may be waiting for ends here, without a document (the program's busy
  // mark drops, so the page watcher sees the page lost).
  if (!link->runner || !completion_owed_ || !events_) return;
  completion_owed_ = false;
  events_->DocumentComplete(LocationUrl());
}

void WebKitEngine::OnClose(WebKitWebView*, gpointer self) {
  static_cast<WebKitEngine*>(self)->PageClosed();
}

void WebKitEngine::OnTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self) {
  auto* engine = static_cast<WebKitEngine*>(self);
  engine->crashed_ = true;
  engine->PageEnded();
}

gboolean WebKitEngine::OnScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer) {
  // The control shows no dialogs of its own: alerts are dismissed, questions answered no,
  // prompts get nothing; leaving a page is always allowed.
  switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
      webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
      break;
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
      webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
      break;
    default:
      break;
  }
  return TRUE;
}

gboolean WebKitEngine::OnPermission(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
  webkit_permission_request_deny(request);
  return TRUE;
}

// --- documents ---

void WebKitEngine::OnPageReport(const PageReport& report) {
  if (closed_) return;
  if (report.kind == "close") {
    if (report.top) PageClosed();
    return;
  }
  if (report.kind != "load") return;
  // The written page's own load (or that of a page it replaced) is not a document the program
  // waits for: its form's answer is.
  if (report.top && (lane_->written() == Written::Shown || lane_->written() == Written::Posted))
    return;
  if (report.snapshot.empty())
    TakeSnapshotThenComplete(report.url);
  else {
    // Timed from the frame's load event (the page's clock is the wall clock).
    gint64 since_load =
        report.at_ms > 0 ? g_get_real_time() - static_cast<gint64>(report.at_ms * 1000) : 0;
    Complete(report.url, report.snapshot, g_get_monotonic_time() - since_load);
  }
}

void WebKitEngine::TakeSnapshotThenComplete(const std::string& url) {
  // A frame that cannot read its top document (another origin) sent no snapshot: take it
  // from the top.
  std::string script = SnapshotScript();
  auto* pending = new PendingSnapshot{link_, url, g_get_monotonic_time()};
  webkit_web_view_evaluate_javascript(view_, script.data(), static_cast<gssize>(script.size()),
                                      kScriptWorld, nullptr, nullptr, OnSnapshotDone, pending);
}

void WebKitEngine::OnSnapshotDone(GObject* view, GAsyncResult* result, gpointer data) {
  std::unique_ptr<PendingSnapshot> pending(static_cast<PendingSnapshot*>(data));
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
  std::string json;
  if (value) {
    if (jsc_value_is_string(value)) {
      char* raw = jsc_value_to_string(value);
      json = Utf8(raw);
      g_free(raw);
    }
    g_object_unref(value);
  }
  if (error) {
    if (g_getenv("MIRABO_WEBKIT_TRACE")) g_printerr("snapshot: %s\n", error->message);
    g_error_free(error);
  }
  std::shared_ptr<EngineLink> link = pending->link.lock();
  auto* engine = link ? static_cast<WebKitEngine*>(link->runner) : nullptr;
  if (engine) engine->Complete(pending->url, json, pending->started_us);
}

void WebKitEngine::Complete(const std::string& url, const std::string& json, gint64 started_us) {
  if (closed_ || crashed_ || !committed_) return;
  // A snapshot that could not be taken leaves the document empty; the completion is still
  // reported, so whoever waits for it goes on.
  auto snapshot = std::make_shared<Snapshot>(link_);
  if (!json.empty() && !snapshot->Parse(json) && g_getenv("MIRABO_WEBKIT_TRACE"))
    g_printerr("snapshot: unreadable result %.200s\n", json.c_str());
  snapshot->taken_us = g_get_monotonic_time() - started_us;
  snapshot->load_event_us = started_us;
  InstallSnapshot(snapshot);
  completion_owed_ = false;
  // The handler may end this engine: what comes after it uses none of it.
  std::shared_ptr<WebKitShared> shared = shared_;
  bool top = SameAddress(url, Utf8(webkit_web_view_get_uri(view_)));
  if (events_) {
    EventScope scope(link_, event_depth_);
    events_->DocumentComplete(text::ToSjis(url));
    // For the start-up benchmark: when the program has handled the document.
    if (g_getenv("MIRABO_TRACE"))
      g_printerr("mirabo-trace: complete %" G_GINT64_FORMAT " %s\n", g_get_monotonic_time(),
                 url.c_str());
  }
  if (top && !shared->page_completed) shared->ReleaseBlanks();
}

void WebKitEngine::InstallSnapshot(std::shared_ptr<Snapshot> snapshot) {
  if (event_depth_ == 0)
    retired_.clear();
  else if (snapshot_)
    retired_.push_back(snapshot_);
  snapshot_ = std::move(snapshot);
}

}  // namespace platform::gtk
