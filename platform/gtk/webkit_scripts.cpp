#include "platform/gtk/webkit_scripts.h"

#include "config.h"
#include "platform/gtk/webkit_snapshot.h"

namespace platform::gtk {
namespace {

// The content manager is shared by all views (WebKit gives a window opened by a page its
// opener's anyway), so each report names its view. A completed load carries the snapshot,
// taken at once when the top document can be read from the frame.
constexpr const char kReporter[] = R"JS((function () {
  var top = window === window.top;
  function send(kind, tries, at) {
    var view = 0;
    try { view = window.top.__miraboView || 0; } catch (e) { return; }  // top of another origin
    if (!view) {
      if (tries < TRIES) setTimeout(function () { send(kind, tries + 1, at); }, RETRY_MS);
      return;
    }
    var snapshot = '';
    if (kind === 'load') { try { snapshot = (SNAPSHOT)(window.top); } catch (e) {} }
    try {
      window.webkit.messageHandlers.CHANNEL.postMessage(
          JSON.stringify([view, kind, String(location.href), top, snapshot, at]));
    } catch (e) {}
  }
  if (top) document.addEventListener('mirabo-close', function () { send('close', 0, 0); });
  window.addEventListener('load', function () { send('load', 0, Date.now()); }, {once: true});
})();)JS";

constexpr const char kPageClose[] = R"JS((function () {
  var d = document, E = Event, dispatch = EventTarget.prototype.dispatchEvent;
  try {
    Object.defineProperty(window, 'close', {
      value: function close() { dispatch.call(d, new E('mirabo-close')); },
      configurable: true, writable: true
    });
  } catch (e) {}
})();)JS";

void Put(std::string& script, const std::string& name, const std::string& value) {
  script.replace(script.find(name), name.size(), value);
}

}  // namespace

std::string ReporterScript() {
  std::string script = kReporter;
  Put(script, "TRIES", std::to_string(config::kReporterTries));
  Put(script, "RETRY_MS", std::to_string(config::kReporterRetryMs));
  Put(script, "CHANNEL", kScriptChannel);
  Put(script, "SNAPSHOT", SnapshotFunction());
  return script;
}

const char* PageCloseScript() { return kPageClose; }

}  // namespace platform::gtk
