#include "platform/gtk/webkit_engine.h"

#include <webkit2/webkit2.h>

#include "platform/gtk/webkit_shared.h"
#include "platform/gtk/webkit_snapshot.h"
#include "platform/gtk/webkit_view.h"

// The public face of the engine: the factory, and what the renderer and the benchmarks ask of an
// engine. The engine itself is in webkit_view.*, what the tabs share in webkit_shared.*, the
// scripts in the pages in webkit_scripts.* and webkit_snapshot.*, and the policy of written
// pages across the tabs in platform/request_gate.*.

namespace platform::gtk {

std::int64_t LastSnapshotMicros(platform::BrowserEngine& engine) {
  auto* webkit = dynamic_cast<WebKitEngine*>(&engine);
  if (!webkit) return -1;
  auto* document = dynamic_cast<Snapshot*>(webkit->GetDocument());
  return document ? document->taken_us : -1;
}

std::int64_t LastLoadEventMicros(platform::BrowserEngine& engine) {
  auto* webkit = dynamic_cast<WebKitEngine*>(&engine);
  if (!webkit) return -1;
  auto* document = dynamic_cast<Snapshot*>(webkit->GetDocument());
  return document ? document->load_event_us : -1;
}

bool PageComposing(GtkWidget* widget) {
  if (!widget || !WEBKIT_IS_WEB_VIEW(widget)) return false;
  WebKitInputMethodContext* im = webkit_web_view_get_input_method_context(WEBKIT_WEB_VIEW(widget));
  if (!im) return false;
  gchar* preedit = nullptr;
  webkit_input_method_context_get_preedit(im, &preedit, nullptr, nullptr);
  const bool composing = preedit && *preedit;
  g_free(preedit);
  return composing;
}

GtkWidget* EngineWidget(platform::BrowserEngine& engine) {
  auto* webkit = dynamic_cast<WebKitEngine*>(&engine);
  return webkit ? GTK_WIDGET(webkit->view()) : nullptr;
}

WebKitBrowserFactory::WebKitBrowserFactory(const std::string& data_folder, SandboxProbe* probe)
    : shared_(std::make_shared<WebKitShared>(data_folder, probe)) {}

WebKitBrowserFactory::~WebKitBrowserFactory() = default;

bool WebKitBrowserFactory::PagesConfined() const { return shared_->sandboxed; }

bool WebKitBrowserFactory::AllowCertificate(const std::string& pem_file, const std::string& host) {
  GError* error = nullptr;
  GTlsCertificate* certificate = g_tls_certificate_new_from_file(pem_file.c_str(), &error);
  if (!certificate) {
    g_error_free(error);
    return false;
  }
  webkit_web_context_allow_tls_certificate_for_host(shared_->context, certificate, host.c_str());
  g_object_unref(certificate);
  return true;
}

std::unique_ptr<platform::BrowserEngine> WebKitBrowserFactory::Create(
    platform::BrowserEngine* related_to) {
  WebKitWebView* related = nullptr;
  if (related_to) {
    auto* opener = dynamic_cast<WebKitEngine*>(related_to);
    if (!opener || !opener->view()) return nullptr;
    related = opener->view();
  }
  auto engine = std::make_unique<WebKitEngine>(shared_, related);
  if (!engine->ok()) return nullptr;
  return engine;
}

}  // namespace platform::gtk
