#include "browser/presence/sleep_watch.h"

#include "browser/OnlStatForm.h"
#include "browser/PowerOffForm.h"
#include "browser/program.h"
#include "text/sjis.h"

namespace mirabo {

using namespace text::literals;

namespace {

// Whether the minute of the day lies in the window from start to end; a start at or after the
// end makes a window across midnight (a start equal to the end: the whole day).
bool InWindow(int now, int start, int end) {
  if (start < end) return start <= now && now < end;
  return start <= now || now < end;
}

}  // namespace

SleepWatch::SleepWatch(Program& program, platform::Pointer& pointer, platform::IdleMonitor* idle,
                       platform::Clock& clock, ui::Timer& sleep_timer, ui::StatusBar& status_bar,
                       AsleepStatus& status)
    : prog_(program),
      pointer_(pointer),
      clock_(clock),
      timer_(sleep_timer),
      status_bar_(status_bar),
      status_(status),
      activity_(pointer, idle, clock) {}

void SleepWatch::CursorWatch() {
  const platform::Point pos = pointer_.CursorPos();
  const bool counting_down = prog_.PowerOff && prog_.PowerOff->visible();
  // A member back at work in another program counts as a movement too, where the desktop says so.
  if (pos != last_cursor_pos_ || activity_.InputDuring(counting_down)) {
    no_mouse_minutes_ = 0;
    if (timer_.enabled()) {
      // Its minute starts anew.
      timer_.SetEnabled(false);
      timer_.SetEnabled(true);
    }
    if (prog_.PowerOff && prog_.PowerOff->visible()) prog_.PowerOff->Close();
  }
  last_cursor_pos_ = pos;
}

void SleepWatch::Tick() {
  const TOnlStat& s = *prog_.OnlStat;
  if (s.SleepWindowOff()) return;
  switch (activity_.LastStretch(timer_.interval())) {
    case DesktopActivity::Stretch::Still:
      break;
    case DesktopActivity::Stretch::Active:  // as a movement the pointer watch could not see
      no_mouse_minutes_ = 0;
      return;
    case DesktopActivity::Stretch::Unseen:
      // A minute the program could not watch is no minute without movement: the member is
      // never put to sleep by a desktop that hides the pointer and tells nothing.
      no_mouse_minutes_ = 0;
      if (!told_unseen_) {
        told_unseen_ = true;
        status_bar_.SetPanelText(
            0, "このデスクトップでは操作の有無がわからないため、スリープ検出は働きません。"_sj);
      }
      return;
  }
  ++no_mouse_minutes_;
  const platform::LocalTime t = clock_.Local();
  const int now = t.hour * 60 + t.minute;
  const int start = s.SleepStartHour * 60 + s.SleepStartMinute;
  const int end = s.SleepEndHour * 60 + s.SleepEndMinute;
  // Equal, not at least: one switch per stretch without movement, at the minute the count
  // reaches the setting, if that minute lies in the window.
  if (!InWindow(now, start, end) || no_mouse_minutes_ != s.SleepMinutes) return;
  status_.ChooseAsleep();
  if (s.AutoShutdown) prog_.PowerOff->Show();
}

}  // namespace mirabo
