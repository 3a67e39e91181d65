// A connection to a D-Bus: the session's or the system's own, or a bus at a given address (the
// tests' private bus). Null when it cannot be had.
#pragma once

#include <gio/gio.h>

#include <string>

namespace platform::gtk {

inline GDBusConnection* OpenBus(GBusType type, const std::string& address) {
  GError* error = nullptr;
  GDBusConnection* bus =
      address.empty()
          ? g_bus_get_sync(type, nullptr, &error)
          : g_dbus_connection_new_for_address_sync(
                address.c_str(),
                static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                  G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                nullptr, nullptr, &error);
  if (error) g_error_free(error);
  return bus;
}

}  // namespace platform::gtk
