// The desktop's idle time over the session D-Bus, for a session where the pointer cannot be
// watched across the whole desktop (Wayland). GNOME answers through its idle monitor
// (org.gnome.Mutter.IdleMonitor); KDE and others through the freedesktop screen saver's
// GetSessionIdleTime.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/services.h"

typedef struct _GDBusConnection GDBusConnection;

namespace platform::gtk {

class DesktopIdleMonitor : public platform::IdleMonitor {
 public:
  // bus_address: the bus the desktop is asked on; empty: the session bus.
  explicit DesktopIdleMonitor(std::string bus_address = {});
  ~DesktopIdleMonitor() override;
  DesktopIdleMonitor(const DesktopIdleMonitor&) = delete;
  DesktopIdleMonitor& operator=(const DesktopIdleMonitor&) = delete;

  // Each question waits at most half a second: a desktop that does not answer in time counts as
  // one that cannot say.
  std::optional<std::int64_t> IdleMs() override;

 private:
  GDBusConnection* Bus();

  std::string bus_address_;
  GDBusConnection* bus_ = nullptr;
};

}  // namespace platform::gtk
