#include "platform/gtk/idle_monitor.h"

#include <gio/gio.h>

#include <utility>

#include "platform/gtk/dbus_bus.h"

namespace platform::gtk {

namespace {

constexpr int kAnswerWithinMs = 500;

// One question to one desktop service: its answer's single unsigned number, or nothing when the
// service is not there, refuses or answers something else.
std::optional<std::int64_t> Ask(GDBusConnection* bus, const char* name, const char* path,
                                const char* interface, const char* method,
                                const char* answer_type) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, name, path, interface, method, nullptr, G_VARIANT_TYPE(answer_type),
      G_DBUS_CALL_FLAGS_NO_AUTO_START, kAnswerWithinMs, nullptr, &error);
  if (!reply) {
    if (error) g_error_free(error);
    return std::nullopt;
  }
  std::int64_t ms = 0;
  if (g_variant_is_of_type(reply, G_VARIANT_TYPE("(t)"))) {
    guint64 v = 0;
    g_variant_get(reply, "(t)", &v);
    ms = v > static_cast<guint64>(INT64_MAX) ? INT64_MAX : static_cast<std::int64_t>(v);
  } else {
    guint32 v = 0;
    g_variant_get(reply, "(u)", &v);
    ms = v;
  }
  g_variant_unref(reply);
  return ms;
}

}  // namespace

DesktopIdleMonitor::DesktopIdleMonitor(std::string bus_address)
    : bus_address_(std::move(bus_address)) {}

DesktopIdleMonitor::~DesktopIdleMonitor() {
  if (bus_) g_object_unref(bus_);
}

GDBusConnection* DesktopIdleMonitor::Bus() {
  // A bus that went away (the desktop restarted its bus) is asked for again.
  if (bus_ && g_dbus_connection_is_closed(bus_)) {
    g_object_unref(bus_);
    bus_ = nullptr;
  }
  if (bus_) return bus_;
  bus_ = OpenBus(G_BUS_TYPE_SESSION, bus_address_);
  return bus_;
}

std::optional<std::int64_t> DesktopIdleMonitor::IdleMs() {
  GDBusConnection* bus = Bus();
  if (!bus) return std::nullopt;
  // GNOME's monitor counts in milliseconds.
  if (auto ms = Ask(bus, "org.gnome.Mutter.IdleMonitor", "/org/gnome/Mutter/IdleMonitor/Core",
                    "org.gnome.Mutter.IdleMonitor", "GetIdletime", "(t)"))
    return ms;
  // The screen saver's unit differs between desktops (KDE counts milliseconds, some older
  // screen savers seconds). Read as milliseconds, a count in seconds only ever makes the
  // member look more active than they are, never asleep while at work.
  return Ask(bus, "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
             "org.freedesktop.ScreenSaver", "GetSessionIdleTime", "(u)");
}

}  // namespace platform::gtk
