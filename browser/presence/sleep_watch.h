// The sleep detection: the page watcher's look at the mouse, the minutes without movement that
// the main window's SleepTimer counts (switched on at login), and the switch to the asleep status
// when the count reaches the setting inside the night-time window, with the shut-down count-down
// when the settings ask for it. A movement starts the count and the timer's minute anew and
// closes the count-down.
//
// Where Mirabo cannot follow the pointer across the whole desktop (a Wayland session), the
// desktop's idle time decides whether a minute was still (DesktopActivity); where the desktop
// cannot tell either, no minute counts and the status bar says so once.
//
// It owns the last cursor position and the minute count. The main window composes it, gives it
// the pointer, the desktop's idle monitor, the clock, its SleepTimer, the status bar and the
// status writer's asleep switch, and forwards its
// handlers (the page watcher's step, SleepTimerTimer). The settings (TOnlStat) and the count-down
// window (TPowerOff) are reached through the program, being made after the main window. GUI
// thread only.
#pragma once

#include "browser/presence/asleep_status.h"
#include "browser/presence/desktop_activity.h"
#include "platform/services.h"
#include "ui/control.h"
#include "ui/timer.h"

namespace mirabo {

class Program;

class SleepWatch {
 public:
  SleepWatch(Program& program, platform::Pointer& pointer, platform::IdleMonitor* idle,
             platform::Clock& clock, ui::Timer& sleep_timer, ui::StatusBar& status_bar,
             AsleepStatus& status);

  // The page watcher's look at the mouse.
  void CursorWatch();
  // One minute of the SleepTimer without movement.
  void Tick();

  platform::Point LastCursorPos() const { return last_cursor_pos_; }
  int NoMouseMinutes() const { return no_mouse_minutes_; }

 private:
  Program& prog_;
  platform::Pointer& pointer_;
  platform::Clock& clock_;
  ui::Timer& timer_;
  ui::StatusBar& status_bar_;
  AsleepStatus& status_;
  DesktopActivity activity_;
  bool told_unseen_ = false;  // the member was told the watch cannot see the desktop
  // Far from any real position, so that the first look counts as a movement.
  platform::Point last_cursor_pos_{9999, 9999};
  int no_mouse_minutes_ = 0;
};

}  // namespace mirabo
