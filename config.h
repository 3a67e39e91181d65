// The programs' own settings, in one place: tick periods, limits, guard and wait times, and the
// keyboard shortcuts. Change a behaviour's numbers here, not in the file that uses them.
// This header is a leaf: every layer may include it, and it includes nothing of the project's.
#pragma once

namespace config {

// --- Mirabo: the browser shell ---

// --- the browser engine (platform/gtk/) ---

}  // namespace config
