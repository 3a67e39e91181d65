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

}  // namespace config
