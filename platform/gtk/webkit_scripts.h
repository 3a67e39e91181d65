// The scripts the engine puts into every page (internal to platform/gtk/): the reporter of each
// frame's load and of the page closing its window, and the page's own window.close(). The
// snapshot they take is in webkit_snapshot.*.
#pragma once

#include <string>

namespace platform::gtk {

// The script world our own scripts run in: the page's scripts cannot see or change what we
// keep there, and it reads the documents of the page's same-origin frames.
inline constexpr char kScriptWorld[] = "mirabo";
// The message channel of our scripts in that world.
inline constexpr char kScriptChannel[] = "miraboPage";

// In the isolated world of every frame, from the start of its document: reports the frame's
// load event (with the snapshot), and in the top document the page closing its window. Each
// report names its view by the number the engine puts into the top document at commit
// (window.__miraboView); a report made before that number is there waits for it
// (config::kReporterRetryMs, at most config::kReporterTries times).
std::string ReporterScript();

// In the page's own world of the top document, from its start: window.close() tells our
// reporter instead of asking WebKit, which lets a page close only a window that a script
// opened. The original control let any page close its window, and the program relies on it.
const char* PageCloseScript();

}  // namespace platform::gtk
