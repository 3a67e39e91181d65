// The programs' own settings, in one place: tick periods, limits, guard and wait times, and the
// keyboard shortcuts. Change a behaviour's numbers here, not in the file that uses them.
// This header is a leaf: every layer may include it, and it includes nothing of the project's.
#pragma once

namespace config {

// --- Mirabo: the browser shell ---

// The main window's timers as the form designed them, in milliseconds (a subsystem may set its
// own pace later: the status writer does).
inline constexpr int kInitTimerInterval = 20;  // the start-up tick, once
inline constexpr int kIdleTimerInterval = 60;  // the page watcher
// The page watcher when all is quiet (browser/shell/watcher_pace.h): its period, and how many
// quiet 60 ms ticks in a row come before it.
inline constexpr int kIdleTimerSlowInterval = 1000;
inline constexpr int kIdleQuietTicks = 16;
inline constexpr int kVersionCheckTimerInterval = 6000000;  // the version check, 100 minutes
inline constexpr int kIconActionTimerInterval = 5;          // the iconized window's bobbing
inline constexpr int kWalkTimerInterval = 2000;             // one step of the walkthrough
inline constexpr int kStatTimerInterval = 2000;             // the status writer, until it starts
inline constexpr int kSleepTimerInterval = 60000;           // one minute of the sleep count
// The other forms' timers.
inline constexpr int kLoginTimerInterval = 1000;    // the login manager's, with nothing to do
inline constexpr int kPowerOffTimerInterval = 100;  // one step of the shut-down count-down
inline constexpr int kAboutTimerInterval = 3000;    // the about box's, never switched on

// The tab set: browsers in all, the two fixed tabs among them.
inline constexpr int kPageLimit = 32;
// Page-watcher ticks a browser replaced in place (the retired browser) lives on, at most.
inline constexpr int kRetiredBrowserTicks = 8;

// The status writer: the next post as soon as the status tab is idle (ms), and how many posts
// follow each other at that pace while no avatar code is known; then it waits WriteInterval
// minutes between posts, as it does with a code.
inline constexpr int kStatusPostDue = 100;
inline constexpr int kQuickPostsWithoutCode = 3;

// The login: the wait (ms) between blanking the site tab and writing the login page into it.
inline constexpr int kLoginBlankWait = 100;

// The visit list: a friend's page opens only while one of the first slots of the tab set is
// empty, the two fixed tabs among them.
inline constexpr int kVisitSlots = 16;

// The skinned window: the margin round the browser area when a skin is put on, and the lines of
// the grip's resize band.
inline constexpr int kSkinMargin = 100;
inline constexpr int kSkinBandLines = 5;

// The add-in strip: buttons at most.
inline constexpr int kMaxAddIns = 32;

// The keyboard. A key is a Windows virtual-key code (a letter is its upper-case ASCII code).
// A row with an action is that action's shortcut in the main window's action list; a row
// without one is a key of the application-wide key hook, which acts on the main window only,
// never with Alt (Ctrl and Shift make no difference), and inserts template text `teikei` into
// the focused field of the active tab, or a line break when `teikei` is -1.
struct KeyBinding {
  const char* action = nullptr;  // null: a key of the key hook
  int key = 0;
  bool ctrl = false, alt = false, shift = false;
  int teikei = -1;
};
inline constexpr KeyBinding kKeys[] = {
    {.action = "DoNewTab", .key = 'N', .ctrl = true, .alt = true},
    {.action = "BeforeDoDelete", .key = 'D', .ctrl = true, .alt = true},
    {.action = "DoTabLockCheck", .key = 'L', .ctrl = true, .alt = true},
    {.action = "DoFullScreen", .key = 'F', .ctrl = true, .alt = true},
    {.key = 0x70, .teikei = 0},  // F1
    {.key = 0x71, .teikei = 1},  // F2
    {.key = 0x72, .teikei = 2},  // F3
    {.key = 0x73, .teikei = 3},  // F4
    {.key = 0x7A, .teikei = 4},  // F11
    {.key = 0x7B, .teikei = 5},  // F12
    {.key = 0x0D},               // Enter: a line break
};

// While the shut-down count-down runs on a desktop whose pointer Mirabo cannot follow everywhere,
// how often the desktop is asked whether the member came back (ms).
inline constexpr int kCountDownDesktopLookMs = 1000;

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

// --- fetches over HTTP (the version check, the walkthrough, Grabbit) ---

// How long a fetch waits for its connection, and for the whole answer (ms). A fetch that runs
// out of time failed, as if no answer or only part of it had come.
inline constexpr int kHttpConnectTimeoutMs = 15000;
inline constexpr int kHttpTotalTimeoutMs = 60000;
// Grabbit's archive is larger: its whole download may take this long (ms).
inline constexpr int kArchiveTotalTimeoutMs = 600000;

}  // namespace config
