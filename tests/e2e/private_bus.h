// A D-Bus of the test's own (dbus-daemon on a private address) and mock services on it
// (python3-dbusmock), so that a test asks the real D-Bus code of the platform without reaching
// the machine's system or session bus.
#pragma once

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/gtk_events.h"

namespace e2e {

// A process started with its standard output readable; stopped when this goes.
class Child {
 public:
  Child(std::vector<std::string> argv, std::vector<std::string> env) {
    std::vector<char*> a, e;
    for (auto& s : argv) a.push_back(s.data());
    a.push_back(nullptr);
    for (auto& s : env) e.push_back(s.data());
    e.push_back(nullptr);
    GError* error = nullptr;
    started_ = g_spawn_async_with_pipes(nullptr, a.data(), e.data(), G_SPAWN_SEARCH_PATH, nullptr,
                                        nullptr, &pid_, nullptr, &out_, nullptr, &error);
    if (error) g_error_free(error);
  }
  ~Child() { Stop(); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  void Stop() {
    if (!started_) return;
    kill(pid_, SIGTERM);
    g_spawn_close_pid(pid_);
    close(out_);
    started_ = false;
  }
  // The first line the process writes.
  std::string FirstLine() {
    std::string line;
    char c = 0;
    while (started_ && read(out_, &c, 1) == 1 && c != '\n') line += c;
    return line;
  }
  bool started() const { return started_; }

 private:
  GPid pid_ = 0;
  int out_ = -1;
  bool started_ = false;
};

class PrivateBus {
 public:
  PrivateBus() {
    if (!daemon_.started()) return;
    address_ = daemon_.FirstLine();
    if (address_.empty()) return;
    connection_ = g_dbus_connection_new_for_address_sync(
        address_.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
  }
  ~PrivateBus() {
    if (connection_) g_object_unref(connection_);
  }
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  bool ready() const { return connection_ != nullptr; }
  const std::string& address() const { return address_; }

  bool HasOwner(const char* name) {
    GVariant* r = g_dbus_connection_call_sync(
        connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "NameHasOwner", g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE,
        2000, nullptr, nullptr);
    if (!r) return false;
    gboolean owned = FALSE;
    g_variant_get(r, "(b)", &owned);
    g_variant_unref(r);
    return owned;
  }

  // Starts python3-dbusmock with `arguments` (a template, or a name, a path and an interface)
  // as the bus named by `bus_variable` (DBUS_SYSTEM_BUS_ADDRESS or DBUS_SESSION_BUS_ADDRESS)
  // and waits until `name` is owned.
  std::unique_ptr<Child> StartMock(const char* name, std::vector<std::string> arguments,
                                   const char* bus_variable) {
    std::vector<std::string> argv{"/usr/bin/python3", "-m", "dbusmock"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    auto mock = std::make_unique<Child>(
        argv,
        std::vector<std::string>{std::string(bus_variable) + "=" + address_, "PATH=/usr/bin:/bin"});
    EXPECT_TRUE(mock->started());
    EXPECT_TRUE(PumpUntil([&] { return HasOwner(name); }, 15000)) << "the mock " << name;
    return mock;
  }

  // Calls a method of dbusmock's control interface on the mock object at name and path; the
  // answer, or null when it failed.
  GVariant* CallMock(const char* name, const char* path, const char* method, GVariant* args) {
    return g_dbus_connection_call_sync(connection_, name, path, "org.freedesktop.DBus.Mock", method,
                                       args, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
                                       nullptr);
  }

 private:
  Child daemon_{{"dbus-daemon", "--session", "--nofork", "--print-address=1"},
                {"PATH=/usr/bin:/bin"}};
  std::string address_;
  GDBusConnection* connection_ = nullptr;
};

}  // namespace e2e
