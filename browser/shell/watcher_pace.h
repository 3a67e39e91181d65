// How often the page watcher ticks. While anything is going on (a browser starting up or loading,
// a page lost, a retired browser counting down, the shut-down count-down shown) and for a moment
// after the last engine event or input to the program's windows, it ticks every 60 ms, as the
// form designed it; when all has been quiet for that moment it ticks once a second, which is
// enough for the cursor watch and the template marker and lets the loop sleep. Any engine event
// of a browser, any input to the program's windows (the pointer moving too), any tab taken out
// and the template marker made by Quillet (through the platform's file watch) bring the 60 ms
// tick back at once.
//
// The main window owns it, gives it IdleTimer, and tells it of those events; the page watcher
// tells it at the end of each tick whether it saw anything going on. GUI thread only.
#pragma once

#include "browser/shell/tab_set.h"
#include "config.h"
#include "ui/timer.h"

namespace mirabo {

class WatcherPace final : public TabSetObserver {
 public:
  explicit WatcherPace(ui::Timer& timer) : timer_(timer) {}

  // Something happened that the watcher may have to act on: 60 ms ticks from now on. The
  // period starts anew only when the watcher was ticking slowly.
  void Wake() {
    quiet_ticks_ = 0;
    timer_.SetInterval(config::kIdleTimerInterval);
  }
  // The end of a tick that saw something going on (busy), or nothing.
  void Ticked(bool busy) {
    if (busy) {
      Wake();
    } else if (quiet_ticks_ < config::kIdleQuietTicks &&
               ++quiet_ticks_ == config::kIdleQuietTicks) {
      timer_.SetInterval(config::kIdleTimerSlowInterval);
    }
  }
  bool slow() const { return timer_.interval() != config::kIdleTimerInterval; }

  void SlotRemoved(int) override { Wake(); }

 private:
  ui::Timer& timer_;
  int quiet_ticks_ = 0;  // quiet ticks in a row, up to kIdleQuietTicks
};

}  // namespace mirabo
