#include "platform/gtk/webkit_shared.h"

#include <sys/wait.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "config.h"
#include "platform/gtk/webkit_engine.h"
#include "platform/gtk/webkit_scripts.h"
#include "platform/gtk/webkit_snapshot.h"
#include "platform/gtk/webkit_view.h"

namespace platform::gtk {

SandboxProbe::SandboxProbe() {
  const char* named = g_getenv("MIRABO_BWRAP");
  gchar* bwrap = g_find_program_in_path(named && *named ? named : "bwrap");
  gchar* proxy = g_find_program_in_path("xdg-dbus-proxy");
  if (bwrap && proxy) {
    // The namespaces WebKit asks of bubblewrap for a web process.
    const gchar* argv[] = {
        bwrap,   "--unshare-all", "--die-with-parent", "--ro-bind", "/", "/", "--proc", "/proc",
        "--dev", "/dev",          "/bin/true",         nullptr};
    GPid pid = 0;
    if (g_spawn_async(
            nullptr, const_cast<gchar**>(argv), nullptr,
            static_cast<GSpawnFlags>(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDOUT_TO_DEV_NULL |
                                     G_SPAWN_STDERR_TO_DEV_NULL),
            nullptr, nullptr, &pid, nullptr))
      pid_ = pid;
  }
  g_free(bwrap);
  g_free(proxy);
}

SandboxProbe::~SandboxProbe() { Runs(); }

bool SandboxProbe::Runs() {
  if (pid_ == 0) return runs_;
  int status = 0;
  pid_t ended;
  do {
    ended = waitpid(pid_, &status, 0);
  } while (ended < 0 && errno == EINTR);
  runs_ = ended == pid_ && g_spawn_check_wait_status(status, nullptr);
  pid_ = 0;
  return runs_;
}

bool SandboxCanRun() { return SandboxProbe().Runs(); }

WebKitShared::WebKitShared(const std::string& data_folder, SandboxProbe* probe) {
  WebKitWebsiteDataManager* data = nullptr;
  if (data_folder.empty()) {
    data = webkit_website_data_manager_new_ephemeral();
  } else {
    std::string cache = data_folder + "/cache";
    std::string store = data_folder + "/data";
    data = webkit_website_data_manager_new("base-cache-directory", cache.c_str(),
                                           "base-data-directory", store.c_str(), nullptr);
  }
  // No persistent storage is given to the cookie manager: the cookies live in memory, shared
  // by every tab. The site's cookies are sent from the frames of its pages too.
  webkit_cookie_manager_set_accept_policy(webkit_website_data_manager_get_cookie_manager(data),
                                          WEBKIT_COOKIE_POLICY_ACCEPT_ALWAYS);
  // A site whose certificate does not verify is not shown: its load fails with an error page,
  // and nothing is sent to it. A certificate is trusted beyond the system's authorities only
  // host by host (WebKitBrowserFactory::AllowCertificate).
  webkit_website_data_manager_set_tls_errors_policy(data, WEBKIT_TLS_ERRORS_POLICY_FAIL);
  // Each web process measures its own memory use every poll interval by reading its
  // /proc/self/smaps, some 15 ms of CPU each time; at WebKit's 30 s, 32 resting tabs spend
  // 1.6 % of a core on it alone. The site's pages are small, and the system's memory pressure
  // still reaches the web processes within seconds (the UI process watches it), so they
  // measure themselves every five minutes.
  WebKitMemoryPressureSettings* memory = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_poll_interval(memory, 300);
  context = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data,
                                            "memory-pressure-settings", memory, nullptr));
  webkit_memory_pressure_settings_free(memory);
  g_object_unref(data);
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);
  // Before the first web process starts. The web processes get only what WebKit gives them
  // (the system's libraries, fonts and themes, read-only): none of the member's folders, the
  // program folder with your.id included; the cache and the stored data are the network
  // process's.
  sandboxed = probe ? probe->Runs() : SandboxCanRun();
  webkit_web_context_set_sandbox_enabled(context, sandboxed);

  settings = webkit_settings_new();
  // Pages may open windows from script, as the original control let them.
  webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);
  // A page shown again from history is loaded again, so its documents complete again.
  webkit_settings_set_enable_page_cache(settings, FALSE);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  // The site's pages are plain documents, drawn alike without the compositor's GPU layers. With
  // them each web process keeps surfaces of its own: some 35 MiB a tab where Mesa draws them in
  // memory (a display without a GPU), which with 32 tabs is most of what the pages cost.
  webkit_settings_set_hardware_acceleration_policy(settings,
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  // Nothing is fetched or sent that the page did not ask for.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  webkit_settings_set_enable_dns_prefetching(settings, FALSE);
  G_GNUC_END_IGNORE_DEPRECATIONS
  WebKitFeatureList* features = webkit_settings_get_all_features();
  for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features, i);
    std::string_view id = webkit_feature_get_identifier(feature);
    if (id == "LinkDNSPrefetch" || id == "LinkPreconnect" || id == "LinkPreconnectEarlyHints" ||
        id == "LinkPrefetch" || id == "SafeBrowsing" || id == "PrivateClickMeasurement" ||
        id == "BeaconAPI")
      webkit_settings_set_feature_enabled(settings, feature, FALSE);
  }
  webkit_feature_list_unref(features);

  content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler_in_world(content, kScriptChannel,
                                                                       kScriptWorld);
  g_signal_connect(content, "script-message-received::miraboPage", G_CALLBACK(OnMessage), this);
  const std::string reporter_script = ReporterScript();
  WebKitUserScript* reporter = webkit_user_script_new_for_world(
      reporter_script.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kScriptWorld, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, reporter);
  webkit_user_script_unref(reporter);
  WebKitUserScript* close =
      webkit_user_script_new(PageCloseScript(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, close);
  webkit_user_script_unref(close);
}

