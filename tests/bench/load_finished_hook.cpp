// A GTK module for the benchmarks of tools/bench/ (GTK_MODULES=path/to/this.so), loaded alike
// into Mirabo, the bare view and the peer browsers: at every web view's load-changed with
// WEBKIT_LOAD_STARTED or WEBKIT_LOAD_FINISHED it prints "bench-load: started|finished
// <monotonic µs> <address>" to stderr, so each program is timed at the same WebKit events.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace {

gboolean OnLoadChanged(GSignalInvocationHint*, guint n, const GValue* values, gpointer) {
  if (n < 2) return TRUE;
  const int event = g_value_get_enum(&values[1]);
  if (event != WEBKIT_LOAD_STARTED && event != WEBKIT_LOAD_FINISHED) return TRUE;
  WebKitWebView* view = WEBKIT_WEB_VIEW(g_value_get_object(&values[0]));
  const char* uri = webkit_web_view_get_uri(view);
  g_printerr("bench-load: %s %" G_GINT64_FORMAT " %s\n",
             event == WEBKIT_LOAD_STARTED ? "started" : "finished", g_get_monotonic_time(),
             uri ? uri : "");
  return TRUE;
}

}  // namespace

extern "C" G_MODULE_EXPORT void gtk_module_init(gint*, gchar***) {
  // The class is kept for the process's life: the hook needs its signal.
  g_type_class_ref(WEBKIT_TYPE_WEB_VIEW);
  g_signal_add_emission_hook(g_signal_lookup("load-changed", WEBKIT_TYPE_WEB_VIEW), 0,
                             OnLoadChanged, nullptr, nullptr);
}
