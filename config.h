// The programs' own settings, in one place: tick periods, limits, guard and wait times, and the
// keyboard shortcuts. Change a behaviour's numbers here, not in the file that uses them.
// This header is a leaf: every layer may include it, and it includes nothing of the project's.
#pragma once

namespace config {

// --- Mirabo: the browser shell ---

// While the shut-down count-down runs on a desktop whose pointer Mirabo cannot follow everywhere,
// how often the desktop is asked whether the member came back (ms).
inline constexpr int kCountDownDesktopLookMs = 1000;

// --- the browser engine (platform/gtk/) ---

// --- fetches over HTTP (the version check, the walkthrough, Grabbit) ---

// How long a fetch waits for its connection, and for the whole answer (ms). A fetch that runs
// out of time failed, as if no answer or only part of it had come.
inline constexpr int kHttpConnectTimeoutMs = 15000;
inline constexpr int kHttpTotalTimeoutMs = 60000;
// Grabbit's archive is larger: its whole download may take this long (ms).
inline constexpr int kArchiveTotalTimeoutMs = 600000;

}  // namespace config