WebKitShared::~WebKitShared() {
  if (blank_check) g_source_remove(blank_check);
  if (blank_guard) g_source_remove(blank_guard);
  g_signal_handlers_disconnect_by_data(content, this);
  webkit_user_content_manager_unregister_script_message_handler_in_world(content, kScriptChannel,
                                                                         kScriptWorld);
  g_object_unref(content);
  g_object_unref(settings);
  g_object_unref(context);
}

void WebKitShared::HoldBlank() {
  if (!blank_check) blank_check = g_idle_add(OnBlankCheck, this);
  if (!blank_guard) blank_guard = g_timeout_add(config::kBlankPageGuardMs, OnBlankGuard, this);
}

void WebKitShared::ReleaseBlanks() {
  page_completed = true;
  if (blank_check) g_source_remove(blank_check);
  if (blank_guard) g_source_remove(blank_guard);
  blank_check = blank_guard = 0;
  // Loading starts no handler of ours, so no engine comes or goes meanwhile.
  for (const auto& [id, engine] : engines) engine->RunHeldBlank();
}

gboolean WebKitShared::OnBlankCheck(gpointer self) {
  auto* shared = static_cast<WebKitShared*>(self);
  shared->blank_check = 0;
  for (const auto& [id, engine] : shared->engines)
    if (engine->OwesLoad()) return G_SOURCE_REMOVE;  // the blank pages wait for that page
  shared->ReleaseBlanks();
  return G_SOURCE_REMOVE;
}

gboolean WebKitShared::OnBlankGuard(gpointer self) {
  auto* shared = static_cast<WebKitShared*>(self);
  shared->blank_guard = 0;
  shared->ReleaseBlanks();
  return G_SOURCE_REMOVE;
}

void WebKitShared::OnMessage(WebKitUserContentManager*, WebKitJavascriptResult* result,
                             gpointer self) {
  auto* shared = static_cast<WebKitShared*>(self);
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!value || !jsc_value_is_string(value)) return;
  char* raw = jsc_value_to_string(value);
  std::string message = raw ? raw : "";
  g_free(raw);
  PageReport report;
  if (!ParsePageReport(message, &report)) return;
  auto it = shared->engines.find(report.view);
  if (it != shared->engines.end()) it->second->OnPageReport(report);
}

}  // namespace platform::gtk
