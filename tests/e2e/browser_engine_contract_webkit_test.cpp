// The browser-engine contract on WebKitEngine, against hobnest-sim on a free loopback port, with
// each browser shown in an offscreen window as a tab would show it. The world waits on the GLib
// loop with deadlines; what a page does, WebKit and the page's own scripts do.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <vector>

#include "hobnest-sim/sim.h"
#include "platform/gtk/webkit_engine.h"
#include "tests/contract/browser_engine_contract.h"
#include "tests/e2e/mirabo_harness.h"

namespace {

using contract::Tab;

// The world the contract suite runs in, one per test: it starts hobnest-sim, keeps a SilentServer
// beside it and makes WebKit engines through the factory. It is neither copyable nor assignable,
// since it owns the running sim.
class WebKitWorld {
 public:
  // Members are built in declaration order, so sim_ (declared before port_) exists before Start
  // runs. Start(0) lets the sim take a free port, and its result becomes port_.
  WebKitWorld() : port_(sim_.Start(0)) {}
  ~WebKitWorld() { sim_.Stop(); }
  WebKitWorld(const WebKitWorld&) = delete;
  WebKitWorld& operator=(const WebKitWorld&) = delete;

  // Shows each new engine's view in its own 800x600 offscreen window. When the factory gives no
  // engine, the tab comes back without a window.
  std::unique_ptr<Tab> NewTab(platform::BrowserEngine* related_to = nullptr) {
    EXPECT_GT(port_, 0) << "hobnest-sim did not start";
    auto tab = std::make_unique<Tab>(factory_.Create(related_to));
    if (!tab->engine) return tab;
    GtkWidget* view = platform::gtk::EngineWidget(*tab->engine);
    GtkWidget* window = gtk_offscreen_window_new();
    gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
    gtk_container_add(GTK_CONTAINER(window), view);
    gtk_widget_show_all(window);
    // The deleter takes the view out of the window before destroying it. Destroying a GTK
    // container destroys its children, so without this step the engine's view would go with the
    // window.
    tab->shown = std::shared_ptr<void>(window, [view](void* w) {
      gtk_container_remove(GTK_CONTAINER(w), view);
      gtk_widget_destroy(GTK_WIDGET(w));
    });
    return tab;
  }

  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  std::string SilentUrl(const std::string& path) const { return silent_.Url(path); }

  // Pumps the GLib loop until cond holds or ms runs out. Each check first lets silent_ take its
  // waiting connections, so pages that use it stay waiting rather than refused.
  bool Until(const std::function<bool()>& cond, int ms = 10000) {
    return mirabo::e2e::PumpUntil(
        [&] {
          silent_.Connected();  // takes the connections it never answers
          return cond();
        },
        ms);
  }

  // Clicks the first link whose href attribute, as written in the page rather than resolved,
  // equals href exactly. The script returns "no such link" when none matches, which fails the
  // expectation.
  void FollowLink(Tab& tab, const std::string& href) {
    std::string result = mirabo::e2e::Eval(View(tab),
                                           "(function () { var links = document.links;"
                                           " for (var i = 0; i < links.length; ++i)"
                                           "   if (links[i].getAttribute('href') === " +
                                               mirabo::e2e::JsQuote(href) +
                                               ") { links[i].click(); return 'followed'; }"
                                               " return 'no such link'; })()");
    EXPECT_EQ(result, "followed") << href;
  }

  // Searches the frames depth first, from the top window down, for one whose pathname plus query
  // equals path, such as "/frame?id=2". It reloads only the first match.
  void ReloadFrame(Tab& tab, const std::string& path) {
    std::string result =
        mirabo::e2e::Eval(View(tab),
                          "(function find(w) {"
                          " for (var i = 0; i < w.frames.length; ++i) {"
                          "   var f = w.frames[i];"
                          "   if (f.location.pathname + f.location.search === " +
                              mirabo::e2e::JsQuote(path) +
                              ") { f.location.reload(); return 'reloaded'; }"
                              "   var r = find(f); if (r === 'reloaded') return r; }"
                              " return 'no such frame'; })(window)");
    EXPECT_EQ(result, "reloaded") << path;
  }

  // Ends the page's web process under the engine, as a crash would.
  void EndWebProcess(Tab& tab) { webkit_web_view_terminate_web_process(View(tab)); }

  // One line per request the sim saw, for example "GET /page?x=1". The "?" appears only when the
  // query is not empty.
  std::vector<std::string> Requests() const {
    std::vector<std::string> out;
    for (const hobnest::Request& r : sim_.Requests())
      out.push_back(r.method + " " + r.path + (r.query.empty() ? "" : "?" + r.query));
    return out;
  }

 private:
  // Needs tab.engine to be set.
  static WebKitWebView* View(Tab& tab) {
    return WEBKIT_WEB_VIEW(platform::gtk::EngineWidget(*tab.engine));
  }

  hobnest::Sim sim_;
  int port_;
  mirabo::e2e::SilentServer silent_;
  platform::gtk::WebKitBrowserFactory factory_;
};

}  // namespace

namespace contract {
INSTANTIATE_TYPED_TEST_SUITE_P(WebKit, BrowserEngineContract, WebKitWorld);
}  // namespace contract
