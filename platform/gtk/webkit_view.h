// The engine of one tab (internal to platform/gtk/): its web view and the view's signal handlers.
// What it does is told in webkit_engine.h; what the tabs share is in webkit_shared.h.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/browser_engine.h"
#include "platform/gtk/webkit_snapshot.h"
#include "platform/request_gate.h"

namespace platform::gtk {

struct WebKitShared;

class WebKitEngine : public platform::BrowserEngine, public ScriptRunner {
 public:
  WebKitEngine(std::shared_ptr<WebKitShared> shared, WebKitWebView* related);
  ~WebKitEngine() override;
  WebKitEngine(const WebKitEngine&) = delete;
  WebKitEngine& operator=(const WebKitEngine&) = delete;

  bool ok() const { return view_ != nullptr; }
  WebKitWebView* view() const { return view_; }

  void SetEvents(platform::BrowserEngineEvents* events) override { events_ = events; }
  void Navigate(const std::string& url) override;
  void Preload(const std::string& url) override;
  void Refresh() override;
  void GoBack() override;
  void GoForward() override;
  std::string LocationUrl() override;
  platform::Document* GetDocument() override;
  void WritePage(const std::string& page, const std::string& base_url,
                 platform::WrittenPage kind) override;
  void InsertText(const std::string& text) override;

  // Runs a script of ours in the isolated world of the top document, ignoring its result.
  void RunInWorld(const std::string& script) override;

  // A report of our scripts in this view's page.
  void OnPageReport(const PageReport& report);
  // Loads the blank page held at start-up (see WebKitShared::page_completed).
  void RunHeldBlank();
  // The program has asked for a page that is neither held nor loaded yet.
  bool OwesLoad() const { return completion_owed_ && !blank_held_ && !lane_->waiting(); }

 private:
  using Written = platform::RequestGate::Written;

  static gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, gpointer self);
  static GtkWidget* OnCreate(WebKitWebView*, WebKitNavigationAction* action, gpointer self);
  static void OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static void OnTitle(GObject*, GParamSpec*, gpointer self);
  static void OnProgress(GObject*, GParamSpec*, gpointer self);
  static void OnClose(WebKitWebView*, gpointer self);
  static void OnTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self);
  static gboolean OnScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer self);
  static gboolean OnPermission(WebKitWebView*, WebKitPermissionRequest* request, gpointer self);
  static void OnSnapshotDone(GObject* view, GAsyncResult* result, gpointer data);
  static void OnTitleRead(GObject* view, GAsyncResult* result, gpointer data);
  static gboolean OnOpenerDone(gpointer self);
  static gboolean OnWindowFallback(gpointer self);
  static void OnMap(GtkWidget*, gpointer self);

  bool DecideNavigation(WebKitNavigationAction* action);
  void ReportTitle();
  void ReportTitleIfUntitled();
  void PageClosed();
  void PageEnded();
  void TakeSnapshotThenComplete(const std::string& url);
  void Complete(const std::string& url, const std::string& json, gint64 started_us);
  void InstallSnapshot(std::shared_ptr<Snapshot> snapshot);
  void Load(const std::string& uri_utf8);
  void DropWindowFallback();
  void AdoptPreload();
  void DropPreload();

  std::shared_ptr<WebKitShared> shared_;
  long id_ = 0;  // the view's number in our scripts' reports
  WebKitWebView* view_ = nullptr;
  platform::BrowserEngineEvents* events_ = nullptr;
  std::shared_ptr<EngineLink> link_;

  bool committed_ = false;  // a load of the top document has committed
  // The program has asked for a page. Until it commits the browser counts as starting up, with
  // an empty document: a web process takes a few hundred milliseconds to commit its first page,
  // and the page watcher must not take such a browser for one that lost its page.
  bool requested_ = false;
  bool closed_ = false;       // the page closed its own window
  bool crashed_ = false;      // the web process ended; a later commit brings the page back
  std::string written_base_;  // the address a generated page was given as its base
  bool skip_written_decision_ = false;
  // The addresses of the program's Navigate calls, reported when they were asked for, whose
  // policy decisions (which WebKit asks even for a load that a later one replaced) are not
  // to be reported again; each is marked when its decision has come, and goes with the commit
  // of its load or of a later one.
  struct Reported {
    std::string uri;
    bool decided = false;
  };
  std::vector<Reported> reported_;

  // A browser made for a new window may be handed back to its opener's "create" request,
  // and WebKit then loads the window's page in it. A navigation asked of it before that (the
  // program sends a new tab to "about:blank" first) would replace the window's page, so it
  // waits until the request is answered and is dropped if the browser was handed back.
  bool awaiting_opener_ = false;
  std::string deferred_uri_;
  guint opener_source_ = 0;
  // Handed back, the browser loads the window's page. Should the handler refuse that page,
  // what the program asked of the browser before loads after all, as it would have loaded
  // without the window: the program waits for that page (the browser's busy mark).
  bool window_page_ = false;
  std::string window_fallback_;
  guint fallback_source_ = 0;

  // This browser at the gate of written pages (platform/request_gate.h): where its written page
  // stands, and what the program asked of it while another one's login was on its way.
  std::unique_ptr<platform::RequestGate::Lane> lane_;
  // A page fetched before the program asked for it (Preload): its address until Navigate
  // takes it over, and its navigation's decision, held until then (nothing commits before
  // it). A dropped one's decision is refused when it comes.
  std::string preload_;
  WebKitPolicyDecision* preload_decision_ = nullptr;
  std::string dropped_preload_;

  // A blank page waits at start-up (see WebKitShared::page_completed).
  bool blank_held_ = false;
  std::string blank_uri_;

  // A load the program may wait for has not completed since it began. A page that ends
  // (closes its window, loses its web process) with a load still owed completes it without a
  // document, as a failed load does, so its tab is seen to have lost its page.
  bool completion_owed_ = false;
  unsigned commits_ = 0;  // top-document commits so far

  std::shared_ptr<Snapshot> snapshot_;
  std::shared_ptr<Snapshot> empty_;
  // Snapshots replaced while an event handler may still hold their pointers; freed when no
  // handler of this engine runs.
  std::vector<std::shared_ptr<Snapshot>> retired_;
  int event_depth_ = 0;
};

}  // namespace platform::gtk
