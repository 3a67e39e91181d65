#include "browser/presence/sleep_watch.h"

#include "browser/OnlStatForm.h"
#include "browser/PowerOffForm.h"
#include "browser/program.h"

namespace mirabo {

namespace {

// Whether the minute of the day lies in the window from start to end; a start at or after the
// end makes a window across midnight (a start equal to the end: the whole day).
bool InWindow(int now, int start, int end) {
  if (start < end) return start <= now && now < end;
  return start <= now || now < end;
}

}  // namespace

SleepWatch::SleepWatch(Program& program, platform::Pointer& pointer, platform::Clock& clock,
                       ui::Timer& sleep_timer, AsleepStatus& status)
    : prog_(program), pointer_(pointer), clock_(clock), timer_(sleep_timer), status_(status) {}

void SleepWatch::CursorWatch() {
  const platform::Point pos = pointer_.CursorPos();
  if (pos != last_cursor_pos_) {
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
