// What the sleep watch can know of the member beyond Mirabo's own windows. On an X11 session
// the pointer is seen across the whole desktop, and its movement is all the watch needs. On a
// Wayland session Mirabo sees the pointer only over its own windows; the desktop's idle time
// then tells whether the member was at work in other programs (keys count there too). Where
// neither is known, time outside Mirabo's windows is never taken for time without movement.
#pragma once

#include <cstdint>

#include "platform/services.h"

namespace mirabo {

class DesktopActivity {
 public:
  DesktopActivity(platform::Pointer& pointer, platform::IdleMonitor* idle, platform::Clock& clock)
      : pointer_(pointer), idle_(idle), clock_(clock) {}

  enum class Stretch {
    Still,   // no movement anywhere on the desktop for the whole stretch
    Active,  // the member was at work somewhere on the desktop
    Unseen,  // the desktop cannot tell what happened outside Mirabo's windows
  };
  // How the `length_ms` just past were, at the end of a sleep minute. Where the pointer is seen
  // across the whole desktop, movement has been told already: the stretch is still.
  Stretch LastStretch(std::int64_t length_ms);

  // Whether the desktop saw input while a count-down runs, asked at most once a second; the
  // first look after `running` became true only starts the watch. Always false where the pointer
  // is seen across the whole desktop (its movement has been told already).
  bool InputDuring(bool running);

 private:
  platform::Pointer& pointer_;
  platform::IdleMonitor* idle_;
  platform::Clock& clock_;
  std::int64_t looked_ms_ = -1;  // the count-down's last look at the desktop; -1: none running
};

}  // namespace mirabo
