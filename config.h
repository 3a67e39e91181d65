// The programs' own settings, in one place: tick periods, limits, guard and wait times, and the
// keyboard shortcuts. Change a behaviour's numbers here, not in the file that uses them.
// This header is a leaf: every layer may include it, and it includes nothing of the project's.
#pragma once

namespace config {

// --- Mirabo: the browser shell ---

// --- the browser engine (platform/gtk/) ---

// How long the other tabs' pages wait for the site's answer to a login's written page.
inline constexpr int kSubmissionGuardMs = 3000;
// How long a blank page at start-up waits for the first page to complete, should it never come.
inline constexpr int kBlankPageGuardMs = 3000;
// How often a frame's load reporter tries again while its tab's number is not yet in its page.
inline constexpr int kReporterRetryMs = 10;
// How many times it tries before it gives the report up.
inline constexpr int kReporterTries = 300;
// How long the helper that turns an enhanced metafile into a picture may take.
inline constexpr int kPictureHelperSeconds = 10;

}  // namespace config
